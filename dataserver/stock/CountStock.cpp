/*
 * Deletes a physical count's case entries, either the warehouse's whole set or just those at given
 * places whose count rows are gone. Both deletes filter on ScanFrom, so entries from other scans
 * stay.
 */
#include "dataserver/stock/CountStock.h"

#include "dataserver/KeyArray.h"
#include "dataserver/PgConnection.h"

namespace quiv {

namespace {

// The keys as the value of an integer[] parameter.
QString intArray(const QList<long> &values)
{
    return sql::keyArray(QList<qint64>(values.begin(), values.end()));
}

} // namespace

void CountStock::clearCases(long warehouseID)
{
    m_c.execute(QStringLiteral("DELETE FROM tblMPCase WHERE WarehouseID = $1 AND "
                               "ScanFrom = 'PhysInv'"),
                {qint64(warehouseID)});
}

void CountStock::dropUncountedCases(long warehouseID, const QList<long> &products,
                                    const QList<long> &categories, const QList<long> &pallets)
{
    // The lists are read in step, one place per index, so they must be equally long. Count rows
    // are looked up as they stand now, so they have to be deleted before this runs or their
    // entries stay. An entry of category 0 for product 5 on pallet 9 stays while a count row of
    // any category holds that pair.
    m_c.execute(
        QStringLiteral("DELETE FROM tblMPCase m USING unnest($2::integer[], $3::integer[], "
                       "$4::integer[]) AS k(ProductID, ProductCatID, PalletID) WHERE "
                       "m.ScanFrom = 'PhysInv' AND m.WarehouseID = $1 AND "
                       "m.ProductID = k.ProductID AND m.PalletID = k.PalletID AND "
                       "(m.ProductCatID = 0 OR m.ProductCatID = k.ProductCatID) AND NOT EXISTS "
                       "(SELECT 1 FROM tblLogPhyInv c WHERE c.WarehouseID = m.WarehouseID AND "
                       "c.ProductID = m.ProductID AND c.PalletID = m.PalletID AND "
                       "(m.ProductCatID = 0 OR c.ProductCatID = m.ProductCatID))"),
        {qint64(warehouseID), intArray(products), intArray(categories), intArray(pallets)});
}

} // namespace quiv
