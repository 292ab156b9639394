#pragma once

#include "desk/shell/LoginLogic.h"

#include <QDialog>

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
class frmLogin : public QDialog
{
    Q_OBJECT

public:
    frmLogin(LoginLogic::Services services, QWidget *parent = nullptr);
    ~frmLogin() override;

    void Form_Load();
    LoginLogic &logic() { return m_logic; }

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdChange_Click();
    void Show_LoginMode();
    bool inChangeMode() const;

    QLineEdit *txtUserID;
    QLineEdit *txtPassword;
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
    void reject() override;

private:
    void fillWarehouses();
    std::optional<long> chosenSysID() const;
    void cmbDatabase_Activated(int index);
    void showVersionStatus(const QString &text);
    void clearPasswords();
    void endProgram();

    LoginLogic m_logic;
    std::unique_ptr<VersionCheck> m_versionCheck;
};

} // namespace quiv::desk
