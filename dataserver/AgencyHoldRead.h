#pragma once

// The agency hold of a write of an order's lines read before the write's transaction, with the
// write's other look-ups, instead of in a round trip of its own at the lock.
#include "dataserver/AgencyLock.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"

#include <QList>

namespace quiv {

// The read of the order's state that decides the hold (see agencyHoldFor), and the hold its
// rows call for (Update when the order is gone).
PgConnection::Statement agencyHoldStatement(long orderID);
AgencyHold agencyHoldOf(const Recordset &state, bool limits);

// The locks of the hold None read so (the order's row alone, then the caller's statements, in
// one round trip), the order's state checked again under its lock: a hold found wrong fails
// the write for a run again, which reads the hold afresh. The order's row as locked.
Recordset lockOrderWithoutAgency(PgConnection &c, long orderID,
                                 const QList<PgConnection::Statement> &then,
                                 QList<Recordset> &thenRows, bool limits = true);

} // namespace quiv
