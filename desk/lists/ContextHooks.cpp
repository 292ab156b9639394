// The context commands' hooks into the shared services and the list windows.
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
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
#include "desk/shell/Globals.h"

namespace quiv::desk::lists {
namespace {

const char *const kFollowUpEntry = "frmFollowUpEntry";
const char *const kCorrespondenceEntry = "frmCorrespondenceEntry";

void hostList(frmSearch *w)
{
    if (w)
        FormRegistry::instance().host(w);
}

void fill(ContextServices &s)
{
    s.hasPermission = [](const QString &key, bool showMessage) {
        return common::Check_Permission(common::fromGlobals(), key, showMessage);
    };
    s.findProduct = [](const QString &reference, long &productID, const QString &mode) {
        QString m = mode;
        return common::Find_Product(common::fromGlobals(), reference, productID, m);
    };
    s.runReport = [](const QString &outputMode, const QString &reportFile, const QString &formula) {
        common::Run_Report(common::fromGlobals(), outputMode, reportFile, formula);
    };
    s.printLabel = [](const QString &tagType, const QString &statement) {
        Globals &gl = g();
        if (!gl.gDataServer)
            return;
        QString type = tagType;
        gl.gDataServer->Print_Label(gl.gUserName, type, statement, gl.gWarehouseID, 1);
    };
    s.showAudits = [](const QString &key, long recordID) {
        const Globals &gl = g();
        hostList(Show_Audits(searchServicesFromGlobals(), key, recordID,
                             {gl.gSelectedID, gl.gSelectedDetailID, gl.gSelectedCodeID}));
    };
    s.showCorrespondence = [](const QString &key, long partyID) {
        hostList(Show_Correspondence(searchServicesFromGlobals(), key, partyID));
    };
    s.showCompletedReminders = [] { Show_CompletedReminders(searchServicesFromGlobals()); };
    if (FormRegistry::instance().has(QLatin1String(kCorrespondenceEntry))) {
        s.newCorrespondenceEntry = [](long partyID, const QString &transDesc,
                                      const QString &partyKind) {
            Show_CorrespondenceEntry(searchServicesFromGlobals(), partyID,
                                     Variant(QStringLiteral("NewCorrespondence")), {}, 0, transDesc,
                                     partyKind);
        };
    }
    if (FormRegistry::instance().has(QLatin1String(kFollowUpEntry))) {
        // A new reminder of a donor or an agency; nothing for party 0 or a party not on file.
        s.showNewReminder = [](const QString &key, long partyID) {
            Show_NewReminder(searchServicesFromGlobals(), key, partyID);
        };
    }
}

} // namespace
void registerContextHooks()
{
    addContextServices(&fill);
}

} // namespace quiv::desk::lists
