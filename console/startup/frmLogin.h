#pragma once

#include "console/core/Globals.h"
#include "console/startup/LoginLogic.h"

#include <QDialog>
#include <QString>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quiv {
class Dialogs;
}

namespace quiv::console {

// The sign-in window.
class frmLogin : public QDialog
{
    Q_OBJECT

public:
    frmLogin(Globals &g, Dialogs &dialogs, const QString &programDir, QWidget *parent = nullptr);
    ~frmLogin() override;

    // False when the program must end.
    bool Form_Load();
    LoginLogic &logic() { return m_logic; }

    void cmdOK_Click();
    void cmdCancel_Click();
    void quickSignIn();

    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    std::array<QComboBox *, 1> cmbFields{};

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    LoginLogic m_logic;
};

// The new password and its confirmation; false when cancelled.
bool askNewPasswordDialog(QWidget *parent, QString &newPassword, QString &confirmation);

} // namespace quiv::console
