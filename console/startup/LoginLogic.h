#pragma once

#include "client/SignInLogic.h"
#include "console/core/Globals.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace quiv {
class Dialogs;
}

namespace quiv::console {

using client::ConnectionChoice;

// What the sign-in window does: the connections to choose from and the checks of OK, of which
// only administrators pass.
class LoginLogic : public client::SignInLogic
{
public:
    LoginLogic(Globals &g, Dialogs &dialogs, QString programDir);

    // Load of the window: the system database again and the active connections. False when the
    // program must end (the message has been shown).
    bool Form_Load();
    const QList<ConnectionChoice> &connections() const { return m_connections; }
    // Row of the connection chosen at the last sign-in here, else of the start-up one; -1: none.
    int preselectedIndex() const;

    // OK. The user name reaches the database only as a parameter; the password is compared with
    // the stored hash in the program and goes nowhere.
    Result cmdOK(const QString &userName, const QString &password, std::optional<long> sysID);

    // F8: the user name of the quick sign-in setting ("quivconsole" / "Settings" /
    // "QuickSignInUser"). No password is kept anywhere for it.
    static QString quickSignInUser();

    // Asked when the user must change the password before signing in: the new password and its
    // confirmation. False: cancelled. Asked again after every refusal.
    using NewPasswordQuestion = std::function<bool(QString &newPassword, QString &confirmation)>;
    void setAskNewPassword(NewPasswordQuestion ask) { m_askNewPassword = std::move(ask); }
    // Opens the main window after a successful sign-in.
    void setShowMainWindow(std::function<void()> show) { m_showMainWindow = std::move(show); }

private:
    Dialogs &messages() const override { return m_dialogs; }
    bool systemOpen() const override;
    Recordset findUser(const QString &userName, long sysID) override;
    std::optional<Result> checkBeforePassword(const Recordset &user) override;
    bool passwordMatches(const Recordset &user, const QString &userName, long sysID,
                         const QString &password) override;
    std::optional<Result> passwordChangeRequired(const QString &userName, long sysID) override;
    void checksFailed(const DataServerError &e) override;
    bool changePassword(const QString &userName, long sysID);

    Globals &m_g;
    Dialogs &m_dialogs;
    QString m_programDir;
    QList<ConnectionChoice> m_connections;
    NewPasswordQuestion m_askNewPassword;
    std::function<void()> m_showMainWindow;
};

} // namespace quiv::console
