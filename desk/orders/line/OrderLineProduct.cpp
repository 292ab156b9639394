/*
 * Fills the boxes of an order line from rows its caller has already read, without touching the
 * database. showProduct sets the description, facts and weight boxes, while showCategory sets the
 * category and decides whether fee and price can be edited.
 */
#include "desk/orders/line/OrderLineProduct.h"

#include "desk/orders/line/OrderDetFields.h"
#include "desk/orders/line/OrderDetShared.h"

namespace quiv::desk::orders::line {

void showProduct(OrderLineDraft::Boxes &box, const Recordset &product, long productID,
                 bool scannedCase, bool creditMemo)
{
    const Recordset &p = product;
    if (productID == 0)
        box.product = p["ProductRef"].toString();
    box.description = p["ProductName"].toString();
    box.facts[kPacking] = p["Packing"].toString();
    box.facts[kUnitOfMeasure] = p["UnitMeasureRef"].toString();
    box.facts[kUnitWeight] = p["UnitWeight"].toString();
    // Other products stop here, and their weightPerUnit box keeps what it held.
    if (p["MixedProduct"].toLong() == 0) {
        box.weightVisible = false;
        return;
    }
    box.weightVisible = true;
    // On a credit memo with a quantity the next step replaces this: weight 50 over 4 units gives
    // 12.5. Quantity 0 skips that division.
    if (!scannedCase)
        box.weightPerUnit = RateBox::typed(p["UnitWeight"].toString());
    // A credit memo's line: the weight per unit of what is returned.
    if (creditMemo && box.quantity.valueOr(0) != 0)
        box.weightPerUnit = RateBox::typed(
            QString::number(box.weight.valueOr(0) / double(*box.quantity.value())));
}

void showCategory(OrderLineDraft::Boxes &box, const Recordset &category, bool userMayChangeFee,
                  bool userMayChangePrice)
{
    const Recordset &cat = category;
    const QString name = cat["ProductCatName"].toString();
    box.category = name;
    box.categoryTag = long(cat["ProductCatID"].toLong());
    // Compared in capitals, so "Food Box" matches too.
    const bool foodBox = name.toUpper() == QStringLiteral("FOOD BOX");
    box.feeEnabled = cat["ChargeServiceFee"].toLong() != 0 && userMayChangeFee && !foodBox;
    box.priceEnabled = cat["ChargePurchaseCost"].toLong() != 0 && userMayChangePrice && !foodBox;
}

} // namespace quiv::desk::orders::line
