#include "dataserver/gl/ARToGLStaging.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"

namespace quiv::gl {
namespace {

// Source kinds of tblGLInterfaceSrc and the twin each one marks.
struct SrcKind
{
    int kind;
    const char *table;
    const char *key;
    const char *twin;
};
const SrcKind kKinds[] = {
    {1, "tblOrderDet", "OrderDetID", "PostedCost"},
    {2, "tblOrderDet", "OrderDetID", "PostedServiceFee"},
    {3, "tblOrderMisc", "OrderMiscID", "PostedMiscCost"},
    {4, "tblOrderDetGrant", "OrderDetGrantID", "PostedApplied"},
    {5, "tblOrderMiscGrant", "OrderMiscGrantID", "PostedApplied"},
    {6, "tblOrderPayments", "PaymentID", "PostedAmount"},
    {7, "tblOrderPayments", "PaymentID", "PostedDiscount"},
    {8, "tblOrderDet", "OrderDetID", "GLPostedInventory"},
    {10, "tblLogAdjust", "LogAdjustID", "PostedPurchaseCost"},
};

const char *const kWarehouses =
    " LEFT JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID"
    " LEFT JOIN tblWarehouse pw ON pw.WarehouseID = o.PUWarehouseID ";
const char *const kWarehouseAR = "COALESCE(w.GLARAcct, 'GLARAcct Acct')";
// The pick-up warehouse's account whenever the order has one, even when it lacks the account.
const char *const kPickupAR = "CASE WHEN COALESCE(pw.WarehouseID, 0) <> 0 THEN pw.GLARAcct "
                              "ELSE COALESCE(w.GLARAcct, 'GLARAcct Acct') END";

const char *const kInsertSrc =
    "INSERT INTO tblGLInterfaceSrc (CompRef, RefNo, TranDate, GLDate, TranCode, Comment, "
    "DebitAcct, CreditAcct, SrcKind, SrcID, Amount, StageAlways) ";

void checkAccounts(PgConnection &c)
{
    const Recordset r = c.query(QStringLiteral(
        "SELECT RefNo, Comment FROM tblGLInterfaceSrc WHERE DebitAcct IS NULL OR "
        "CreditAcct IS NULL ORDER BY SrcRowID LIMIT 1"));
    if (!r.eof())
        throw DataServerError(err::NoCurrentRecord, QStringLiteral("Post AR To GL"),
                              QStringLiteral("Order %1 has no account for \"%2\": its pick-up "
                                             "warehouse or its credit lacks one.")
                                  .arg(r.Fields(0).toString(), r.Fields(1).toString()));
}

QString entryCondition(const QString &alias)
{
    return QStringLiteral("%1RefNo = $1 AND %1TranDate = $2::date AND %1GLDate = $3::date "
                          "AND %1TranCode = $4 AND %1Comment = $5")
        .arg(alias);
}

QList<Variant> entryParams(const EntryKey &e)
{
    return {e.refNo, e.tranDate, e.glDate, e.tranCode, e.comment};
}

} // namespace

void markSourcesWhere(PgConnection &c, const QString &condition, const QList<Variant> &params)
{
    for (const SrcKind &k : kKinds)
        c.execute(QStringLiteral("UPDATE %1 t SET %3 = COALESCE(t.%3, 0) + s.Amount FROM "
                                 "(SELECT SrcID, SUM(Amount) AS Amount FROM tblGLInterfaceSrc "
                                 "WHERE SrcKind = %4 AND %5 GROUP BY SrcID) s "
                                 "WHERE t.%2 = s.SrcID")
                      .arg(QLatin1String(k.table), QLatin1String(k.key), QLatin1String(k.twin))
                      .arg(k.kind)
                      .arg(condition),
                  params);
    // Receipt lines are keyed by receipt, product and category.
    c.execute(QStringLiteral("UPDATE tblLogDet t SET GLPostedInventory = "
                             "COALESCE(t.GLPostedInventory, 0) + s.Amount FROM (SELECT SrcID, "
                             "SrcKey2, SrcKey3, SUM(Amount) AS Amount FROM tblGLInterfaceSrc "
                             "WHERE SrcKind = 9 AND %1 GROUP BY SrcID, SrcKey2, SrcKey3) s "
                             "WHERE t.LogID = s.SrcID AND t.ProductID = s.SrcKey2 AND "
                             "t.ProductCatID = s.SrcKey3")
                  .arg(condition),
              params);
    c.execute(QStringLiteral("DELETE FROM tblGLInterfaceSrc WHERE ") + condition, params);
}

void markZeroSumLeftovers(PgConnection &c)
{
    c.execute(QStringLiteral(
        "UPDATE tblOrderDetGrant t SET PostedApplied = t.Applied FROM ("
        " SELECT OrderDetID, GrantID FROM tblOrderDetGrant"
        " WHERE COALESCE(Applied, 0) <> COALESCE(PostedApplied, 0)"
        " GROUP BY OrderDetID, GrantID, CostType HAVING SUM(COALESCE(Applied, 0)) = 0) z "
        "WHERE t.OrderDetID = z.OrderDetID AND t.GrantID = z.GrantID"));
    c.execute(QStringLiteral(
        "UPDATE tblOrderMiscGrant t SET PostedApplied = t.Applied FROM ("
        " SELECT OrderMiscID, GrantID FROM tblOrderMiscGrant"
        " WHERE COALESCE(Applied, 0) <> COALESCE(PostedApplied, 0)"
        " GROUP BY OrderMiscID, GrantID HAVING SUM(COALESCE(Applied, 0)) = 0) z "
        "WHERE t.OrderMiscID = z.OrderMiscID AND t.GrantID = z.GrantID"));
    c.execute(QStringLiteral(
        "UPDATE tblLogDet t SET GLPostedInventory = t.SumPCost FROM ("
        " SELECT LogID, ProductID FROM tblLogDet"
        " WHERE COALESCE(GLPostedInventory, 0) <> COALESCE(SumPCost, 0)"
        " GROUP BY LogID, ProductID, ReceivedDate"
        " HAVING SUM(COALESCE(SumPCost, 0) - COALESCE(GLPostedInventory, 0)) = 0) z "
        "WHERE t.LogID = z.LogID AND t.ProductID = z.ProductID"));
}

void stageReceivables(PgConnection &c, const Stager &s, const QDate &cutOff, bool perWarehouse)
{
    const QList<Variant> p{s.companyRef, cutOff.addDays(1)};
    const QString insert = QString::fromLatin1(kInsertSrc);
    const QString whs = QString::fromLatin1(kWarehouses);
    const QString pickupAR = QString::fromLatin1(kPickupAR);

    // Order lines: purchase cost and service fee, each against its category account.
    const QString lineAR = QStringLiteral("CASE WHEN pw.GLARAcct IS NOT NULL THEN pw.GLARAcct "
                                          "ELSE %1 END")
                               .arg(QLatin1String(kWarehouseAR));
    const QString acctJoin =
        perWarehouse ? QStringLiteral(" LEFT JOIN tblProductCatWhGL a ON a.ProductCatID = "
                                      "od.ProductCatID AND a.WarehouseID = o.WarehouseID ")
                     : QStringLiteral(" LEFT JOIN tblProductCat a ON a.ProductCatID = "
                                      "od.ProductCatID ");
    const QString sharedMissing = perWarehouse ? QStringLiteral("'GLSharedMaint Acct'")
                                               : QStringLiteral("'GLSharedMaint Account'");
    const QString lines =
        QStringLiteral(" FROM tblOrder o JOIN tblOrderDet od ON od.OrderID = o.OrderID "
                       "JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID "
                       "LEFT JOIN tblWarehouse pw ON pw.WarehouseID = o.PUWarehouseID ")
        + acctJoin
        + QStringLiteral("WHERE o.PickedUp <> 0 AND (COALESCE(od.SumPCost, 0) <> "
                         "COALESCE(od.PostedCost, 0) OR COALESCE(od.SumSFee, 0) <> "
                         "COALESCE(od.PostedServiceFee, 0)) AND o.PostToGLDate < $2::date "
                         "ORDER BY o.OrderID, od.OrderDetID");
    c.execute(insert
                  + QStringLiteral("SELECT $1, o.OrderRef, o.PostToGLDate::date, "
                                   "o.PostToGLDate::date, 'AR', 'Post AR To GL - Orders Purchase "
                                   "Cost', %1, COALESCE(a.GLPurchCost, 'GLPurchCost Acct'), 1, "
                                   "od.OrderDetID, COALESCE(od.SumPCost, 0) - "
                                   "COALESCE(od.PostedCost, 0), 0")
                        .arg(lineAR)
                  + lines,
              p);
    c.execute(insert
                  + QStringLiteral("SELECT $1, o.OrderRef, o.PostToGLDate::date, "
                                   "o.PostToGLDate::date, 'AR', 'Post AR To GL - Orders Shared "
                                   "Maintenance', %1, COALESCE(a.GLSharedMaint, %2), 2, "
                                   "od.OrderDetID, COALESCE(od.SumSFee, 0) - "
                                   "COALESCE(od.PostedServiceFee, 0), 0")
                        .arg(lineAR, sharedMissing)
                  + lines,
              p);

    // Misc charges.
    c.execute(insert
                  + QStringLiteral(
                        "SELECT $1, o.OrderRef, o.PostToGLDate::date, o.PostToGLDate::date, "
                        "'AR', 'Post AR To GL - Misc Charges', %1, COALESCE(mc.GLAcctID, "
                        "'GLAcctID Acct'), 3, m.OrderMiscID, COALESCE(m.MiscCost, 0) - "
                        "COALESCE(m.PostedMiscCost, 0), 1 FROM tblOrder o "
                        "JOIN tblOrderMisc m ON m.OrderID = o.OrderID "
                        "JOIN tblMiscCharge mc ON mc.MiscChargeID = m.MiscChargeID")
                        .arg(pickupAR)
                  + whs
                  + QStringLiteral("WHERE o.PickedUp <> 0 AND COALESCE(m.MiscCost, 0) <> "
                                   "COALESCE(m.PostedMiscCost, 0) AND o.PostToGLDate < $2::date "
                                   "ORDER BY o.OrderID, m.OrderMiscID"),
              p);

    // Grants on order lines and on misc charges: the grant's account against receivables.
    c.execute(insert
                  + QStringLiteral(
                        "SELECT $1, o.OrderRef, g.GLDate::date, g.GLDate::date, 'GA', "
                        "'Post AR To GL - Grants to Orders', COALESCE(gr.GLAcctID, "
                        "'GLAcctID Acct'), %1, 4, g.OrderDetGrantID, COALESCE(g.Applied, 0) - "
                        "COALESCE(g.PostedApplied, 0), 1 FROM tblOrder o "
                        "JOIN tblOrderDet od ON od.OrderID = o.OrderID "
                        "JOIN tblOrderDetGrant g ON g.OrderDetID = od.OrderDetID "
                        "JOIN tblGrant gr ON gr.GrantID = g.GrantID")
                        .arg(pickupAR)
                  + whs
                  + QStringLiteral("WHERE o.PickedUp <> 0 AND COALESCE(g.Applied, 0) <> "
                                   "COALESCE(g.PostedApplied, 0) AND g.GLDate < $2::date "
                                   "ORDER BY o.OrderID, g.OrderDetGrantID"),
              p);
    c.execute(insert
                  + QStringLiteral(
                        "SELECT $1, o.OrderRef, g.GLDate::date, g.GLDate::date, 'GA', "
                        "'Post AR To GL - Grants to Misc Chg', COALESCE(gr.GLAcctID, "
                        "'GLAcctID Acct'), %1, 5, g.OrderMiscGrantID, COALESCE(g.Applied, 0) - "
                        "COALESCE(g.PostedApplied, 0), 1 FROM tblOrder o "
                        "JOIN tblOrderMisc m ON m.OrderID = o.OrderID "
                        "JOIN tblOrderMiscGrant g ON g.OrderMiscID = m.OrderMiscID "
                        "JOIN tblGrant gr ON gr.GrantID = g.GrantID")
                        .arg(pickupAR)
                  + whs
                  + QStringLiteral("WHERE o.PickedUp <> 0 AND COALESCE(g.Applied, 0) <> "
                                   "COALESCE(g.PostedApplied, 0) AND g.GLDate < $2::date "
                                   "ORDER BY o.OrderID, g.OrderMiscGrantID"),
              p);

    // Credits entered on orders: their own cash and receivable accounts; discounts against the
    // warehouse's discount account.
    const QString credits =
        QStringLiteral(" FROM tblOrder o JOIN tblOrderPayments py ON py.OrderID = o.OrderID")
        + whs
        + QStringLiteral("WHERE o.PickedUp <> 0 AND py.CreditRecord <> 0 AND "
                         "(COALESCE(py.Amount, 0) <> COALESCE(py.PostedAmount, 0) OR "
                         "COALESCE(py.Discount, 0) <> COALESCE(py.PostedDiscount, 0)) AND "
                         "py.PayDate < $2::date ORDER BY o.OrderID, py.PaymentID");
    c.execute(insert
                  + QStringLiteral("SELECT $1, o.OrderRef, py.PayDate::date, py.PayDate::date, "
                                   "'CR', 'Post AR To GL - Credits to Orders', py.GLAcctID, "
                                   "py.GLARAcct, 6, py.PaymentID, COALESCE(py.Amount, 0) - "
                                   "COALESCE(py.PostedAmount, 0), 1")
                  + credits,
              p);
    c.execute(insert
                  + QStringLiteral("SELECT $1, o.OrderRef, py.PayDate::date, py.PayDate::date, "
                                   "'CR', 'Post AR To GL - Credits to Orders Discount', "
                                   "CASE WHEN COALESCE(pw.WarehouseID, 0) <> 0 THEN "
                                   "pw.GLDiscAcct ELSE COALESCE(w.GLDiscAcct, 'GLDiscAcct Acct') "
                                   "END, py.GLARAcct, 7, py.PaymentID, COALESCE(py.Discount, 0) - "
                                   "COALESCE(py.PostedDiscount, 0), 0")
                  + credits,
              p);
    checkAccounts(c);

    // Pairs that come to nothing and need no line: their rows count as posted now.
    markSourcesWhere(c,
                QStringLiteral("(RefNo, TranDate, GLDate, TranCode, Comment, DebitAcct, "
                               "CreditAcct) IN (SELECT RefNo, TranDate, GLDate, TranCode, "
                               "Comment, DebitAcct, CreditAcct FROM tblGLInterfaceSrc GROUP BY "
                               "RefNo, TranDate, GLDate, TranCode, Comment, DebitAcct, "
                               "CreditAcct HAVING SUM(Amount) = 0 AND MAX(StageAlways) = 0)"),
                {});

    c.execute(QStringLiteral(
                  "INSERT INTO tblGLInterface (CompRef, RefNo, TranDate, GLDate, TranCode, "
                  "Comment, AcctNo, Debit, Credit, Remark, GrantID, ProjectID) "
                  "SELECT $1, g.RefNo, g.TranDate, g.GLDate, g.TranCode, g.Comment, "
                  "CASE WHEN side.n = 1 THEN g.CreditAcct ELSE g.DebitAcct END, "
                  "CASE WHEN side.n = 1 THEN 0 ELSE g.Amount END, "
                  "CASE WHEN side.n = 1 THEN g.Amount ELSE 0 END, $2 || ':' || g.RefNo, 0, 0 "
                  "FROM (SELECT RefNo, TranDate, GLDate, TranCode, Comment, DebitAcct, "
                  "CreditAcct, SUM(Amount) AS Amount, MIN(SrcRowID) AS First "
                  "FROM tblGLInterfaceSrc GROUP BY RefNo, TranDate, GLDate, TranCode, Comment, "
                  "DebitAcct, CreditAcct) g CROSS JOIN (VALUES (1), (2)) AS side(n) "
                  "ORDER BY g.First, side.n"),
              {s.companyRef, s.userName});
}

QList<EntryKey> stagedEntries(PgConnection &c)
{
    QList<EntryKey> out;
    for (Recordset r = c.query(QStringLiteral(
             "SELECT CompRef, RefNo, TranDate, GLDate, TranCode, Comment FROM tblGLInterface "
             "GROUP BY CompRef, RefNo, TranDate, GLDate, TranCode, Comment "
             "ORDER BY MIN(TransactionID)"));
         !r.eof(); r.MoveNext())
        out << EntryKey{r.Fields(0).toString(),        r.Fields(1).toString(),
                        r.Fields(2).toDate().date(),   r.Fields(3).toDate().date(),
                        r.Fields(4).toString(),        r.Fields(5).toString()};
    return out;
}

QList<StagedLine> entryLines(PgConnection &c, const EntryKey &e)
{
    QList<Variant> p = entryParams(e);
    p << e.compRef;
    return linesOf(c.query(QStringLiteral("SELECT * FROM tblGLInterface WHERE ")
                               + entryCondition(QString())
                               + QStringLiteral(" AND CompRef = $6 ORDER BY TransactionID"),
                           p));
}

void markEntryPosted(PgConnection &c, const EntryKey &e)
{
    markSourcesWhere(c, entryCondition(QString()), entryParams(e));
    QList<Variant> p = entryParams(e);
    p << e.compRef;
    c.execute(QStringLiteral("DELETE FROM tblGLInterface WHERE ") + entryCondition(QString())
                  + QStringLiteral(" AND CompRef = $6"),
              p);
}

void markAllPosted(PgConnection &c)
{
    markSourcesWhere(c, QStringLiteral("true"), {});
    c.execute(QStringLiteral("DELETE FROM tblGLInterface"));
}

} // namespace quiv::gl
