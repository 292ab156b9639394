#include "dataserver/AgencyHoldRead.h"
#include "dataserver/AgencyLock.h"
#include "dataserver/PgConnection.h"
#include "dataserver/stock/DataServerStock.h"

namespace quiv {

Recordset DataServerStock::LockOrderForWrite(long lngOrderID)
{
    QList<Recordset> none;
    return LockOrderForWrite(lngOrderID, {}, none);
}

Recordset DataServerStock::LockOrderForWrite(long lngOrderID,
                                             const QList<PgConnection::Statement> &then,
                                             QList<Recordset> &thenRows)
{
    return lockAgencyAndOrder(lngOrderID, AgencyHold::Update, true, then, thenRows);
}

Recordset DataServerStock::LockOrderLinesForWrite(long lngOrderID,
                                                  const QList<PgConnection::Statement> &then,
                                                  QList<Recordset> &thenRows)
{
    return lockAgencyAndOrder(lngOrderID, agencyHoldFor(connection(), lngOrderID, true), true, then,
                              thenRows);
}

Recordset DataServerStock::lockAgencyAndOrder(long lngOrderID, AgencyHold hold, bool limits,
                                              const QList<PgConnection::Statement> &then,
                                              QList<Recordset> &thenRows)
{
    PgConnection &c = connection();
    if (hold == AgencyHold::None)
        return lockOrderWithoutAgency(c, lngOrderID, then, thenRows, limits);
    // The agencies first (NO KEY UPDATE: no obstacle to new orders' key checks), then the
    // order, then its agencies as they stand now that it is held, in one round trip.
    const QList<PgConnection::Statement> locks = agencyAndOrderLocks(lngOrderID, hold, limits)
                                                 << orderAgenciesNow(lngOrderID);
    const QList<Recordset> locked = c.queryPreparedEach(locks + then);
    thenRows = locked.mid(locks.size());
    // An order moved to another agency, or whose agency moved to another family, between the
    // two reads runs again with the agencies it has now.
    requireAgenciesHeld(locked.at(0), locked.at(2));
    return locked.at(1);
}

void DataServerStock::LockOrderStock(long lngOrderID)
{
    connection().queryPrepared(QStringLiteral("SELECT procLockOrderStock($1)"),
                               {qint64(lngOrderID)});
}

} // namespace quiv
