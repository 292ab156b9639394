/*
 * Builds and runs the SQL that takes free stock from one location or pallet to another within a
 * warehouse. firstFree and counted join the same row condition with the same free-stock test, so
 * they agree on which rows may move. Locking and moving are handed to PlacementStock on the same
 * connection. The move names its rows by LogDetDetID, so the ids come from lockFree first, and the
 * receipt lines touched go to updateSums afterwards.
 */
#include "desk/receiving/placement/MoveProductQueries.h"

#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/PlacementStock.h"
#include "dataserver/stock/StockSql.h"
#include "desk/common/StaticRows.h"

#include <QStringList>

namespace quiv::desk::receiving::placement::MoveProductQueries {

namespace {

// Only stock that is free to move: not picked up, not committed to an order or a food box.
const QString kFree = QStringLiteral(" AND tblLogDetDet.PickedUp IS NULL AND "
                                     "tblLogDetDet.OrderDetID = 0 AND tblLogDetDet.FBODetID = 0");

// Picks the rows of a place without the free test, which the callers append as kFree. With pallet
// key 0 the condition asks for PalletID = 0 and PalletID <> 0 at once, so it matches nothing.
QString rowsOf(const Place &from, long warehouseID)
{
    if (!from.pallet)
        return QStringLiteral("tblLogDetDet.LocationID = %1 AND tblLogDetDet.WarehouseID = %2")
            .arg(sql::number(from.key), sql::number(warehouseID));
    return QStringLiteral("tblLogDetDet.PalletID = %1 AND tblLogDetDet.PalletID <> 0 AND "
                          "tblLogDetDet.WarehouseID = %2")
        .arg(sql::number(from.key), sql::number(warehouseID));
}

} // namespace

Recordset locations(clsDataServer &data, long warehouseID)
{
    // COALESCE turns a null name into an empty one, so one comparison drops both kinds of unnamed
    // location.
    return common::staticRows(
        data, QStringLiteral("SELECT LocationID, LocationName FROM tblLocation WHERE "
                             "WarehouseID = %1 AND Inactive = 0 AND "
                             "COALESCE(LocationName, '') <> '' ORDER BY LocationName")
                  .arg(sql::number(warehouseID)));
}

// Tests PickedUp alone, so stock committed to an order or a food box counts here although
// firstFree would pass over it.
bool locationHolds(clsDataServer &data, long locationID, long warehouseID)
{
    return !common::staticRows(
                data, QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE LocationID = %1 AND "
                                     "WarehouseID = %2 AND PickedUp IS NULL LIMIT 1")
                          .arg(sql::number(locationID), sql::number(warehouseID)))
                .eof();
}

// No free test is applied: picked-up and committed rows of the pallet are returned too.
Recordset palletRows(clsDataServer &data, long palletID, long warehouseID)
{
    return common::staticRows(data,
                              QStringLiteral("SELECT PalletID, ProductID FROM tblLogDetDet WHERE "
                                             "PalletID = %1 AND PalletID <> 0 AND WarehouseID = %2 "
                                             "ORDER BY LogDetDetID")
                                  .arg(sql::number(palletID), sql::number(warehouseID)));
}

Recordset firstFree(clsDataServer &data, const Place &from, long warehouseID)
{
    // A location needs only proof that a free row exists, so no order is set. A pallet's answer is
    // a product, so the lowest LogDetDetID decides which one is returned.
    if (!from.pallet)
        return common::staticRows(
            data, QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet WHERE ")
                      + rowsOf(from, warehouseID) + kFree + QStringLiteral(" LIMIT 1"));
    return common::staticRows(data, QStringLiteral("SELECT ProductID FROM tblLogDetDet WHERE ")
                                        + rowsOf(from, warehouseID) + kFree
                                        + QStringLiteral(" ORDER BY LogDetDetID LIMIT 1"));
}

bool counted(clsDataServer &data, const Place &from, long warehouseID)
{
    // One free row whose product has a count row in this warehouse is enough: a pallet with three
    // products is counted as soon as one of them is.
    const QString counting =
        QStringLiteral(" AND EXISTS (SELECT 1 FROM tblLogPhyInv c WHERE c.ProductID = "
                       "tblLogDetDet.ProductID AND c.WarehouseID = %1)")
            .arg(sql::number(warehouseID));
    return !common::staticRows(data, QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE ")
                                         + rowsOf(from, warehouseID) + kFree + counting
                                         + QStringLiteral(" LIMIT 1"))
                .eof();
}

Recordset lockFree(clsDataServer &data, const Place &from, long warehouseID)
{
    return PlacementStock(data.connection()).lockFreeAt(from.pallet, from.key, warehouseID);
}

void move(clsDataServer &data, const Place &to, const QList<long> &logDetDetIDs)
{
    PlacementStock(data.connection()).moveFree(to.pallet, to.key, logDetDetIDs);
}

void updateSums(clsDataServer &data, const QSet<QPair<long, long>> &lines)
{
    QSet<stock::LinePair> pairs;
    for (const auto &l : lines)
        pairs.insert({l.first, l.second});
    // The statement text can come back empty, and then nothing is sent to the server.
    const QString sums = stock::lineSums(pairs);
    if (!sums.isEmpty())
        data.Execute_SQL(sums);
}

} // namespace quiv::desk::receiving::placement::MoveProductQueries
