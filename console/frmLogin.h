#pragma once

#include "console/Globals.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quiv {
class Dialogs;
}

namespace quiv::console {

struct ConnectionChoice
{
    long sysID = 0;
    QString name;
};

// What the sign-in window does: the connections to choose from and the checks of OK.
class LoginLogic
{
public:
    enum class Result {
        SignedIn,      // the main window is open
        RetryUserName, // refused: focus and selection to the user-name box
        RetryPassword, // refused: focus and selection to the password box
        EndProgram,
    };

    LoginLogic(Globals &g, Dialogs &dialogs, QString programDir);

    // Load of the window: the system database again and the active connections. False when the
    // program must end (the message has been shown).
    bool Form_Load();
    const QList<ConnectionChoice> &connections() const { return m_connections; }
    // Row of the connection chosen at the last sign-in here, else of the start-up one; -1: none.
    int preselectedIndex() const;

    // OK. The user name and password reach the database only as parameters; the password only
    // as its stored hash form.
    Result cmdOK(const QString &userName, const QString &password, std::optional<long> sysID);

    // F8: the user name of the quick sign-in setting ("quivconsole" / "Settings" /
    // "QuickSignInUser"). No password is kept anywhere for it.
    static QString quickSignInUser();

    // Asked when the user must change the password before signing in (a first administrator
    // with a password that was printed once). False: cancelled.
    std::function<bool(QString &newPassword)> askNewPassword;
    // Opens the main window after a successful sign-in.
    std::function<void()> showMainWindow;

private:
    bool changePassword(const QString &userName, long sysID);

    Globals &m_g;
    Dialogs &m_dialogs;
    QString m_programDir;
    QList<ConnectionChoice> m_connections;
};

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
    void reject() override;

private:
    LoginLogic m_logic;
};

// The new password, typed twice; false when cancelled or the two differ.
bool askNewPasswordDialog(QWidget *parent, QString &newPassword);

} // namespace quiv::console
