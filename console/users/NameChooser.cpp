/*
 * Shows either a combo box or a line edit in one place and passes what the user picks or types to
 * two callbacks. fill() sets both widgets and decides which is in front.
 */
#include "console/users/NameChooser.h"

#include "platform/ui/CommandGuard.h"

#include <QComboBox>
#include <QLineEdit>

namespace quiv::console {

NameChooser::NameChooser(const QString &name, const bool &filling,
                         std::function<void(const QString &)> chosen,
                         std::function<void(const QString &)> typed, QWidget *parent)
    : QStackedWidget(parent), m_chooser(new QComboBox(this)), m_box(new QLineEdit(this))
{
    m_chooser->setObjectName(QStringLiteral("cmb") + name);
    m_box->setObjectName(QStringLiteral("txt") + name);
    addWidget(m_chooser);
    addWidget(m_box);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The caller's flag is captured by reference and read at each pick, so it must outlive this
    // widget.
    connect(m_chooser, &QComboBox::activated, this,
            [this, &filling, command = QStringLiteral("cmb") + name + QStringLiteral("_Click"),
             chosen = std::move(chosen)](int index) {
                if (filling)
                    return;
                ui::runCommand(command, [&] { chosen(m_chooser->itemText(index)); });
            });
    connect(m_box, &QLineEdit::textEdited, this, std::move(typed));
}

void NameChooser::fill(const QStringList &names, const QString &current, bool typing,
                       const QString &typedName)
{
    m_chooser->clear();
    m_chooser->addItems(names);
    // A name missing from the list gives -1, which leaves the combo box with nothing chosen.
    m_chooser->setCurrentIndex(int(names.indexOf(current)));
    setCurrentWidget(typing ? static_cast<QWidget *>(m_box) : m_chooser);
    // setText() does not emit textEdited, so this does not run the typed callback.
    m_box->setText(typedName);
}

} // namespace quiv::console
