/*
 * Gathers the database access of the sign-in: lists of warehouses and connections, single records,
 * and the password check and change. Warehouses and the settings row come from the business
 * database through clsDataServer; connections, users and passwords come from the system database
 * through clsSYSServer. Values supplied by the caller go into the queries here as parameters, not
 * into the SQL text. Nothing is caught here, so errors reach the caller.
 */
#include "desk/shell/LoginQueries.h"

#include "dataserver/PasswordHash.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"

namespace quiv::desk::LoginQueries {
namespace {

// The rows as choices: each row's key (first column) and name (second).
template<typename Choice>
QList<Choice> choicesOf(const Recordset &rows)
{
    // Relies on column order, not names: a row (3, North) becomes the choice {3, "North"}. A
    // statement used with it must select the key first and the name second. No rows give an empty
    // list.
    QList<Choice> list;
    for (int i = 0; i < rows.RecordCount(); ++i)
        list.append({long(rows.value(i, 0).toLong()), rows.value(i, 1).toString()});
    return list;
}

} // namespace

QString warehousesStatement(bool activeOnly)
{
    return activeOnly ? QStringLiteral("SELECT WarehouseID, WarehouseName FROM tblWarehouse "
                                       "WHERE Inactive = 0 ORDER BY WarehouseName")
                      : QStringLiteral("SELECT WarehouseID, WarehouseName FROM tblWarehouse "
                                       "ORDER BY WarehouseName");
}

QList<WarehouseChoice> warehouses(clsDataServer &data, bool activeOnly)
{
    Recordset rows;
    data.GetRst_Static(warehousesStatement(activeOnly), rows);
    return choicesOf<WarehouseChoice>(rows);
}

QString connectionsStatement()
{
    return QStringLiteral("SELECT SysID, ConnectionName FROM tblSystem1 WHERE Inactive = 0 ORDER "
                          "BY SysID");
}

QList<ConnectionChoice> connections(clsSYSServer &sys)
{
    Recordset rows;
    sys.GetRst_SYS(connectionsStatement(), rows);
    return choicesOf<ConnectionChoice>(rows);
}

Recordset connectionRecord(clsSYSServer &sys, long sysID)
{
    // An unknown SysID gives a recordset without rows, so callers test eof() before reading
    // fields.
    return sys.connection().query(QStringLiteral("SELECT * FROM tblSystem1 WHERE SysID = $1"),
                                  {qint64(sysID)});
}

Recordset userRow(clsSYSServer &sys, const QString &userName, long sysID)
{
    // Disabled users are returned too, with their flag, so the caller has to check it. A field
    // that sign-in code is to read from this row must be listed here.
    return sys.connection().query(
        QStringLiteral("SELECT UserName, GroupID, WarehouseID, AllocateOnOrder, Email, FullName, "
                       "SysID, TransDatesOverride, UserDisabled, UserAllowChangePrice, "
                       "UserAllowChangeSFee, UserAllowDeleteLogDet, UserAllowChangeDV, "
                       "UserHideSetToZero, PasswordChangeRequired, LastPasswordChange "
                       "FROM tblUser WHERE UserName = $1 AND SysID = $2"),
        {userName, qint64(sysID)});
}

bool passwordMatches(clsSYSServer &sys, const Recordset &user, const QString &password)
{
    // Name and SysID are taken from the row found, not from what was typed, so the row must not be
    // empty.
    return signInPasswordMatches(sys.connection(),
                                 user.Fields(QStringLiteral("UserName")).toString(),
                                 user.Fields(QStringLiteral("SysID")).toLong(), password);
}

bool storePassword(clsSYSServer &sys, const QString &userName, long sysID,
                   const QString &oldPassword, const QString &password, const QDate &today)
{
    return changeSignInPassword(sys.connection(), userName, sysID, oldPassword, password, today);
}

Recordset settingsRow(clsDataServer &data)
{
    Recordset row;
    data.GetRst_Static(QStringLiteral("SELECT * FROM tblFoodBank"), row);
    return row;
}

} // namespace quiv::desk::LoginQueries
