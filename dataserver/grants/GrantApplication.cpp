#include "dataserver/grants/GrantApplication.h"

#include "dataserver/AgencyLock.h"
#include "dataserver/DataServerCore.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "platform/dialogs/Dialogs.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace quiv::grants {
namespace {

DataServerError failed(const QString &what)
{
    return DataServerError(err::InvalidProcedureCall, DataServerCore::kSource, what);
}

QString idArray(const QList<long> &ids)
{
    QStringList parts;
    for (long id : ids)
        parts << QString::number(id);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The general-ledger date of a new row for the order `o`: the settings' GrantPostDate chooses
// the confirmation, the pickup or the moment of writing (the parameter `now`).
QString ledgerDate(const QString &now = QStringLiteral("$3"))
{
    return grantLedgerDateSql(sql::compose(
        QStringLiteral("CASE upper(COALESCE((SELECT GrantPostDate FROM tblFoodbank LIMIT 1), '')) "
                       "WHEN 'CONFIRMEDDATE' THEN COALESCE(o.ConfirmedDate, %1::timestamp) "
                       "WHEN 'PICKUPDATE' THEN o.PickUpDate ELSE %1::timestamp END"),
        {now}));
}

// SQL: whether one of the grant `grant`'s exclusions matches the product row `p`.
QString excludedSql(const QString &grant)
{
    return sql::compose(
               QStringLiteral(
                   "EXISTS (SELECT 1 FROM tblGrantExclude e WHERE e.GrantID = %1 AND ("
                   "(upper(e.CodeTypeID) = 'PRCLS' AND p.ClassID = e.CodeID) "
                   "OR (upper(e.CodeTypeID) = 'PRSECHAR' AND p.SecHarvType = e.CodeID) "
                   "OR (upper(e.CodeTypeID) = 'USERDEFPRODUCT' AND EXISTS (SELECT 1 FROM "
                   "tblProductXUser u WHERE u.ProductID = p.ProductID AND u.CodeID = e.CodeID)) "
                   "OR (upper(e.CodeTypeID) = 'PRODUCT NUTRITION VALUE' AND p.NutritionID = "),
               {grant})
           + wholeNumberSql(QStringLiteral("e.CodeID")) + QStringLiteral(")))");
}

QString idList(const QStringList &ids)
{
    return QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The grants $1 and the agency's allotments of them in key order.
QList<PgConnection::Statement> grantLockStatements(const QString &ids, long AgencyID)
{
    return {{QStringLiteral("SELECT 1 FROM tblGrant WHERE GrantID = ANY($1::integer[]) ORDER BY "
                            "GrantID FOR UPDATE"),
             {ids}},
            {QStringLiteral("SELECT 1 FROM tblGrantXAgency WHERE GrantID = ANY($1::integer[]) AND "
                            "AgencyID = $2 ORDER BY GrantID FOR UPDATE"),
             {ids, qint64(AgencyID)}}};
}

// The agency and the order first (lockOrderForGrants), then the grants and the agency's
// allotments in key order: every writer of application rows locks so, after the kinds of the
// stock engine's lock order, so that none waits on another in a circle.
void lockFor(PgConnection &c, long OrderID, const QList<long> &grantIDs, long AgencyID)
{
    if (OrderID != 0)
        lockOrderForGrants(c, OrderID);
    if (!grantIDs.isEmpty())
        c.queryPreparedEach(grantLockStatements(idArray(grantIDs), AgencyID));
}

// The grants open to the order $1's agency as its row stands (the order is held by then) on its
// pickup date, one row per grant and product category it covers, read once for all the order's
// lines; whether the grant has exclusions at all, so that only those of a grant that has some
// are matched against each line's product; and what the grant and the allotment have left,
// which counts only when read under their locks.
const QString kOpenGrants = QStringLiteral(
    "SELECT g.GrantID, g.AgencyPooled, gc.ProductCatID, gc.CoversCosts, gc.CoversServiceFees, "
    "g.FirstPriority, COALESCE(to_char(x.Expires, 'YYYY-MM-DD'), '2075-12-31') AS effdate, "
    "g.Priority, EXISTS (SELECT 1 FROM tblGrantExclude e WHERE e.GrantID = g.GrantID) AS "
    "HasExclusions, (COALESCE(g.InitialGrant, 0) + COALESCE(g.AccumInterest, 0) - "
    "g.SumApplied)::numeric(19,4) AS Whole, (COALESCE(x.InitialGrant, 0) + "
    "COALESCE(x.AccumInterest, 0) - COALESCE(x.SumApplied, 0))::numeric(19,4) AS Own "
    "FROM tblOrder o JOIN tblGrantXAgency x ON x.AgencyID = o.AgencyID "
    "JOIN tblGrant g ON g.GrantID = x.GrantID "
    "JOIN tblGrantXProdCat gc ON gc.GrantID = g.GrantID "
    "WHERE o.OrderID = $1 AND g.Active <> 0 AND x.Eligible <> 0 "
    "AND (x.Effective IS NULL OR x.Effective::date <= o.PickUpDate::date) "
    "AND (x.Expires IS NULL OR x.Expires::date >= o.PickUpDate::date)");

// The lines `which` joined to the grants open to them (eg, of kOpenGrants), and the order in
// which grants are spent.
QString linesAndGrants(const QString &which)
{
    return QStringLiteral(" FROM tblOrderDet d JOIN tblProduct p ON p.ProductID = d.ProductID "
                          "JOIN eg ON eg.ProductCatID = p.ProductCatID WHERE ")
           + which
           + QStringLiteral(" AND p.CoveredByGrant <> 0 "
                            "AND ((COALESCE(d.SumPCost, 0) > 0 AND eg.CoversCosts <> 0) "
                            "OR (COALESCE(d.SumSFee, 0) > 0 AND eg.CoversServiceFees <> 0)) ");
}
// The order $1's lines, only $2 when it is not 0; the line $2 of the order $1, found by its key
// alone: its order is compared in a form no index serves, so that no plan reaches the line
// through every line of its order.
const QString kOrderLines =
    QStringLiteral("d.OrderID = $1 AND ($2::integer = 0 OR d.OrderDetID = $2)");
const QString kOneLine = QStringLiteral("d.OrderDetID = $2 AND d.OrderID IS NOT DISTINCT FROM $1");
const QString kSpendingOrder = QStringLiteral(
    "eg.FirstPriority, eg.effdate, eg.Priority, eg.AgencyPooled DESC, d.OrderDetID, eg.GrantID");

QString excludedCase()
{
    return QStringLiteral("CASE WHEN eg.HasExclusions THEN ") + excludedSql(QStringLiteral("eg.GrantID"))
           + QStringLiteral(" ELSE false END");
}

// Line pass candidates: one row per line and grant, in the order grants are spent, with
// whether the grant excludes the line's product. Columns by position: see Candidate.
PgConnection::Statement lineCandidates(long OrderID, long OrderDetID)
{
    return {QStringLiteral("WITH eg AS MATERIALIZED (") + kOpenGrants
                + QStringLiteral(") SELECT d.OrderDetID, eg.GrantID, eg.CoversCosts, "
                                 "eg.CoversServiceFees, ")
                + excludedCase() + QStringLiteral(" AS Excluded") + linesAndGrants(kOrderLines)
                + QStringLiteral("ORDER BY ") + kSpendingOrder,
            {qint64(OrderID), qint64(OrderDetID)}};
}
enum Candidate { cLine, cGrant, cCoversCosts, cCoversFees, cExcluded };

// The grants that may pay the order's misc charges, pooled ones first, by priority. Today ($2)
// is compared with the grant's own dates (pooled) or the allotment's (per agency).
PgConnection::Statement miscGrants(long AgencyID, const QDateTime &now)
{
    return {
        QStringLiteral(
            "SELECT g.GrantID, g.AgencyPooled FROM tblGrant g JOIN tblGrantXAgency x "
            "ON x.GrantID = g.GrantID AND x.AgencyID = $1 "
            "WHERE g.Active <> 0 AND g.CoversMiscCharges <> 0 AND CASE WHEN g.AgencyPooled <> 0 "
            "THEN (g.Effective IS NULL OR g.Effective <= $2::date) AND (g.Expires IS NULL OR "
            "g.Expires >= $2::date) ELSE (x.Effective IS NULL OR x.Effective <= $2::date) AND "
            "(x.Expires IS NULL OR x.Expires >= $2::date) END "
            "ORDER BY CASE WHEN g.AgencyPooled <> 0 THEN 0 ELSE 1 END, g.FirstPriority, "
            "g.Expires NULLS FIRST, g.Priority, g.GrantID"),
        {qint64(AgencyID), now.date()}};
}

// What lines still owe: their purchase cost and service fee less the rows of each; `which`
// chooses the lines.
QString openLinesSql(const QString &which)
{
    return QStringLiteral(
               "SELECT d.OrderDetID, (COALESCE(d.SumPCost, 0) - COALESCE(a.Cost, 0))::numeric(19,4) "
               "AS OpenCost, (COALESCE(d.SumSFee, 0) - COALESCE(a.Fee, 0))::numeric(19,4) AS "
               "OpenFee FROM tblOrderDet d LEFT JOIN LATERAL (SELECT SUM(a.Applied) FILTER (WHERE "
               "a.CostType = 'Purchase Cost') AS Cost, SUM(a.Applied) FILTER (WHERE a.CostType = "
               "'Service Fee') AS Fee FROM tblOrderDetGrant a WHERE a.OrderDetID = d.OrderDetID) a "
               "ON true WHERE ")
           + which;
}
// Of the lines $1.
const QString kOpenLines = openLinesSql(QStringLiteral("d.OrderDetID = ANY($1::integer[])"));

// An amount not below 0 to whole cents, a value exactly halfway going to the even cent (as
// roundCents).
QString evenCentsSql(const QString &amount)
{
    return sql::compose(
        QStringLiteral("(CASE WHEN %1 * 100 - trunc(%1 * 100) = 0.5 AND trunc(%1 * 100) % 2 "
                       "= 0 THEN trunc(%1 * 100) ELSE round(%1 * 100) END / 100)"),
        {amount});
}

// The grants of the line $2 of the order $1 for the order's agency, worked out and written in
// one statement under the order's lock and those of grantLocksOfOrder, as the run over the lines
// below spends them: each grant in turn pays what is open of the cost and then of the fee, to the
// cent, up to its remainder; the rows go in that order, with the totals moved by them ($3 now,
// $4 user). Its one value is the number of rows written.
PgConnection::Statement oneLineStatement(long OrderID, long OrderDetID, const Writer &w)
{
    static const QString text =
        QStringLiteral("WITH RECURSIVE eg AS MATERIALIZED (") + kOpenGrants
        + QStringLiteral("), c AS (SELECT row_number() OVER (ORDER BY ") + kSpendingOrder
        + QStringLiteral(") AS k, eg.GrantID, eg.CoversCosts <> 0 AS CovCost, "
                         "eg.CoversServiceFees <> 0 AS CovFee, CASE WHEN eg.AgencyPooled <> 0 "
                         "THEN eg.Whole ELSE LEAST(eg.Own, eg.Whole) END AS Remainder, ")
        + excludedCase() + QStringLiteral(" AS Excluded") + linesAndGrants(kOneLine)
        + QStringLiteral("), open AS (") + openLinesSql(kOneLine)
        + QStringLiteral(
              "), s (k, Cost, Fee, PC, SF, WPC, WSF) AS (SELECT 0::bigint, OpenCost::numeric, "
              "OpenFee::numeric, 0::numeric, 0::numeric, false, false FROM open UNION ALL "
              "SELECT c.k, (s.Cost - v.PC)::numeric, (s.Fee - v.SF)::numeric, v.PC::numeric, "
              "v.SF::numeric, v.WPC, v.WSF FROM s JOIN c ON c.k = s.k + 1 "
              "CROSS JOIN LATERAL (SELECT (s.Cost > 0 OR s.Fee > 0) AND c.Remainder > 0 AND NOT "
              "c.Excluded AS Pays) t "
              "CROSS JOIN LATERAL (SELECT CASE WHEN t.Pays AND c.CovCost AND s.Cost > 0 THEN "
              "LEAST(s.Cost, c.Remainder) ELSE 0 END AS Amount) a "
              "CROSS JOIN LATERAL (SELECT ")
        + evenCentsSql(QStringLiteral("a.Amount"))
        + QStringLiteral(" AS PC, CASE WHEN t.Pays AND c.CovFee AND s.Fee > 0 THEN ")
        + evenCentsSql(QStringLiteral("LEAST(s.Fee, c.Remainder - a.Amount)"))
        + QStringLiteral(
              " ELSE 0 END AS SF, t.Pays AND c.CovCost AND s.Cost > 0 AS WPC, t.Pays AND "
              "c.CovFee AND s.Fee > 0 AS WSF) v), "
              // A fee the cost left nothing for is written too, with 0.
              "r AS (SELECT s.k, 0 AS n, 'Purchase Cost' AS CostType, s.PC AS Applied, c.GrantID "
              "FROM s JOIN c ON c.k = s.k WHERE s.WPC UNION ALL SELECT s.k, 1, 'Service "
              "Fee', s.SF, c.GrantID FROM s JOIN c ON c.k = s.k WHERE s.WSF), "
              "ins AS (INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied, "
              "PostedApplied, GrantAppliedDate, OrderID, GLDate, UserName) SELECT $2, r.GrantID, "
              "r.CostType, r.Applied, 0, $3::timestamp, o.OrderID, ")
        + ledgerDate(QStringLiteral("$3"))
        + QStringLiteral(", $4 FROM r CROSS JOIN tblOrder o WHERE o.OrderID = $1 ORDER BY r.k, "
                         "r.n RETURNING GrantID, Applied)")
        + grantTotalsMovedSql(QStringLiteral("ins")) + QStringLiteral("SELECT count(*) FROM ins");
    return {text, {qint64(OrderID), qint64(OrderDetID), w.now, w.userName}};
}

// What the misc charges of the order $1 (or the charge $2) still owe.
const QString kOpenCharges = QStringLiteral(
    "SELECT m.OrderMiscID, (COALESCE(m.MiscCost, 0) - COALESCE((SELECT SUM(a.Applied) FROM "
    "tblOrderMiscGrant a WHERE a.OrderMiscID = m.OrderMiscID), 0))::numeric(19,4) AS Open "
    "FROM tblOrderMisc m WHERE ($1::integer = 0 OR m.OrderID = $1) AND ($2::integer = 0 OR "
    "m.OrderMiscID = $2) ORDER BY m.OrderMiscID");

// What grants $1 have left: the whole grant, and the allotment of the agency $2, from the totals
// kept on their rows.
const QString kRemainders = QStringLiteral(
    "SELECT g.GrantID, g.AgencyPooled, (COALESCE(g.InitialGrant, 0) + COALESCE(g.AccumInterest, "
    "0) - g.SumApplied)::numeric(19,4) AS Whole, (COALESCE(x.InitialGrant, 0) + "
    "COALESCE(x.AccumInterest, 0) - COALESCE(x.SumApplied, 0))::numeric(19,4) AS Own FROM "
    "tblGrant g LEFT JOIN tblGrantXAgency x ON x.GrantID = g.GrantID AND x.AgencyID = $2 WHERE "
    "g.GrantID = ANY($1::integer[])");

// The grants' remainders for one agency, as a run spends them: each row written takes its amount
// off the grant's whole remainder and off the allotment's.
struct Remainders
{
    QHash<long, Money> whole, own;
    QSet<long> pooled;

    explicit Remainders(Recordset r)
    {
        for (r.MoveFirst(); !r.eof(); r.MoveNext()) {
            const long grant = long(r.Fields(0).toLong());
            if (r.Fields(1).toLong() != 0)
                pooled.insert(grant);
            whole.insert(grant, r.Fields(2).toMoney());
            own.insert(grant, r.Fields(3).toMoney());
        }
    }
    // A pooled grant's own remainder, or the allotment's bounded by the grant's whole one.
    Money of(long grant) const
    {
        const Money w = whole.value(grant);
        return pooled.contains(grant) ? w : std::min(own.value(grant), w);
    }
    void spend(long grant, Money amount)
    {
        whole[grant] -= amount;
        own[grant] -= amount;
    }
};

// Application rows to write in one statement: lines (a cost type) and misc charges (none).
struct Rows
{
    QStringList targets, grants, costTypes, amounts;
    QMap<long, Money> byGrant; // what the rows take of each grant
    // A row of 0 is left out unless `evenZero`: a line part the grant still covers but that its
    // remainder no longer reaches is written, with 0.
    void add(long target, long grant, const QString &costType, Money amount,
             bool evenZero = false)
    {
        if (amount == 0 && !evenZero)
            return;
        targets << QString::number(target);
        grants << QString::number(grant);
        costTypes << costType;
        amounts << amount.decimalText();
        byGrant[grant] += amount;
    }
    qsizetype size() const { return targets.size(); }
};

QString textArray(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted << QLatin1Char('"') + item + QLatin1Char('"');
    return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The rows of one order, inserted together ($1 targets, $2 grants, $3 cost types, empty for a
// misc charge, $4 amounts, $5 now, $6 user), with the grants' and allotments' totals moved by
// them; one round trip. Raises when a line or charge is no longer on file.
void writeRows(PgConnection &c, long OrderID, const Rows &rows, const Writer &w)
{
    if (rows.size() == 0)
        return;
    const QString select =
        QStringLiteral("t.GrantID, %1 t.Applied, 0, $5::timestamp, o.OrderID, ")
        + ledgerDate(QStringLiteral("$5"))
        + QStringLiteral(", $6 FROM t JOIN %2 ON %3 = t.TargetID JOIN tblOrder o ON o.OrderID = "
                         "%4.OrderID WHERE ");
    QList<PgConnection::Statement> batch{
        {QStringLiteral("WITH t AS (SELECT * FROM unnest($1::integer[], $2::integer[], "
                        "$3::text[], $4::numeric[]) WITH ORDINALITY AS t(TargetID, GrantID, "
                        "CostType, Applied, n)), "
                        "det AS (INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, "
                        "Applied, PostedApplied, GrantAppliedDate, OrderID, GLDate, UserName) "
                        "SELECT d.OrderDetID, ")
             + select.arg(QStringLiteral("t.CostType,"), QStringLiteral("tblOrderDet d"),
                          QStringLiteral("d.OrderDetID"), QStringLiteral("d"))
             + QStringLiteral("t.CostType <> '' ORDER BY t.n RETURNING 1), misc AS (INSERT INTO "
                              "tblOrderMiscGrant (OrderMiscID, GrantID, Applied, PostedApplied, "
                              "GrantAppliedDate, OrderID, GLDate, UserName) SELECT m.OrderMiscID, ")
             + select.arg(QString(), QStringLiteral("tblOrderMisc m"),
                          QStringLiteral("m.OrderMiscID"), QStringLiteral("m"))
             + QStringLiteral("t.CostType = '' ORDER BY t.n RETURNING 1) SELECT (SELECT "
                              "count(*) FROM det) + (SELECT count(*) FROM misc)"),
         {idList(rows.targets), idList(rows.grants), textArray(rows.costTypes),
          idList(rows.amounts), w.now, w.userName}}};
    // The totals move by what each grant gave, not row by row: a few rows to update, however
    // many lines the order has.
    QStringList grants, orders, amounts;
    for (auto g = rows.byGrant.cbegin(); g != rows.byGrant.cend(); ++g) {
        grants << QString::number(g.key());
        orders << QString::number(OrderID);
        amounts << g.value().decimalText();
    }
    batch += grantTotalStatements(grants, orders, amounts);
    const QList<Recordset> done = c.queryPreparedEach(batch);
    if (done.at(0).Fields(0).toLong() != rows.size())
        throw failed(QStringLiteral("The order line or misc charge is no longer on file."));
}

// One row on a line or misc charge, with the totals moved by it.
void writeRow(PgConnection &c, bool misc, long target, long GrantID, const QString &CostType,
              Money Amount, const Writer &w)
{
    const Recordset order = c.queryPrepared(
        misc ? QStringLiteral("SELECT OrderID FROM tblOrderMisc WHERE OrderMiscID = $1")
             : QStringLiteral("SELECT OrderID FROM tblOrderDet WHERE OrderDetID = $1"),
        {qint64(target)});
    if (order.eof())
        throw failed(misc ? QStringLiteral("The misc charge is no longer on file.")
                          : QStringLiteral("The order line is no longer on file."));
    Rows rows;
    rows.add(target, GrantID, misc ? QString() : CostType, Amount);
    writeRows(c, long(order.Fields(0).toLong()), rows, w);
}

} // namespace

void ApplyGrantToOrderDet(PgConnection &c, long OrderDetID, long GrantID, const QString &CostType,
                          Money Amount, const Writer &w)
{
    if (Amount == 0)
        return;
    perform(c, [&] { writeRow(c, false, OrderDetID, GrantID, CostType, Amount, w); });
}

void ApplyGrantToOrderMisc(PgConnection &c, long OrderMiscID, long GrantID, Money Amount,
                           const Writer &w)
{
    if (Amount == 0)
        return;
    perform(c, [&] { writeRow(c, true, OrderMiscID, GrantID, {}, Amount, w); });
}

Money GetGrantApplied(PgConnection &c, const QString &Mode, long GrantID, long AgencyID)
{
    // The totals kept on the grant's row and on the agency's allotment of it.
    if (Mode == QLatin1String("NonPooled"))
        return c
            .queryPrepared(QStringLiteral("SELECT COALESCE((SELECT SumApplied FROM "
                                          "tblGrantXAgency WHERE GrantID = $1 AND "
                                          "AgencyID = $2), 0)::numeric(19,4)"),
                           {qint64(GrantID), qint64(AgencyID)})
            .Fields(0)
            .toMoney();
    return c
        .queryPrepared(QStringLiteral("SELECT COALESCE((SELECT SumApplied FROM "
                                      "tblGrant WHERE GrantID = $1), 0)"
                                      "::numeric(19,4)"),
                       {qint64(GrantID)})
        .Fields(0)
        .toMoney();
}

QString wholeNumberSql(const QString &column)
{
    return sql::compose(
        QStringLiteral("(CASE WHEN btrim(%1) ~ '^[+-]?[0-9]+$' THEN btrim(%1)::numeric END)"),
        {column});
}

bool IsProductExcluded(PgConnection &c, long GrantID, long ProductID)
{
    return c
        .queryPrepared(QStringLiteral("SELECT ") + excludedSql(QStringLiteral("$1"))
                           + QStringLiteral(" FROM tblProduct p WHERE p.ProductID = $2"),
                       {qint64(GrantID), qint64(ProductID)})
        .Fields(0)
        .toBool();
}

Money grantRemainder(PgConnection &c, long GrantID, long AgencyID)
{
    const Remainders r(c.queryPrepared(kRemainders, {idArray({GrantID}), qint64(AgencyID)}));
    return r.whole.contains(GrantID) ? r.of(GrantID) : Money();
}

namespace {

// One line's grants, under the order's lock: the locks of the grants and allotments it may draw
// on (those of the order's agency as its row now stands), then the rows, in one round trip.
QList<PgConnection::Statement> oneLine(long OrderID, long OrderDetID, const Writer &w)
{
    QList<PgConnection::Statement> batch = grantLocksOfOrder(OrderID, OrderDetID, true);
    batch << oneLineStatement(OrderID, OrderDetID, w);
    return batch;
}

} // namespace

void reapplyLineGrants(DataServerCore &ds, long OrderID, long /*AgencyID*/, long OrderDetID,
                       bool glOnPickupDate, const Writer &w)
{
    PgConnection &c = ds.connection();
    perform(c, [&] {
        // The order first, then the grants and allotments of the agency its row holds: the
        // grants are never those of an agency read before the order was held. The line save
        // holds the order already, from the start of its transaction, before the line and the
        // stock rows it moves: this lock then waits for nothing, and a confirmation, a void, a
        // combine, a credit or a change of the order's agency (each takes the order, after its
        // agency where it takes one, before anything else of the order) queues on the order
        // ahead of the line save or behind it, never in a circle with it. Grants and allotments
        // come after every kind of the stock engine's lock order, by GrantID, as every writer of
        // application rows takes them.
        QList<PgConnection::Statement> batch{
            {QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
             {qint64(OrderID)}}};
        batch << grantLocksOfOrder(OrderID, OrderDetID, true)
              << reversalStatement(OrderID, OrderDetID, w.userName, glOnPickupDate, w.now)
              << oneLineStatement(OrderID, OrderDetID, w);
        c.queryPreparedEach(batch);
        if (!ds.Update_Sum_OrderGrant(OrderID))
            throw failed(QStringLiteral("Sum_OrderGrant failed."));
    });
}

void allocateOrderGrants(DataServerCore &ds, long OrderID, long /*AgencyID*/, long OrderDetID,
                         const Writer &w)
{
    PgConnection &c = ds.connection();
    if (OrderDetID != 0) {
        perform(c, [&] {
            // An open order's grants lock the order alone: that lock goes with the line's work.
            // Found confirmed under it, the order needs its agency locked first: the step is
            // undone and done again after the agency.
            {
                Transaction step(c);
                const QList<PgConnection::Statement> locks =
                    agencyAndOrderLocks(OrderID, AgencyHold::None, false);
                const QList<Recordset> done =
                    c.queryPreparedEach(locks + oneLine(OrderID, OrderDetID, w));
                if (done.at(1).eof()) {
                    step.commit();
                    return;
                }
                step.rollback();
            }
            lockOrderForGrants(c, OrderID);
            c.queryPreparedEach(oneLine(OrderID, OrderDetID, w));
        });
        return;
    }
    perform(c, [&] {
        // The order first: its agency, whose grants and allotments the run reads and spends, is
        // the one its row holds then. An order moved to another agency before it was held is
        // so run for the agency it has now, and one found moved under the agency's lock runs
        // again (lockOrderForGrants).
        const long AgencyID = lockOrderForGrants(c, OrderID);
        QList<PgConnection::Statement> reads{lineCandidates(OrderID, OrderDetID)};
        if (OrderDetID == 0)
            reads << miscGrants(AgencyID, w.now);
        const QList<Recordset> read = c.queryPreparedEach(reads);
        Recordset candidates = read.at(0);
        Recordset misc = OrderDetID == 0 ? read.at(1) : Recordset();
        QList<long> grants, lines;
        // A recordset copy shares its position: each is walked from its first row.
        for (candidates.MoveFirst(); !candidates.eof(); candidates.MoveNext()) {
            grants << long(candidates.Fields(cGrant).toLong());
            lines << long(candidates.Fields(cLine).toLong());
        }
        for (misc.MoveFirst(); !misc.eof(); misc.MoveNext())
            grants << long(misc.Fields(QStringLiteral("GrantID")).toLong());
        std::sort(grants.begin(), grants.end());
        grants.erase(std::unique(grants.begin(), grants.end()), grants.end());
        std::sort(lines.begin(), lines.end());
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        if (grants.isEmpty()) {
            if (OrderDetID == 0 && !ds.Update_Sum_OrderGrant(OrderID))
                throw failed(QStringLiteral("Sum_OrderGrant failed."));
            return;
        }

        // Under the locks of the grants and allotments, what each has left and what the lines
        // and charges still owe; the run then spends them as it writes, so every amount counts
        // what was written before it, and all its rows go in one statement.
        const QString ids = idArray(grants);
        QList<PgConnection::Statement> state = grantLockStatements(ids, AgencyID);
        state << PgConnection::Statement{kRemainders, {ids, qint64(AgencyID)}}
              << PgConnection::Statement{kOpenLines, {idArray(lines)}};
        if (OrderDetID == 0)
            state << PgConnection::Statement{kOpenCharges, {qint64(OrderID), qint64(0)}};
        const QList<Recordset> now = c.queryPreparedEach(state);
        Remainders remainders(now.at(2));
        QHash<long, std::pair<Money, Money>> owed; // line: cost, fee
        for (Recordset r = now.at(3); !r.eof(); r.MoveNext())
            owed.insert(long(r.Fields(0).toLong()), {r.Fields(1).toMoney(), r.Fields(2).toMoney()});

        Rows rows;
        for (candidates.MoveFirst(); !candidates.eof(); candidates.MoveNext()) {
            const long line = long(candidates.Fields(cLine).toLong());
            const long grant = long(candidates.Fields(cGrant).toLong());
            const bool covCost = candidates.Fields(cCoversCosts).toLong() != 0;
            const bool covFee = candidates.Fields(cCoversFees).toLong() != 0;
            auto &[openCost, openFee] = owed[line];
            if (openCost <= 0 && openFee <= 0)
                continue;
            Money remainder = remainders.of(grant);
            if (remainder <= 0)
                continue;
            if (candidates.Fields(cExcluded).toBool())
                continue;
            if (covCost && openCost > 0) {
                const Money amount = std::min(openCost, remainder);
                const Money written = amount.roundedToCent();
                rows.add(line, grant, kPurchaseCost, written, true);
                remainders.spend(grant, written);
                openCost -= written;
                remainder -= amount;
            }
            // Also when the cost took all the grant had left: the fee row then holds 0.
            if (covFee && openFee > 0) {
                const Money written = std::min(openFee, remainder).roundedToCent();
                rows.add(line, grant, kServiceFee, written, true);
                remainders.spend(grant, written);
                openFee -= written;
            }
        }

        if (OrderDetID == 0) {
            QList<std::pair<long, Money>> charges; // charge, open amount
            for (Recordset r = now.at(4); !r.eof(); r.MoveNext())
                charges.append({long(r.Fields(0).toLong()), r.Fields(1).toMoney()});
            QList<std::pair<long, bool>> listed; // grant, pooled
            for (misc.MoveFirst(); !misc.eof(); misc.MoveNext())
                listed.append({long(misc.Fields(QStringLiteral("GrantID")).toLong()),
                               misc.Fields(QStringLiteral("AgencyPooled")).toLong() != 0});
            for (int pooled = 1; pooled >= 0; --pooled) {
                for (auto &[charge, open] : charges) {
                    for (auto [grant, isPooled] : listed) {
                        if (open <= 0)
                            break;
                        if (isPooled != (pooled != 0))
                            continue;
                        const Money remainder = remainders.of(grant);
                        if (remainder <= 0)
                            continue;
                        // A misc charge takes the amount with all its decimals.
                        const Money amount = std::min(open, remainder);
                        rows.add(charge, grant, QString(), amount);
                        remainders.spend(grant, amount);
                        open -= amount;
                    }
                }
            }
        }
        writeRows(c, OrderID, rows, w);
        if (OrderDetID == 0 && !ds.Update_Sum_OrderGrant(OrderID))
            throw failed(QStringLiteral("Sum_OrderGrant failed."));
    });
}

bool AllocateOrderGrants(DataServerCore &ds, long OrderID, long AgencyID, long OrderDetID,
                         const Writer &w)
{
    if (ds.connection().transactionDepth() > 0) {
        allocateOrderGrants(ds, OrderID, AgencyID, OrderDetID, w);
        return true;
    }
    try {
        allocateOrderGrants(ds, OrderID, AgencyID, OrderDetID, w);
        return true;
    } catch (const DataServerError &e) {
        ds.dialogs().inform(QStringLiteral("Unable to complete grant application! \r\n")
                                + numberedText(e, QStringLiteral(" - ")),
                            {}, Dialogs::Icon::Warning);
        return false;
    }
}

ManualRefusal applyManually(DataServerCore &ds, const ManualApplication &a, const Writer &w)
{
    PgConnection &c = ds.connection();
    return perform(c, [&]() -> ManualRefusal {
        lockFor(c, a.orderID, {a.grantID}, a.agencyID);
        // The order as it stands now, under its lock.
        const Recordset o = c.queryPrepared(
            QStringLiteral("SELECT Void, AgencyID FROM tblOrder WHERE OrderID = $1"),
            {qint64(a.orderID)});
        if (o.eof() || o.Fields(0).toLong() != 0)
            return {QStringLiteral("This order is no longer open for grants: another workstation "
                                   "voided or removed it."),
                    true};
        // The grant was chosen among the allotments of the agency the window shows: an order
        // moved to another agency since would draw on an allotment that is not its own.
        if (long(o.Fields(1).toLong()) != a.agencyID)
            return {QStringLiteral("This order was moved to another agency on another "
                                   "workstation; the grant was not applied. Close the order and "
                                   "open it again."),
                    true};
        if (a.amount > grantRemainder(c, a.grantID, a.agencyID))
            return {QStringLiteral("You cannot apply more than available!"), true};
        Money open, applied;
        if (a.misc) {
            open =
                c.queryPrepared(kOpenCharges, {qint64(0), qint64(a.targetID)}).Fields(1).toMoney();
            applied = c.queryPrepared(QStringLiteral("SELECT COALESCE(SUM(Applied), 0)"
                                                     "::numeric(19,4) FROM "
                                                     "tblOrderMiscGrant WHERE "
                                                     "OrderMiscID = $1 AND GrantID = $2"),
                                      {qint64(a.targetID), qint64(a.grantID)})
                          .Fields(0)
                          .toMoney();
        } else {
            const Recordset p = c.queryPrepared(
                QStringLiteral("SELECT p.CoveredByGrant, d.ProductID, d.ProductCatID, "
                               "gc.CoversCosts, gc.CoversServiceFees, gc.GrantID AS Listed "
                               "FROM tblOrderDet d LEFT JOIN tblProduct p ON p.ProductID = "
                               "d.ProductID LEFT JOIN tblGrantXProdCat gc ON gc.GrantID = $2 AND "
                               "gc.ProductCatID = d.ProductCatID WHERE d.OrderDetID = $1 AND "
                               "d.OrderID = $3"),
                {qint64(a.targetID), qint64(a.grantID), qint64(a.orderID)});
            if (p.eof())
                return {QStringLiteral("This order line is no longer on file."), true};
            const Variant covered = p.Fields(QStringLiteral("CoveredByGrant"));
            if (!covered.isNull() && covered.toLong() == 0)
                return {QStringLiteral("This product cannot be covered by grants!"), false};
            if (IsProductExcluded(c, a.grantID,
                                  long(p.Fields(QStringLiteral("ProductID")).toLong())))
                return {QStringLiteral("This Product is excluded from this Grant!"), false};
            if (p.Fields(QStringLiteral("Listed")).isNull())
                return {QStringLiteral("This Product Category is is not covered by this Grant!"),
                        false};
            if (a.costType == kPurchaseCost
                && p.Fields(QStringLiteral("CoversCosts")).toLong() == 0)
                return {QStringLiteral("This Product Category is is not covered by this Grant for "
                                       "Purchase Costs!"),
                        false};
            if (a.costType == kServiceFee
                && p.Fields(QStringLiteral("CoversServiceFees")).toLong() == 0)
                return {QStringLiteral("This Product Category is is not covered by this Grant for "
                                       "Service Fees!"),
                        false};
            open = c.queryPrepared(kOpenLines, {idArray({a.targetID})})
                       .Fields(a.costType == kPurchaseCost ? 1 : 2)
                       .toMoney();
            applied = c.queryPrepared(QStringLiteral("SELECT COALESCE(SUM(Applied), 0)"
                                                     "::numeric(19,4) FROM "
                                                     "tblOrderDetGrant WHERE "
                                                     "OrderDetID = $1 AND GrantID = $2 "
                                                     "AND CostType = $3"),
                                      {qint64(a.targetID), qint64(a.grantID), a.costType})
                          .Fields(0)
                          .toMoney();
        }
        if (a.amount > 0 && a.amount > open)
            return {QStringLiteral("You cannot apply more than is still owed: ") + open.shown()
                        + QStringLiteral(" is not yet covered by grants."),
                    true};
        if (a.amount < 0 && -a.amount > applied)
            return {QStringLiteral("You cannot take back more than this grant applied: ")
                        + applied.shown() + QLatin1Char('.'),
                    true};
        if (a.misc)
            ApplyGrantToOrderMisc(c, a.targetID, a.grantID, a.amount, w);
        else
            ApplyGrantToOrderDet(c, a.targetID, a.grantID, a.costType, a.amount, w);
        if (!ds.Update_Sum_OrderGrant(a.orderID))
            throw failed(QStringLiteral("Sum_OrderGrant failed."));
        return {};
    });
}

} // namespace quiv::grants
