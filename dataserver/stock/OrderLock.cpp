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
    PgConnection &c = connection();
    // NO KEY UPDATE: what the balance update takes later, and no obstacle to new orders' key
    // checks. The agencies first, then the order, in one round trip.
    QList<Recordset> locked = c.queryPreparedEach(
        QList<PgConnection::Statement>{
            {QStringLiteral("SELECT a.AgencyID FROM tblAgency a WHERE a.AgencyID IN "
                            "(SELECT o.AgencyID FROM tblOrder o WHERE o.OrderID = $1 "
                            "UNION SELECT p.ParentAgencyID FROM tblAgency p JOIN tblOrder o "
                            "ON o.AgencyID = p.AgencyID WHERE o.OrderID = $1) "
                            "ORDER BY a.AgencyID FOR NO KEY UPDATE OF a"),
             {qint64(lngOrderID)}},
            {QStringLiteral("SELECT AgencyID, PickedUp, Void, PickedCompleteDate, EntryComplete, "
                            "OrderType, WarehouseID FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
             {qint64(lngOrderID)}}}
        + then);
    thenRows = locked.mid(2);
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
