/*
 * Builds the list of recurring-order batches: the SQL texts, the window that shows them and the
 * menu entry that opens it. The menu action calls ShowROList, which brings up the kept window, and
 * the callback given to showKept fills the list logic through setROListProperties. Two queries
 * return batches shaped with their lines, two return order summaries by age. The summaries are
 * built from the settings row, so the services must hold it by then.
 */
#include "desk/orders/recurring/ROList.h"

#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "desk/common/ClientContext.h"
#include "desk/lists/frmSearch.h"
#include "desk/orders/lists/KeptList.h"
#include "desk/orders/lists/OrderListSQL.h"
#include "desk/orders/recurring/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"

namespace quiv::desk::orders::recurring {
namespace {

// The batches whose completed flag matches, each with its lines and their agency orders.
QString batchesSQL(const char *completed)
{
    // One arg() call fills both %1 places, so batches and lines are cut by the same condition: "=
    // 0" gives ROCompleted = 0 in the outer SELECT and again in the subquery for the lines. The
    // outer join keeps lines that have no order yet, with a null OrderRef.
    return QStringLiteral(
               "SHAPE {SELECT * FROM tblRO WHERE ROCompleted %1 ORDER BY ROID} AS ROs "
               "APPEND ({SELECT tblRODet.ROID, tblAgency.AgencyRef, tblAgency.AgencyName, "
               "tblProduct.ProductRef, tblProduct.ProductName, tblOrder.OrderRef, "
               "tblRODet.OrderQuantity FROM tblRODet INNER JOIN tblAgency ON tblRODet.AgencyID = "
               "tblAgency.AgencyID INNER JOIN tblProduct ON tblRODet.ProductID = "
               "tblProduct.ProductID LEFT OUTER JOIN tblOrder ON tblRODet.OrderID = "
               "tblOrder.OrderID WHERE tblRODet.ROID IN (SELECT ROID FROM tblRO WHERE "
               "ROCompleted %1) ORDER BY tblAgency.AgencyRef, tblProduct.ProductRef} AS RODets "
               "RELATE 'ROID' TO 'ROID') AS RODets")
        .arg(QLatin1String(completed));
}

// Orders confirmed between two days, the later one up to its midnight.
QString ordersSQL(const OrderListOptions &options, const QDate &older, const QDate &newer)
{
    return OrderListSQL(QStringLiteral("OrderHdrSum"), 0, 0, 0, options)
           + QStringLiteral(" WHERE ConfirmedDate IS "
                            "NOT NULL AND ")
           + kShipViaCondition + QStringLiteral(" AND ConfirmedDate >= ") + sql::date(older)
           + QStringLiteral(" AND ConfirmedDate <= ") + sql::date(newer)
           + QStringLiteral(" ORDER BY tblOrder.EnteredDate DESC");
}

} // namespace

void setROListProperties(lists::SearchLogic &logic, const QString &connectData, const QDate &today)
{
    // The order summary follows the settings row the client read at its start.
    const OrderListOptions options = OrderListOptions::fromSettings(logic.services().settings);
    // The two order ranges do not overlap: an order confirmed 100 days before today comes under
    // the third query, one of 200 days under the fourth, and one of 30 days under neither.
    setListViews(logic, QStringLiteral("RO"), QStringLiteral("ROID"), connectData,
                 QStringLiteral("frmRO"),
                 {{QStringLiteral("Recurring - Open"), batchesSQL("= 0")},
                  {QStringLiteral("Recurring - Closed"), batchesSQL("<> 0")},
                  {QStringLiteral("Orders Picked Up 91 - 180 Days"),
                   ordersSQL(options, today.addDays(-180), today.addDays(-91))},
                  {QStringLiteral("Orders Picked Up 181 - 365 Days"),
                   ordersSQL(options, today.addDays(-365), today.addDays(-181))}});
}

lists::frmSearch *ShowROList(const lists::SearchServices &services, QWidget *parent)
{
    lists::frmSearch *w = showKept<lists::frmSearch>(
        QStringLiteral("frmROList"), services, parent,
        [](lists::SearchLogic &l, const QString &connectData) {
            // `today` is left to its default argument, which is evaluated at each call, so the
            // ages count from the day this callback runs.
            setROListProperties(l, connectData);
        },
        {"    &1 Open ROs", "   &2 Closed", "   &New RO"});
    services.setPointer(false);
    return w;
}

void registerROList(common::ClientContext &context)
{
    // The action holds the context by reference, so the context has to outlive the menu entry.
    context.menu().add(QStringLiteral("mnuActionsRecur"),
                       [&context] { ShowROList(lists::searchServices(context)); });
}

} // namespace quiv::desk::orders::recurring
