#pragma once

#include "desk/batch/BatchFrame.h"

class QWidget;

namespace quiv::desk::lists {
class frmSearch;
}

// The order confirmation batch of the Actions menu.
namespace quiv::desk::batch {

// "Orders To Confirm": the orders waiting for confirmation whose pickup date is not later than
// the day the list was first made, none ticked; "&3 Change Date" lists them up to another day.
lists::frmSearch *List_ConfirmOrders(const BatchServices &s, QWidget *parent = nullptr);
// Confirms each ticked order through the order workflow; with CheckConfirmedVSPickedUpDate it
// offers to move the pickup date of an order picked up on another day (within the open period,
// or with the override right and an audit row). A refusal ends the run there, after the
// workflow's own message; then "Done Confirming Orders!" is not shown.
void Run_ConfirmOrders(const BatchServices &s, lists::frmSearch &list);

} // namespace quiv::desk::batch
