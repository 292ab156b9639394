/*
 * Carries out the result of a sign-in: focus returns to the refused box, or the window goes away.
 * Cancel and reject() share one path through endProgram(), and both that and a successful sign-in
 * finish in leave().
 */
#include "client/SignInWindow.h"

#include "platform/startup/ProgramEnd.h"

#include <QLineEdit>

namespace quiv::client {

SignInWindow::SignInWindow(const QString &title, Qt::WindowFlags flags, const QString &userBoxName,
                           QWidget *parent)
    : QDialog(parent, flags)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);

    m_userBox = new QLineEdit(this);
    m_userBox->setObjectName(userBoxName);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
}

SignInWindow::~SignInWindow() = default;

void SignInWindow::afterOK(SignInResult result)
{
    switch (result) {
    case SignInResult::SignedIn:
        // The program's own step runs while this window still exists, before leave() hides it.
        signedIn();
        leave();
        break;
    case SignInResult::RetryUserName:
        m_userBox->setFocus();
        m_userBox->selectAll();
        break;
    case SignInResult::RetryPassword:
        txtPassword->setFocus();
        txtPassword->selectAll();
        break;
    case SignInResult::RetryWarehouse:
        focusWarehouse();
        break;
    case SignInResult::Stay:
        break;
    case SignInResult::EndProgram:
        endProgram();
        break;
    }
}

void SignInWindow::signedIn() {}

void SignInWindow::focusWarehouse() {}

void SignInWindow::cmdCancel_Click() { endProgram(); }

void SignInWindow::endProgram()
{
    // The qualifier picks the free function; without it the member would call itself.
    quiv::endProgram();
    leave();
}

void SignInWindow::leave()
{
    hide();
    // Deletion waits for the event loop, so a click handler of this window can still return
    // through it.
    deleteLater();
}

// QDialog calls this for Escape and for closing a visible dialog, so both act as Cancel.
void SignInWindow::reject() { cmdCancel_Click(); }

} // namespace quiv::client
