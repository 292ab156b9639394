#pragma once

#include <QString>

// The pricing rules of an order line as queries, so that one statement prices one line or all
// lines of an order; the portal's outbound file prices all the stock it offers with them too.
namespace quiv::prices {

// `inputs` is a SELECT giving the columns k (a key of the caller's), LevelID (the fee level or
// markup code), LogID (0: the stock next in line), ProductID, ProductCatID and WarehouseID.
// The queries give one row per input row: k and v, the fee per pound or the price per unit as
// double precision, unrounded.
QString serviceFeeQuery(const QString &inputs);
QString purchaseCostQuery(const QString &inputs);

// The same for placement rows: each input row is a placement row of the receipt line its LogID,
// ProductID and ProductCatID name, at its WarehouseID, so it is priced from that line alone,
// without the look-ups for stock next in line.
QString placementServiceFeeQuery(const QString &inputs);
QString placementPurchaseCostQuery(const QString &inputs);

// The placement row next in line to be committed, as a LATERAL subquery over the input row `i`
// (columns ProductID, ProductCatID, WarehouseID): free, on a receipt line not on hold of a receipt
// that is not a pre-receipt; earliest expiry first with undated stock last, then location type
// (descending), pallet and transaction date. `sameCategory` asks for the purchase-cost variant
// (the row's category must be the input's; quantity not tested), otherwise the row must hold
// stock (category not tested). Gives the columns LogID, WarehouseID, UnitCost, UseOverrideSell,
// OverrideSellPrice, DonorValue, ReceivedWeight of the row's receipt line.
QString nextFreePlacement(bool sameCategory);

// The service-fee rate per unit of weight and the purchase cost per unit of a receipt line
// (Get_LogServiceFee, Get_LogUnitCost), as scalar subqueries over SQL expressions, so that one
// statement values any number of rows.
QString logServiceFeeOf(const QString &logID, const QString &productID, const QString &warehouseID);
QString logUnitCostOf(const QString &productID, const QString &productCatID, const QString &logID);

} // namespace quiv::prices
