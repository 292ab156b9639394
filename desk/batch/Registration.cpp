#include "desk/batch/Registration.h"

#include "desk/batch/ActionCommands.h"
#include "desk/batch/BlueReceipts.h"
#include "desk/batch/OrderBatches.h"
#include "desk/batch/OrderRuns.h"
#include "desk/batch/PalletBatches.h"
#include "desk/batch/ReceiptBatches.h"
#include "desk/common/ClientContext.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/MenuCommands.h"

#include <utility>

namespace quiv::desk::batch {
namespace {

// A run started by a list button, on the list it was pressed in: true when the list may close.
void addRun(common::ClientContext &context, const QString &routine,
            bool (*run)(const BatchServices &, lists::frmSearch &))
{
    context.batchActions().add(routine, [&context, run](QWidget *w) {
        auto *list = qobject_cast<lists::frmSearch *>(w);
        return list && run(batchServices(context), *list);
    });
}

// The membership fee of the agencies the active user-query list shows.
void fillMembershipFee(common::ClientContext &context, ContextServices &c)
{
    c.applyMembershipFee = [&context](double fee) {
        lists::frmSearchIrop *list = lists::activeInteropList(context.keptWindows());
        if (!list
            || list->logic().list().PassColID.compare(QLatin1String("AgencyID"),
                                                      Qt::CaseInsensitive)
                   != 0)
            return;
        Apply_MembershipFee(batchServices(context), list->shownKeys(), fee);
    };
}

} // namespace

void registerBatchActions(common::ClientContext &context)
{
    MenuCommands &menu = context.menu();
    menu.add(QStringLiteral("mnuActionsConfirmReceipts"),
             [&context] { List_ConfirmReceipts(batchServices(context)); });
    menu.add(QStringLiteral("mnuActionsOPConfirm"),
             [&context] { List_ConfirmOrders(batchServices(context)); });
    menu.add(QStringLiteral("mnuActionsRPR"),
             [&context] { List_ReceivePreReceipts(batchServices(context)); });
    menu.add(QStringLiteral("mnuAgencyPickupR2O"),
             [&context] { Show_ReceiptsToOrders(batchServices(context)); });
    menu.add(QStringLiteral("mnuActionsOPReplen"),
             [&context] { List_Replenish(batchServices(context)); });
    menu.add(QStringLiteral("mnuActionsOPRelease"),
             [&context] { List_ReleaseOrders(batchServices(context)); });
    menu.add(QStringLiteral("mnuActionsOPPickList"),
             [&context] { List_PrintPickLists(batchServices(context)); });
    menu.add(QStringLiteral("mnuActionsOPPick"),
             [&context] { List_PickOrders(batchServices(context)); });
    menu.add(QStringLiteral("mnuActionsOPDeliver"),
             [&context] { List_DeliverOrders(batchServices(context)); });
    menu.add(QStringLiteral("mnuActionsPR"), [&context] {
        Print_ReceiptDocuments(batchServices(context), ReceiptDocument::DonorReceipt);
    });
    menu.add(QStringLiteral("mnuActionsPRNotice"), [&context] {
        Print_ReceiptDocuments(batchServices(context), ReceiptDocument::Notice);
    });
    menu.add(QStringLiteral("mnuActionsPRSHBlue"), [&context] {
        Print_ReceiptDocuments(batchServices(context), ReceiptDocument::BlueReceipt);
    });
    menu.add(QStringLiteral("mnuActionsSignIn"),
             [&context] { Agency_SignIn(batchServices(context)); });
    menu.add(QStringLiteral("mnuActionsSetClose"),
             [&context] { Set_TransactionDates(batchServices(context)); });
    // Added once, however often the registrations run.
    static bool contextAdded = false;
    if (!std::exchange(contextAdded, true))
        addContextServices([&context](ContextServices &c) { fillMembershipFee(context, c); });
    menu.add(QStringLiteral("mnuActionsPRBlueToA2H"),
             [&context] { Send_BlueReceiptsFile(batchServices(context)); });
    menu.add(QStringLiteral("mnuActionsPPalletTags"),
             [&context] { List_PrintPalletTags(batchServices(context)); });
    menu.add(QStringLiteral("mnuMaintMassPallet"),
             [&context] { List_MassPickupPallets(batchServices(context)); });

    addRun(context, QStringLiteral("Run_ConfirmReceipts"),
           [](const BatchServices &s, lists::frmSearch &l) {
               Run_ConfirmReceipts(s, l);
               return true;
           });
    addRun(context, QStringLiteral("Run_ConfirmOrders"),
           [](const BatchServices &s, lists::frmSearch &l) {
               Run_ConfirmOrders(s, l);
               return true;
           });
    addRun(context, QStringLiteral("Run_ReceivePreReceipts"), Run_ReceivePreReceipts);
    addRun(context, QStringLiteral("Run_ReceiptsToOrders"), Run_ReceiptsToOrders);
    addRun(context, QStringLiteral("Run_Replenish"), Run_Replenish);
    addRun(context, QStringLiteral("Run_ReleaseOrders"), Run_ReleaseOrders);
    addRun(context, QStringLiteral("Run_PrintPickLists"), Run_PrintPickLists);
    addRun(context, QStringLiteral("Run_PickOrders"), Run_PickOrders);
    addRun(context, QStringLiteral("Run_DeliverOrders"), Run_DeliverOrders);
    addRun(context, QStringLiteral("Run_PrintPalletTags"), Run_PrintPalletTags);
    addRun(context, QStringLiteral("Run_PrintPalletLabels"), Run_PrintPalletLabels);
}

} // namespace quiv::desk::batch
