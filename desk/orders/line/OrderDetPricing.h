#pragma once

#include "dataserver/Recordset.h"
#include "platform/money/Money.h"

#include <QString>

namespace quiv {
class clsDataServer;
}

// Prices of the order line that do not depend on its window.
namespace quiv::desk::orders::line {

// The order's weight-based misc charges with a rate: each gets the order's weight (whole pounds,
// halves to even) as its quantity and that weight times its rate, to the cent, as its cost; then
// the order's misc sum. A step of the caller's transaction.
void UpdateWeightMiscCharges(clsDataServer &ds, long orderID);

// What units of a product taken from its free pieces would cost and weigh.
struct ItemEstimate
{
    Money fee, price;
    double weight = 0;
};

// `quantity` units taken from `pieces` (Quantity, Weight: OrderDetQueries::freePieces) in their
// order, at `price` a unit and `feePerLb` a pound (a rate, to the ten-thousandth of the fee); `quantity` is left less the pieces taken whole. A
// stored line of a mixed product (`mixedLine`, else null) costs its quantity at the price and its
// stored weight at the fee.
ItemEstimate estimateItem(Recordset pieces, long &quantity, Money price, double feePerLb,
                          const Recordset *mixedLine);

// The cost of one misc charge by its method ("Fixed", "Weight", "Percent", any case), to the cent.
Money miscCost(const QString &calcMethod, double quantity, double rate);

} // namespace quiv::desk::orders::line
