#pragma once

#include "dataserver/Recordset.h"
#include "desk/orders/line/OrderLineDraft.h"

// The product chosen on an order line, as its boxes show it.
namespace quiv::desk::orders::line {

// The product's row (OrderDetQueries::product) into the boxes: its name, packing, unit of
// measure and unit weight, and for a mixed product the weight boxes. A case scanned by its tag
// keeps the weight the tag gave; on a credit memo the weight per unit follows the weight and
// quantity the line holds. `productID` 0: the product box takes the product's reference.
void showProduct(OrderLineDraft::Boxes &box, const Recordset &product, long productID,
                 bool scannedCase, bool creditMemo);

// The category the line is ordered in (OrderDetQueries::category) into the boxes: its name and
// key, and whether the service fee and price may be changed, by the category's charges and the
// user's rights; a food box's never.
void showCategory(OrderLineDraft::Boxes &box, const Recordset &category, bool userMayChangeFee,
                  bool userMayChangePrice);

} // namespace quiv::desk::orders::line
