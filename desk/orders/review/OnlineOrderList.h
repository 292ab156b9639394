#pragma once

// The review list of the web portal's orders: every complete, unreviewed order with a box to
// tick, and its button that reviews the ticked ones ("ReviewSelectedOOLOrders").

#include "desk/common/ClientContextFwd.h"
#include "desk/lists/ListWindowsFwd.h"
#include "desk/lists/SearchLogic.h"
#include "desk/orders/lists/OrderListSQL.h"
#include "desk/orders/review/OnlineOrderBatch.h"

class QWidget;

namespace quiv::desk::orders {

// Caption of the review list, also its layout name (with its trailing blank).
inline const QString kReviewOrdersCaption = QStringLiteral("Review Orders ");

// ListOOLOrdersForReview: opens the review list, kept for the program run; a later call brings
// the same window back and fills it afresh. The check column is added once.
lists::frmSearch *ListOOLOrdersForReview(const lists::SearchServices &services,
                                         const OrderListOptions &options,
                                         QWidget *parent = nullptr);

// The list's rows in view order, each with its tick, order and agency, as the batch walks them.
QList<OnlineOrderBatch::Row> reviewRows(lists::frmSearch &list);

// Reviews the ticked rows of the list (OnlineOrderBatch::ReviewSelectedOOLOrders); true when
// the walk reached the end and the list may close.
bool ReviewSelectedOOLOrders(const OnlineOrderBatch::Services &services, lists::frmSearch &list);

// The batch's services of the running client: the review as the desk calls it (limits held,
// the user's folder, no e-mail of its own) and the order e-mail; grants are not applied yet.
OnlineOrderBatch::Services onlineOrderBatchServices(common::ClientContext &context);

} // namespace quiv::desk::orders
