// The context commands' hooks into the shared services and the list windows.
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "desk/common/Lookups.h"
#include "desk/common/Reports.h"
#include "desk/lists/AuditLists.h"
#include "desk/lists/CorrespondenceLists.h"
#include "desk/lists/Registration.h"
#include "desk/lists/ReminderLists.h"
#include "desk/lists/SearchLogic.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"

namespace quiv::desk::lists {
namespace {

// Both names are looked up in the form registry by fill, which offers the matching hook just when
// the form is registered there.
const char *const kFollowUpEntry = "frmFollowUpEntry";
const char *const kCorrespondenceEntry = "frmCorrespondenceEntry";

// Show_Correspondence returns null for a kind it does not know, so a null window is skipped and
// never reaches the form registry.
void hostList(common::ClientContext &context, frmSearch *w)
{
    if (w)
        context.forms().host(w);
}

// Each hook captures the context by reference and asks it for its services when the command runs,
// so the context must outlive the hooks. The parameter s is just filled in and is not captured.
void fill(common::ClientContext &context, ContextServices &s)
{
    s.hasPermission = [&context](const QString &key, bool showMessage) {
        return common::Check_Permission(context.services(), key, showMessage);
    };
    // The mode arrives const, so a local copy is passed on; a change made to that copy does not
    // get back to the caller.
    s.findProduct = [&context](const QString &reference, long &productID, const QString &mode) {
        QString m = mode;
        return common::Find_Product(context.services(), reference, productID, m);
    };
    s.runReport = [&context](const QString &outputMode, const QString &reportFile,
                             const QString &formula) {
        common::Run_Report(context.services(), outputMode, reportFile, formula);
    };
    // Without a data server the command ends quietly and prints nothing.
    s.printLabel = [&context](const QString &tagType, const QString &statement) {
        const common::Services services = context.services();
        if (!services.data)
            return;
        QString type = tagType;
        services.data->Print_Label(services.userName, type, statement, services.warehouseID, 1);
    };
    // The selection is read through pointers at the moment of the command, so the audit list
    // follows the row selected then. A missing pointer counts as 0, or as an empty code.
    s.showAudits = [&context](const QString &key, long recordID) {
        const SearchServices list = searchServices(context);
        hostList(context, Show_Audits(list, key, recordID,
                                      {list.selection ? *list.selection : 0,
                                       list.selectionDetail ? *list.selectionDetail : 0,
                                       list.selectionCode ? *list.selectionCode : QString()}));
    };
    s.showCorrespondence = [&context](const QString &key, long partyID) {
        hostList(context, Show_Correspondence(searchServices(context), key, partyID));
    };
    s.showCompletedReminders = [&context] { Show_CompletedReminders(searchServices(context)); };
    // The test runs once per fill. If the form is not registered by then, the hook stays as it was
    // in s, and registering the form later does not add it.
    if (context.forms().has(QLatin1String(kCorrespondenceEntry))) {
        s.newCorrespondenceEntry = [&context](long partyID, const QString &transDesc,
                                              const QString &partyKind) {
            // The text "NewCorrespondence" travels in the place of a selected key, with an empty
            // transaction type and target 0.
            Show_CorrespondenceEntry(searchServices(context), partyID,
                                     Variant(QStringLiteral("NewCorrespondence")), {}, 0, transDesc,
                                     partyKind);
        };
    }
    if (context.forms().has(QLatin1String(kFollowUpEntry))) {
        // A new reminder of a donor or an agency; nothing for party 0 or a party not on file.
        s.showNewReminder = [&context](const QString &key, long partyID) {
            Show_NewReminder(searchServices(context), key, partyID);
        };
    }
}

} // namespace
void registerContextHooks(common::ClientContext &context)
{
    addContextServices([&context](ContextServices &s) { fill(context, s); });
}

} // namespace quiv::desk::lists
