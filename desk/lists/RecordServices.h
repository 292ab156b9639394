#pragma once

#include "desk/common/ClientContext.h"
#include "desk/shell/FormRegistry.h"

#include <QDateTime>
#include <QString>

namespace quiv::desk::lists {

// The follow-up entry on a follow-up of a master record's Actions tab, and its correspondence
// entry, in the running client; `choice` ("Agency", "Donor") is whose rows they are.
void showFollowUpOf(common::ClientContext &context, const QString &choice, long partyID,
                    const QDateTime &date, long followUpID);
void showCorrespondenceOf(common::ClientContext &context, const QString &choice, long partyID,
                          long correspondenceID);

// The services a master record's logic takes from the running client: the client's own, the
// form registry's windows, and the follow-up and correspondence entries of its Actions tab for
// `choice`'s rows.
template<class Services>
Services recordServices(common::ClientContext &context, const QString &choice)
{
    Services s;
    s.common = context.services();
    s.openForm = [&context](const QString &name, const OpenRequest &request) {
        return context.forms().open(name, request) != nullptr;
    };
    s.hasForm = [&context](const QString &name) { return context.forms().has(name); };
    s.showFollowUp = [&context, choice](long partyID, const QDateTime &date, long followUpID) {
        showFollowUpOf(context, choice, partyID, date, followUpID);
    };
    s.showCorrespondence = [&context, choice](long partyID, long correspondenceID) {
        showCorrespondenceOf(context, choice, partyID, correspondenceID);
    };
    return s;
}

} // namespace quiv::desk::lists
