#include "dataserver/gl/ARToGLStaging.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quiv::gl {
namespace {

// The posted twins of the source rows a statement's `gone` rows name, each moved by exactly
// what was recorded for it; a twin that this leaves as it was (a pair of nothing) is not
// written at all. A table that several kinds mark is updated once, each twin only
// where its kind has rows (one statement may not update a row twice). Receipt lines are keyed by
// receipt, product and category (SrcID, SrcKey2, SrcKey3).
struct TwinColumn
{
    const char *column;
    int kind; // SrcKind
};

struct TwinTable
{
    const char *alias;
    const char *table;
    const char *keys[3];   // the columns SrcID, SrcKey2 and SrcKey3 name; nullptr past the last
    TwinColumn columns[3]; // {nullptr, 0} past the last
};

const TwinTable kTwinTables[] = {
    {"od", "tblOrderDet", {"OrderDetID"},
     {{"PostedCost", 1}, {"PostedServiceFee", 2}, {"GLPostedInventory", 8}}},
    {"om", "tblOrderMisc", {"OrderMiscID"}, {{"PostedMiscCost", 3}}},
    {"dg", "tblOrderDetGrant", {"OrderDetGrantID"}, {{"PostedApplied", 4}}},
    {"mg", "tblOrderMiscGrant", {"OrderMiscGrantID"}, {{"PostedApplied", 5}}},
    {"py", "tblOrderPayments", {"PaymentID"}, {{"PostedAmount", 6}, {"PostedDiscount", 7}}},
    {"ld", "tblLogDet", {"LogID", "ProductID", "ProductCatID"}, {{"GLPostedInventory", 9}}},
    {"la", "tblLogAdjust", {"LogAdjustID"}, {{"PostedPurchaseCost", 10}}},
};

SourceKinds kindsOf(const TwinTable &t)
{
    SourceKinds kinds = 0;
    for (const TwinColumn &c : t.columns)
        if (c.column)
            kinds |= 1u << c.kind;
    return kinds;
}

// The update of one table's twins, a step of markSourcesText's statement. A table of one kind
// adds that kind's sum; a table of several adds each kind's sum to its own column, and only
// where that kind has rows.
QString twinUpdate(const TwinTable &t)
{
    static const char *const sources[] = {"SrcID", "SrcKey2", "SrcKey3"};
    QStringList sourceKeys, match;
    for (int i = 0; i < 3 && t.keys[i]; ++i) {
        sourceKeys << QLatin1String(sources[i]);
        match << sql::compose(QStringLiteral("t.%1 = s.%2"),
                              {QLatin1String(t.keys[i]), QLatin1String(sources[i])});
    }
    QStringList kinds, sets, sums, changed;
    for (const TwinColumn &c : t.columns) {
        if (!c.column)
            break;
        const QStringList pieces{QLatin1String(c.column), QString::number(c.kind)};
        kinds << pieces.at(1);
        sets << sql::compose(QStringLiteral("%1 = CASE WHEN s.n%2 > 0 THEN COALESCE(t.%1, 0) + "
                                            "s.a%2 ELSE t.%1 END"),
                             pieces);
        sums << sql::compose(QStringLiteral("count(*) FILTER (WHERE SrcKind = %2) AS n%2, "
                                            "SUM(Amount) FILTER (WHERE SrcKind = %2) AS a%2"),
                             pieces);
        changed << sql::compose(
            QStringLiteral("s.n%2 > 0 AND t.%1 IS DISTINCT FROM COALESCE(t.%1, 0) + s.a%2"),
            pieces);
    }
    const QString keys = sourceKeys.join(QStringLiteral(", "));
    QString set, from, where;
    if (kinds.size() == 1) {
        const QStringList pieces{QLatin1String(t.columns[0].column), kinds.first(), keys};
        set = sql::compose(QStringLiteral("%1 = COALESCE(t.%1, 0) + s.Amount"), pieces);
        from = sql::compose(QStringLiteral("SELECT %3, SUM(Amount) AS Amount FROM twin WHERE "
                                           "SrcKind = %2 GROUP BY %3"),
                            pieces);
        where = sql::compose(QStringLiteral("t.%1 IS DISTINCT FROM COALESCE(t.%1, 0) + s.Amount"),
                             pieces);
    } else {
        set = sets.join(QStringLiteral(",\n         "));
        from = sql::compose(QStringLiteral("SELECT %1,\n               %2\n             FROM "
                                           "twin WHERE SrcKind IN (%3) GROUP BY %1"),
                            {keys, sums.join(QStringLiteral(",\n               ")),
                             kinds.join(QStringLiteral(", "))});
        where =
            QLatin1Char('(') + changed.join(QStringLiteral("\n           OR ")) + QLatin1Char(')');
    }
    return sql::compose(QStringLiteral("%1 AS (UPDATE %2 t SET %3\n       FROM (%4) s\n       "
                                       "WHERE %5\n         AND %6\n       RETURNING 1)"),
                        {QLatin1String(t.alias), QLatin1String(t.table), set, from,
                         match.join(QStringLiteral(" AND ")), where});
}

const char *const kWarehouses =
    " LEFT JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID"
    " LEFT JOIN tblWarehouse pw ON pw.WarehouseID = o.PUWarehouseID ";
// The pick-up warehouse's account whenever the order has one, even when it lacks the account.
const char *const kPickupAR = "CASE WHEN COALESCE(pw.WarehouseID, 0) <> 0 THEN pw.GLARAcct "
                              "ELSE w.GLARAcct END";

const char *const kInsertSrc =
    "INSERT INTO tblGLInterfaceSrc (CompRef, RefNo, TranDate, GLDate, TranCode, Comment, "
    "DebitAcct, CreditAcct, SrcKind, SrcID, Amount, StageAlways) ";

// The rows whose amounts differ from what was posted of them, in the words of their partial
// indexes, so that a look-up of them reads those indexes alone.
const char *const kLineUnposted =
    "(COALESCE(%1SumPCost, 0) <> COALESCE(%1PostedCost, 0) OR COALESCE(%1SumSFee, 0) <> "
    "COALESCE(%1PostedServiceFee, 0))";
const char *const kMiscUnposted = "COALESCE(%1MiscCost, 0) <> COALESCE(%1PostedMiscCost, 0)";
const char *const kGrantUnposted = "COALESCE(%1Applied, 0) <> COALESCE(%1PostedApplied, 0)";
const char *const kCreditUnposted =
    "%1CreditRecord <> 0 AND (COALESCE(%1Amount, 0) <> COALESCE(%1PostedAmount, 0) OR "
    "COALESCE(%1Discount, 0) <> COALESCE(%1PostedDiscount, 0))";

// For every side of a source row still to be staged whose account is missing or blank: the
// setting that gives it, as the clerk finds it in setup ($1: accounts per warehouse). The
// warehouse whose account a side takes follows the staging's own choice.
const char *const kMissingAccounts = R"(
WITH m AS (
  SELECT DISTINCT s.SrcKind, s.SrcID, s.SrcKey3, s.RefNo, a.side
  FROM tblGLInterfaceSrc s
  CROSS JOIN LATERAL (VALUES ('D', s.DebitAcct), ('C', s.CreditAcct)) a(side, acct)
  WHERE NULLIF(btrim(a.acct), '') IS NULL),
r AS (
  SELECT m.RefNo, m.SrcKind, m.side, o.OrderRef,
    COALESCE(w.WarehouseName, '#' || COALESCE(o.WarehouseID, l.WarehouseID)) AS Warehouse,
    CASE WHEN COALESCE(pw.WarehouseID, 0) <> 0 THEN pw.WarehouseName ELSE w.WarehouseName
    END AS PickupRule,
    CASE WHEN pw.GLARAcct IS NOT NULL THEN pw.WarehouseName ELSE w.WarehouseName
    END AS LineRule,
    COALESCE(pc.ProductCatName, pc.ProductCatRef, '#' || pc.ProductCatID) AS Category,
    mc.MiscChargeRef, mc.MiscChargeName, gr.GrantRef, cd.CodeName
  FROM m
  LEFT JOIN tblOrderDet od ON m.SrcKind IN (1, 2, 8) AND od.OrderDetID = m.SrcID
  LEFT JOIN tblOrderMisc om ON m.SrcKind = 3 AND om.OrderMiscID = m.SrcID
  LEFT JOIN tblOrderDetGrant dg ON m.SrcKind = 4 AND dg.OrderDetGrantID = m.SrcID
  LEFT JOIN tblOrderDet dgd ON dgd.OrderDetID = dg.OrderDetID
  LEFT JOIN tblOrderMiscGrant mg ON m.SrcKind = 5 AND mg.OrderMiscGrantID = m.SrcID
  LEFT JOIN tblOrderMisc mgm ON mgm.OrderMiscID = mg.OrderMiscID
  LEFT JOIN tblOrderPayments py ON m.SrcKind IN (6, 7) AND py.PaymentID = m.SrcID
  LEFT JOIN tblLogAdjust la ON m.SrcKind = 10 AND la.LogAdjustID = m.SrcID
  LEFT JOIN tblLog l ON l.LogID = CASE m.SrcKind WHEN 9 THEN m.SrcID WHEN 10 THEN la.LogID END
  LEFT JOIN tblOrder o
    ON o.OrderID = COALESCE(od.OrderID, om.OrderID, dgd.OrderID, mgm.OrderID, py.OrderID)
  LEFT JOIN tblWarehouse w ON w.WarehouseID = COALESCE(o.WarehouseID, l.WarehouseID)
  LEFT JOIN tblWarehouse pw ON pw.WarehouseID = o.PUWarehouseID
  LEFT JOIN tblProductCat pc ON pc.ProductCatID = COALESCE(od.ProductCatID, la.ProductCatID,
    CASE WHEN m.SrcKind = 9 THEN m.SrcKey3 END)
  LEFT JOIN tblMiscCharge mc ON mc.MiscChargeID = om.MiscChargeID
  LEFT JOIN tblGrant gr ON gr.GrantID = COALESCE(dg.GrantID, mg.GrantID)
  LEFT JOIN tblCode cd ON cd.CodeID = la.AdjReasonID AND cd.CodeTypeID = 'AdjReason'),
t AS (
  SELECT RefNo, CASE
    WHEN SrcKind IN (1, 2, 8, 9, 10) AND side = 'C' OR SrcKind IN (8, 9) THEN
      format('the %s account of product category "%s"', CASE WHEN SrcKind = 1 THEN
        'GLPurchCost' WHEN SrcKind = 2 THEN 'GLSharedMaint' WHEN side = 'C' THEN 'GLInventory'
        WHEN SrcKind = 8 THEN 'GLCOGS' ELSE 'AccruedPayable' END, Category)
      || CASE WHEN $1 THEN format(' for warehouse "%s" (Prod Cat-Whse GL Accounts)', Warehouse)
         ELSE ' (Product Categories)' END
    WHEN SrcKind IN (1, 2) THEN
      format('the GLARAcct account of warehouse "%s" (Warehouses)', COALESCE(LineRule, Warehouse))
    WHEN SrcKind IN (3, 4, 5) AND side = CASE WHEN SrcKind = 3 THEN 'D' ELSE 'C' END THEN
      format('the GLARAcct account of warehouse "%s" (Warehouses)', COALESCE(PickupRule, Warehouse))
    WHEN SrcKind = 3 THEN
      format('the GLAcctID account of misc charge "%s" (%s) (Misc Charges)', MiscChargeRef,
        COALESCE(MiscChargeName, ''))
    WHEN SrcKind IN (4, 5) THEN format('the GL account of grant "%s" (Grants)', GrantRef)
    WHEN SrcKind = 7 AND side = 'D' THEN
      format('the GLDiscAcct account of warehouse "%s" (Warehouses)', COALESCE(PickupRule, Warehouse))
    WHEN SrcKind = 6 AND side = 'D' THEN
      format('the cash account of the credit on the Credit tab of order %s', OrderRef)
    WHEN SrcKind IN (6, 7) THEN
      format('the receivables account of the credit on the Credit tab of order %s', OrderRef)
    ELSE format('the GL account of adjustment reason "%s" for warehouse "%s"', CodeName, Warehouse)
  END AS Setting
  FROM r)
SELECT Setting, count(DISTINCT RefNo) AS Refs,
  array_to_string((array_agg(DISTINCT RefNo::text ORDER BY RefNo::text))[1:3], ', ') AS First
FROM t GROUP BY Setting ORDER BY Setting)";

// Whether a source row still to be staged lacks an account: kMissingAccounts says which.
const char *const kAnyAccountMissing =
    "SELECT EXISTS (SELECT 1 FROM tblGLInterfaceSrc WHERE NULLIF(btrim(DebitAcct), '') IS NULL "
    "OR NULLIF(btrim(CreditAcct), '') IS NULL)";

// The source rows of the journal entries whose keys are $1 (a JSON array of objects: r the
// reference, t and gd the days, x the code, m the comment): each entry's rows looked up through
// the staging's entry index, one key at a time, so that a batch reads its own rows only, never
// the rest of what the run staged, however many rows that is and whatever the planner thinks of
// the staging's size. The key's dates are days, as the entries read them.
const char *const kBatchSources =
    "SELECT s.SrcRowID FROM json_to_recordset($1::json) AS k(r citext, t date, gd date, x citext, "
    "m citext) CROSS JOIN LATERAL (SELECT e.SrcRowID FROM tblGLInterfaceSrc e WHERE e.RefNo = k.r "
    "AND e.TranDate = k.t::timestamp AND e.GLDate = k.gd::timestamp AND e.TranCode = k.x AND "
    "e.Comment = k.m OFFSET 0) s";

} // namespace

QString unposted(Unposted kind, const QString &alias)
{
    // In the order of Unposted.
    static const char *const conditions[] = {kLineUnposted, kMiscUnposted, kGrantUnposted,
                                             kCreditUnposted};
    return QString::fromLatin1(conditions[int(kind)])
        .arg(alias.isEmpty() ? QString() : alias + QLatin1Char('.'));
}

QString drivenBy(const QString &column, const QString &keys)
{
    return column + QStringLiteral(" = ANY (ARRAY(") + keys + QStringLiteral("))");
}

QString zeroSumGroups(const QString &keys, const QString &filter)
{
    QStringList known;
    for (const QString &k : keys.split(QLatin1Char(',')))
        known << k.trimmed() + QStringLiteral(" IS NOT NULL");
    if (!filter.isEmpty())
        known << filter;
    // The groups are summed once, before any row is removed, whatever the plan: a statement
    // planned when the staging held a few rows and run on thousands must not sum every group
    // again for each row it looks at (a join would, with a window below it).
    return drivenBy(QStringLiteral("SrcRowID"),
                    QStringLiteral("SELECT SrcRowID FROM (SELECT SrcRowID, SUM(Amount) OVER w "
                                   "AS Total, MAX(StageAlways) OVER w AS Always FROM "
                                   "tblGLInterfaceSrc WHERE %1 WINDOW w AS (PARTITION BY %2, "
                                   "COALESCE(DebitAcct, ''), COALESCE(CreditAcct, ''))) z WHERE "
                                   "Total = 0 AND Always = 0")
                        .arg(known.join(QStringLiteral(" AND ")), keys));
}

QString markSourcesText(const QString &condition, SourceKinds kinds)
{
    QString text = QStringLiteral("WITH gone AS (DELETE FROM tblGLInterfaceSrc WHERE ") + condition
                   + QStringLiteral(" RETURNING SrcKind, SrcID, SrcKey2, SrcKey3, Amount)");
    static const QStringList updates = [] {
        QStringList out;
        for (const TwinTable &t : kTwinTables)
            out << twinUpdate(t);
        return out;
    }();
    // The sums per twin first, then only the tables of the kinds there are: each update left
    // out is one the server need not plan.
    text += QStringLiteral(",\ntwin AS (SELECT SrcKind, SrcID, SrcKey2, SrcKey3, SUM(Amount) AS "
                           "Amount FROM gone\n         GROUP BY SrcKind, SrcID, SrcKey2, SrcKey3)");
    for (qsizetype i = 0; i < updates.size(); ++i)
        if (kindsOf(kTwinTables[i]) & kinds)
            text += QStringLiteral(",\n") + updates.at(i);
    return text + QStringLiteral("\nSELECT count(*) FROM gone");
}

void markSourcesWhere(PgConnection &c, const QString &condition, const QList<Variant> &params)
{
    c.query(markSourcesText(condition), params);
}

QList<PgConnection::Statement> zeroSumLeftovers(const Pending &pending)
{
    QList<PgConnection::Statement> out;
    // A group is an order line, grant and cost type (a misc charge and grant; a receipt,
    // product and received date), and what nets to zero is what the group still has to post.
    // Only the group's own unposted rows are marked: the rows of another cost type of the same
    // line and grant still have their money to post. The grant rows and receipt lines are
    // found from their partial indexes, not from every application ever made or every line
    // ever received (the planner cannot tell how few lines the condition keeps; read in the
    // index's order, they come from the index alone).
    if (pending.grants) {
        out.append(
            {QStringLiteral("UPDATE tblOrderDetGrant t SET PostedApplied = t.Applied FROM ("
                            " SELECT OrderDetID, GrantID, CostType FROM tblOrderDetGrant"
                            " WHERE COALESCE(Applied, 0) <> COALESCE(PostedApplied, 0) AND "
                            "OrderDetID = ANY (ARRAY("
                            "  SELECT OrderDetID FROM tblOrderDetGrant"
                            "  WHERE COALESCE(Applied, 0) <> COALESCE(PostedApplied, 0)))"
                            " GROUP BY OrderDetID, GrantID, CostType"
                            " HAVING SUM(COALESCE(Applied, 0) - COALESCE(PostedApplied, 0)) = 0) z "
                            "WHERE t.OrderDetID = z.OrderDetID AND t.GrantID = z.GrantID AND "
                            "t.CostType IS NOT DISTINCT FROM z.CostType AND "
                            "COALESCE(t.Applied, 0) <> COALESCE(t.PostedApplied, 0)"),
             {}});
        out.append(
            {QStringLiteral("UPDATE tblOrderMiscGrant t SET PostedApplied = t.Applied FROM ("
                            " SELECT OrderMiscID, GrantID FROM tblOrderMiscGrant"
                            " WHERE COALESCE(Applied, 0) <> COALESCE(PostedApplied, 0) AND "
                            "OrderMiscID = ANY (ARRAY("
                            "  SELECT OrderMiscID FROM tblOrderMiscGrant"
                            "  WHERE COALESCE(Applied, 0) <> COALESCE(PostedApplied, 0)))"
                            " GROUP BY OrderMiscID, GrantID"
                            " HAVING SUM(COALESCE(Applied, 0) - COALESCE(PostedApplied, 0)) = 0) z "
                            "WHERE t.OrderMiscID = z.OrderMiscID AND t.GrantID = z.GrantID AND "
                            "COALESCE(t.Applied, 0) <> COALESCE(t.PostedApplied, 0)"),
             {}});
    }
    // A receipt line group is a receipt, product and ReceivedDate as stored (time and all, not
    // its day), whatever the categories of its lines: one line is its own group only when no
    // other line of the product came with it at that same received date.
    out.append({QStringLiteral(
                    "UPDATE tblLogDet t SET GLPostedInventory = t.SumPCost FROM ("
                    " SELECT LogID, ProductID, ReceivedDate FROM tblLogDet"
                    " WHERE COALESCE(GLPostedInventory, 0) <> COALESCE(SumPCost, 0) AND LogID = "
                    "ANY (ARRAY("
                    "  SELECT LogID FROM tblLogDet"
                    "  WHERE COALESCE(GLPostedInventory, 0) <> COALESCE(SumPCost, 0)"
                    "  ORDER BY LogID, ProductID, ProductCatID))"
                    " GROUP BY LogID, ProductID, ReceivedDate"
                    " HAVING SUM(COALESCE(SumPCost, 0) - COALESCE(GLPostedInventory, 0)) = 0) z "
                    "WHERE t.LogID = z.LogID AND t.ProductID = z.ProductID AND "
                    "t.ReceivedDate IS NOT DISTINCT FROM z.ReceivedDate AND "
                    "COALESCE(t.GLPostedInventory, 0) <> COALESCE(t.SumPCost, 0)"),
                {}});
    return out;
}

void markZeroSumLeftovers(PgConnection &c, const Pending &pending)
{
    for (const PgConnection::Statement &st : zeroSumLeftovers(pending))
        c.executeWithNext(st.sql);
}

QStringList missingAccounts(PgConnection &c, bool perWarehouse)
{
    QStringList out;
    for (Recordset r = c.query(QString::fromLatin1(kMissingAccounts), {perWarehouse});
         !r.eof(); r.MoveNext()) {
        const qint64 refs = r.Fields(1).toLong();
        QString line = r.Fields(0).toString() + QStringLiteral(", needed by ")
                       + r.Fields(2).toString();
        if (refs > 3)
            line += QStringLiteral(" and %1 more").arg(refs - 3);
        out << line;
    }
    return out;
}

void refuseMissingAccounts(PgConnection &c, bool perWarehouse)
{
    QStringList missing = missingAccounts(c, perWarehouse);
    if (missing.isEmpty())
        return;
    constexpr int kShown = 12;
    const qsizetype more = missing.size() - kShown;
    if (more > 0) {
        missing = missing.mid(0, kShown);
        missing << QStringLiteral("and %1 more").arg(more);
    }
    throw DataServerError(err::NoCurrentRecord, QStringLiteral("Post AR To GL"),
                          QStringLiteral("Nothing was staged or posted: these general-ledger "
                                         "accounts are not filled in:\n- ")
                              + missing.join(QStringLiteral("\n- "))
                              + QStringLiteral("\nFill them in and run Post AR To GL again."));
}

void stageReceivables(PgConnection &c, const Stager &s, const QDate &cutOff, bool perWarehouse,
                      const Pending &pending, const QList<PgConnection::Statement> &after,
                      QList<Recordset> *afterRows, const QList<PgConnection::Statement> &before)
{
    // The company and the day after the cut-off are written into the statements as literals:
    // statements without values are planned once a session, each plan made from the tables'
    // statistics as it would be for these values (a plan made for values in general would guess
    // at the rows before the day after the cut-off, and guess wrong on a large run).
    const QString company = sql::text(s.companyRef);
    const QString dayAfter = sql::date(cutOff.addDays(1)) + QStringLiteral("::date");
    const QString select = QStringLiteral("SELECT ") + company + QStringLiteral(", o.OrderRef, ");
    // The kinds' rows, the pairs of nothing marked, the check for a missing account and the
    // staged lines go in one round trip.
    QList<PgConnection::Statement> steps = before;
    const QString insert = QString::fromLatin1(kInsertSrc);
    const QString whs = QString::fromLatin1(kWarehouses);
    const QString pickupAR = QString::fromLatin1(kPickupAR);
    // The rows of a kind still to post on picked-up orders, dated before the day after the
    // cut-off: found by the keys of `key` read from the kind's partial index. The keys go on the
    // kind's own rows, read once through that index, never as a condition on each order looked
    // up for them (which would go through every key once per order).
    auto stillToPost = [&dayAfter](Unposted kind, const char *alias, const char *dated,
                                   const char *driver, const char *key) {
        return QStringLiteral("WHERE o.PickedUp <> 0 AND ")
               + unposted(kind, QString::fromLatin1(alias))
               + QStringLiteral(" AND %1 < %2 AND ").arg(QString::fromLatin1(dated), dayAfter)
               + drivenBy(QString::fromLatin1(driver),
                          QStringLiteral("SELECT %1 WHERE ").arg(QString::fromLatin1(key))
                              + unposted(kind))
               + QLatin1Char(' ');
    };

    // Order lines (purchase cost and service fee, each against its category account) and misc
    // charges: one statement, whose rows take their numbers kind by kind, each kind's in the
    // order of its orders and rows, as the staged lines' order follows them. A pair of a line
    // kind with nothing at all to post (a service fee of none, most often) is not written only
    // to be taken out again as a pair of nothing: its posted amounts stay as they are either way.
    // An account that is not there stays empty here and is refused before anything is staged.
    const QString lineAR = QStringLiteral("COALESCE(pw.GLARAcct, w.GLARAcct)");
    const QString acctJoin =
        perWarehouse ? QStringLiteral(" LEFT JOIN tblProductCatWhGL a ON a.ProductCatID = "
                                      "od.ProductCatID AND a.WarehouseID = o.WarehouseID ")
                     : QStringLiteral(" LEFT JOIN tblProductCat a ON a.ProductCatID = "
                                      "od.ProductCatID ");
    steps.append(
        {insert
             + QStringLiteral("SELECT %1, s.OrderRef, s.d, s.d, 'AR', s.Comment, s.DebitAcct, "
                              "s.CreditAcct, s.SrcKind, s.SrcID, s.Amount, s.StageAlways FROM (")
                   .arg(company)
             + QStringLiteral(
                   "SELECT SrcKind, OrderID, SrcID, OrderRef, d, Comment, DebitAcct, CreditAcct, "
                   "Amount, StageAlways FROM (SELECT l.*, bool_and(l.Amount = 0 AND l.Twin IS "
                   "NOT NULL AND l.OrderRef IS NOT NULL) OVER (PARTITION BY l.SrcKind, "
                   "l.OrderRef, l.d, COALESCE(l.DebitAcct::citext, ''), "
                   "COALESCE(l.CreditAcct::citext, '')) AS Idle "
                   "FROM (SELECT k.n AS SrcKind, o.OrderID, od.OrderDetID AS SrcID, "
                   "o.OrderRef, o.PostToGLDate::date AS d, CASE k.n WHEN 1 THEN 'Post AR To GL "
                   "- Orders Purchase Cost' ELSE 'Post AR To GL - Orders Shared Maintenance' END "
                   "AS Comment, %1 AS DebitAcct, CASE k.n WHEN 1 THEN a.GLPurchCost ELSE "
                   "a.GLSharedMaint END AS CreditAcct, CASE k.n WHEN 1 THEN "
                   "COALESCE(od.SumPCost, 0) - COALESCE(od.PostedCost, 0) ELSE "
                   "COALESCE(od.SumSFee, 0) - COALESCE(od.PostedServiceFee, 0) END AS Amount, "
                   "0 AS StageAlways, CASE k.n WHEN 1 THEN od.PostedCost ELSE "
                   "od.PostedServiceFee END AS Twin FROM tblOrder o JOIN tblOrderDet od ON "
                   "od.OrderID = o.OrderID JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID "
                   "LEFT JOIN tblWarehouse pw ON pw.WarehouseID = o.PUWarehouseID ")
                   .arg(lineAR)
             + acctJoin + QStringLiteral("CROSS JOIN (VALUES (1), (2)) k(n) ")
             + stillToPost(Unposted::Line, "od", "o.PostToGLDate", "od.OrderID",
                           "OrderID FROM tblOrderDet")
             + QStringLiteral(") l) p WHERE NOT p.Idle "
                              "UNION ALL SELECT 3, o.OrderID, m.OrderMiscID, o.OrderRef, "
                              "o.PostToGLDate::date, 'Post AR To GL - Misc Charges', %1, "
                              "mc.GLAcctID, COALESCE(m.MiscCost, 0) - COALESCE(m.PostedMiscCost, "
                              "0), 1 FROM tblOrder o JOIN tblOrderMisc m ON m.OrderID = o.OrderID "
                              "JOIN tblMiscCharge mc ON mc.MiscChargeID = m.MiscChargeID")
                   .arg(pickupAR)
             + whs
             + stillToPost(Unposted::Misc, "m", "o.PostToGLDate", "m.OrderID",
                           "OrderID FROM tblOrderMisc")
             + QStringLiteral(") s ORDER BY s.SrcKind, s.OrderID, s.SrcID"),
         {}});

    // Grants on order lines and on misc charges: the grant's account against receivables. Each
    // kind of grant row is reached from the order by `joins`, numbered by `grantKey` and found
    // still to post by its `line` key, read from `key`.
    const auto grantsTo = [&](const char *caption, int kind, const char *grantKey,
                              const char *joins, const char *line, const char *key) {
        return PgConnection::Statement{
            insert + select
                + QStringLiteral("g.GLDate::date, g.GLDate::date, 'GA', "
                                 "'Post AR To GL - %2', gr.GLAcctID, %1, %3, "
                                 "g.%4, COALESCE(g.Applied, 0) - "
                                 "COALESCE(g.PostedApplied, 0), 1 FROM tblOrder o %5 "
                                 "JOIN tblGrant gr ON gr.GrantID = g.GrantID")
                      .arg(pickupAR, QLatin1String(caption), QString::number(kind),
                           QLatin1String(grantKey), QLatin1String(joins))
                + whs + stillToPost(Unposted::Grant, "g", "g.GLDate", line, key)
                + QStringLiteral("ORDER BY o.OrderID, g.%1").arg(QLatin1String(grantKey)),
            {}};
    };
    if (pending.grants) {
        steps.append(grantsTo("Grants to Orders", 4, "OrderDetGrantID",
                              "JOIN tblOrderDet od ON od.OrderID = o.OrderID "
                              "JOIN tblOrderDetGrant g ON g.OrderDetID = od.OrderDetID",
                              "g.OrderDetID", "OrderDetID FROM tblOrderDetGrant"));
        steps.append(grantsTo("Grants to Misc Chg", 5, "OrderMiscGrantID",
                              "JOIN tblOrderMisc m ON m.OrderID = o.OrderID "
                              "JOIN tblOrderMiscGrant g ON g.OrderMiscID = m.OrderMiscID",
                              "g.OrderMiscID", "OrderMiscID FROM tblOrderMiscGrant"));
    }

    // Credits entered on orders: their own cash and receivable accounts; discounts against the
    // warehouse's discount account. A credit whose discount has nothing to post needs no
    // discount account.
    if (pending.credits) {
        const QString credits =
            QStringLiteral(" FROM tblOrder o JOIN tblOrderPayments py ON py.OrderID = o.OrderID")
            + whs
            + stillToPost(Unposted::Credit, "py", "py.PayDate", "py.OrderID",
                          "OrderID FROM tblOrderPayments")
            + QStringLiteral("%1ORDER BY o.OrderID, py.PaymentID");
        steps.append(
            {insert + select
                 + QStringLiteral("py.PayDate::date, py.PayDate::date, "
                                  "'CR', 'Post AR To GL - Credits to Orders', py.GLAcctID, "
                                  "py.GLARAcct, 6, py.PaymentID, COALESCE(py.Amount, 0) - "
                                  "COALESCE(py.PostedAmount, 0), 1")
                 + credits.arg(QString()),
             {}});
        steps.append(
            {insert + select
                 + QStringLiteral("py.PayDate::date, py.PayDate::date, "
                                  "'CR', 'Post AR To GL - Credits to Orders Discount', "
                                  "CASE WHEN COALESCE(pw.WarehouseID, 0) <> 0 THEN "
                                  "pw.GLDiscAcct ELSE w.GLDiscAcct "
                                  "END, py.GLARAcct, 7, py.PaymentID, COALESCE(py.Discount, 0) - "
                                  "COALESCE(py.PostedDiscount, 0), 0")
                 + credits.arg(QStringLiteral("AND COALESCE(py.Discount, 0) <> "
                                              "COALESCE(py.PostedDiscount, 0) ")),
             {}});
    }

    // Pairs that come to nothing and need no line: their rows count as posted now, whatever
    // their accounts. Only the rows of the kinds whose pairs are staged only when they come to
    // something are looked at, and only their twins written: purchase cost, service fee and,
    // when there are credits to post, discounts (a pair is of one kind, each kind's comment
    // being its own; misc, grant and credit pairs are staged whatever they come to).
    QList<int> stagedKinds{1, 2};
    if (pending.credits)
        stagedKinds << 7;
    SourceKinds staged = 0;
    QStringList kindList;
    for (const int k : stagedKinds) {
        staged |= 1u << k;
        kindList << QString::number(k);
    }
    steps.append(
        {markSourcesText(zeroSumGroups(QStringLiteral("RefNo, TranDate, GLDate, TranCode, Comment"),
                                       QStringLiteral("SrcKind IN (%1)")
                                           .arg(kindList.join(QStringLiteral(", ")))),
                         staged),
         {}});
    // The lines, written whatever the check beside them says (a refusal rolls them back with
    // the rest): every pair left needs both its accounts; which ones are missing is worked out
    // only when one is.
    steps.append(
        {QStringLiteral("WITH lines AS (INSERT INTO tblGLInterface (CompRef, RefNo, TranDate, "
                        "GLDate, TranCode, "
                        "Comment, AcctNo, Debit, Credit, Remark, GrantID, ProjectID) "
                        "SELECT %1, g.RefNo, g.TranDate, g.GLDate, g.TranCode, g.Comment, "
                        "CASE WHEN side.n = 1 THEN g.CreditAcct ELSE g.DebitAcct END, "
                        "CASE WHEN side.n = 1 THEN 0 ELSE g.Amount END, "
                        "CASE WHEN side.n = 1 THEN g.Amount ELSE 0 END, %2 || ':' || g.RefNo, 0, 0 "
                        "FROM (SELECT RefNo, TranDate, GLDate, TranCode, Comment, DebitAcct, "
                        "CreditAcct, SUM(Amount) AS Amount, MIN(SrcRowID) AS First "
                        "FROM tblGLInterfaceSrc GROUP BY RefNo, TranDate, GLDate, TranCode, "
                        "Comment, DebitAcct, CreditAcct) g CROSS JOIN (VALUES (1), (2)) AS side(n) "
                        "ORDER BY g.First, side.n) ")
                 .arg(company, sql::text(s.userName))
             + QString::fromLatin1(kAnyAccountMissing),
         {}});
    const qsizetype check = steps.size() - 1;
    const qsizetype own = steps.size();
    steps << after;
    const QList<Recordset> rows = c.queryPreparedEach(steps);
    if (rows.at(check).Fields(0).toBool())
        refuseMissingAccounts(c, perWarehouse);
    if (afterRows && !after.isEmpty())
        *afterRows = rows.mid(own);
}

QList<PgConnection::Statement> stagedEntryReads(bool withKinds,
                                                const PgConnection::Statement *alongside)
{
    QList<PgConnection::Statement> reads{
        {QStringLiteral("SELECT * FROM tblGLInterface WHERE CompRef IS NOT NULL AND RefNo IS NOT "
                        "NULL AND TranDate IS NOT NULL AND GLDate IS NOT NULL AND TranCode IS NOT "
                        "NULL AND Comment IS NOT NULL ORDER BY TransactionID"),
         {}}};
    if (withKinds)
        reads.append({QStringLiteral("SELECT COALESCE(bit_or(1 << SrcKind), 0) FROM (SELECT "
                                     "DISTINCT SrcKind FROM tblGLInterfaceSrc) k"),
                      {}});
    if (alongside)
        reads.append(*alongside);
    return reads;
}

QList<StagedEntry> entriesOf(const QList<Recordset> &read, SourceKinds *kinds,
                             Recordset *alongsideRows)
{
    if (kinds)
        *kinds = SourceKinds(read.at(1).Fields(0).toLong());
    if (alongsideRows)
        *alongsideRows = read.last();
    const QList<StagedLine> lines = linesOf(read.first());
    QList<StagedEntry> out;
    // The key's texts compare as the database compares them, without regard to case.
    QHash<QString, qsizetype> entryOf;
    for (const StagedLine &l : lines) {
        const QString key = QStringList{l.compRef.toLower(), l.refNo.toLower(),
                                        l.tranDate.toString(Qt::ISODate),
                                        l.glDate.toString(Qt::ISODate), l.tranCode.toLower(),
                                        l.comment.toLower()}
                                .join(QChar(0x1f));
        auto e = entryOf.constFind(key);
        if (e == entryOf.constEnd()) {
            e = entryOf.insert(key, out.size());
            out.append(StagedEntry{
                EntryKey{l.compRef, l.refNo, l.tranDate, l.glDate, l.tranCode, l.comment}, {}});
        }
        out[*e].lines << l;
    }
    return out;
}

void markBatchPosted(PgConnection &c, const QList<StagedEntry> &batch, SourceKinds kinds,
                     const QList<PgConnection::Statement> &before, bool last,
                     const QList<PgConnection::Statement> &after)
{
    if (batch.isEmpty()) {
        c.queryPreparedEach(before + after);
        return;
    }
    QList<PgConnection::Statement> steps = before;
    if (last) {
        // Every source row and staged line whose key is whole belongs to an entry (the lines are
        // the source rows' groups, keys and all); those of the entries before are gone.
        const QString whole = QStringLiteral("RefNo IS NOT NULL AND TranDate IS NOT NULL AND GLDate "
                                             "IS NOT NULL AND TranCode IS NOT NULL AND Comment IS "
                                             "NOT NULL");
        steps.append({markSourcesText(drivenBy(QStringLiteral("SrcRowID"),
                                               QStringLiteral("SELECT SrcRowID FROM "
                                                              "tblGLInterfaceSrc WHERE ")
                                                   + whole),
                                      kinds),
                      {}});
        steps.append({QStringLiteral("DELETE FROM tblGLInterface WHERE CompRef IS NOT NULL AND ")
                          + whole,
                      {}});
        c.queryPreparedEach(steps + after);
        return;
    }
    QStringList lines;
    QJsonArray keys;
    for (const StagedEntry &e : batch) {
        for (const StagedLine &l : e.lines)
            lines << QString::number(l.transactionID);
        keys.append(QJsonObject{{QStringLiteral("r"), e.key.refNo},
                                {QStringLiteral("t"), e.key.tranDate.toString(Qt::ISODate)},
                                {QStringLiteral("gd"), e.key.glDate.toString(Qt::ISODate)},
                                {QStringLiteral("x"), e.key.tranCode},
                                {QStringLiteral("m"), e.key.comment}});
    }
    const QString ids = QLatin1Char('{') + lines.join(QLatin1Char(',')) + QLatin1Char('}');
    steps.append({markSourcesText(
                      drivenBy(QStringLiteral("SrcRowID"), QString::fromLatin1(kBatchSources)),
                      kinds),
                  {QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact))}});
    steps.append(
        {QStringLiteral("DELETE FROM tblGLInterface WHERE TransactionID = ANY ($1::integer[])"),
         {ids}});
    c.queryPreparedEach(steps + after);
}

void markAllPosted(PgConnection &c)
{
    markSourcesWhere(c, QStringLiteral("true"), {});
    c.execute(QStringLiteral("DELETE FROM tblGLInterface"));
}

} // namespace quiv::gl
