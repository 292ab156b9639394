/*
 * Shows the web orders awaiting review in a search window with a tick column, and turns its rows
 * into the input of OnlineOrderBatch. The menu command opens the list; the batch action,
 * registered by name, receives that window, reads its rows and runs the review with functions
 * built from the client context. The two halves meet only in the window, through its OrderID and
 * AgencyID columns and its ticked rows.
 */
#include "desk/orders/review/OnlineOrderList.h"

#include "client/ActionStrip.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/grants/GrantApplication.h"
#include "dataserver/review/OrderReview.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "desk/common/FrontFrame.h"
#include "desk/common/KeptWindows.h"
#include "desk/lists/frmSearch.h"
#include "desk/orders/review/OrderMailLogic.h"
#include "desk/orders/review/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>

namespace quiv::desk::orders {

lists::frmSearch *ListOOLOrdersForReview(const lists::SearchServices &s,
                                         const OrderListOptions &options, QWidget *parent)
{
    s.setPointer(true);
    QCoreApplication::processEvents();
    // The lambda only builds and hosts a window for the key OOLOrders. What follows it runs on
    // each call, so buttons, grid and tick column are set up again for a kept window too.
    lists::frmSearch *w = s.keptWindows().keep<lists::frmSearch>(QStringLiteral("OOLOrders"), [&] {
        auto *made = new lists::frmSearch(s, parent);
        lists::ListProperties l = made->logic().list();
        l.PassName = QStringLiteral("OOLOrders");
        l.PassColID = QStringLiteral("OrderID");
        l.PassCAP = {kReviewOrdersCaption, {}, {}, {}};
        l.PassSQL = {OnlineOrderBatch::listSQL(
                         OrderListSQL(QStringLiteral("OrderHdrSum"), 0, 0, 0, options)),
                     {},
                     {},
                     {}};
        l.PassConnect = s.connectData;
        l.PassForm = QStringLiteral("frmOrder");
        made->logic().setList(l);
        made->setWindowTitle(l.PassCAP[0]);
        // Without a parent widget the window is handed to the registry as its host.
        if (!parent)
            s.registry().host(made);
        return made;
    });
    w->logic().setQueryIndex(0);
    // One button, the review; no query buttons and no new record.
    w->setAction(client::ActionStrip::kQuery1, true, QStringLiteral("&1 Review"));
    // Switches off actions 1 to 4, leaving only the review button at index 0.
    for (int i = 1; i < 5; ++i)
        w->setAction(i, false);
    for (int i = 1; i < 4; ++i)
        w->cmdSeparator[size_t(i)]->setVisible(false);

    const common::FrontFrame front(w);
    w->setWindowTitle(w->logic().list().PassCAP[0]);
    // The grid is set up before the tick column is added and before columns are looked up by name,
    // since both work on the grid's columns.
    w->Setup_Grid();
    w->addCheckColumn(QStringLiteral("  Review?  "));
    grid::GridView &g = *w->gridSearch;
    // The boxes stay the first column, also when a refill put the kept column at the end.
    const int box = g.columnIndex(lists::kExtraColumn);
    // moveSection takes positions on screen, not column numbers, so the logical index is
    // translated first.
    if (box >= 0)
        g.horizontalHeader()->moveSection(g.horizontalHeader()->visualIndex(box), 0);
    // The column remains in the grid's data and is only hidden; a list without it is left as it
    // is.
    const int confirmed = g.columnIndex(QStringLiteral("Confirmed"));
    if (confirmed >= 0)
        g.setColumnHidden(confirmed, true);
    front.raise();
    s.setPointer(false);
    return w;
}

// Returns the orders in the list's row order, unticked ones included with ticked false, as the
// batch itself passes over those. Without both key columns the result is empty.
QList<OnlineOrderBatch::Row> reviewRows(lists::frmSearch &list)
{
    QList<OnlineOrderBatch::Row> out;
    lists::SearchRows &rows = list.rows();
    const int order = rows.columnOf(QStringLiteral("OrderID"));
    const int agency = rows.columnOf(QStringLiteral("AgencyID"));
    if (order < 0 || agency < 0)
        return out;
    const QList<int> ticked = list.checkedRows();
    const int count = rows.allRows();
    for (int row = 0; row < count; ++row) {
        // Only rows of band 0 stand for orders here; the others are passed over.
        if (rows.band(row) != 0)
            continue;
        // A row without an order key cannot be reviewed and is left out.
        const Variant id = rows.value(row, order);
        if (id.isNull() || id.isEmpty())
            continue;
        out.append(
            {ticked.contains(row), long(id.toLong()), long(rows.value(row, agency).toLong())});
    }
    return out;
}

bool ReviewSelectedOOLOrders(const OnlineOrderBatch::Services &services, lists::frmSearch &list)
{
    return OnlineOrderBatch(services).ReviewSelectedOOLOrders(reviewRows(list));
}

// Builds the functions the batch calls. The mail function keeps a reference to the context, which
// must outlive the returned services, while the allocation holds its own copy of the common
// services.
OnlineOrderBatch::Services onlineOrderBatchServices(common::ClientContext &context)
{
    OnlineOrderBatch::Services s;
    s.common = context.services();
    review::OrderReview::Services r;
    r.data = s.common.data;
    r.dialogs = s.common.dialogs;
    // The hook is made once and copied into the function below, so all orders of a run share one
    // set of review services and one user folder.
    const auto review = review::OrderReview::reviewHook(std::move(r), s.common.userName,
                                                        common::Get_UserFolder(s.common.userName));
    s.reviewOrder = [review](long orderID, bool commitProduct) {
        return review(orderID, commitProduct, false, {});
    };
    s.sendOrderEmail = [&context](long orderID) { return SendOOLEmail(context, orderID); };
    // The time is taken at each call, so it is that of the line's allocation and not of the start
    // of the run.
    s.allocateGrants = [cs = s.common](long orderID, long agencyID, long orderDetID) {
        return grants::AllocateOrderGrants(cs.dataServer(), orderID, agencyID, orderDetID,
                                           {cs.userName, nowLocal()});
    };
    return s;
}

void registerOnlineOrderList(common::ClientContext &context)
{
    // A widget that is not a search window, or null, gives false without starting a review.
    context.batchActions().add(QStringLiteral("ReviewSelectedOOLOrders"), [&context](QWidget *w) {
        auto *list = qobject_cast<lists::frmSearch *>(w);
        return list && ReviewSelectedOOLOrders(onlineOrderBatchServices(context), *list);
    });
    // Services and list options are read at each click, so the list opens with the settings of
    // that moment.
    context.menu().add(QStringLiteral("mnuActionsOPReviewINet"), [&context] {
        const lists::SearchServices s = lists::searchServices(context);
        ListOOLOrdersForReview(s, OrderListOptions::fromSettings(s.settings));
    });
}

} // namespace quiv::desk::orders
