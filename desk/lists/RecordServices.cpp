#include "desk/lists/RecordServices.h"

#include "dataserver/Variant.h"
#include "desk/lists/CorrespondenceLists.h"
#include "desk/lists/ReminderLists.h"
#include "desk/lists/SearchLogic.h"

namespace quiv::desk::lists {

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
