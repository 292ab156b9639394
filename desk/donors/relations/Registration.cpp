/*
 * Hooks the reminder and correspondence commands into the client: registerRelations adds two
 * forms, a filler for the context services and the pick list's group e-mail sender. The callbacks
 * keep the context by reference, so it has to outlive them.
 */
#include "desk/donors/relations/Registration.h"

#include "desk/common/ClientContext.h"
#include "desk/donors/relations/RelationsCommands.h"
#include "desk/donors/relations/frmCorrespondenceEntry.h"
#include "desk/donors/relations/frmFollowUpEntry.h"
#include "desk/lists/PickListLogic.h"
#include "desk/shell/ContextCommands.h"

namespace quiv::desk::donors::relations {
namespace {

void fill(common::ClientContext &context, ContextServices &s)
{
    // The command services are built on each call, not at registration. The empty type and key 0
    // tie the log row to no transaction, so its function reads "Sent Email".
    s.sendEmailCorrespondence = [&context](long partyID, const QString &partyKind) {
        Send_Email_Correspondence(commandServices(context), partyID, {}, 0, partyKind, false);
    };
    s.followUpPopupAction = [&context](const QString &key, long followUpID) {
        FollowUp_Popup_Action(commandServices(context), key, followUpID);
    };
    s.reminderInForm = [&context] {
        return frmFollowUpEntry::reminderOfRaisingWindow(context.keptWindows());
    };
}

} // namespace

void registerRelations(common::ClientContext &context)
{
    registerFollowUpForm(context);
    registerCorrespondenceForm(context);
    addContextServices([&context](ContextServices &s) { fill(context, s); });
    lists::setGroupEmailSender([&context](long partyKey, const QString &transType, long transKey,
                                          const QString &partyKind, bool mainContact) {
        Send_Email_Correspondence(commandServices(context), partyKey, transType, transKey,
                                  partyKind, mainContact);
    });
}

} // namespace quiv::desk::donors::relations
