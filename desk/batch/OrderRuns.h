#pragma once

#include "desk/batch/BatchFrame.h"

class QWidget;

namespace quiv::desk::lists {
class frmSearch;
}

// The order workflow batches of the Actions menu after review: selecting orders for the
// replenishment of pick locations, releasing, printing pick lists, picking and stamping
// delivered or picked up.
namespace quiv::desk::batch {

// "Replenish Pick Locations": reviewed orders not picked, ticked where selected before; with
// pick locations (and no bar-code option) also the products short on pick locations.
lists::frmSearch *List_Replenish(const BatchServices &s, QWidget *parent = nullptr);
// Selects the ticked orders (and unselects the other listed ones) and prints the
// replenishment report for them; true when it was printed.
bool Run_Replenish(const BatchServices &s, lists::frmSearch &list);

// "Release Orders for Picking": reviewed orders not released, none ticked.
lists::frmSearch *List_ReleaseOrders(const BatchServices &s, QWidget *parent = nullptr);
// Prints the staging and shipping labels and the release report of up to 200 ticked orders
// and stamps them released; an order released meanwhile elsewhere is left and named.
bool Run_ReleaseOrders(const BatchServices &s, lists::frmSearch &list);

// "Print Pick Lists": orders not picked up with unprinted lines, due by today.
lists::frmSearch *List_PrintPickLists(const BatchServices &s, QWidget *parent = nullptr);
// Prints the pick lists of up to 200 ticked orders and marks the lines printed; with pick
// locations an order with stock committed on a bulk location is refused.
bool Run_PrintPickLists(const BatchServices &s, lists::frmSearch &list);

// "Orders To Be Picked" and "Set Orders to Delivered/Picked Up".
lists::frmSearch *List_PickOrders(const BatchServices &s, QWidget *parent = nullptr);
bool Run_PickOrders(const BatchServices &s, lists::frmSearch &list);
lists::frmSearch *List_DeliverOrders(const BatchServices &s, QWidget *parent = nullptr);
bool Run_DeliverOrders(const BatchServices &s, lists::frmSearch &list);

} // namespace quiv::desk::batch
