/*
 * Reviews the ticked web orders one by one and, where the food bank's settings apply grants
 * automatically, renews each order's grants and mails it before the next order starts. The review,
 * the allocation, the mail and the clock come in as functions, so the class holds only their order
 * and the stopping rule. No transaction spans the run: orders finished before a refusal or an
 * error stay as they are.
 */
#include "desk/orders/review/OnlineOrderBatch.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::orders {
namespace {

// No row, null, an empty value and 0 all count as off; any other number, such as 1 or -1, counts
// as on.
bool flag(const Recordset &r, const char *column)
{
    if (r.eof())
        return false;
    const Variant v = r.Fields(QLatin1String(column));
    return !v.isNull() && !v.isEmpty() && v.toDouble() != 0;
}

} // namespace

OnlineOrderBatch::OnlineOrderBatch(Services services) : m_s(std::move(services)) {}

QString OnlineOrderBatch::listSQL(const QString &orderHdrSum)
{
    // The WHERE is appended, so the statement passed in must not end in one of its own and must
    // expose tblOrder and tblCode. The NULL branch keeps orders without a matching code.
    return orderHdrSum
           + QStringLiteral(" WHERE tblOrder.EntryComplete <> 0 AND tblOrder.ReviewedDate IS NULL "
                            "AND (tblCode.CodeTypeID is NULL or tblCode.CodeTypeID = "
                            "'OrdShipVia')");
}

void OnlineOrderBatch::applyGrants(long orderID, long agencyID)
{
    clsDataServer &ds = m_s.common.dataServer();
    PgConnection &c = ds.connection();
    const Recordset bank = c.query(QStringLiteral("SELECT GrantPostDate FROM tblFoodbank LIMIT 1"));
    const bool glOnPickup = !bank.eof() && bank.Fields(0).toString() == QLatin1String("PickupDate");
    Recordset lines = c.query(QStringLiteral("SELECT OrderDetID FROM tblOrderDet WHERE OrderID = "
                                             "$1 ORDER BY OrderDetID"),
                              {qint64(orderID)});
    // Read once, so that all lines of the order carry the same time.
    const QDateTime now = m_s.now ? m_s.now() : QDateTime::currentDateTime();
    for (; !lines.eof(); lines.MoveNext()) {
        const long line = long(lines.Fields(0).toLong());
        // The line's earlier grants are taken back before new ones are allocated; otherwise a line
        // that already had grants would get them on top.
        perform(c, [&] {
            reverseOrderGrants(ds, orderID, line, m_s.common.userName, glOnPickup, now);
        });
        if (m_s.allocateGrants)
            m_s.allocateGrants(orderID, agencyID, line);
    }
    // The order's grant sum comes last, when all its lines are settled.
    ds.Update_Sum_OrderGrant(orderID);
}

bool OnlineOrderBatch::ReviewSelectedOOLOrders(const QList<Row> &rows)
{
    const common::Services &cs = m_s.common;
    cs.setPointer(true);
    try {
        const Recordset bank = cs.dataServer().connection().query(
            QStringLiteral("SELECT UsePickLocations, AutoApplyGrants FROM tblFoodbank LIMIT 1"));
        // Without pick locations the review commits the stock; with them it only checks it.
        const bool commit = !flag(bank, "UsePickLocations");
        const bool grants = flag(bank, "AutoApplyGrants");
        for (const Row &row : rows) {
            if (!row.ticked)
                continue;
            // A missing review function counts as a refusal. The pointer is reset on each way out
            // of the method.
            if (!m_s.reviewOrder || !m_s.reviewOrder(row.orderID, commit)) {
                cs.setPointer(false);
                return false;
            }
            if (grants) {
                applyGrants(row.orderID, row.agencyID);
                if (m_s.sendOrderEmail)
                    m_s.sendOrderEmail(row.orderID);
            }
        }
    } catch (const DataServerError &e) {
        cs.setPointer(false);
        showError(cs.dlg(), e, Joiner::Underscore);
        return false;
    }
    cs.setPointer(false);
    cs.dlg().inform(QStringLiteral("Done Reviewing Orders!"), {}, Dialogs::Icon::Information);
    return true;
}

} // namespace quiv::desk::orders
