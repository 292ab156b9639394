#include "dataserver/PgConnection.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/StockSql.h"

namespace quiv {

Recordset DataServerStock::LockOrderForWrite(long lngOrderID)
{
    PgConnection &c = connection();
    // NO KEY UPDATE: what the balance update takes later, and no obstacle to new orders' key
    // checks.
    const Recordset family = c.queryPrepared(
        QStringLiteral("SELECT a.AgencyID FROM tblAgency a WHERE a.AgencyID IN "
                       "(SELECT o.AgencyID FROM tblOrder o WHERE o.OrderID = $1 "
                       "UNION SELECT p.ParentAgencyID FROM tblAgency p JOIN tblOrder o "
                       "ON o.AgencyID = p.AgencyID WHERE o.OrderID = $1) "
                       "ORDER BY a.AgencyID FOR NO KEY UPDATE OF a"),
        {qint64(lngOrderID)});
    Recordset order = c.queryPrepared(
        QStringLiteral("SELECT AgencyID, PickedUp, Void, PickedCompleteDate, EntryComplete, "
                       "OrderType, WarehouseID FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
        {qint64(lngOrderID)});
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
    PgConnection &c = connection();
    // The receipt lines (LogID, ProductID) that gave the order stock.
    const QString given = QStringLiteral("SELECT d.LogID, d.ProductID FROM tblOrderDet od "
                                         "JOIN tblLogDetDet d ON d.OrderDetID = od.OrderDetID "
                                         "WHERE od.OrderID = $1 AND od.OrderDetID <> 0");
    c.executePrepared(
        QStringLiteral("SELECT ") + stock::lockStockOf(QStringLiteral("s.w"), QStringLiteral("s.p"))
            + QStringLiteral(" FROM (SELECT o.WarehouseID, od.ProductID FROM tblOrder o "
                             "JOIN tblOrderDet od ON od.OrderID = o.OrderID WHERE o.OrderID = $1 "
                             "UNION SELECT l.WarehouseID, g.ProductID FROM (")
            + given
            + QStringLiteral(") g JOIN tblLog l ON l.LogID = g.LogID) s (w, p) "
                             "WHERE s.w <> 0 AND s.p <> 0 ORDER BY s.w, s.p"),
        {qint64(lngOrderID)});
    c.executePrepared(QStringLiteral("SELECT 1 FROM tblLog WHERE LogID IN (SELECT g.LogID FROM (")
                          + given
                          + QStringLiteral(") g) ORDER BY LogID FOR NO KEY UPDATE"),
                      {qint64(lngOrderID)});
    c.executePrepared(
        QStringLiteral("SELECT 1 FROM tblLogDet WHERE (LogID, ProductID) IN (SELECT g.LogID, "
                       "g.ProductID FROM (")
            + given
            + QStringLiteral(") g) ORDER BY LogID, ProductID, ProductCatID FOR NO KEY UPDATE"),
        {qint64(lngOrderID)});
}

} // namespace quiv
