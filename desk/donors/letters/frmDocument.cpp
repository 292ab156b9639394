/*
 * Shows the templates that DocumentLogic offers and hands the name the user settles on back to it.
 * Choose_Document owns both objects: it loads the logic, opens the window only when the logic has
 * not already decided, and reads the outcome from the logic afterwards. The window keeps just a
 * reference, so the logic must outlive it.
 */
#include "desk/donors/letters/frmDocument.h"

#include "desk/common/ChoiceDialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quiv::desk::donors::letters {

frmDocument::frmDocument(DocumentLogic &logic, QWidget *parent) : QDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("frmDocument"));
    setWindowTitle(QStringLiteral("Select Document to merge with"));
    setMinimumSize(564, 381);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Merge Documents"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    txtDocument = new QLineEdit(this);
    txtDocument->setObjectName(QStringLiteral("txtDocument"));
    txtDocument->installEventFilter(this);
    chkFields[kUseWithoutAsking] =
        new QCheckBox(QStringLiteral("Use this document without asking for future merges"), this);
    chkFields[kUseWithoutAsking]->setObjectName(QStringLiteral("chkFields_0"));
    chkFields[kUseWithoutAsking]->setVisible(false);
    // okCancelRow must run before the connections below, since cmdAct holds null pointers until
    // the buttons are made.
    QHBoxLayout *buttons = common::okCancelRow(this, cmdAct);
    buttons->insertWidget(0, chkFields[kUseWithoutAsking]);
    layout->addWidget(Label1);
    layout->addWidget(File1, 1);
    layout->addWidget(txtDocument);
    layout->addLayout(buttons);

    const auto take = [this](QListWidgetItem *item) { txtDocument->setText(item->text()); };
    connect(File1, &QListWidget::itemClicked, this, take);
    connect(File1, &QListWidget::itemActivated, this, take);
    // ok() can refuse the name, and the window then stays open with the text as typed.
    connect(cmdAct[kLetterOK], &QPushButton::clicked, this, [this] {
        if (m_logic.ok(txtDocument->text(), chkFields[kUseWithoutAsking]->isChecked()))
            accept();
    });
    // Esc comes here too (QDialog::reject).
    connect(cmdAct[kLetterCancel], &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] {
        if (result() != QDialog::Accepted)
            m_logic.cancel();
    });
    fill();
    txtDocument->setFocus();
}

void frmDocument::fill()
{
    setWindowTitle(m_logic.caption());
    Label1->setText(m_logic.folderLabel());
    File1->clear();
    File1->addItems(m_logic.files());
    // The remembered name goes into the box even when no list entry matches it exactly, case
    // included; then just the list selection is missing.
    if (!m_logic.document().isEmpty()) {
        txtDocument->setText(m_logic.document());
        const QList<QListWidgetItem *> found =
            File1->findItems(m_logic.document(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!found.isEmpty())
            File1->setCurrentItem(found.first());
    }
}

bool frmDocument::eventFilter(QObject *watched, QEvent *event)
{
    // The selection waits for the event loop: the mouse press that gave the box its focus still
    // has to place the cursor, which would clear a selection made now.
    if (watched == txtDocument && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtDocument, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

DocumentChoice Choose_Document(const common::Services &s, const QString &mergeType,
                               const std::function<void(QDialog &)> &exec)
{
    DocumentLogic logic(s);
    logic.Pop_frmForm(mergeType);
    if (!logic.autoChosen()) {
        frmDocument form(logic);
        common::runChoice(form, exec);
    }
    // The window's result code is not used. proceed() carries the outcome, which also covers the
    // case where no window was opened.
    return {logic.document(), logic.path(), logic.proceed()};
}

} // namespace quiv::desk::donors::letters
