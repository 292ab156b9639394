#pragma once

#include "client/SignInWindow.h"
#include "console/core/Globals.h"
#include "console/startup/LoginLogic.h"

#include <QString>

#include <array>

class QComboBox;
class QPushButton;

namespace quiv {
class Dialogs;
}

namespace quiv::console {

// The sign-in window: user name, password and database; F8 fills the quick sign-in's user.
class frmLogin : public client::SignInWindow
{
    Q_OBJECT

public:
    frmLogin(Globals &g, Dialogs &dialogs, const QString &programDir, QWidget *parent = nullptr);
    ~frmLogin() override;

    // False when the program must end.
    bool Form_Load();
    LoginLogic &logic() { return m_logic; }

    void cmdOK_Click();
    void quickSignIn();

    QLineEdit *txtUserName;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    std::array<QComboBox *, 1> cmbFields{};

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void signedIn() override;

private:
    LoginLogic m_logic;
};

// The new password and its confirmation; false when cancelled.
bool askNewPasswordDialog(QWidget *parent, QString &newPassword, QString &confirmation);

} // namespace quiv::console
