#pragma once

#include "dataserver/PgConnection.h"

namespace quiv {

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

// For the hold None, with the last lock statement's rows: a confirmed order or an agency with
// limits found under the order's lock means the write needs the agency; it starts again (a
// serialization failure) and then takes it.
void checkNoHold(const Recordset &still);

} // namespace quiv
