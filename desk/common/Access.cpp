#include "desk/common/Access.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Paths.h"
#include "platform/startup/ProgramEnd.h"
#include "platform/ui/CommandGuard.h"

#include <QDir>
#include <QFileInfo>

namespace quiv::desk::common {

bool Check_Permission(const Services &s, const QString &key, bool showMessage)
{
    Recordset granted;
    try {
        granted = s.sysServer().connection().query(
            QStringLiteral("SELECT * FROM procGetPermission($1, $2, $3)"),
            {key, s.userName, qint64(s.sysID)});
    } catch (const DataServerError &e) {
        throw e.withSource(clsSYSServer::kSource);
    }
    if (!granted.eof())
        return true;
    // A user disabled since the sign-in holds no right any more: the program says so and ends,
    // as the sign-in of a disabled user does.
    const Recordset user = s.sysServer().connection().query(
        QStringLiteral("SELECT UserDisabled FROM tblUser WHERE UserName = $1 AND SysID = $2"),
        {s.userName, qint64(s.sysID)});
    if (!user.eof() && user.Fields(0).toBool()) {
        s.setPointer(false);
        s.dlg().inform(QStringLiteral("Your account is disabled. Please see your system "
                                      "Administrator"),
                       {}, Dialogs::Icon::None);
        endProgram();
        return false;
    }
    if (showMessage)
        s.dlg().inform(QStringLiteral("You do not have permission to access this function!"), {},
                       Dialogs::Icon::None);
    s.setPointer(false);
    return false;
}

namespace {

// The machine the holder of a lock works on: that user's latest running client.
QString machineOf(const Services &s, const QString &user)
{
    try {
        const Recordset r = s.dataServer().connection().query(
            QStringLiteral("SELECT MachineName FROM tblUsage WHERE UserName = $1 "
                           "ORDER BY LoginDate DESC NULLS LAST LIMIT 1"),
            {user});
        if (!r.eof() && !r.Fields(0).toString().isEmpty())
            return r.Fields(0).toString();
    } catch (const DataServerError &e) {
        // The lock message names the holder in any case; only the machine is not known.
        ui::journal(QStringLiteral("Machine of %1 not read: ").arg(user) + e.display());
    }
    return QStringLiteral("unknown");
}

} // namespace

bool Lock_Record(const Services &s, const QString &tableName, const QString &key)
{
    const QString trimmed = key.trimmed();
    clsDataServer &data = s.dataServer();
    // The user's own live lock is theirs already; one left by a session of theirs that is gone
    // is cleared here and taken again, so that it belongs to this session.
    if (data.liveLockHolder(tableName, trimmed).compare(s.userName, Qt::CaseInsensitive) == 0)
        return true;
    QString holder = s.userName;
    if (data.RecordLockAdd(tableName, holder, trimmed).toBool())
        return true;
    s.setPointer(false);
    s.dlg().inform(QStringLiteral("This record was locked by the user '") + holder
                       + QStringLiteral("' on the PC '") + machineOf(s, holder)
                       + QStringLiteral("'."),
                   {}, Dialogs::Icon::None);
    return false;
}

void Unlock_Record(const Services &s, const QString &tableName, const QString &key)
{
    try {
        s.dataServer().RecordLockRemove(tableName, s.userName, key.trimmed());
    } catch (...) {
        ui::journal(QStringLiteral("Unlock_Record ") + tableName + QStringLiteral(": ")
                    + ui::describeFailure(std::current_exception()));
    }
}

QString Get_UserFolder(const QString &userName)
{
    const QString folder = QDir::cleanPath(paths::userDataDir());
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return folder;
    QString name = userName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir::cleanPath(paths::tempDir()) + QStringLiteral("/quiv-") + name;
}

} // namespace quiv::desk::common
