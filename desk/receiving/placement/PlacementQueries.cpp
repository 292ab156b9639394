/*
 * Builds and runs the SQL behind the placement window as free functions that keep no state between
 * calls. Reads go through common::staticRows and come back as a Recordset, where a missing row
 * shows as eof, or as a Null value when the query is an aggregate. Changes to placement and
 * journal rows are handed to a PlacementStock made for that one call on the data server's
 * connection, while new pallets and the line sums take routes of their own. Keys become text
 * through sql::number and typed or stored names through sql::text before they enter a statement.
 * In the pallet filters, PalletID 0 stands for a row without a pallet.
 */
#include "desk/receiving/placement/PlacementQueries.h"

#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/PalletRows.h"
#include "desk/common/PalletTagQuery.h"
#include "desk/common/StaticRows.h"

namespace quiv::desk::receiving::placement::PlacementQueries {

Recordset settings(clsDataServer &data)
{
    return common::staticRows(
        data, QStringLiteral("SELECT UseBarCode, ChangeAllLocationsPrompt, DebugMode "
                             "FROM tblFoodBank LIMIT 1"));
}

Recordset placement(clsDataServer &data, long logDetDetID)
{
    return common::staticRows(data,
                              QStringLiteral("SELECT * FROM tblLogDetDet WHERE LogDetDetID = ")
                                  + sql::number(logDetDetID));
}

Recordset line(clsDataServer &data, long logID, long productID, long productCatID)
{
    // The inner joins mean that a line whose receipt, warehouse or product row is absent gives no
    // row. QtyPerPallet is multiplied out only when HIValue is set: 10 with HIValue 5 gives 50,
    // while 10 with HIValue 0 or Null stays 10. A DonorValue of 0 counts as not entered, because
    // NULLIF turns it into Null and COALESCE then takes the product's default.
    return common::staticRows(
        data,
        QStringLiteral(
            "SELECT tblLog.LogRef, tblLog.LogType, tblLog.WarehouseID, tblLogDet.QuantityReceived, "
            "tblLogDet.Weight, tblWarehouse.DefaultLocationID, "
            "CASE WHEN COALESCE(tblProduct.HIValue, 0) = 0 THEN tblProduct.QtyPerPallet "
            "ELSE tblProduct.QtyPerPallet * tblProduct.HIValue END AS QtyPerPallet, "
            "tblProduct.UnitWeight, tblProduct.MixedProduct, tblProduct.ProductRef, "
            "tblProduct.ProductName, tblProduct.UseDefaultRecpt, tblProduct.DefaultWHLoc, "
            "COALESCE(NULLIF(tblLogDet.DonorValue, 0), tblProduct.DefaultDonorValue) AS DonorValue "
            "FROM tblLogDet INNER JOIN tblLog ON tblLogDet.LogID = tblLog.LogID "
            "INNER JOIN tblWarehouse ON tblLog.WarehouseID = tblWarehouse.WarehouseID "
            "INNER JOIN tblProduct ON tblLogDet.ProductID = tblProduct.ProductID "
            "WHERE tblLogDet.LogID = %1 AND tblLogDet.ProductID = %2 "
            "AND tblLogDet.ProductCatID = %3")
            .arg(sql::number(logID), sql::number(productID), sql::number(productCatID)));
}

Recordset locations(clsDataServer &data, long warehouseID)
{
    return common::staticRows(data,
                              QStringLiteral("SELECT LocationName, LocationID FROM tblLocation "
                                             "WHERE WarehouseID = %1 AND Inactive = 0 "
                                             "ORDER BY LocationName")
                                  .arg(sql::number(warehouseID)));
}

Recordset adjustReasons(clsDataServer &data)
{
    // CodeID is compared as text, so the leading zero in '07' matters, and the asterisks are
    // literal characters because only % is a wildcard here. The COALESCE keeps codes that have no
    // name: a bare Null <> 'Transfer' would be unknown and drop the row. A name such as "Transfer
    // Out" is left out because its first eight letters match.
    return common::staticRows(data,
                              QStringLiteral("SELECT CodeID, CodeName FROM tblCode "
                                             "WHERE CodeTypeID = 'AdjReason' "
                                             "AND CodeID NOT IN ('99', '07', '00') "
                                             "AND CodeID NOT LIKE '**%' "
                                             "AND COALESCE(LEFT(CodeName, 8), '') <> 'Transfer' "
                                             "ORDER BY CodeName"));
}

bool productCounted(clsDataServer &data, long productID, long warehouseID)
{
    // One matching row is enough, so LIMIT 1 stops the search and "not at eof" means true.
    return !common::staticRows(data,
                               QStringLiteral("SELECT 1 FROM tblLogPhyInv WHERE ProductID = %1 "
                                              "AND WarehouseID = %2 LIMIT 1")
                                   .arg(sql::number(productID), sql::number(warehouseID)))
                .eof();
}

Recordset locationNamed(clsDataServer &data, long warehouseID, const QString &refOrName)
{
    // One argument fills both uses of %2. Passing both values in a single arg() call replaces them
    // in one pass, so a name that itself contains "%1" is not substituted again. When several
    // locations match, the lowest LocationID wins, whether it matched by reference or by name.
    return common::staticRows(
        data, QStringLiteral("SELECT LocationID FROM tblLocation WHERE WarehouseID = %1 AND "
                             "(LocationRef = %2 OR LocationName = %2) ORDER BY LocationID "
                             "LIMIT 1")
                  .arg(sql::number(warehouseID), sql::text(refOrName)));
}

Recordset placed(clsDataServer &data, long logID, long productID, long productCatID)
{
    // SUM without GROUP BY returns one row even when nothing matches, so test the value for Null
    // rather than the recordset for eof. Rows already tied to an order are counted too, as
    // OrderDetID is not filtered.
    return common::staticRows(
        data, QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE LogID = %1 "
                             "AND ProductID = %2 AND ProductCatID = %3")
                  .arg(sql::number(logID), sql::number(productID), sql::number(productCatID)));
}

Recordset lastPallet(clsDataServer &data, long productID, long logID)
{
    // As with any bare MAX, no match gives one row holding Null, not an empty recordset.
    return common::staticRows(data,
                              QStringLiteral("SELECT MAX(PalletID) FROM tblPallet WHERE "
                                             "ProductID = %1 AND LogID = %2 AND PalletID <> 0")
                                  .arg(sql::number(productID), sql::number(logID)));
}

Recordset orderOf(clsDataServer &data, long orderDetID)
{
    return common::staticRows(data,
                              QStringLiteral("SELECT tblOrder.OrderRef FROM tblOrderDet "
                                             "INNER JOIN tblOrder ON tblOrderDet.OrderID = "
                                             "tblOrder.OrderID WHERE tblOrderDet.OrderDetID = ")
                                  + sql::number(orderDetID));
}

Recordset availableQuantity(clsDataServer &data, long productID, long warehouseID)
{
    // Read the result by its alias GetAvailableQty, which has no underscore, unlike the function's
    // name.
    return common::staticRows(data,
                              QStringLiteral("SELECT Get_AvailableQty(%1, %2) AS GetAvailableQty")
                                  .arg(sql::number(productID), sql::number(warehouseID)));
}

void setPalletHold(clsDataServer &data, long palletID, bool onHold, const QDate &expireDate)
{
    PlacementStock(data.connection()).setPalletHold(palletID, onHold, expireDate);
}

Recordset palletLines(clsDataServer &data, long palletID)
{
    // The left joins keep free rows, which have OrderDetID 0, next to rows whose order is not yet
    // picked up. For a pallet with one free row, one on an open order and one on a picked-up
    // order, only the first two count. A row that names an order detail no longer found has a Null
    // PickedUp and drops out. Pallet 0 returns nothing, since the two PalletID tests then
    // contradict each other.
    return common::staticRows(
        data, QStringLiteral("SELECT DISTINCT tblLogDetDet.LogID, tblLogDetDet.ProductID "
                             "FROM tblLogDetDet LEFT JOIN tblOrderDet ON "
                             "tblLogDetDet.OrderDetID = tblOrderDet.OrderDetID "
                             "LEFT JOIN tblOrder ON tblOrderDet.OrderID = tblOrder.OrderID "
                             "WHERE (tblLogDetDet.OrderDetID = 0 OR tblOrder.PickedUp = 0) "
                             "AND tblLogDetDet.PalletID = %1 AND tblLogDetDet.PalletID <> 0 "
                             "ORDER BY 1, 2")
                  .arg(sql::number(palletID)));
}

Recordset linesOnPallet(clsDataServer &data, long palletID)
{
    // Unlike palletLines, this ignores the state of orders and tells categories apart, so one
    // product in two categories gives two rows.
    return common::staticRows(
        data, QStringLiteral("SELECT DISTINCT LogID, ProductID, ProductCatID FROM "
                             "tblLogDetDet WHERE ")
                  + QStringLiteral("PalletID = %1 AND PalletID <> 0").arg(sql::number(palletID))
                  + QStringLiteral(" ORDER BY 1, 2, 3"));
}

void movePallet(clsDataServer &data, long locationID, long palletID, long logID)
{
    PlacementStock(data.connection()).movePallet(locationID, palletID, logID);
}

void moveLineAt(clsDataServer &data, long locationID, long productID, long productCatID, long logID,
                long fromLocationID)
{
    // The target location comes first and the source location last. All of these are plain long
    // values, so the compiler will not notice two of them swapped.
    PlacementStock(data.connection())
        .moveLineAt(locationID, productID, productCatID, logID, fromLocationID);
}

void movePlacement(clsDataServer &data, long locationID, long logDetDetID)
{
    PlacementStock(data.connection()).movePlacement(locationID, logDetDetID);
}

Recordset rowToAdjust(clsDataServer &data, long productID, long productCatID, long logID,
                      long warehouseID, long locationID, long palletID)
{
    // Only rows with neither an order detail nor an FBODetID qualify. With palletID 0 the pallet
    // condition is left out: for rows on pallets 0, 7 and 9 all three return, pallet 0 first,
    // while palletID 7 returns just that one. There is no LIMIT, so several rows may come back.
    return common::staticRows(
        data, QStringLiteral("SELECT * FROM tblLogDetDet WHERE ProductID = %1 "
                             "AND ProductCatID = %2 AND LogID = %3 AND WarehouseID = %4 "
                             "AND OrderDetID = 0 AND FBODetID = 0 AND LocationID = %5")
                      .arg(sql::number(productID), sql::number(productCatID), sql::number(logID),
                           sql::number(warehouseID), sql::number(locationID))
                  + (palletID != 0 ? QStringLiteral(" AND PalletID = ") + sql::number(palletID)
                                   : QString())
                  + QStringLiteral(" ORDER BY PalletID"));
}

void setPreReceiptWeight(clsDataServer &data, long logID, long productID)
{
    PlacementStock(data.connection()).setPreReceiptWeight(logID, productID);
}

void insertPallet(clsDataServer &data, const QString &userName, long palletID, long logID,
                  long productID, long productCatID, long warehouseID)
{
    // The braces fill NewPallet by position, so the order here must follow the member order of
    // that struct; swapped keys would still compile. The creation time is the local clock of this
    // machine, not that of the database server.
    stock::NewPallet row{userName, palletID, logID, productID, productCatID, warehouseID};
    row.created = QDateTime::currentDateTime();
    row.originalQty = 0;
    stock::insertPallet(data.connection(), row);
}

void updateSums(clsDataServer &data, long logID, long productID)
{
    data.Execute_SQL(QStringLiteral("CALL procUpdateSumLogDet(%1, %2)")
                         .arg(sql::number(logID), sql::number(productID)));
}

Recordset newestPlacement(clsDataServer &data, long logID, long productID, long productCatID,
                          long locationID, long palletID)
{
    // The highest LogDetDetID is taken as the newest row. The pallet is compared even when it is
    // 0, so 0 finds only rows without a pallet here, whereas in rowToAdjust it means any pallet.
    return common::staticRows(
        data, QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet WHERE LogID = %1 "
                             "AND ProductID = %2 AND ProductCatID = %3 "
                             "AND LocationID = %4 AND PalletID = %5 "
                             "AND OrderDetID = 0 AND FBODetID = 0 "
                             "ORDER BY LogDetDetID DESC LIMIT 1")
                  .arg(sql::number(logID), sql::number(productID), sql::number(productCatID),
                       sql::number(locationID), sql::number(palletID)));
}

bool palletOfOtherProduct(clsDataServer &data, long palletID, long productID)
{
    // Only the product is compared, so the same product from another receipt does not count. For
    // pallet 0 the answer is false, as no row can pass both PalletID tests.
    return !common::staticRows(
                data, QStringLiteral("SELECT PalletID FROM tblLogDetDet WHERE PalletID = %1 "
                                     "AND PalletID <> 0 AND ProductID <> %2 LIMIT 1")
                          .arg(sql::number(palletID), sql::number(productID)))
                .eof();
}

Recordset lineRowsOnPallet(clsDataServer &data, long palletID, long logID, long productID)
{
    // Category is not part of the filter, so rows of the line's product in different categories
    // come back together, lowest LogDetDetID first.
    return common::staticRows(
        data, QStringLiteral("SELECT LocationID, PalletID FROM tblLogDetDet WHERE "
                             "PalletID = %1 AND PalletID <> 0 AND LogID = %2 "
                             "AND ProductID = %3 ORDER BY LogDetDetID")
                  .arg(sql::number(palletID), sql::number(logID), sql::number(productID)));
}

void setPallet(clsDataServer &data, long palletID, long logDetDetID)
{
    PlacementStock(data.connection()).setPallet(palletID, logDetDetID);
}

QString palletTagSql(long logDetDetID)
{
    // Returns statement text and runs nothing; the condition is passed on without the word WHERE.
    return common::placementPalletTags(QStringLiteral("LogDetDetID = ") + sql::number(logDetDetID));
}

void insertJournal(clsDataServer &data, const JournalRow &row)
{
    PlacementStock(data.connection()).insertJournal(row);
}

void deletePlacement(clsDataServer &data, long logDetDetID)
{
    PlacementStock(data.connection()).deletePlacement(logDetDetID);
}

} // namespace quiv::desk::receiving::placement::PlacementQueries
