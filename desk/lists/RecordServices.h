#pragma once

#include "desk/common/ClientContext.h"
#include "desk/shell/FormRegistry.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace quiv::desk::lists {

struct SearchServices;

// A command of the running client that brings forward the list `show` opens, with the list
// window's services of the moment.
std::function<void()> listCommand(common::ClientContext &context,
                                  std::function<void(const SearchServices &)> show);

// The shared pick list "frmInquiry" in the running client: shows `name` over `sql` modally and
// gives the key chosen, 0 for none.
std::function<long(const QString &name, const QString &sql)>
pickListOf(common::ClientContext &context);

// The services an entry window's logic takes from the running client: the client's own, and
// its Search Grid command (`showList`), which brings forward the list `show` opens with the
// list window's services of the moment.
template<class Services>
Services listedServices(common::ClientContext &context,
                        std::function<void(const SearchServices &)> show)
{
    Services s;
    s.common = context.services();
    s.showList = listCommand(context, std::move(show));
    return s;
}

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
