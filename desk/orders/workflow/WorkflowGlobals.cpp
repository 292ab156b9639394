#include "desk/orders/workflow/WorkflowGlobals.h"

#include "dataserver/review/OrderReview.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "desk/lists/RecordServices.h"

namespace quiv::desk::orders {

OrderWorkflow::Services programWorkflowServices(common::ClientContext &context)
{
    OrderWorkflow::Services s;
    s.common = context.services();
    s.transDatesOverride = s.common.transDatesOverride;
    s.pickList = lists::pickListOf(context);
    // The Review button and the pick that commits stock review through the on-line review; the
    // button sends the agency's e-mail itself.
    review::OrderReview::Services review;
    review.data = s.common.data;
    review.dialogs = s.common.dialogs;
    s.reviewOrder = review::OrderReview::reviewHook(review, s.common.userName,
                                                    common::Get_UserFolder(s.common.userName));
    return s;
}

} // namespace quiv::desk::orders
