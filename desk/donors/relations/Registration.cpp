#include "desk/donors/relations/Registration.h"

#include "desk/donors/relations/RelationsCommands.h"
#include "desk/donors/relations/frmCorrespondenceEntry.h"
#include "desk/donors/relations/frmFollowUpEntry.h"
#include "desk/lists/PickListLogic.h"
#include "desk/shell/ContextCommands.h"

namespace quiv::desk::donors::relations {
namespace {

void fill(ContextServices &s)
{
    s.sendEmailCorrespondence = [](long partyID, const QString &partyKind) {
        Send_Email_Correspondence(commandServicesFromGlobals(), partyID, {}, 0, partyKind, false);
    };
    s.followUpPopupAction = [](const QString &key, long followUpID) {
        FollowUp_Popup_Action(commandServicesFromGlobals(), key, followUpID);
    };
    s.reminderInForm = [] { return frmFollowUpEntry::reminderOfRaisingWindow(); };
}

} // namespace

void registerRelations()
{
    registerFollowUpForm();
    registerCorrespondenceForm();
    addContextServices(&fill);
    lists::setGroupEmailSender([](long partyKey, const QString &transType, long transKey,
                                  const QString &partyKind, bool mainContact) {
        Send_Email_Correspondence(commandServicesFromGlobals(), partyKey, transType, transKey,
                                  partyKind, mainContact);
    });
}

} // namespace quiv::desk::donors::relations
