#include "platform/ui/MessageBoxDialogs.h"

#include "platform/ui/BusyCursor.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace quiv {

MessageBoxDialogs::MessageBoxDialogs(QString programTitle, QWidget *parent)
    : m_title(std::move(programTitle)), m_parent(parent)
{}

// The pointer is back to normal while a box waits for the user.

bool MessageBoxDialogs::askYesNo(const QString &text, const QString &title)
{
    const ui::PointerPause pause;
    return QMessageBox::question(m_parent, titleOr(title), text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

bool MessageBoxDialogs::askYesNoDefaultNo(const QString &text, const QString &title)
{
    return QMessageBox::question(m_parent, titleOr(title), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
           == QMessageBox::Yes;
}

Dialogs::Answer MessageBoxDialogs::askYesNoCancel(const QString &text, const QString &title)
{
    const ui::PointerPause pause;
    switch (QMessageBox::question(m_parent, titleOr(title), text,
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
    box.exec();
}

QString MessageBoxDialogs::input(const QString &prompt, const QString &title,
                                 const QString &defaultValue)
{
    const ui::PointerPause pause;
    bool ok = false;
    const QString s = QInputDialog::getText(m_parent, titleOr(title), prompt, QLineEdit::Normal,
                                            defaultValue, &ok);
    return ok ? s : QString();
}

QString MessageBoxDialogs::inputSecret(const QString &prompt, const QString &title)
{
    const ui::PointerPause pause;
    bool ok = false;
    const QString s =
        QInputDialog::getText(m_parent, titleOr(title), prompt, QLineEdit::Password, {}, &ok);
    return ok ? s : QString();
}

QString MessageBoxDialogs::saveFileName(const QString &proposed, const QString &title,
                                        const QString &filter, QString *chosenFilter)
{
    const ui::PointerPause pause;
    return QFileDialog::getSaveFileName(m_parent, titleOr(title), proposed, filter, chosenFilter);
}

} // namespace quiv
