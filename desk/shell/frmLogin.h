#pragma once

#include "client/SignInWindow.h"
#include "desk/shell/LoginLogic.h"

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;
class QTextEdit;

namespace quiv::desk {

class VersionCheck;

// The sign-in window "Orvindale Login": user, password, warehouse and database; in change mode
// the old password and the new one twice in place of the two lists.
class frmLogin : public client::SignInWindow
{
    Q_OBJECT

public:
    frmLogin(LoginLogic::Services services, QWidget *parent = nullptr);
    ~frmLogin() override;

    void Form_Load();
    LoginLogic &logic() { return m_logic; }

    void cmdOK_Click();
    void cmdCancel_Click() override;
    void cmdChange_Click();
    void Show_LoginMode();
    bool inChangeMode() const;

    QLineEdit *txtUserID;
    QLineEdit *txtPassword1;
    QLineEdit *txtPassword2;
    std::array<QComboBox *, 2> cmbFields{};
    std::array<QLabel *, 4> lblLabels{};
    QPushButton *cmdOK;
    QPushButton *cmdChange;
    QPushButton *cmdCancel;
    QLabel *lblVersion;
    QTextEdit *txtVersion;
    QTextBrowser *WebBrowser1;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusWarehouse() override;

private:
    void fillWarehouses();
    std::optional<long> chosenSysID() const;
    void cmbDatabase_Activated(int index);
    void showVersionStatus(const QString &text);
    void clearPasswords();

    LoginLogic m_logic;
    std::unique_ptr<VersionCheck> m_versionCheck;
};

} // namespace quiv::desk
