#pragma once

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

// The cost of one misc charge by its method ("Fixed", "Weight", "Percent", any case), to the cent.
double miscCost(const QString &calcMethod, double quantity, double rate);

} // namespace quiv::desk::orders::line
