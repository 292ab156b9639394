/*
 * Adapts the running client's context to the callbacks that entry windows and master records hold,
 * turning each call into one that opens a list, a pick list or an entry window.
 */
#include "desk/lists/RecordServices.h"

#include "dataserver/Variant.h"
#include "desk/lists/CorrespondenceLists.h"
#include "desk/lists/PickList.h"
#include "desk/lists/ReminderLists.h"
#include "desk/lists/SearchLogic.h"

namespace quiv::desk::lists {

std::function<void()> listCommand(common::ClientContext &context,
                                  std::function<void(const SearchServices &)> show)
{
    // The services are fetched when the command runs, not when it is made, so later changes in the
    // context are seen. The context is captured by reference and must outlive the returned
    // function.
    return [&context, show = std::move(show)] { show(searchServices(context)); };
}

std::function<long(const QString &name, const QString &sql)>
pickListOf(common::ClientContext &context)
{
    return [&context](const QString &name, const QString &sql) {
        return ShowPickList(context.services(), name, sql);
    };
}

void showFollowUpOf(common::ClientContext &context, const QString &choice, long partyID,
                    const QDateTime &date, long followUpID)
{
    Show_FollowUpEntry(searchServices(context), partyID, date, followUpID, choice);
}

void showCorrespondenceOf(common::ClientContext &context, const QString &choice, long partyID,
                          long correspondenceID)
{
    Show_CorrespondenceEntry(searchServices(context), partyID, Variant(qint64(correspondenceID)),
                             {}, 0, {}, {}, {{QStringLiteral("PassChoice"), choice}});
}

} // namespace quiv::desk::lists
