#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/common/Services.h"

#include <QString>

#include <functional>

namespace quiv::desk::donors::relations {

// Logs one contact with a donor or an agency (a row of tblCorrespondence), dated now and
// recorded by the signed-in user, and returns its key. Inside a running transaction it is part
// of it. A party kind other than "Donor" or "Agency" is refused before anything is sent.
qint64 Add_Correspondence(const common::Services &s, long partyKey, const QString &transType,
                          long transKey, const QString &document, const QString &comment,
                          const QString &function, const QString &documentPath,
                          const QString &partyKind);

struct CommandServices
{
    common::Services common;
    // The group condition the pick list left in PassSQL0, for the group e-mail.
    std::function<QString()> groupCondition;
    // A new correspondence entry of a party about a transaction, with its description.
    std::function<void(long partyID, const QString &transType, long transKey,
                       const QString &description, const QString &partyKind)>
        newCorrespondence;
    // The letter run of a selection (merge type, statement); empty while it is not built.
    std::function<void(const QString &mergeType, const QString &selection)> followUpLetter;
};

CommandServices commandServices(common::ClientContext &context);
// The letter run that commandServices() hands on, filled by the letters folder.
void setFollowUpLetterRun(std::function<void(const QString &, const QString &)> run);

// A new message in the default mail client to the contacts of a donor or an agency (party key
// 0: the group the pick list chose), logged as correspondence once the mail client took it.
void Send_Email_Correspondence(const CommandServices &s, long partyKey, const QString &transType,
                               long transKey, const QString &partyKind, bool mainContact);

// The reminder commands of the context "RemCorrespondence" on one reminder: its letter, an
// e-mail to its party, a phone call or a meeting log. Key 0 or a reminder gone does nothing.
void FollowUp_Popup_Action(const CommandServices &s, const QString &key, long followUpID);

} // namespace quiv::desk::donors::relations
