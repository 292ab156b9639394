#include "dataserver/GrantReversal.h"

#include "dataserver/AgencyLock.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/DataServerCore.h"

namespace quiv {
namespace {

DataServerError failed(const QString &what)
{
    return DataServerError(err::InvalidProcedureCall, DataServerCore::kSource,
                           QStringLiteral("%1 failed.").arg(what));
}

} // namespace

void lockOrderForGrants(PgConnection &c, long OrderID)
{
    // An open order's grants change no figure of its agency: only the order is locked, as the
    // line save that applies them locks it.
    const AgencyHold hold = agencyHoldFor(c, OrderID, false);
    const QList<Recordset> locked =
        c.queryPreparedEach(agencyAndOrderLocks(OrderID, hold, false));
    if (hold == AgencyHold::None)
        checkNoHold(locked.at(1));
}

QString grantLedgerDateSql(const QString &date)
{
    static const QString close = QStringLiteral("(SELECT TransCloseDate FROM tblFoodbank LIMIT 1)");
    return QStringLiteral("(CASE WHEN %1 IS NOT NULL AND (%2) <= %1 THEN %1 + interval '1 day' "
                          "ELSE (%2) END)")
        .arg(close, date);
}

void reverseOrderGrants(DataServerCore &ds, long OrderID, long OrderDetID, const QString &userName,
                        bool glOnPickupDate, const QDateTime &now)
{
    PgConnection &c = ds.connection();
    perform(c, [&] {
        lockOrderForGrants(c, OrderID);
        // $1 order, $2 line or 0, $3 now, $4 ledger date on pickup, $5 user.
        const QList<Variant> values{qint64(OrderID), qint64(OrderDetID), now,
                                    glOnPickupDate ? 1 : 0, userName};
        const QString glDate = grantLedgerDateSql(
            QStringLiteral("CASE WHEN $4::integer <> 0 THEN o.PickUpDate ELSE $3::timestamp END"));
        Recordset grants = c.queryPrepared(
            QStringLiteral("WITH o AS (SELECT OrderID, PickUpDate FROM tblOrder "
                           "WHERE OrderID = $1 FOR UPDATE), "
                           "det AS (INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, "
                           "Applied, PostedApplied, GrantAppliedDate, OrderID, GLDate, UserName) "
                           "SELECT g.OrderDetID, g.GrantID, g.CostType, -SUM(g.Applied), 0, "
                           "$3::timestamp, o.OrderID, ")
                + glDate
                + QStringLiteral(
                    ", $5 FROM tblOrderDetGrant g JOIN tblOrderDet d ON d.OrderDetID = "
                    "g.OrderDetID CROSS JOIN o WHERE d.OrderID = o.OrderID AND ($2::integer = 0 "
                    "OR d.OrderDetID = $2) GROUP BY g.OrderDetID, g.GrantID, g.CostType, "
                    "o.OrderID, o.PickUpDate HAVING COALESCE(SUM(g.Applied), 0) <> 0 "
                    "RETURNING GrantID), "
                    "misc AS (INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied, "
                    "PostedApplied, GrantAppliedDate, OrderID, GLDate, UserName) "
                    "SELECT g.OrderMiscID, g.GrantID, -SUM(g.Applied), 0, $3::timestamp, "
                    "o.OrderID, ")
                + glDate
                + QStringLiteral(
                    ", $5 FROM tblOrderMiscGrant g JOIN tblOrderMisc m ON m.OrderMiscID = "
                    "g.OrderMiscID CROSS JOIN o WHERE m.OrderID = o.OrderID AND $2::integer = 0 "
                    "GROUP BY g.OrderMiscID, g.GrantID, o.OrderID, o.PickUpDate "
                    "HAVING COALESCE(SUM(g.Applied), 0) <> 0 RETURNING GrantID) "
                    "SELECT DISTINCT x.GrantID, COALESCE((SELECT AgencyID FROM tblOrder "
                    "WHERE OrderID = $1), 0) AS AgencyID FROM (SELECT GrantID FROM det "
                    "UNION SELECT GrantID FROM misc) x ORDER BY x.GrantID"),
            values);
        if (grants.eof())
            return;
        if (!ds.Update_Sum_OrderGrant(OrderID))
            throw failed(QStringLiteral("Update_Sum_OrderGrant"));
        for (; !grants.eof(); grants.MoveNext()) {
            const long grant = long(grants.Fields(0).toLong());
            const long agency = long(grants.Fields(1).toLong());
            if (!ds.Update_Sum_Grant(grant, agency))
                throw failed(QStringLiteral("Update_Sum_Grant"));
        }
    });
}

} // namespace quiv
