#pragma once

#include "desk/common/FieldLayout.h"
#include "desk/orders/order/OrderHeader.h"

namespace quiv::desk::orders {

// The site's relabelling of the order form from its field rows: the labels' captions and the
// labels and controls it hides.
void relabel(OrderHeader &h, const QList<common::FieldRow> &rows);

} // namespace quiv::desk::orders
