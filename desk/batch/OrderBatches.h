#pragma once

#include "desk/batch/BatchFrame.h"
#include "desk/batch/BatchRun.h"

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

// The orders the run checks and writes together. A slice's agencies stay locked while it is
// written; a hundred orders keep that short.
constexpr int kConfirmSlice = 100;
// The run's work on the orders of `rows` in their order (at most kConfirmSlice): their claims
// and checks at once, each one's refusal, questions and answers before anything is written,
// then those ready confirmed in one transaction and, once it is committed, the pickup dates the
// clerk moved. A refusal ends the run after the orders before it; a failure leaves every order
// of the slice as it was. A credit memo goes on its own, through the order workflow.
QList<SliceItem> confirmSlice(BatchWorker &w, const Recordset &settings, bool askDate,
                              const QList<TickedRow> &rows);

} // namespace quiv::desk::batch
