#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/KeyedText.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace quiv {
class PgConnection;
}

// The statements of the order form. Values go as parameters; keys as numbers.
namespace quiv::desk::orders::OrderQueries {

using ListItem = common::KeyedText<Variant>;

// The settings row (one row; empty when missing).
Recordset settings(PgConnection &conn);
// Whether a flag column of a row is on (not Null, not 0).
bool on(const Recordset &row, const QString &column);

Recordset order(PgConnection &conn, long orderID);
// The columns the status display reads, fresh from the database.
Recordset status(PgConnection &conn, long orderID);
// The stored sums of the order with its case count (no row for an unknown order).
Recordset sums(PgConnection &conn, long orderID);
long lineCount(PgConnection &conn, long orderID);
// The agency the order is stored with, read under the order's row lock; 0 when it is gone.
long storedAgency(PgConnection &conn, long orderID);
long miscCount(PgConnection &conn, long orderID);
bool hasSchedule(PgConnection &conn, long orderID);

// Lists of the header combos.
QList<ListItem> warehouses(PgConnection &conn, bool activeOnly);
QList<ListItem> shipVias(PgConnection &conn);
QList<ListItem> agencies(PgConnection &conn);
QList<ListItem> contacts(PgConnection &conn, long agencyID, bool allowedToPickupOnly);
Recordset warehouse(PgConnection &conn, long warehouseID);

// The agency with its parent's credit limit and balance and its three size names; no row when a
// size code is missing.
Recordset agencyInfo(PgConnection &conn, long agencyID);
Recordset latestStats(PgConnection &conn, long agencyID);
bool signedInSince(PgConnection &conn, long agencyID, const QDateTime &since);
// The agency of the order when its reference is `holder`; 0 when not.
long lockingAgency(PgConnection &conn, long orderID, const QString &holder);
// Another open order of the agency (not picked up, not confirmed), the order itself left out.
QString orderInProcess(PgConnection &conn, long agencyID, long exceptOrderID);
// The order a credit memo credits, by reference.
Recordset creditedOrder(PgConnection &conn, const QString &orderRef);

// Grant position of an agency from the active grants open on the day (its date alone counts):
// total and balance of its eligible allotments, and what was applied to its orders.
double grantTotal(PgConnection &conn, long agencyID, const QDateTime &day);
double grantUsed(PgConnection &conn, long agencyID, const QDateTime &day);
double grantBalance(PgConnection &conn, long agencyID, const QDateTime &day);

// Whether another order (not `exceptOrderID`) carries the reference, letter case ignored.
bool referenceTaken(PgConnection &conn, const QString &orderRef, long exceptOrderID);
// Whether a physical count runs in the order's warehouse (and picking is not allowed then).
bool physicalInventory(PgConnection &conn, long orderID);

// Hands the lock of `holder` to `user` in one statement; false when `holder` no longer has it.
bool takeOverLock(PgConnection &conn, long orderID, const QString &holder, const QString &user,
                  const QDateTime &now);
// Attaches the agency's pending bookings to the order.
void attachBookings(PgConnection &conn, long orderID, long agencyID, const QDateTime &now);

// The before-image of the stored order row as one tblOrderAudit row.
void writeAudit(PgConnection &conn, long orderID, const QString &user, const QDateTime &now);
// The row an override of the closed period leaves: the order's key and reference, and `note`
// naming the date and the period.
void writePeriodOverride(PgConnection &conn, long orderID, const QString &user,
                         const QDateTime &now, const QString &note);
// Moves the GL date of the order's grant applications not fully posted.
void grantDate(PgConnection &conn, long orderID, const QDate &day);

// Statement of a list tab (2 to 7) for the order.
QString tabSource(int tab, long orderID, const QString &customerType);

// Balance due of the order: with the payments subtracted or without them.
double balanceDue(PgConnection &conn, long orderID, bool withPayments);
QString warehouseRef(PgConnection &conn, long orderID);
// The discount of the order: the first payment's discount when set, else the percent of the
// charges the settings name.
double calcDiscount(PgConnection &conn, long orderID);

// An agency's reference (no row: no agency).
Recordset agencyRef(PgConnection &conn, long agencyID);
void completeEntry(PgConnection &conn, long orderID);
// One order reference at a time until the transaction ends: the check and the write of a
// reference cannot interleave with another workstation's.
void lockReferences(PgConnection &conn);
// The statement the order is written back through (0: a new order).
QString orderSql(long orderID);
// Sets columns of the order: `set` is the form's own assignment list, its values $2, $3, ...
// after the key.
void setColumns(PgConnection &conn, long orderID, const QString &set, QList<Variant> values);
void setLastSold(PgConnection &conn, long agencyID, const Variant &date);
// A hand bill: every step done by the user on the day, the entry complete.
void handBill(PgConnection &conn, long orderID, const QString &user, const QDateTime &day);
// Credits of the order without an account whose amounts are not posted yet.
long creditsWithoutAccount(PgConnection &conn, long orderID);
// Pick lists of the header.
QString shipViaPickSql();
QString warehousePickSql();
QString agencyPickSql();

// ---- Grids
// A line's new weight with its audit row. The values: OrderID, ProductID, ProductCatID,
// OrderDetID, UserName, ChangeDate, Quantity, SumWeightBefore, SumWeightAfter.
void changeLineWeight(PgConnection &conn, const QList<Variant> &values);
// A payment of the order. The values: OrderID, PayDate, CheckNo, GLAcctID, Amount (rounded to
// the cent), DepositRef, GLARAcct, CreditRecord, UserName, SysDate.
void insertPayment(PgConnection &conn, const QList<Variant> &values);

} // namespace quiv::desk::orders::OrderQueries
