/*
 * Writes negated application rows for an order's grants and moves the running totals on tblGrant
 * and tblGrantXAgency by the same amounts. In reverseOrderGrants the agency and order are locked
 * first, then one batch locks grants and allotments and runs reversalStatement, whose CTEs insert
 * the rows and shift the totals, and last the order's own sums are refreshed. moveGrantTotals and
 * moveOrderGrantTotals shift totals without inserting application rows. Row locks are taken in
 * ascending key order, so that two writers queue behind each other rather than deadlock.
 */
#include "dataserver/GrantReversal.h"

#include "dataserver/AgencyLock.h"
#include "dataserver/DataServerCore.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

namespace quiv {
namespace {

DataServerError failed(const QString &what)
{
    return DataServerError(err::InvalidProcedureCall, DataServerCore::kSource,
                           QStringLiteral("%1 failed.").arg(what));
}

// SQL: the lines of the order $1, or with `OrderDetID` not 0 its line $2, found by its key alone:
// its order is compared in a form no index serves, so that no plan reaches the line through
// every line of its order.
QString linesOf(long OrderDetID)
{
    // With 0 this text does not name $2. Both statements that use it mention $2 with a cast
    // elsewhere, so the parameter they bind still has a place and a type.
    return OrderDetID == 0 ? QStringLiteral("d.OrderID = $1")
                           : QStringLiteral("d.OrderDetID = $2 AND d.OrderID IS NOT DISTINCT "
                                            "FROM $1");
}

} // namespace

long lockOrderForGrants(PgConnection &c, long OrderID)
{
    const auto agencyOf = [](const Recordset &order) {
        return order.eof() ? 0L : long(order.Fields(0).toLong());
    };
    // An open order's grants change no figure of its agency: only the order is locked, as the
    // line save that applies them locks it.
    const AgencyHold hold = agencyHoldFor(c, OrderID, false);
    // The kind of hold was worked out before the order was locked, so the second result is checked
    // before the agency is given back. Here the order row is result 0, as no agency lock precedes
    // it.
    if (hold == AgencyHold::None) {
        const QList<Recordset> locked =
            c.queryPreparedEach(agencyAndOrderLocks(OrderID, hold, false));
        checkNoHold(locked.at(1));
        return agencyOf(locked.at(0));
    }
    // The agencies, the order, then the order's agencies as they stand now that it is held: an
    // order moved to another agency meanwhile runs again with the agency it has now.
    const QList<Recordset> locked = c.queryPreparedEach(
        agencyAndOrderLocks(OrderID, hold, false) << orderAgenciesNow(OrderID));
    // The results sit one place further on than above: 0 holds the locked agencies, 1 the order, 2
    // the agencies read once the order was held. Comparing 0 with 2 catches an order that changed
    // agency while this call waited.
    requireAgenciesHeld(locked.at(0), locked.at(2));
    return agencyOf(locked.at(1));
}

QList<PgConnection::Statement> grantTotalStatements(const QStringList &grants,
                                                    const QStringList &orders,
                                                    const QStringList &amounts)
{
    if (grants.isEmpty())
        return {};
    // Builds a PostgreSQL array literal, so 3 and 7 become {3,7}. The items are not quoted, so
    // they must be plain number texts.
    const auto array = [](const QStringList &items) {
        return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
    };
    // $1 grants, $2 orders, $3 amounts: what each allotment moves by.
    const QString moves = QStringLiteral(
        "WITH d AS (SELECT t.GrantID, o.AgencyID, SUM(t.Applied) AS Amount FROM "
        "unnest($1::integer[], $2::integer[], $3::numeric[]) AS t(GrantID, OrderID, Applied) "
        "JOIN tblOrder o ON o.OrderID = t.OrderID GROUP BY t.GrantID, o.AgencyID) ");
    const QList<Variant> values{array(grants), array(orders), array(amounts)};
    // Both lock statements come before both updates. Each statement numbers its own parameters: in
    // the grant update $2 is the amounts, not the orders. Amounts are summed per key first,
    // because UPDATE ... FROM applies only one joined row to a target: 40 and 10 for one grant
    // must arrive as 50. The right-hand sides see the old row, hence the repeated sum in Balance.
    // With initial 1000, interest 20, applied 300 and an amount of -50, SumApplied becomes 250 and
    // Balance 770.
    return {{QStringLiteral("SELECT 1 FROM tblGrant WHERE GrantID = ANY($1::integer[]) ORDER BY "
                            "GrantID FOR UPDATE"),
             {values.at(0)}},
            {moves
                 + QStringLiteral("SELECT 1 FROM tblGrantXAgency x JOIN d ON d.GrantID = "
                                  "x.GrantID AND d.AgencyID = x.AgencyID ORDER BY x.GrantID, "
                                  "x.AgencyID FOR UPDATE OF x"),
             values},
            {QStringLiteral("UPDATE tblGrant g SET SumApplied = g.SumApplied + s.Amount, "
                            "Balance = COALESCE(g.InitialGrant, 0) + COALESCE(g.AccumInterest, "
                            "0) - (g.SumApplied + s.Amount) FROM (SELECT t.GrantID, "
                            "SUM(t.Applied) AS Amount FROM unnest($1::integer[], "
                            "$2::numeric[]) AS t(GrantID, Applied) GROUP BY t.GrantID) s WHERE "
                            "g.GrantID = s.GrantID"),
             {values.at(0), values.at(2)}},
            {moves
                 + QStringLiteral("UPDATE tblGrantXAgency x SET SumApplied = x.SumApplied + "
                                  "d.Amount, Balance = COALESCE(x.InitialGrant, 0) + "
                                  "COALESCE(x.AccumInterest, 0) - (x.SumApplied + d.Amount) "
                                  "FROM d WHERE x.GrantID = d.GrantID AND x.AgencyID = "
                                  "d.AgencyID"),
             values}};
}

void moveGrantTotals(PgConnection &c, Recordset written)
{
    QStringList grants, orders, amounts;
    // Starts from the first row wherever the recordset stood when it was handed in.
    for (written.MoveFirst(); !written.eof(); written.MoveNext()) {
        grants << QString::number(written.Fields(0).toLong());
        orders << QString::number(written.Fields(1).toLong());
        // The amount stays text up to the numeric[] cast, so no rounding through a double can
        // creep into the totals.
        amounts << written.Fields(2).toString();
    }
    if (!grants.isEmpty())
        c.queryPreparedEach(grantTotalStatements(grants, orders, amounts));
}

void moveOrderGrantTotals(PgConnection &c, long OrderID, int sign)
{
    // The order's row lock keeps its agency still until the totals are moved, which holds only
    // inside a running transaction. Result 1 has one row per grant. UNION ALL matters, since UNION
    // would merge two equal applications into one. Rows of 60 and -10 with sign -1 give -50; the
    // later call with sign 1 gives 50, so the grant ends where it began while the allotments of
    // the old and new agency change. Grants that net to 0 are left out.
    moveGrantTotals(
        c, c.queryPreparedEach(
                {{QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
                  {qint64(OrderID)}},
                 {QStringLiteral(
                      "SELECT a.GrantID, $1::integer, ($2::integer * SUM(a.Applied))::text FROM "
                      "(SELECT g.GrantID, g.Applied FROM tblOrderDetGrant g JOIN tblOrderDet d "
                      "ON d.OrderDetID = g.OrderDetID WHERE d.OrderID = $1 UNION ALL SELECT "
                      "g.GrantID, g.Applied FROM tblOrderMiscGrant g JOIN tblOrderMisc m ON "
                      "m.OrderMiscID = g.OrderMiscID WHERE m.OrderID = $1) a GROUP BY a.GrantID "
                      "HAVING SUM(a.Applied) <> 0"),
                  {qint64(OrderID), sign}}})
               .at(1));
}

QString grantLedgerDateSql(const QString &date)
{
    static const QString close = QStringLiteral("(SELECT TransCloseDate FROM tblFoodbank LIMIT 1)");
    // With the books closed through day 31, day 20 becomes the day after the close and a later day
    // stays as it is. An empty close date makes the test fail, so the date passes unchanged. The
    // expression is pasted in twice, so it must give the same value both times.
    return sql::compose(QStringLiteral("(CASE WHEN %1 IS NOT NULL AND (%2) <= %1 THEN %1 + "
                                       "interval '1 day' ELSE (%2) END)"),
                        {close, date});
}

QList<PgConnection::Statement> grantLocksOfOrder(long OrderID, long OrderDetID, bool openGrants)
{
    // $1 order, $2 line or 0, $3 whether with the grants the line may draw on: the grants the
    // order's lines (the line) and, for the whole order, its misc charges hold, and those open
    // to the order's agency in the line's product category.
    const QString touched =
        QStringLiteral("SELECT a.GrantID FROM tblOrderDetGrant a JOIN tblOrderDet d ON "
                       "d.OrderDetID = a.OrderDetID WHERE ")
        + linesOf(OrderDetID)
        + QStringLiteral(
            " UNION SELECT a.GrantID FROM tblOrderMiscGrant a JOIN tblOrderMisc m ON "
            "m.OrderMiscID = a.OrderMiscID WHERE m.OrderID = $1 AND $2::integer = 0 "
            "UNION SELECT x.GrantID FROM tblOrderDet d JOIN tblProduct p ON p.ProductID = "
            "d.ProductID JOIN tblGrantXProdCat gc ON gc.ProductCatID = p.ProductCatID JOIN "
            "tblOrder o ON o.OrderID = $1 JOIN tblGrantXAgency x ON x.GrantID = gc.GrantID AND "
            "x.AgencyID = o.AgencyID WHERE $3::integer <> 0 AND d.OrderDetID = $2 AND d.OrderID "
            "IS NOT DISTINCT FROM $1");
    const QList<Variant> keys{qint64(OrderID), qint64(OrderDetID), qint64(openGrants ? 1 : 0)};
    // The grants are gathered in a subquery because PostgreSQL refuses FOR UPDATE on a UNION; the
    // outer query can then lock each row once, in key order. The branch for open grants compares
    // the line key with $2, so it is meant for calls that name a line.
    return {{QStringLiteral("SELECT 1 FROM tblGrant WHERE GrantID IN (") + touched
                 + QStringLiteral(") ORDER BY GrantID FOR UPDATE"),
             keys},
            {QStringLiteral("SELECT 1 FROM tblGrantXAgency WHERE AgencyID = (SELECT AgencyID "
                            "FROM tblOrder WHERE OrderID = $1) AND GrantID IN (")
                 + touched + QStringLiteral(") ORDER BY GrantID FOR UPDATE"),
             keys}};
}

QString grantTotalsMovedSql(const QString &rows)
{
    // The text begins with a comma, so it must follow another CTE of the same WITH, in a statement
    // whose $1 is the order. PostgreSQL runs the updating CTEs to the end even though the final
    // SELECT never reads them. Grouping by grant matters here too: lines giving -30 and -20 must
    // change the grant once, by -50.
    return sql::compose(
        QStringLiteral(
            ", moved AS (SELECT GrantID, SUM(Applied) AS Amount FROM %1 GROUP BY GrantID), "
            "movedGrants AS (UPDATE tblGrant g SET SumApplied = g.SumApplied + m.Amount, "
            "Balance = COALESCE(g.InitialGrant, 0) + COALESCE(g.AccumInterest, 0) - "
            "(g.SumApplied + m.Amount) FROM moved m WHERE g.GrantID = m.GrantID), "
            "movedAllotments AS (UPDATE tblGrantXAgency x SET SumApplied = x.SumApplied + "
            "m.Amount, Balance = COALESCE(x.InitialGrant, 0) + COALESCE(x.AccumInterest, 0) - "
            "(x.SumApplied + m.Amount) FROM moved m, tblOrder mo WHERE mo.OrderID = $1 AND "
            "x.GrantID = m.GrantID AND x.AgencyID = mo.AgencyID) "),
        {rows});
}

PgConnection::Statement reversalStatement(long OrderID, long OrderDetID, const QString &userName,
                                          bool glOnPickupDate, const QDateTime &now)
{
    // $1 order, $2 line or 0, $3 now, $4 ledger date on pickup, $5 user.
    const QString glDate = grantLedgerDateSql(
        QStringLiteral("CASE WHEN $4::integer <> 0 THEN o.PickUpDate ELSE $3::timestamp END"));
    // Applications of 100 and -40 on one line, grant and cost type produce one row of -60. The
    // group then sums to 0, and HAVING drops it on the next run. An order not on file leaves o
    // empty, and the joins with it then insert nothing. PickUpDate is in the GROUP BY only because
    // the ledger date expression reads it. det and misc must return their columns in the same
    // order, since UNION ALL matches them by position.
    return {QStringLiteral("WITH o AS (SELECT OrderID, PickUpDate FROM tblOrder "
                           "WHERE OrderID = $1 FOR UPDATE), "
                           "det AS (INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, "
                           "Applied, PostedApplied, GrantAppliedDate, OrderID, GLDate, UserName) "
                           "SELECT g.OrderDetID, g.GrantID, g.CostType, -SUM(g.Applied), 0, "
                           "$3::timestamp, o.OrderID, ")
                + glDate
                + QStringLiteral(
                    ", $5 FROM tblOrderDetGrant g JOIN tblOrderDet d ON d.OrderDetID = "
                    "g.OrderDetID CROSS JOIN o WHERE ")
                + linesOf(OrderDetID)
                + QStringLiteral(
                    " GROUP BY g.OrderDetID, g.GrantID, g.CostType, "
                    "o.OrderID, o.PickUpDate HAVING COALESCE(SUM(g.Applied), 0) <> 0 "
                    "RETURNING GrantID, Applied), "
                    "misc AS (INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied, "
                    "PostedApplied, GrantAppliedDate, OrderID, GLDate, UserName) "
                    "SELECT g.OrderMiscID, g.GrantID, -SUM(g.Applied), 0, $3::timestamp, "
                    "o.OrderID, ")
                + glDate
                + QStringLiteral(
                    ", $5 FROM tblOrderMiscGrant g JOIN tblOrderMisc m ON m.OrderMiscID = "
                    "g.OrderMiscID CROSS JOIN o WHERE m.OrderID = o.OrderID AND $2::integer = 0 "
                    "GROUP BY g.OrderMiscID, g.GrantID, o.OrderID, o.PickUpDate "
                    "HAVING COALESCE(SUM(g.Applied), 0) <> 0 "
                    "RETURNING GrantID, Applied), "
                    "written AS (SELECT * FROM det UNION ALL SELECT * FROM misc)")
                + grantTotalsMovedSql(QStringLiteral("written"))
                + QStringLiteral("SELECT count(*) FROM written"),
            {qint64(OrderID), qint64(OrderDetID), now, glOnPickupDate ? 1 : 0, userName}};
}

void reverseOrderGrants(DataServerCore &ds, long OrderID, long OrderDetID, const QString &userName,
                        bool glOnPickupDate, const QDateTime &now)
{
    PgConnection &c = ds.connection();
    perform(c, [&] {
        lockOrderForGrants(c, OrderID);
        // The grants and allotments locked in key order, then the reversing rows written with
        // the totals moved by them: one round trip.
        QList<PgConnection::Statement> batch = grantLocksOfOrder(OrderID, OrderDetID, false);
        batch << reversalStatement(OrderID, OrderDetID, userName, glOnPickupDate, now);
        // Results 0 and 1 belong to the two lock statements, so the count of rows written is
        // result 2. With none written no total has moved, and the order's sums need no refresh.
        if (c.queryPreparedEach(batch).at(2).Fields(0).toLong() == 0)
            return;
        // A false return is raised as an error, so that the operation does not end normally with
        // reversing rows written but the order's sums left as they were.
        if (!ds.Update_Sum_OrderGrant(OrderID))
            throw failed(QStringLiteral("Update_Sum_OrderGrant"));
    });
}

} // namespace quiv
