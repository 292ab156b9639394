#pragma once

#include "client/SignInLogic.h"
#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quiv::desk {

struct WarehouseChoice
{
    long id = 0;
    QString name;
};

using client::ConnectionChoice;

// The statements of the sign-in window. User names and passwords reach the database only as
// parameters; a password only in its stored form.
namespace LoginQueries {

// Warehouses of the business database, by name; all of them, or the active ones only.
QList<WarehouseChoice> warehouses(clsDataServer &data, bool activeOnly);
QString warehousesStatement(bool activeOnly);
// The connection records users may choose.
QList<ConnectionChoice> connections(clsSYSServer &sys);
QString connectionsStatement();
// The connection record of a key (no row when there is none).
Recordset connectionRecord(clsSYSServer &sys, long sysID);

// The sign-in row of a user on a connection: the rights flags and password dates of tblUser
// (never its stored password, which only the server reads).
Recordset userRow(clsSYSServer &sys, const QString &userName, long sysID);
// Whether a typed password is that of `user` (a userRow), asked of the server: the one place the
// client checks a password, the same check as the administration program's, counted and slowed
// after failures, so a password kept in the old form is stored again in the current one. An
// empty stored password matches nothing.
bool passwordMatches(clsSYSServer &sys, const Recordset &user, const QString &password);
// Stores a new password once the server has found the old one right, today as its change date,
// and clears the change demand. False, and nothing stored, when the old password is not right.
bool storePassword(clsSYSServer &sys, const QString &userName, long sysID,
                   const QString &oldPassword, const QString &password, const QDate &today);

// The settings row of the business database.
Recordset settingsRow(clsDataServer &data);

} // namespace LoginQueries

} // namespace quiv::desk
