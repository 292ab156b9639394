#pragma once

#include "dataserver/Recordset.h"
#include "desk/orders/order/OrderHeader.h"

namespace quiv::desk::orders {

// The site's relabelling of the order form from its field rows (LabelName, LabelNumber,
// LabelChange, LabelDescription, DataName, DataNumber, DataVisible): the labels' captions and
// the labels and controls it hides.
void relabel(OrderHeader &h, const Recordset &fields);

} // namespace quiv::desk::orders
