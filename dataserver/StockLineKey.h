#pragma once

#include <QtGlobal>

namespace quiv {

// Whose stock a row holds: the receipt it came in on (0: none), the product and its category,
// and the warehouse. The placement rows, their journal, pallets and case tags carry it alike.
struct StockLineKey
{
    qint64 logID = 0;
    qint64 productID = 0;
    qint64 productCatID = 0;
    qint64 warehouseID = 0;

    bool operator==(const StockLineKey &) const = default;
};

} // namespace quiv
