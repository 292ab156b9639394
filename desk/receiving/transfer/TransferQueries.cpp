/*
 * Builds the SQL behind a warehouse transfer and runs most of it: the header, the stock that can
 * leave, the lines already taken, and the outbound pallets with their tags. Functions that are
 * given the data server execute at once, while those that return a QString only hand back the text
 * for the caller to run. Shared fragments such as kFreeStock and transferAllStock keep related
 * queries on the same conditions. Nothing is remembered between calls, and none of the statements
 * written here opens a transaction, so a caller that locks first and posts afterwards has to hold
 * one around the whole sequence.
 */
#include "desk/receiving/transfer/TransferQueries.h"

#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/PlacementStock.h"
#include "desk/common/StaticRows.h"

#include <QStringList>

namespace quiv::desk::receiving::transfer::TransferQueries {

namespace {

// Reads the first column of the first row as a number. No row, a null and an empty value all come
// back as 0, so callers can't tell a missing record from a stored zero; where that matters they
// must test eof() themselves, as usesOutboundPalletTags does.
long firstLong(const Recordset &r)
{
    if (r.eof())
        return 0;
    const Variant v = r.Fields(0);
    return v.isNull() || v.isEmpty() ? 0 : long(v.toLong());
}

// The free stock that can leave a warehouse: received, not picked, not committed.
const QString kFreeStock =
    QStringLiteral("WHERE tblLog.LogType <> 'PreReceipt' AND tblLogDetDet.PickedUp IS NULL "
                   "AND tblLogDetDet.OrderDetID = 0 AND tblLogDetDet.FBODetID = 0 ");

// Gives the nine header values as SQL literals, in the column order that both insertTransfer and
// updateTransfer write out. A column added or moved here has to be added or moved in both of those
// lists too, or values land in the wrong columns.
QString headerValues(const Header &h)
{
    // All nine values go in through one arg() call, which fills the places in a single pass: a
    // reference typed as "A%2" stays as it is, where chained calls would replace its %2 with a
    // later value. An invalid date is stored as NULL.
    return QStringLiteral("%1, %2, %3, %4, %5, %6, %7, %8, %9")
        .arg(sql::text(h.ref), sql::number(h.fromWarehouseID), sql::number(h.toWarehouseID),
             h.date.isValid() ? sql::date(h.date) : QStringLiteral("NULL"), sql::text(h.enteredBy),
             h.closed ? QStringLiteral("1") : QStringLiteral("0"), sql::number(h.toLocationID),
             sql::number(h.palletTags),
             h.pickedComplete ? QStringLiteral("1") : QStringLiteral("0"));
}

// Stock "Transfer ALL" may take: not on hold, not under a count.
QString transferAllStock(long warehouseID)
{
    // The arg() belongs to the last literal alone, because the member call binds tighter than the
    // +, and it fills both %1 with the same warehouse. The NOT EXISTS looks at product and
    // warehouse only, so one tblLogPhyInv row for product 12 keeps out all of that product's stock
    // in the warehouse, whatever its receipt or location. The sums built on this text rely on one
    // tblLogDet row per receipt, product and category; a second one would double them.
    return QStringLiteral(
               "FROM tblLogDetDet INNER JOIN tblLog ON tblLogDetDet.LogID = tblLog.LogID "
               "INNER JOIN tblLogDet ON tblLogDetDet.LogID = tblLogDet.LogID AND "
               "tblLogDetDet.ProductID = tblLogDet.ProductID AND tblLogDetDet.ProductCatID = "
               "tblLogDet.ProductCatID INNER JOIN tblLocation ON tblLogDetDet.LocationID = "
               "tblLocation.LocationID ")
           + kFreeStock
           + QStringLiteral("AND tblLogDetDet.WarehouseID = %1 AND NOT EXISTS (SELECT 1 FROM "
                            "tblLogPhyInv c WHERE c.ProductID = "
                            "tblLogDetDet.ProductID AND c.WarehouseID = %1) ")
                 .arg(sql::number(warehouseID));
}

// Subquery text for an IN list. Pallet 0 stands for stock without a pallet and is left out, since
// it would otherwise match all the loose stock.
QString transferredPallets(long transferID)
{
    return QStringLiteral("SELECT PalletID FROM tblLogTransferDet WHERE "
                          "TransferID = %1 AND PalletID <> 0")
        .arg(sql::number(transferID));
}

} // namespace

// An unknown key gives an empty recordset and no error of its own.
Recordset transfer(clsDataServer &data, long transferID)
{
    return common::staticRows(data,
                              QStringLiteral("SELECT * FROM tblLogTransfer WHERE TransferID = ")
                                  + sql::number(transferID));
}

// The first row found is taken, without an order, so this counts on tblFoodBank holding a single
// row. The recordset is returned as read, leaving an empty table or a null to the caller.
Recordset reportCopies(clsDataServer &data)
{
    return common::staticRows(data,
                              QStringLiteral("SELECT TransferCopies FROM tblFoodBank LIMIT 1"));
}

// Tells whether the warehouse works with outbound pallet tags.
bool usesOutboundPalletTags(clsDataServer &data, long warehouseID)
{
    const Recordset r = common::staticRows(
        data, QStringLiteral("SELECT UseOutboundPalletTags FROM tblWarehouse WHERE "
                             "WarehouseID = ")
                  + sql::number(warehouseID));
    // A warehouse that isn't found counts as using tags, while a found one with 0 or null in the
    // column does not. The eof() test has to stay, because firstLong alone would turn the missing
    // row into "no".
    return r.eof() || firstLong(r) != 0;
}

// Inactive locations are left out, so a location stored on an older transfer may be absent from
// this list.
Recordset locations(clsDataServer &data, long warehouseID)
{
    return common::staticRows(
        data, QStringLiteral("SELECT LocationID, LocationName FROM tblLocation WHERE "
                             "WarehouseID = %1 AND Inactive = 0 ORDER BY LocationName")
                  .arg(sql::number(warehouseID)));
}

// Returns 0 when the warehouse is unknown or has no default set. The key is read without a look at
// the location itself, so it need not be among those that locations() returns.
long defaultLocation(clsDataServer &data, long warehouseID)
{
    return firstLong(common::staticRows(
        data, QStringLiteral("SELECT DefaultLocationID FROM tblWarehouse WHERE WarehouseID = ")
                  + sql::number(warehouseID)));
}

// Text for the grid of stock that can leave. With barcodes a row stands for a pallet, otherwise
// for a receipt, so the two forms have different key columns: "Pallet ID" in one, LogID in the
// other. Code that reads a row must know which form was bound.
QString fromStockSql(bool barcode, long warehouseID)
{
    // The three hold flags are part of the GROUP BY, so a pallet that is partly held splits up: 30
    // free and 10 held of one product on pallet 41 show as a row of 30 with N and a row of 10 with
    // Y. WarehouseID can be tested in HAVING because it is grouped as well.
    if (barcode)
        return QStringLiteral(
                   "SELECT tblProduct.ProductRef, tblProduct.ProductName, "
                   "tblProductCat.ProductCatName, SUM(tblLogDetDet.Quantity) AS \"On Hand\", "
                   "ROUND(CAST(SUM(tblLogDetDet.Quantity * tblLogDetDet.Weight) AS numeric), 2) "
                   "AS \"Total Weight\", tblLogDetDet.ProductID, tblLogDetDet.ProductCatID, "
                   "tblLogDetDet.WarehouseID, tblLocation.LocationName, "
                   "tblLogDetDet.PalletID AS \"Pallet ID\", CASE WHEN tblLogDetDet.OnHold <> 0 "
                   "OR tblLogDet.OnHold <> 0 OR tblLocation.OnHold <> 0 THEN 'Y' ELSE 'N' END "
                   "AS \"On Hold\" FROM tblLogDetDet "
                   "INNER JOIN tblProduct ON tblLogDetDet.ProductID = tblProduct.ProductID "
                   "INNER JOIN tblProductCat ON tblLogDetDet.ProductCatID = "
                   "tblProductCat.ProductCatID "
                   "INNER JOIN tblLocation ON tblLogDetDet.LocationID = tblLocation.LocationID "
                   "INNER JOIN tblLog ON tblLogDetDet.LogID = tblLog.LogID "
                   "INNER JOIN tblLogDet ON tblLogDetDet.LogID = tblLogDet.LogID "
                   "AND tblLogDetDet.ProductID = tblLogDet.ProductID "
                   "AND tblLogDetDet.ProductCatID = tblLogDet.ProductCatID ")
               + kFreeStock
               + QStringLiteral(
                   "GROUP BY tblProduct.ProductRef, tblProduct.ProductName, "
                   "tblProductCat.ProductCatName, tblLogDetDet.ProductID, "
                   "tblLogDetDet.ProductCatID, tblLogDetDet.WarehouseID, tblLocation.LocationName, "
                   "tblLogDetDet.PalletID, tblLogDetDet.OnHold, tblLogDet.OnHold, "
                   "tblLocation.OnHold HAVING tblLogDetDet.WarehouseID = ")
               + sql::number(warehouseID)
               + QStringLiteral(" ORDER BY tblProduct.ProductRef, tblLogDetDet.PalletID");
    // Here the hold flag comes from the receipt line and the location. Stock of one receipt and
    // product lying in two locations gives two rows, as LocationName is grouped.
    return QStringLiteral(
               "SELECT tblLog.LogRef, tblProduct.ProductRef, tblProduct.ProductName, "
               "tblProductCat.ProductCatName, SUM(tblLogDetDet.Quantity) AS \"On Hand\", "
               "SUM(tblLogDetDet.Quantity * tblLogDetDet.Weight) AS \"Total Weight\", "
               "tblLogDet.LogID, tblLogDet.ProductID, tblLogDet.ProductCatID, "
               "tblLogDetDet.WarehouseID, tblLocation.LocationName, CASE WHEN tblLogDet.OnHold "
               "<> 0 OR tblLocation.OnHold <> 0 THEN 'Y' ELSE 'N' END AS \"On Hold\" "
               "FROM tblLog INNER JOIN tblLogDet ON tblLog.LogID = tblLogDet.LogID "
               "INNER JOIN tblProduct ON tblLogDet.ProductID = tblProduct.ProductID "
               "INNER JOIN tblProductCat ON tblLogDet.ProductCatID = tblProductCat.ProductCatID "
               "INNER JOIN tblLogDetDet ON tblLogDet.LogID = tblLogDetDet.LogID "
               "AND tblLogDet.ProductID = tblLogDetDet.ProductID "
               "AND tblLogDet.ProductCatID = tblLogDetDet.ProductCatID "
               "INNER JOIN tblLocation ON tblLogDetDet.LocationID = tblLocation.LocationID ")
           + kFreeStock
           + QStringLiteral(
               "GROUP BY tblLog.LogRef, tblProduct.ProductRef, tblProduct.ProductName, "
               "tblProductCat.ProductCatName, tblLogDet.LogID, tblLogDet.ProductID, "
               "tblLogDet.ProductCatID, tblLogDetDet.WarehouseID, tblLocation.LocationName, "
               "tblLogDet.OnHold, tblLocation.OnHold HAVING tblLogDetDet.WarehouseID = ")
           + sql::number(warehouseID)
           + QStringLiteral(" ORDER BY tblLog.LogRef, tblProduct.ProductRef");
}

// Text for the grid of lines already on the transfer, in the same two forms as fromStockSql, so
// both grids should be built with the same barcode value.
QString linesSql(bool barcode, long transferID)
{
    // Lines of the same product, category and pallet are added up into one row. The hold flag is a
    // MAX over the pallet's stock rows, and since 'Y' sorts after 'N', a single held row is enough
    // to give Y. For pallet 0, or a pallet with no stock rows, the subquery finds nothing and the
    // flag is null.
    if (barcode)
        return QStringLiteral(
                   "SELECT tblProduct.ProductRef, tblProduct.ProductID, d.ProductCatID, "
                   "tblProduct.ProductName, tblProductCat.ProductCatName, SUM(d.Quantity) AS "
                   "Quantity, ROUND(CAST(SUM(d.TWeight) AS numeric), 2) AS \"Total Weight\", "
                   "d.PalletID AS \"Pallet ID\", d.TransferID, (SELECT MAX(CASE WHEN p.OnHold "
                   "<> 0 THEN 'Y' ELSE 'N' END) FROM tblLogDetDet p WHERE p.PalletID = "
                   "d.PalletID AND p.PalletID <> 0) AS \"On Hold\" FROM tblLogTransferDet d "
                   "INNER JOIN tblProduct ON d.ProductID = tblProduct.ProductID "
                   "INNER JOIN tblProductCat ON d.ProductCatID = tblProductCat.ProductCatID "
                   "WHERE d.TransferID = ")
               + sql::number(transferID)
               + QStringLiteral(" GROUP BY tblProduct.ProductRef, tblProduct.ProductID, "
                                "tblProduct.ProductName, d.ProductCatID, "
                                "tblProductCat.ProductCatName, d.TransferID, d.PalletID "
                                "ORDER BY tblProduct.ProductRef, d.PalletID");
    // The receipt shown is the one in NewLogID. This is an inner join, so a line whose NewLogID
    // matches no receipt isn't listed.
    return QStringLiteral(
               "SELECT DISTINCT tblLog.LogID, tblLog.LogRef, tblProduct.ProductRef, d.ProductID, "
               "d.ProductCatID, tblProduct.ProductName, tblProductCat.ProductCatName, "
               "d.Quantity, ROUND(CAST(d.TWeight AS numeric), 2) AS \"Total Weight\" "
               "FROM tblLogTransferDet d INNER JOIN tblLog ON d.NewLogID = tblLog.LogID "
               "INNER JOIN tblProduct ON d.ProductID = tblProduct.ProductID "
               "INNER JOIN tblProductCat ON d.ProductCatID = tblProductCat.ProductCatID "
               "WHERE d.TransferID = ")
           + sql::number(transferID)
           + QStringLiteral(" ORDER BY tblLog.LogRef, tblProduct.ProductRef");
}

// Inserts the header and returns its new key, which RETURNING delivers as the single row of the
// same statement, so no second query has to look for it. A result of 0 means no key came back.
long insertTransfer(clsDataServer &data, const Header &header)
{
    return firstLong(common::staticRows(
        data, QStringLiteral("INSERT INTO tblLogTransfer (TransferRef, "
                             "FromWarehouseID, ToWarehouseID, TransferDate, "
                             "EnteredBy, Closed, ToLocationID, NumPalletTags, "
                             "PickedComplete) VALUES (")
                  + headerValues(header) + QStringLiteral(") RETURNING TransferID")));
}

// Writes all nine columns, Closed and PickedComplete among them, so the Header must carry the
// current state of the transfer and not just the edited fields. The values are joined with + and
// not arg(), which leaves a percent sign in the reference untouched.
void updateTransfer(clsDataServer &data, long transferID, const Header &header)
{
    data.Execute_SQL(QStringLiteral("UPDATE tblLogTransfer SET (TransferRef, FromWarehouseID, "
                                    "ToWarehouseID, TransferDate, EnteredBy, Closed, ToLocationID, "
                                    "NumPalletTags, PickedComplete) = (")
                     + headerValues(header) + QStringLiteral(") WHERE TransferID = ")
                     + sql::number(transferID));
}

// Locks the header row and reads Closed in the same statement, so the answer can't change under
// the caller while the lock is held. The lock lasts until the transaction ends; without an open
// one it would be gone as soon as the statement finished. No row means the transfer doesn't exist.
Recordset lockTransfer(clsDataServer &data, long transferID)
{
    return common::staticRows(data, QStringLiteral("SELECT Closed FROM tblLogTransfer WHERE "
                                                   "TransferID = %1 FOR UPDATE")
                                        .arg(sql::number(transferID)));
}

// Touches the Closed flag alone, unlike updateTransfer, so it needs no Header and can't overwrite
// other fields.
void closeTransfer(clsDataServer &data, long transferID)
{
    data.Execute_SQL(QStringLiteral("UPDATE tblLogTransfer SET Closed = 1 WHERE "
                                    "TransferID = ")
                     + sql::number(transferID));
}

// Sums what is there of one product and category at the named location, for one pallet or one
// receipt. Rows of 10 at 2.5 and 4 at 3 give SumAvailable 14 and SumWeight 37. Grouping by
// LocationID keeps two locations of the same name apart, lowest key first.
Recordset stockByLocation(clsDataServer &data, long productID, long productCatID, long warehouseID,
                          bool barcode, long palletID, long logID, const QString &locationName,
                          long onlyLocation)
{
    // Only one of palletID and logID is used, depending on barcode. Pallet 0 is ruled out, so a
    // row without a pallet finds no stock here and doesn't gather all the loose stock.
    const QString key = barcode ? QStringLiteral("tblLogDetDet.PalletID = %1 AND "
                                                 "tblLogDetDet.PalletID <> 0")
                                      .arg(sql::number(palletID))
                                : QStringLiteral("tblLogDetDet.LogID = ") + sql::number(logID);
    // With onlyLocation 0 held rows are counted too and the name alone picks the location. With 7,
    // the text adds OnHold = 0 and LocationID = 7, which narrows the result to free stock in that
    // one location; the name must still match.
    const QString extra = onlyLocation == 0 ? QString()
                                            : QStringLiteral(" AND tblLogDetDet.OnHold = 0 AND "
                                                             "tblLogDetDet.LocationID = ")
                                                  + sql::number(onlyLocation);
    return common::staticRows(
        data, QStringLiteral(
                  "SELECT SUM(tblLogDetDet.Quantity) AS SumAvailable, SUM(tblLogDetDet.Quantity * "
                  "tblLogDetDet.Weight) AS SumWeight, tblLocation.LocationName, "
                  "tblLocation.LocationID, tblLocation.LocationType, tblProduct.MixedProduct "
                  "FROM tblLogDetDet INNER JOIN tblLocation ON tblLogDetDet.LocationID = "
                  "tblLocation.LocationID INNER JOIN tblProduct ON tblLogDetDet.ProductID = "
                  "tblProduct.ProductID WHERE tblLogDetDet.ProductID = %1 AND "
                  "tblLogDetDet.ProductCatID = %2 AND tblLogDetDet.OrderDetID = 0 AND "
                  "tblLogDetDet.FBODetID = 0 AND tblLogDetDet.WarehouseID = %3 AND %4 AND "
                  "tblLocation.LocationName = %5")
                      .arg(sql::number(productID), sql::number(productCatID),
                           sql::number(warehouseID), key, sql::text(locationName))
                  + extra
                  + QStringLiteral(" GROUP BY tblLocation.LocationName, tblLocation.LocationID, "
                                   "tblLocation.LocationType, tblProduct.MixedProduct "
                                   "ORDER BY tblLocation.LocationID"));
}

// Runs on the connection of the given data server, so whatever is locked belongs to the
// transaction open there. It should come before the stock is read for posting, or the figures may
// be out of date by the time they are used.
void lockStock(clsDataServer &data, long fromWarehouseID, long toWarehouseID,
               const QList<long> &productIDs)
{
    PlacementStock(data.connection()).lockTransferStock(fromWarehouseID, toWarehouseID, productIDs);
}

// The distinct products that "Transfer ALL" would touch, chosen by the same conditions as
// stockToTransferAll.
Recordset productsToTransferAll(clsDataServer &data, long warehouseID)
{
    return common::staticRows(data, QStringLiteral("SELECT DISTINCT tblLogDetDet.ProductID ")
                                        + transferAllStock(warehouseID)
                                        + QStringLiteral("ORDER BY 1"));
}

// One row per receipt, product, category and location. HAVING drops groups that sum to zero or
// less, so a product named by productsToTransferAll may have no row here. The numbers in ORDER BY
// refer to the first four columns; a new column put in front would change the order.
Recordset stockToTransferAll(clsDataServer &data, long warehouseID)
{
    return common::staticRows(
        data, QStringLiteral("SELECT tblLogDetDet.LogID, tblLogDetDet.ProductID, "
                             "tblLogDetDet.ProductCatID, tblLogDetDet.LocationID, "
                             "SUM(tblLogDetDet.Quantity) AS OnHand, SUM(tblLogDetDet.Quantity * "
                             "tblLogDetDet.Weight) AS TotalWeight ")
                  + transferAllStock(warehouseID)
                  + QStringLiteral("GROUP BY tblLogDetDet.LogID, tblLogDetDet.ProductID, "
                                   "tblLogDetDet.ProductCatID, tblLogDetDet.LocationID "
                                   "HAVING SUM(tblLogDetDet.Quantity) > 0 ORDER BY 1, 2, 3, 4"));
}

void setHeldRowsAside(clsDataServer &data, long warehouseID, long productID)
{
    PlacementStock(data.connection()).setHeldRowsAside(warehouseID, productID);
}

Recordset giveHeldRowsBack(clsDataServer &data, long warehouseID, long productID)
{
    return PlacementStock(data.connection()).giveHeldRowsBack(warehouseID, productID);
}

// Calls the stored procedure for one receipt and product, the same pair of keys that palletLines
// returns in each row.
void updateSums(clsDataServer &data, long logID, long productID)
{
    data.Execute_SQL(QStringLiteral("CALL procUpdateSumLogDet(%1, %2)")
                         .arg(sql::number(logID), sql::number(productID)));
}

void releasePallets(clsDataServer &data, long transferID)
{
    PlacementStock(data.connection()).releaseTransferPallets(transferID);
}

// Finds the receipt and product pairs that lie on the transfer's pallets in the given warehouse. A
// pallet holding product 5 of receipt 900 in three stock rows gives the pair once. The warehouse
// decides which stock is seen, so the result depends on where the pallets are recorded at the time
// of the call.
Recordset palletLines(clsDataServer &data, long warehouseID, long transferID)
{
    return common::staticRows(data,
                              QStringLiteral("SELECT DISTINCT LogID, ProductID FROM tblLogDetDet "
                                             "WHERE WarehouseID = %1 AND PalletID <> 0 AND "
                                             "PalletID IN (%2) ORDER BY 1, 2")
                                  .arg(sql::number(warehouseID), transferredPallets(transferID)));
}

// COUNT gives a row even when nothing matches, so 0 here means the transfer has no outbound
// pallets yet. EntityID is meaningful only together with EntityType; 'T' marks the rows whose
// EntityID is a TransferID.
long outboundPallets(clsDataServer &data, long transferID)
{
    return firstLong(
        common::staticRows(data, QStringLiteral("SELECT COUNT(OBPalletID) FROM tblOBPallet WHERE "
                                                "EntityType = 'T' AND EntityID = ")
                                     + sql::number(transferID)));
}

// The pallet's key comes from the caller and is not generated here. The other columns are left to
// their defaults, and stageOutboundPallets will find the row only if SchedLocatID is then 0, as a
// null doesn't match its test.
void insertOutboundPallet(clsDataServer &data, long palletID, long transferID)
{
    data.Execute_SQL(QStringLiteral("INSERT INTO tblOBPallet (OBPalletID, EntityType, "
                                    "EntityID) VALUES (%1, 'T', %2)")
                         .arg(sql::number(palletID), sql::number(transferID)));
}

// Fills in a staging location for pallets that have none, leaving those already placed alone, so
// it can be called again after more pallets are added. If locations 9 and 14 are both marked as
// staging default, 9 is taken; if none is, COALESCE yields 0 and the pallets stay unplaced.
void stageOutboundPallets(clsDataServer &data, long warehouseID, long transferID)
{
    data.Execute_SQL(QStringLiteral("UPDATE tblOBPallet SET SchedLocatID = COALESCE((SELECT "
                                    "SchedLocatID FROM tblSchedLocat WHERE StagingDefault <> 0 AND "
                                    "WarehouseID = %1 ORDER BY SchedLocatID LIMIT 1), 0) WHERE "
                                    "EntityType = 'T' AND EntityID = %2 AND SchedLocatID = 0")
                         .arg(sql::number(warehouseID), sql::number(transferID)));
}

// Text for the tags not yet printed. The destination warehouse appears under AgencyRef and
// AgencyName and the transfer's reference under OrderRef, while WarehouseRef and WarehouseID are
// those of the source. PickupDate is the database's clock, not the transfer's date.
QString outboundTagsSql(long transferID)
{
    return QStringLiteral("SELECT tw.WarehouseRef AS AgencyRef, tw.WarehouseName AS AgencyName, "
                          "'' AS City, t.TransferRef AS OrderRef, LOCALTIMESTAMP AS PickupDate, "
                          "'' AS SchedLocatName, p.OBPalletID, fw.WarehouseRef, fw.WarehouseID "
                          "FROM tblWarehouse tw INNER JOIN tblLogTransfer t ON tw.WarehouseID = "
                          "t.ToWarehouseID INNER JOIN tblOBPallet p ON p.EntityID = t.TransferID "
                          "INNER JOIN tblWarehouse fw ON fw.WarehouseID = t.FromWarehouseID "
                          "WHERE p.EntityType = 'T' AND p.Printed = 0 AND t.TransferID = ")
           + sql::number(transferID);
}

// Marks all the transfer's unprinted pallets at once. It must run after the query of
// outboundTagsSql has been read, since that one selects Printed = 0 and would find nothing
// afterwards. A pallet inserted between the two would be marked as well, without having been in
// the printed set.
void setOutboundPrinted(clsDataServer &data, long transferID)
{
    data.Execute_SQL(QStringLiteral("UPDATE tblOBPallet SET Printed = 1 WHERE Printed = 0 AND "
                                    "EntityType = 'T' AND EntityID = ")
                     + sql::number(transferID));
}

// Text for a pick list of the transfer's outbound pallets, printed or not. The left joins keep
// pallets that have no staging location or no contents, and COALESCE shows 0 for an empty pallet's
// quantity and weight. The pallet's key is selected twice, once as ReturnID.
QString outboundPalletsSql(long transferID)
{
    return QStringLiteral(
               "SELECT p.OBPalletID AS ReturnID, p.OBPalletID, COALESCE(SUM(w.Quantity), "
               "0) AS Quantity, COALESCE(SUM(w.Weight), 0) AS \"Product Weight\", "
               "p.TareWeight, p.PalletHeight, s.SchedLocatName FROM tblOBPallet p "
               "LEFT JOIN tblSchedLocat s ON p.SchedLocatID = s.SchedLocatID "
               "LEFT JOIN tblWIPInventory w ON p.OBPalletID = w.OBPalletID "
               "WHERE p.EntityType = 'T' AND p.EntityID = %1 GROUP BY p.OBPalletID, "
               "s.SchedLocatName, p.TareWeight, p.PalletHeight")
        .arg(sql::number(transferID));
}

} // namespace quiv::desk::receiving::transfer::TransferQueries
