#include "desk/batch/Registration.h"

#include "desk/batch/ActionCommands.h"
#include "desk/batch/BlueReceipts.h"
#include "desk/batch/OrderBatches.h"
#include "desk/batch/OrderRuns.h"
#include "desk/batch/PalletBatches.h"
#include "desk/batch/ReceiptBatches.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/MenuCommands.h"

#include <utility>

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

// The membership fee of the agencies the active user-query list shows.
void fillMembershipFee(ContextServices &c)
{
    c.applyMembershipFee = [](double fee) {
        lists::frmSearchIrop *list = lists::activeInteropList();
        if (!list
            || list->logic().PassColID.compare(QLatin1String("AgencyID"), Qt::CaseInsensitive) != 0)
            return;
        Apply_MembershipFee(batchServicesFromGlobals(), list->shownKeys(), fee);
    };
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
    menu.add(QStringLiteral("mnuActionsPR"), [] {
        Print_ReceiptDocuments(batchServicesFromGlobals(), ReceiptDocument::DonorReceipt);
    });
    menu.add(QStringLiteral("mnuActionsPRNotice"), [] {
        Print_ReceiptDocuments(batchServicesFromGlobals(), ReceiptDocument::Notice);
    });
    menu.add(QStringLiteral("mnuActionsPRSHBlue"), [] {
        Print_ReceiptDocuments(batchServicesFromGlobals(), ReceiptDocument::BlueReceipt);
    });
    menu.add(QStringLiteral("mnuActionsSignIn"), [] { Agency_SignIn(batchServicesFromGlobals()); });
    menu.add(QStringLiteral("mnuActionsSetClose"),
             [] { Set_TransactionDates(batchServicesFromGlobals()); });
    // Added once, however often the registrations run.
    static bool contextAdded = false;
    if (!std::exchange(contextAdded, true))
        addContextServices(&fillMembershipFee);
    menu.add(QStringLiteral("mnuActionsPRBlueToA2H"),
             [] { Send_BlueReceiptsFile(batchServicesFromGlobals()); });
    menu.add(QStringLiteral("mnuActionsPPalletTags"),
             [] { List_PrintPalletTags(batchServicesFromGlobals()); });
    menu.add(QStringLiteral("mnuMaintMassPallet"),
             [] { List_MassPickupPallets(batchServicesFromGlobals()); });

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
    addRun(QStringLiteral("Run_PrintPalletTags"), Run_PrintPalletTags);
    addRun(QStringLiteral("Run_PrintPalletLabels"), Run_PrintPalletLabels);
}

} // namespace quiv::desk::batch
