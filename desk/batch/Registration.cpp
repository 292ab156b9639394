/*
 * Connects menu keys and list-button routine names to the batch functions. Two tables hold the
 * pairs, and registerBatchActions walks them, adding menu commands that open a list or run a step,
 * and runs that act on the list whose button was pressed. The services are fetched from the
 * context when a command starts, not at registration, so the context must outlive what is
 * registered here. The membership fee is hooked in separately, through the context services.
 */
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
    // A widget that is not a frmSearch makes the cast null; the run is then not called and the
    // answer is false.
    context.batchActions().add(routine, [&context, run](QWidget *w) {
        auto *list = qobject_cast<lists::frmSearch *>(w);
        return list && run(batchServices(context), *list);
    });
}

// The membership fee of the agencies the active user-query list shows.
void fillMembershipFee(common::ClientContext &context, ContextServices &c)
{
    // The active list is looked up when the fee is applied, so it is the one the user has in front
    // at that moment.
    c.applyMembershipFee = [&context](double fee) {
        lists::frmSearchIrop *list = lists::activeInteropList(context.keptWindows());
        // The shown keys are used as agency keys below, so a list keyed on another column is left
        // alone. Case does not matter: "agencyid" passes too.
        if (!list
            || list->logic().list().PassColID.compare(QLatin1String("AgencyID"),
                                                      Qt::CaseInsensitive)
                   != 0)
            return;
        Apply_MembershipFee(batchServices(context), list->shownKeys(), fee);
    };
}

// The Actions menu's batch entries: each opens its list (or runs its step) on the context's
// services.
struct MenuBatch
{
    const char *key;
    // A plain function pointer, so the lambdas in the table may not capture. Functions that
    // already have this signature, such as Agency_SignIn, stand there directly; openers that
    // return a window or take a parent need a lambda.
    void (*open)(const BatchServices &);
};

const MenuBatch kMenuBatches[] = {
    {"mnuActionsConfirmReceipts", [](const BatchServices &s) { List_ConfirmReceipts(s); }},
    {"mnuActionsOPConfirm", [](const BatchServices &s) { List_ConfirmOrders(s); }},
    {"mnuActionsRPR", [](const BatchServices &s) { List_ReceivePreReceipts(s); }},
    {"mnuAgencyPickupR2O", [](const BatchServices &s) { Show_ReceiptsToOrders(s); }},
    {"mnuActionsOPReplen", [](const BatchServices &s) { List_Replenish(s); }},
    {"mnuActionsOPRelease", [](const BatchServices &s) { List_ReleaseOrders(s); }},
    {"mnuActionsOPPickList", [](const BatchServices &s) { List_PrintPickLists(s); }},
    {"mnuActionsOPPick", [](const BatchServices &s) { List_PickOrders(s); }},
    {"mnuActionsOPDeliver", [](const BatchServices &s) { List_DeliverOrders(s); }},
    {"mnuActionsPR",
     [](const BatchServices &s) { Print_ReceiptDocuments(s, ReceiptDocument::DonorReceipt); }},
    {"mnuActionsPRNotice",
     [](const BatchServices &s) { Print_ReceiptDocuments(s, ReceiptDocument::Notice); }},
    {"mnuActionsPRSHBlue",
     [](const BatchServices &s) { Print_ReceiptDocuments(s, ReceiptDocument::BlueReceipt); }},
    {"mnuActionsSignIn", Agency_SignIn},
    {"mnuActionsSetClose", Set_TransactionDates},
    {"mnuActionsPRBlueToA2H", Send_BlueReceiptsFile},
    {"mnuActionsPPalletTags", [](const BatchServices &s) { List_PrintPalletTags(s); }},
    {"mnuMaintMassPallet", [](const BatchServices &s) { List_MassPickupPallets(s); }},
};

// The routines the batch lists' buttons name.
struct ListRun
{
    // Looked up by name, so it must match the routine the list's button gives letter for letter.
    const char *routine;
    bool (*run)(const BatchServices &, lists::frmSearch &);
};

const ListRun kListRuns[] = {
    {"Run_ConfirmReceipts",
     [](const BatchServices &s, lists::frmSearch &l) {
         // Run_ConfirmReceipts returns nothing, so the entry supplies the true that lets the list
         // close.
         Run_ConfirmReceipts(s, l);
         return true;
     }},
    {"Run_ConfirmOrders",
     [](const BatchServices &s, lists::frmSearch &l) {
         Run_ConfirmOrders(s, l);
         return true;
     }},
    {"Run_ReceivePreReceipts", Run_ReceivePreReceipts},
    {"Run_ReceiptsToOrders", Run_ReceiptsToOrders},
    {"Run_Replenish", Run_Replenish},
    {"Run_ReleaseOrders", Run_ReleaseOrders},
    {"Run_PrintPickLists", Run_PrintPickLists},
    {"Run_PickOrders", Run_PickOrders},
    {"Run_DeliverOrders", Run_DeliverOrders},
    {"Run_PrintPalletTags", Run_PrintPalletTags},
    {"Run_PrintPalletLabels", Run_PrintPalletLabels},
};

} // namespace

void registerBatchActions(common::ClientContext &context)
{
    MenuCommands &menu = context.menu();
    for (const MenuBatch &entry : kMenuBatches)
        menu.add(QString::fromLatin1(entry.key),
                 [&context, open = entry.open] { open(batchServices(context)); });
    // Added once, however often the registrations run.
    static bool contextAdded = false;
    // std::exchange hands back the old value while setting the flag: false on the first call,
    // which adds the hook, and true afterwards. The hook keeps the context of that first call.
    if (!std::exchange(contextAdded, true))
        addContextServices([&context](ContextServices &c) { fillMembershipFee(context, c); });
    for (const ListRun &entry : kListRuns)
        addRun(context, QString::fromLatin1(entry.routine), entry.run);
}

} // namespace quiv::desk::batch
