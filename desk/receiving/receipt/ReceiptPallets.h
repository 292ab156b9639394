#pragma once

#include "dataserver/Recordset.h"

#include <QtGlobal>

#include <functional>

namespace quiv {
class PgConnection;
}

// The pallets of a receipt's lines, made before their tags are printed.
namespace quiv::desk::receiving::receipt {

// Makes a numbered pallet of a line (product, category) and gives its number.
using NewPallet = std::function<qint64(qint64 product, qint64 category)>;

// The missing pallets of the receipt's lines, in one unit; `fill` puts the stock on no pallet on
// the empty pallets as well (fillPallets), `automatic` assigns each new pallet to its line.
void makePallets(PgConnection &c, qint64 logID, bool fill, bool automatic,
                 const NewPallet &newPallet);

// Each product's free stock on no pallet (`loose`, in key order) onto its empty pallets of the
// receipt, a full pallet (the product's pallet quantity) on each and the rest on the last; a
// product with no such pallet gets one.
void fillPallets(PgConnection &c, qint64 logID, Recordset &loose, const NewPallet &newPallet);

} // namespace quiv::desk::receiving::receipt
