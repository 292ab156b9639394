#pragma once

#include <QList>

namespace quiv {

class PgConnection;

// The writes of the stock tables that a physical count makes besides its adjustments (which go
// through Master_Inv_Adj and Adjust_Plain): the entries of mixed-product cases it scanned
// (tblMPCase, ScanFrom "PhysInv"), on the connection of the count's transaction.
class CountStock
{
public:
    explicit CountStock(PgConnection &c) : m_c(c) {}

    // Every case entry of the warehouse's count goes, with its count sheet.
    void clearCases(long warehouseID);
    // The case entries of the warehouse's count of these (product, category, pallet) places
    // that no count row holds any more go (an entry of category 0 stands for every category).
    void dropUncountedCases(long warehouseID, const QList<long> &products,
                            const QList<long> &categories, const QList<long> &pallets);

private:
    PgConnection &m_c;
};

} // namespace quiv
