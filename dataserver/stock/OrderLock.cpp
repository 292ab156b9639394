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
    // order, in one round trip.
    const QList<PgConnection::Statement> locks = agencyAndOrderLocks(lngOrderID, hold, limits);
    QList<Recordset> locked = c.queryPreparedEach(locks + then);
    thenRows = locked.mid(locks.size());
    const Recordset &family = locked.at(0);
    Recordset order = locked.at(1);
    if (!order.eof()) {
        // The order moved to another agency between the two reads: run again with its new one.
        bool held = order.Fields(0).toLong() == 0;
        for (Recordset f = family; !held && !f.eof(); f.MoveNext())
            held = f.Fields(0).toLong() == order.Fields(0).toLong();
        if (!held)
            throw DataServerError(err::RowChanged, QStringLiteral("QUIVDataServer"),
                                  QStringLiteral("The order was moved to another agency while "
                                                 "it was being saved; nothing was saved."),
                                  QStringLiteral("40001"));
    }
    return order;
}

void DataServerStock::LockOrderStock(long lngOrderID)
{
    connection().queryPrepared(QStringLiteral("SELECT procLockOrderStock($1)"),
                               {qint64(lngOrderID)});
}

} // namespace quiv
