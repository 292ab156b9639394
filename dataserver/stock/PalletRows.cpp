/*
 * Creates and marks the rows behind pallet numbers. The functions that take a connection are
 * single statements within whatever transaction the caller runs, and those given a list send it as
 * one array, so an empty array changes nothing. Adding outbound pallets is the exception: it runs
 * several statements in a transaction body of its own and draws each new number from the counter.
 */
#include "dataserver/stock/PalletRows.h"

#include "dataserver/DataServerCore.h"
#include "dataserver/KeyArray.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Variant.h"

namespace quiv::stock {

// unnest makes one row per number and repeats the other values, so three numbers give three rows
// with the same line and creation time.
void insertPallets(PgConnection &c, const QString &userName, const QList<qint64> &palletIDs,
                   long logID, long productID, long productCatID, long warehouseID)
{
    c.execute(QStringLiteral("INSERT INTO tblPallet (UserName, PalletID, DateCreated, "
                             "LogID, ProductID, ProductCatID, PalletIDBC, WarehouseID, "
                             "OriginalQty) SELECT $1, unnest($2::integer[]), "
                             "LOCALTIMESTAMP(3), $3, $4, $5, '', $6, 0"),
              {userName, sql::keyArray(palletIDs), Variant(qint64(logID)),
               Variant(qint64(productID)), Variant(qint64(productCatID)),
               Variant(qint64(warehouseID))});
}

void insertPallet(PgConnection &c, const NewPallet &row)
{
    Variant created = Variant::null();
    // A caller's time is cut to the second, while the server's LOCALTIMESTAMP(0) is rounded:
    // 10:15:42.870 becomes 10:15:42 here but 10:15:43 there. Left null, it makes COALESCE fall
    // through to the server's clock, and serverSeconds picks the precision.
    if (row.created) {
        QDateTime when = *row.created;
        when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
        created = Variant(when);
    }
    c.execute(QStringLiteral("INSERT INTO tblPallet (UserName, PalletID, DateCreated, LogID, "
                             "ProductID, ProductCatID, PalletIDBC, OriginalQty, WarehouseID) "
                             "VALUES ($1, $2, COALESCE($3::timestamp, CASE WHEN $10::integer "
                             "<> 0 THEN LOCALTIMESTAMP(0) ELSE LOCALTIMESTAMP(3) END), $4, $5, "
                             "$6, $7, $8::integer, $9)"),
              {row.userName, Variant(row.palletID), created, Variant(row.logID),
               Variant(row.productID), Variant(row.productCatID), row.barcode, row.originalQty,
               Variant(row.warehouseID), Variant(row.serverSeconds)});
}

// LogID <> 0 leaves out pallets of products without a receipt, even when their numbers are in the
// list.
void keepReceiptPalletsUnprinted(PgConnection &c, const QList<qint64> &palletIDs)
{
    c.execute(QStringLiteral("UPDATE tblPallet SET Printed = 0 WHERE LogID <> 0 AND "
                             "PalletID = ANY ($1::integer[])"),
              {sql::keyArray(palletIDs)});
}

void addOrderPallets(DataServerCore &ds, long orderID, long warehouseID, long wanted)
{
    PgConnection &c = ds.connection();
    const Variant order{qint64(orderID)};
    perform(c, [&] {
        // The lock must come before the count: a second caller waits here and then counts the rows
        // the first one added.
        c.execute(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 FOR UPDATE"), {order});
        const long have = long(c.query(QStringLiteral("SELECT COUNT(OBPalletID) FROM tblOBPallet "
                                                      "WHERE EntityType = 'O' AND EntityID = $1"),
                                       {order})
                                   .Fields(0)
                                   .toLong());
        // Only the difference is made: 2 rows there and 5 wanted add 3. With more rows than wanted
        // the loop does not run, and none is removed.
        for (long n = have; n < wanted; ++n) {
            Variant ref;
            ds.Get_NewRef(QStringLiteral("OPALLETID"), ref);
            c.execute(QStringLiteral("INSERT INTO tblOBPallet (OBPalletID, EntityType, "
                                     "EntityID) VALUES ($1, 'O', $2)"),
                      {Variant(ref.toLong()), order});
        }
        // Covers pallets from earlier calls too, as long as their SchedLocatID is 0. Of several
        // default staging places the lowest SchedLocatID wins, so the choice is the same each
        // time.
        c.execute(QStringLiteral("UPDATE tblOBPallet SET SchedLocatID = (SELECT SchedLocatID "
                                 "FROM tblSchedLocat WHERE StagingDefault <> 0 AND WarehouseID "
                                 "= $2 ORDER BY SchedLocatID LIMIT 1) WHERE EntityType = 'O' AND "
                                 "EntityID = $1 AND SchedLocatID = 0"),
                  {order, Variant(qint64(warehouseID))});
    });
}

void markOrderPalletsPrinted(PgConnection &c, long orderID, const QList<qint64> &palletIDs)
{
    c.execute(QStringLiteral("UPDATE tblOBPallet SET Printed = 1 WHERE Printed = 0 AND "
                             "EntityType = 'O' AND EntityID = $1 AND "
                             "OBPalletID = ANY ($2::integer[])"),
              {Variant(qint64(orderID)), sql::keyArray(palletIDs)});
}

} // namespace quiv::stock
