#include "platform/ui/MessageBoxDialogs.h"

#include "platform/ui/BusyCursor.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace quiv {
namespace {

// A box sizes itself to its text and leaves its title little more than the title's own width,
// which the window frame's icon and buttons then cut to a few letters: it is made wide enough for
// the title in the frame's bold type beside them.
int titleRoom(const QWidget &box)
{
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    return title.horizontalAdvance(box.windowTitle()) + 8 * title.height();
}

void roomForTitle(QMessageBox &box)
{
    // The box fixes its own size from its layout's.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(
            new QSpacerItem(titleRoom(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
            grid->rowCount(), 0, 1, grid->columnCount());
}

QString askText(QWidget *parent, const QString &title, const QString &prompt,
                QLineEdit::EchoMode mode, const QString &value)
{
    QInputDialog box(parent);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextEchoMode(mode);
    box.setTextValue(value);
    // The box keeps to its layout's least size: the text box is what makes it wider.
    if (auto *edit = box.findChild<QLineEdit *>())
        edit->setMinimumWidth(titleRoom(box));
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

QMessageBox::StandardButton ask(QWidget *parent, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton byDefault = QMessageBox::NoButton)
{
    const ui::PointerPause pause;
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setDefaultButton(byDefault);
    roomForTitle(box);
    box.exec();
    return box.standardButton(box.clickedButton());
}

} // namespace

MessageBoxDialogs::MessageBoxDialogs(QString programTitle, QWidget *parent)
    : m_title(std::move(programTitle)), m_parent(parent)
{}

// The pointer is back to normal while a box waits for the user.

bool MessageBoxDialogs::askYesNo(const QString &text, const QString &title)
{
    return ask(m_parent, titleOr(title), text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

bool MessageBoxDialogs::askYesNoDefaultNo(const QString &text, const QString &title)
{
    return ask(m_parent, titleOr(title), text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No)
           == QMessageBox::Yes;
}

Dialogs::Answer MessageBoxDialogs::askYesNoCancel(const QString &text, const QString &title)
{
    switch (ask(m_parent, titleOr(title), text,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

void MessageBoxDialogs::inform(const QString &text, const QString &title, Icon icon)
{
    QMessageBox::Icon i = QMessageBox::Warning;
    switch (icon) {
    case Icon::None:
        i = QMessageBox::NoIcon;
        break;
    case Icon::Information:
        i = QMessageBox::Information;
        break;
    case Icon::Warning:
        i = QMessageBox::Warning;
        break;
    case Icon::Critical:
        i = QMessageBox::Critical;
        break;
    case Icon::Question:
        i = QMessageBox::Question;
        break;
    }
    const ui::PointerPause pause;
    QMessageBox box(i, titleOr(title), text, QMessageBox::Ok, m_parent);
    roomForTitle(box);
    box.exec();
}

QString MessageBoxDialogs::input(const QString &prompt, const QString &title,
                                 const QString &defaultValue)
{
    const ui::PointerPause pause;
    return askText(m_parent, titleOr(title), prompt, QLineEdit::Normal, defaultValue);
}

QString MessageBoxDialogs::inputSecret(const QString &prompt, const QString &title)
{
    const ui::PointerPause pause;
    return askText(m_parent, titleOr(title), prompt, QLineEdit::Password, {});
}

QString MessageBoxDialogs::saveFileName(const QString &proposed, const QString &title,
                                        const QString &filter, QString *chosenFilter)
{
    const ui::PointerPause pause;
    return QFileDialog::getSaveFileName(m_parent, titleOr(title), proposed, filter, chosenFilter);
}

} // namespace quiv
