#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "desk/common/MasterRecordQueries.h"

#include <QList>
#include <QString>
#include <QStringList>

// The statements of "Agency Maintenance". Every value from a box or a row reaches the database as
// a parameter.
namespace quiv::desk::agencies::queries {

// One entry of a combo's list: the key it binds and the name it shows.
using ListRow = common::ListRow;

// The rows of a code type, by name: "Select CodeName, CodeID From tblCode Where CodeTypeID = …".
QList<ListRow> codeList(PgConnection &conn, const QString &codeType);
QList<ListRow> branches(PgConnection &conn);
QList<ListRow> serviceFees(PgConnection &conn);
QList<ListRow> markups(PgConnection &conn);
// Agencies that can be parents: those without a parent of their own.
QList<ListRow> parentAgencies(PgConnection &conn);
// Warehouses as listed (unordered: by key) or by name.
QList<ListRow> warehouses(PgConnection &conn, bool byName);
QList<ListRow> scheduleLocations(PgConnection &conn);
// The users of a connection on the system database, by full name (the name shown).
QList<ListRow> users(PgConnection &sys, long sysID);

// The agency row, or none.
Recordset agency(PgConnection &conn, qint64 agencyID);
// Whether any agency names this one as its parent (it has programs).
bool hasPrograms(PgConnection &conn, qint64 agencyID);
// Whether another agency than `agencyID` (0: any) has the reference, letter case ignored.
bool referenceInUse(PgConnection &conn, const QString &reference, qint64 agencyID);
// Whether making `parentID` the parent of `agencyID` would close a loop in the parent chain.
bool parentMakesCycle(PgConnection &conn, qint64 agencyID, qint64 parentID);
// Locks the agency row for the rest of the transaction; false when it is gone.
bool lockRow(PgConnection &conn, qint64 agencyID);
// Writes the audit row of the agency as it is stored now (the before-image of a save): the
// columns of tblAgencyAudit, the shown names of the coded columns, the portal password only as
// '********' (set) or '' (not set).
void writeAudit(PgConnection &conn, qint64 agencyID, const QString &userName);
// Whether the agency has orders of any kind or state.
bool hasOrders(PgConnection &conn, qint64 agencyID);
// Removes the agency with its rows in every table that belongs to it (contacts, addresses,
// memos, users, categories, alternates, sign-ins, programs, counties, pickup donors, misc
// charges, statistics, inventories, grant allotments, allocation groups, recurring orders,
// bookings without an order, user-defined groups and values, documents and its record locks).
// Audit rows, orders and correspondence stay. Part of the caller's transaction.
void deleteAgency(PgConnection &conn, qint64 agencyID);

// The statement the agency is written back through (0: a new agency).
QString agencySql(qint64 agencyID);
// One parent change at a time until the transaction ends, so that two cannot close a loop.
void lockParentChanges(PgConnection &conn);

// Pick lists of the combos: a code type with its name column captioned, and the other lists.
QString codePickSql(const QString &caption, const QString &codeType);
QString warehousePickSql();
QString serviceFeePickSql();
QString markupPickSql();
QString agencyPickSql();

} // namespace quiv::desk::agencies::queries
