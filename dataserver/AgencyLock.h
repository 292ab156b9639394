#pragma once

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"

#include <QList>

namespace quiv {

// The statement that locks the agencies `agencies` names (a query of one column, AgencyID) and
// their families' heads, in key order, as every writer of an agency's figures takes them before
// its orders. Its rows are the keys it locked (AgencyID), in that order.
QString agencyLocksText(const QString &agencies);
// The same agencies as they stand, without a lock.
QString agencyFamilyText(const QString &agencies);

// For a write that found an order's agency before it held the order: the rows of its agency
// lock (agencyLocksText) and those of the order's agencies read under the order's lock
// (agencyFamilyText). An agency it does not hold means the order moved to another agency, or
// its agency to another family, meanwhile: the write then fails with a serialization failure
// (40001), so that it is rolled back and runs again with the agencies the order has now.
void requireAgenciesHeld(const Recordset &locked, const Recordset &needed);

// The agencies of the orders and their families' heads, then the orders, each in key order, in
// one round trip, for a write that goes on to several orders' figures: it then asks for no
// agency while it holds an order. The orders' `columns` (of tblOrder) by OrderID. An order
// whose agency changed before its lock fails the write as requireAgenciesHeld does.
Recordset lockAgenciesThenOrders(PgConnection &c, const QList<qint64> &orderIDs,
                                 const QString &columns);

// The first locks of a write of an order: its agency and that agency's parent, then the order.
// A write that changes the agency's figures (a confirmed order's, a payment's) or must check the
// agency's limits without a colleague doing the same holds the agency rows for update. One that
// does neither (a line or grant of an open order, its agency without limits) takes no agency
// row: it never asks for one later, so it cannot close a circle of waits through one, and the
// clerks of one agency save the lines of its open orders side by side instead of one by one.
enum class AgencyHold { Update, None };

// Which hold a write of the order's lines or grants needs, read before any lock is taken;
// `limits`: whether the write checks the agency's limits. The order's state is checked again
// under the order's lock (checkNoHold).
AgencyHold agencyHoldFor(PgConnection &c, long orderID, bool limits);

// The statements that take the locks, to be sent first in one round trip: for Update the
// agency rows, then the order row with AgencyID, PickedUp, Void, PickedCompleteDate,
// EntryComplete, OrderType and WarehouseID; for None the order row alone, then a statement
// whose rows say that the order needs the agency after all.
QList<PgConnection::Statement> agencyAndOrderLocks(long orderID, AgencyHold hold, bool limits);

// For the hold Update, to follow agencyAndOrderLocks's statements: the order's agencies and
// their families' heads read again once the order is held (agencyFamilyText); with the rows of
// the first lock statement, for requireAgenciesHeld.
PgConnection::Statement orderAgenciesNow(long orderID);

// For the hold None, with the last lock statement's rows: a confirmed order or an agency with
// limits found under the order's lock means the write needs the agency; it starts again (a
// serialization failure) and then takes it.
void checkNoHold(const Recordset &still);

} // namespace quiv
