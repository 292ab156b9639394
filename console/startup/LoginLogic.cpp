#include "console/startup/LoginLogic.h"

#include "console/core/Program.h"
#include "console/startup/modMain.h"
#include "dataserver/ConnectionSecurity.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PasswordHash.h"
#include "dataserver/PasswordRules.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SharedConnections.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Settings.h"

namespace quiv::console {
namespace {

const QString kAdministrator = QStringLiteral("ADMINISTRATOR");

} // namespace

LoginLogic::LoginLogic(Globals &g, Dialogs &dialogs, QString programDir)
    : SignInLogic({kProgramTitle, kProgramTitle,
                   QStringLiteral("Username not on file. See System Administrator!")}),
      m_g(g), m_dialogs(dialogs), m_programDir(std::move(programDir))
{}

bool LoginLogic::Form_Load()
{
    if (!OpenSystemDatabase(m_g, m_dialogs, m_programDir))
        return false;
    m_connections.clear();
    std::shared_ptr<PgConnection> sys;
    try {
        sys = openShared(m_g.gConnectSys, 0);
        const Recordset rows =
            sys->query(QStringLiteral("SELECT SysID, ConnectionName FROM tblSystem1 WHERE "
                                      "Inactive = 0 ORDER BY SysID"));
        for (int i = 0; i < rows.RecordCount(); ++i)
            m_connections.append({long(rows.value(i, 0).toLong()), rows.value(i, 1).toString()});
    } catch (const DataServerError &e) {
        // An empty list: OK then says that no connection was chosen.
        showError(m_dialogs, e, Dialogs::Icon::Warning, kProgramTitle);
    }
    warnOfPlainText(m_dialogs,
                    {sys.get(), m_g.gDataServer && m_g.gDataServer->isOpen()
                                    ? &m_g.gDataServer->connection()
                                    : nullptr},
                    kProgramTitle);
    return true;
}

int LoginLogic::preselectedIndex() const
{
    const QString stored =
        settings::getSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Default"),
                             QStringLiteral("CurrentSystemID"));
    bool ok = false;
    long key = stored.trimmed().toLong(&ok);
    if (stored.isEmpty())
        key = m_g.gSysID;
    else if (!ok)
        return -1;
    for (int i = 0; i < m_connections.size(); ++i)
        if (m_connections[i].sysID == key)
            return i;
    return -1;
}

QString LoginLogic::quickSignInUser()
{
    return settings::getSetting(kProgramTitle, QStringLiteral("Settings"),
                                QStringLiteral("QuickSignInUser"));
}

bool LoginLogic::changePassword(const QString &userName, long sysID)
{
    PgConnection &sys = m_g.gSysServer->connection();
    const PasswordRules rules = PasswordRules::read(sys, sysID);
    for (;;) {
        QString newPassword;
        QString confirmation;
        if (!m_askNewPassword || !m_askNewPassword(newPassword, confirmation)) {
            m_dialogs.inform(QStringLiteral("You must choose a new password before you can sign "
                                            "in."),
                             QStringLiteral("Login"), Dialogs::Icon::None);
            return false;
        }
        const PasswordRuleBreach breach =
            client::newPasswordBreach(newPassword, confirmation, rules);
        if (breach.broken()) {
            m_dialogs.inform(breach.message, QStringLiteral("Login"),
                             breach.exclamation ? Dialogs::Icon::Warning : Dialogs::Icon::None);
            continue;
        }
        sys.execute(QStringLiteral("UPDATE tblUser SET HashPassword = $1, "
                                   "PasswordChangeRequired = 0, LastPasswordChange = CURRENT_DATE "
                                   "WHERE UserName = $2 AND SysID = $3"),
                    {passwordHash(newPassword), userName, qint64(sysID)});
        m_dialogs.inform(client::kPasswordChanged, QStringLiteral("Login"), Dialogs::Icon::None);
        return true;
    }
}

bool LoginLogic::systemOpen() const { return m_g.gSysServer != nullptr; }

Recordset LoginLogic::findUser(const QString &userName, long sysID)
{
    return m_g.gSysServer->connection().query(
        QStringLiteral("SELECT UserName, GroupID, UserDisabled, PasswordChangeRequired "
                       "FROM tblUser WHERE UserName = $1 AND SysID = $2"),
        {userName, qint64(sysID)});
}

std::optional<LoginLogic::Result> LoginLogic::checkBeforePassword(const Recordset &user)
{
    // Before the password: the group is told whatever was typed as password.
    if (user.Fields(QStringLiteral("GroupID")).toString() == kAdministrator)
        return std::nullopt;
    m_dialogs.inform(QStringLiteral("You are not an ADMINISTRATOR, try again!"),
                     QStringLiteral("ADMINISTRATOR Failure"), Dialogs::Icon::None);
    return Result::RetryUserName;
}

bool LoginLogic::passwordMatches(const Recordset &user, const QString &, long sysID,
                                 const QString &password)
{
    return signInPasswordMatches(m_g.gSysServer->connection(),
                                 user.Fields(QStringLiteral("UserName")).toString(), sysID,
                                 password);
}

std::optional<LoginLogic::Result> LoginLogic::passwordChangeRequired(const QString &userName,
                                                                     long sysID)
{
    if (changePassword(userName, sysID))
        return std::nullopt;
    return Result::RetryPassword;
}

void LoginLogic::checksFailed(const DataServerError &e)
{
    m_dialogs.inform(numberedText(e, QStringLiteral(" ")) + QStringLiteral("\nUser Login"),
                     kProgramTitle, Dialogs::Icon::None);
}

LoginLogic::Result LoginLogic::cmdOK(const QString &userName, const QString &password,
                                     std::optional<long> sysID)
{
    Recordset user;
    if (const std::optional<Result> refused = checkUser(userName, password, sysID, user))
        return *refused;
    if (const std::optional<Result> refused = checkAccount(user, userName, *sysID))
        return *refused;

    m_g.gUserName = userName;
    m_g.gSysID = *sysID;
    const QString key = QString::number(*sysID);
    settings::saveSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Default"),
                          QStringLiteral("CurrentSystemID"), key);
    settings::saveSetting(QStringLiteral("QUIVDataServer"), userName,
                          QStringLiteral("CurrentSystemID"), key);

    try {
        if (!m_g.gDataServer) {
            m_g.gDataServer = std::make_unique<clsDataServer>();
            m_g.gDataServer->setDialogs(&m_dialogs);
        }
        m_g.gDataServer->Set_SysID(m_g.gSysID);
        m_g.gDataServer->OpenCon_Data();
        m_g.gConnectData = m_g.gDataServer->Connect_String();
    } catch (const DataServerError &e) {
        m_dialogs.inform(numberedText(e, QStringLiteral(" - ")), kProgramTitle,
                         Dialogs::Icon::Critical);
        return Result::EndProgram;
    }
    if (!OpenSystemDatabase(m_g, m_dialogs, m_programDir))
        return Result::EndProgram;
    if (m_showMainWindow)
        m_showMainWindow();
    return Result::SignedIn;
}

} // namespace quiv::console
