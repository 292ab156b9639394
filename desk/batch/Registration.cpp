#include "desk/batch/Registration.h"

#include "desk/batch/OrderBatches.h"
#include "desk/batch/OrderRuns.h"
#include "desk/batch/ReceiptBatches.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/MenuCommands.h"

namespace quiv::desk::batch {
namespace {

// A run started by a list button, on the list it was pressed in: true when the list may close.
void addRun(const QString &routine, bool (*run)(const BatchServices &, lists::frmSearch &))
{
    lists::BatchActions::instance().add(routine, [run](QWidget *w) {
        auto *list = qobject_cast<lists::frmSearch *>(w);
        return list && run(batchServicesFromGlobals(), *list);
    });
}

} // namespace

void registerBatchActions()
{
    MenuCommands &menu = MenuCommands::instance();
    menu.add(QStringLiteral("mnuActionsConfirmReceipts"),
             [] { List_ConfirmReceipts(batchServicesFromGlobals()); });
    menu.add(QStringLiteral("mnuActionsOPConfirm"),
             [] { List_ConfirmOrders(batchServicesFromGlobals()); });
    menu.add(QStringLiteral("mnuActionsRPR"),
             [] { List_ReceivePreReceipts(batchServicesFromGlobals()); });
    menu.add(QStringLiteral("mnuAgencyPickupR2O"),
             [] { Show_ReceiptsToOrders(batchServicesFromGlobals()); });
    menu.add(QStringLiteral("mnuActionsOPReplen"),
             [] { List_Replenish(batchServicesFromGlobals()); });
    menu.add(QStringLiteral("mnuActionsOPRelease"),
             [] { List_ReleaseOrders(batchServicesFromGlobals()); });
    menu.add(QStringLiteral("mnuActionsOPPickList"),
             [] { List_PrintPickLists(batchServicesFromGlobals()); });
    menu.add(QStringLiteral("mnuActionsOPPick"),
             [] { List_PickOrders(batchServicesFromGlobals()); });
    menu.add(QStringLiteral("mnuActionsOPDeliver"),
             [] { List_DeliverOrders(batchServicesFromGlobals()); });

    addRun(QStringLiteral("Run_ConfirmReceipts"), [](const BatchServices &s, lists::frmSearch &l) {
        Run_ConfirmReceipts(s, l);
        return true;
    });
    addRun(QStringLiteral("Run_ConfirmOrders"), [](const BatchServices &s, lists::frmSearch &l) {
        Run_ConfirmOrders(s, l);
        return true;
    });
    addRun(QStringLiteral("Run_ReceivePreReceipts"), Run_ReceivePreReceipts);
    addRun(QStringLiteral("Run_ReceiptsToOrders"), Run_ReceiptsToOrders);
    addRun(QStringLiteral("Run_Replenish"), Run_Replenish);
    addRun(QStringLiteral("Run_ReleaseOrders"), Run_ReleaseOrders);
    addRun(QStringLiteral("Run_PrintPickLists"), Run_PrintPickLists);
    addRun(QStringLiteral("Run_PickOrders"), Run_PickOrders);
    addRun(QStringLiteral("Run_DeliverOrders"), Run_DeliverOrders);
}

} // namespace quiv::desk::batch
