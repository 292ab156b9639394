/*
 * Moves, holds, journals and deletes placement rows, with each step a statement on the caller's
 * connection. A caller takes the stock locks first, reads the rows under them, and then writes,
 * all in one transaction so that the locks last until the end. Free stock is defined once and
 * tested again at the write, so a row committed in the meantime is left alone. The fee restatement
 * stands apart: it opens and commits its own transaction.
 */
#include "dataserver/stock/PlacementStock.h"

#include "dataserver/DataServerCore.h"
#include "dataserver/PgConnection.h"
#include "dataserver/ServerBasics.h"
#include "dataserver/stock/StockSql.h"

#include <QStringList>

#include <algorithm>

namespace quiv {

namespace {

// Only stock that is free to move: not picked up, not committed to an order or a food box.
const QString kFree = QStringLiteral(" AND tblLogDetDet.PickedUp IS NULL AND "
                                     "tblLogDetDet.OrderDetID = 0 AND tblLogDetDet.FBODetID = 0");

// The rows of a location ($1) or a pallet ($1, never pallet 0) of a warehouse ($2).
QString rowsAt(bool pallet)
{
    // Pallet 0 means no pallet, so without the second test a key of 0 would select all the loose
    // stock of the warehouse. The table is named in full, as in kFree, so a statement that uses
    // either must not give it an alias. $1 and $2 are taken; further values start at $3.
    return pallet ? QStringLiteral("tblLogDetDet.PalletID = $1 AND tblLogDetDet.PalletID <> 0 "
                                   "AND tblLogDetDet.WarehouseID = $2")
                  : QStringLiteral("tblLogDetDet.LocationID = $1 AND "
                                   "tblLogDetDet.WarehouseID = $2");
}

// long is 32 bits wide on some platforms and 64 on others; the cast binds one integer type
// everywhere.
Variant key(long value) { return Variant(qint64(value)); }

// A time as the statements stored it, to the second.
Variant seconds(QDateTime when)
{
    // Cuts the milliseconds off without rounding: 14:05:09.732 becomes 14:05:09.
    when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
    return Variant(when);
}

} // namespace

qint64 PlacementStock::run(const QString &statement, const QList<Variant> &values)
{
    return underSource(DataServerCore::kSource, [&] { return m_c.execute(statement, values); });
}

void PlacementStock::lockProductAndPallet(long warehouseID, long productID, long palletID)
{
    // count() makes the server evaluate the lock for each row while returning a single one. UNION
    // drops the pair that the product and the pallet share: product 5 in warehouse 1, with a
    // pallet holding products 3 and 5 there, locks (1, 3) and then (1, 5). For pallet 0 the second
    // branch is empty.
    m_c.query(QStringLiteral("SELECT count(")
                  + stock::lockStockOf(QStringLiteral("s.w"), QStringLiteral("s.p"))
                  + QStringLiteral(") FROM (SELECT $1::integer AS w, $2::integer AS p UNION "
                                   "SELECT WarehouseID, ProductID FROM tblLogDetDet WHERE "
                                   "$3::integer <> 0 AND PalletID = $3 ORDER BY 1, 2) s"),
              {key(warehouseID), key(productID), key(palletID)});
}

void PlacementStock::lockProduct(long warehouseID, long productID)
{
    m_c.query(
        QStringLiteral("SELECT ")
            + stock::lockStockOf(QStringLiteral("$1::integer"), QStringLiteral("$2::integer")),
        {key(warehouseID), key(productID)});
}

void PlacementStock::setPalletHold(long palletID, bool onHold, const QDate &expireDate)
{
    // An invalid date is written as null, so it erases an expiry date already stored; a valid one
    // is stored as midnight. Rows committed to orders are changed as well, since nothing but the
    // pallet is tested.
    run(QStringLiteral("UPDATE tblLogDetDet SET OnHold = $1, ExpireDate = $2 "
                       "WHERE PalletID = $3 AND PalletID <> 0"),
        {Variant(qint64(onHold ? 1 : 0)),
         expireDate.isValid() ? Variant(QDateTime(expireDate, QTime(0, 0))) : Variant::null(),
         key(palletID)});
}

void PlacementStock::movePallet(long locationID, long palletID, long logID)
{
    // A pallet can carry several receipts. Moving it for receipt 10 leaves the rows of receipt 11
    // at their old location, so each receipt needs its own call.
    run(QStringLiteral("UPDATE tblLogDetDet SET LocationID = $1 WHERE PalletID = $2 AND "
                       "PalletID <> 0 AND LogID = $3"),
        {key(locationID), key(palletID), key(logID)});
}

void PlacementStock::moveLineAt(long locationID, long productID, long productCatID, long logID,
                                long fromLocationID)
{
    // The old location is part of the condition, so the line's rows stored elsewhere stay put.
    run(QStringLiteral("UPDATE tblLogDetDet SET LocationID = $1 WHERE ProductID = $2 AND "
                       "ProductCatID = $3 AND LogID = $4 AND LocationID = $5"),
        {key(locationID), key(productID), key(productCatID), key(logID), key(fromLocationID)});
}

void PlacementStock::movePlacement(long locationID, long logDetDetID)
{
    run(QStringLiteral("UPDATE tblLogDetDet SET LocationID = $1 WHERE LogDetDetID = $2"),
        {key(locationID), key(logDetDetID)});
}

void PlacementStock::setPreReceiptWeight(long logID, long productID)
{
    // Reads the placement rows as they stand, so it belongs after the change to them. Rows of 10
    // and 4 units at 2.5 each give 35; when no row is left the weight becomes 0 and not null.
    run(QStringLiteral("UPDATE tblLogDet SET ReceivedWeight = COALESCE((SELECT "
                       "SUM(Quantity * Weight) FROM tblLogDetDet WHERE LogID = $1 "
                       "AND ProductID = $2), 0) WHERE LogID = $1 AND ProductID = $2"),
        {key(logID), key(productID)});
}

void PlacementStock::setPallet(long palletID, long logDetDetID)
{
    run(QStringLiteral("UPDATE tblLogDetDet SET PalletID = $1 WHERE LogDetDetID = $2"),
        {key(palletID), key(logDetDetID)});
}

void PlacementStock::insertJournal(const Journal &row)
{
    // The quantity, fee, cost and adjusted weight columns get a literal 0, because the change
    // moves no units. The locations are kept as text and not as keys, so the entry still reads the
    // same after a location is renamed or removed. The bound values must stay in the order of the
    // numbered places.
    run(QStringLiteral("INSERT INTO tblLogAdjust (LogDetDetID, ProductID, ProductCatID, "
                       "WarehouseID, LogID, ServiceFeeID, TransDate, UserName, Comments, "
                       "OrigLocation, NewLocation, OrigQty, AdjQty, AdjReasonID, SumServiceFee, "
                       "SumPurchaseCost, DonorValue, Weight, PalletID, AdjWeight) VALUES "
                       "($1, $2, $3, $4, $5, 0, $6, $7, $8, $9, $10, 0, 0, $11, 0, 0, $12, $13, "
                       "$14, 0)"),
        {key(row.logDetDetID), key(row.productID), key(row.productCatID), key(row.warehouseID),
         key(row.logID), seconds(row.date), Variant(row.userName), Variant(row.comment),
         Variant(row.fromLocation), Variant(row.toLocation), Variant(row.reason),
         Variant(row.donorValue), Variant(row.weight), key(row.palletID)});
}

void PlacementStock::deletePlacement(long logDetDetID)
{
    // The key alone decides: quantity and commitments are not tested, so the caller must have
    // settled them under its locks. A row already gone is no error.
    run(QStringLiteral("DELETE FROM tblLogDetDet WHERE LogDetDetID = $1"), {key(logDetDetID)});
}

// Two statements are needed, since the products to lock are known only after a first look. Under
// READ COMMITTED the second then sees what earlier lock holders committed. Its row lock names
// tblLogDetDet because PostgreSQL refuses to lock the optional side of an outer join. A row
// without a matching location still comes back, with a null LocationName.
Recordset PlacementStock::lockFreeAt(bool pallet, long placeKey, long warehouseID)
{
    // The stock lock of each product found there first, in the house order (warehouse, then
    // product), as every stock writer takes them before its rows: a move and an allocation
    // of the same product queue instead of deadlocking.
    const QList<Variant> place{key(placeKey), key(warehouseID)};
    // Gives one row: the count, and the products as array text such as {3,5}, which becomes $3 of
    // the next query. An empty place gives {}, and that query then finds nothing.
    const Recordset locked = m_c.query(
        QStringLiteral("SELECT count(")
            + stock::lockStockOf(QStringLiteral("s.WarehouseID"), QStringLiteral("s.ProductID"))
            + QStringLiteral("), '{' || COALESCE(string_agg(s.ProductID::text, ','), '') || "
                             "'}' FROM (SELECT DISTINCT WarehouseID, ProductID FROM "
                             "tblLogDetDet WHERE ")
            + rowsAt(pallet) + kFree + QStringLiteral(" ORDER BY 1, 2) s"),
        place);
    // Only the rows of those products move: stock of another product that came there since
    // (its writer committed after the locks were taken) is not under this move's locks and
    // stays where it came to.
    return m_c.query(QStringLiteral("SELECT tblLogDetDet.LogDetDetID, tblLogDetDet.LogID, "
                                    "tblLogDetDet.ProductID, tblLocation.LocationName, "
                                    "tblLogDetDet.Quantity, tblLogDetDet.PalletID FROM "
                                    "tblLogDetDet LEFT JOIN tblLocation ON "
                                    "tblLogDetDet.LocationID = tblLocation.LocationID WHERE ")
                         + rowsAt(pallet) + kFree
                         + QStringLiteral(" AND tblLogDetDet.ProductID = ANY ($3::integer[]) "
                                          "ORDER BY tblLogDetDet.LogDetDetID FOR UPDATE OF "
                                          "tblLogDetDet"),
                     place + QList<Variant>{locked.Fields(1)});
}

void PlacementStock::moveFree(bool pallet, long placeKey, const QList<long> &logDetDetIDs)
{
    QStringList ids;
    for (const long id : logDetDetIDs)
        ids << QString::number(id);
    // The free test is repeated here. For keys 7 and 9, if 9 has been committed to an order by
    // now, 7 moves and 9 is passed over without an error. An empty list becomes {} and matches no
    // row.
    run(QStringLiteral("UPDATE tblLogDetDet SET ")
            + (pallet ? QStringLiteral("PalletID") : QStringLiteral("LocationID"))
            + QStringLiteral(" = $1 WHERE LogDetDetID = ANY ($2::integer[])") + kFree,
        {key(placeKey), Variant(QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}'))});
}

void PlacementStock::lockTransferStock(long fromWarehouseID, long toWarehouseID,
                                       const QList<long> &productIDs)
{
    // In the one order of every stock writer: warehouse, then product.
    QList<stock::LinePair> keys;
    for (const long p : productIDs)
        keys << stock::LinePair{fromWarehouseID, p} << stock::LinePair{toWarehouseID, p};
    // A transfer from warehouse 2 to 1 of products 8 and 3 locks (1,3), (1,8), (2,3), (2,8). The
    // transfer in the other direction gets the same sequence, so the two queue and do not
    // deadlock.
    std::sort(keys.begin(), keys.end());
    // std::unique removes only neighbours that are equal, so it relies on the sort. Duplicates
    // arise when a product is listed twice or both warehouses are the same.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    QStringList locks;
    for (const stock::LinePair &k : keys)
        locks << stock::lockStock(k.first, k.second);
    // The locks go as one text in a single round trip. This works because the keys are written
    // into it: PostgreSQL accepts several statements at once only without bound values. With no
    // products nothing is sent.
    if (!locks.isEmpty())
        underSource(DataServerCore::kSource,
                    [&] { return m_c.execute(locks.join(QStringLiteral("; "))); });
}

void PlacementStock::setHeldRowsAside(long warehouseID, long productID)
{
    // With FBODetID at -1 the rows fail the free test, which asks for 0, while OnHold keeps its
    // value. The caller must pair this with giveHeldRowsBack for the same warehouse and product,
    // or the rows stay out of the free stock.
    run(QStringLiteral("UPDATE tblLogDetDet SET FBODetID = -1 WHERE WarehouseID = $1 AND "
                       "ProductID = $2 AND OnHold <> 0 AND OrderDetID = 0 AND FBODetID = 0"),
        {key(warehouseID), key(productID)});
}

Recordset PlacementStock::giveHeldRowsBack(long warehouseID, long productID)
{
    // The rows are found by the -1 mark and not by OnHold. One row is returned for each placement,
    // so the same LogID and ProductID can come back more than once.
    return m_c.query(QStringLiteral("UPDATE tblLogDetDet SET FBODetID = 0 WHERE WarehouseID = $1 "
                                    "AND ProductID = $2 AND FBODetID = -1 RETURNING LogID, "
                                    "ProductID"),
                     {key(warehouseID), key(productID)});
}

void PlacementStock::releaseTransferPallets(long transferID)
{
    // Transfer lines without a pallet carry PalletID 0. Without the tests against 0 one such line
    // would take every loose row off hold.
    run(QStringLiteral("UPDATE tblLogDetDet SET OnHold = 0 WHERE PalletID <> 0 AND PalletID IN "
                       "(SELECT PalletID FROM tblLogTransferDet WHERE TransferID = $1 AND "
                       "PalletID <> 0)"),
        {key(transferID)});
}

void PlacementStock::relinkPickedUp(long locationID, const Variant &toLocationID)
{
    // Whether stock is picked up is judged by its order and not by the row's own PickedUp. Free
    // rows and those of orders still waiting stay at the location.
    m_c.execute(QStringLiteral("UPDATE tblLogDetDet SET LocationID = $2 WHERE LocationID = $1 "
                               "AND OrderDetID <> 0 AND EXISTS (SELECT 1 FROM tblOrderDet od "
                               "JOIN tblOrder o ON o.OrderID = od.OrderID WHERE od.OrderDetID = "
                               "tblLogDetDet.OrderDetID AND o.PickedUp <> 0)"),
                {key(locationID), toLocationID});
}

int PlacementStock::restateServiceFees(DataServerCore &data, long productID)
{
    PgConnection &conn = data.connection();
    // All the lines are restated together: the new fees take effect at the commit after the loop.
    Transaction work(conn);
    // One fee per receipt line and warehouse; rows of quantity 0 of such a line take it too.
    // Only an order line holds a row's fee: a row a food-box line holds alone is restated.
    const QString open = QStringLiteral(" AND OrderDetID = 0");
    // Lines are chosen by their rows with stock, in a fixed order of receipt and warehouse, which
    // is also the order in which the updates lock rows.
    Recordset lines =
        conn.query(QStringLiteral("SELECT DISTINCT LogID, WarehouseID FROM tblLogDetDet "
                                  "WHERE ProductID = $1 AND Quantity > 0")
                       + open + QStringLiteral(" ORDER BY LogID, WarehouseID"),
                   {key(productID)});
    int count = 0;
    for (; !lines.eof(); lines.MoveNext()) {
        const long logID = long(lines.Fields(0).toLong());
        const long warehouseID = long(lines.Fields(1).toLong());
        const double fee = data.Get_LogServiceFee(logID, productID, warehouseID);
        // The text is the same on each pass and only the values differ, so a prepared statement
        // spares the server parsing it for every line.
        conn.executePrepared(QStringLiteral("UPDATE tblLogDetDet SET ServiceFee = $1 WHERE "
                                            "LogID = $2 AND ProductID = $3 AND WarehouseID = $4")
                                 + open,
                             {Variant(fee), key(logID), key(productID), key(warehouseID)});
        // Counts pairs of receipt and warehouse, not rows: receipt 10 in warehouses 1 and 2 and
        // receipt 11 in warehouse 1 give 3.
        ++count;
    }
    work.commit();
    return count;
}

} // namespace quiv
