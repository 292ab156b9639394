/*
 * Carries changes in stock value into the ledger's staging table in three steps that hand over to
 * each other through database tables. First the stored values of order lines, adjustments and
 * receipt lines are brought up to date; then the difference between each stored value and what was
 * already posted becomes a source row; last the source rows are grouped and each group becomes a
 * pair of lines. The order matters: the differences are only as good as the values stored before
 * them, and the pairs are made from whatever source rows stand at the end.
 */
#include "dataserver/gl/InventoryGL.h"

#include "dataserver/gl/ARToGLStaging.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"

namespace quiv::gl {
namespace {

// The head of all three source inserts below. The SELECT that follows must give fifteen values in
// this order, and the closing space keeps its first word apart. SrcKind is 8 for order lines, 9
// for receipt lines and 10 for adjustments; SrcID, SrcKey2 and SrcKey3 hold the key of the row the
// amount came from, with NULL where one number is enough.
const char *const kInsertSrc =
    "INSERT INTO tblGLInterfaceSrc (CompRef, RefNo, TranDate, GLDate, TranCode, Comment, "
    "DebitAcct, CreditAcct, SrcKind, SrcID, SrcKey2, SrcKey3, Amount, StageAlways, Remark) ";
// Ends up in the Comment of each source row. Comment is one of the columns the staged lines are
// grouped by, so this text is what keeps donated and purchased amounts of one document in separate
// pairs.
const char *const kClass =
    "CASE WHEN pc.Purchased = 0 THEN 'Donated Product' ELSE 'Purchased Product' END";

// `column`: a flag column of the settings row, named by the code.
bool setting(PgConnection &c, const char *column)
{
    // A column name cannot be bound as a value, so it is composed into the statement. With several
    // rows the lowest FoodBankID decides; no row at all, or a NULL flag, reads as false.
    const Recordset r =
        c.query(sql::compose(QStringLiteral("SELECT COALESCE(%1, 0) FROM tblFoodBank ORDER BY "
                                            "FoodBankID LIMIT 1"),
                             {QLatin1String(column)}));
    return !r.eof() && r.Fields(0).toLong() != 0;
}

// Both names are lowered because PostgreSQL folds unquoted identifiers to lower case, so callers
// can write them as the rest of the code does. Only the current schema is searched.
bool hasColumn(PgConnection &c, const QString &table, const QString &column)
{
    return !c.query(QStringLiteral("SELECT 1 FROM information_schema.columns WHERE "
                                   "table_schema = current_schema() AND table_name = lower($1) "
                                   "AND column_name = lower($2)"),
                    {table, column})
                .eof();
}

// Each of the three updates touches only rows whose value differs from the one computed, so a
// second run on unchanged data writes nothing. The order of the three does not matter, as none
// reads what another writes, but all must be done before Build_InventoryGL takes its differences.
void recompute(PgConnection &c, bool donated, const QDate &today)
{
    // Starts with a space because it is composed directly behind a condition. It narrows the
    // adjustments and receipt lines only: order lines are revalued for donated product too, and
    // are held back later, when the source rows are recorded.
    const QString purchasedOnly = donated ? QString() : QStringLiteral(" AND pc.Purchased <> 0");
    // Order lines: the value of the stock committed to them, for recent picked-up orders.
    c.execute(QStringLiteral(
                  "UPDATE tblOrderDet t SET SumInventory = v.Val FROM ("
                  " SELECT dd.OrderDetID, CASE WHEN pc.UseDVPerPound <> 0"
                  " THEN SUM((dd.Quantity * dd.Weight * ld.DVPerPound)::numeric)"
                  " ELSE SUM(dd.Quantity * ld.DonorValue) END AS Val"
                  " FROM tblLogDet ld JOIN tblLogDetDet dd ON dd.LogID = ld.LogID AND"
                  " dd.ProductID = ld.ProductID AND dd.ProductCatID = ld.ProductCatID"
                  " JOIN tblOrderDet od ON od.OrderDetID = dd.OrderDetID"
                  " JOIN tblOrder o ON o.OrderID = od.OrderID"
                  " JOIN tblProduct p ON p.ProductID = ld.ProductID"
                  " JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID"
                  " WHERE o.PickedUp <> 0 AND o.ConfirmedDate > $1::date"
                  " GROUP BY dd.OrderDetID, pc.UseDVPerPound) v "
                  "WHERE t.OrderDetID = v.OrderDetID AND v.Val IS NOT NULL"
                  " AND round(v.Val, 4) IS DISTINCT FROM t.SumInventory"),
              {today.addDays(-730)});
    // Adjustments: their receipt line's donor value and the value it gives them.
    const QString adjusted =
        QStringLiteral("COALESCE(CASE WHEN pc.UseDVPerPound <> 0 THEN (la.AdjWeight * "
                       "ld.DVPerPound)::numeric ELSE la.AdjQty * ld.DonorValue END, 0)");
    // The value expression goes in twice, once to be stored and once to be compared at four
    // decimals. For example, an AdjQty of -5 at a donor value of 1.20 gives -6.00; with
    // UseDVPerPound the weight and the value per pound are multiplied instead. IS DISTINCT FROM
    // counts a stored NULL as different, so lines never valued are filled as well.
    c.execute(sql::compose(
        QStringLiteral("UPDATE tblLogAdjust la SET DonorValue = ld.DonorValue, "
                       "SumPurchaseCost = %1 FROM tblLogDet ld, tblProductCat pc WHERE ld.LogID = "
                       "la.LogID AND ld.ProductID = la.ProductID AND ld.ProductCatID = "
                       "la.ProductCatID AND pc.ProductCatID = la.ProductCatID AND (la.DonorValue "
                       "IS DISTINCT FROM ld.DonorValue OR la.SumPurchaseCost IS DISTINCT FROM "
                       "round(%1, 4))%2"),
        {adjusted, purchasedOnly}));
    // Lines of printed receipts: their donor value, to the cent.
    c.execute(sql::compose(
        QStringLiteral("UPDATE tblLogDet ld SET SumPCost = v.NewDV FROM ("
                       " SELECT d.LogID, d.ProductID, d.ProductCatID, COALESCE(CASE WHEN  "
                       "pc.UseDVPerPound = 0 THEN round(d.QuantityReceived *  d.DonorValue, 2) "
                       "ELSE round((d.ReceivedWeight *  d.DVPerPound)::numeric, 2) END, 0) AS "
                       "NewDV FROM tblLogDet d JOIN tblLog l ON l.LogID = d.LogID JOIN "
                       "tblProductCat pc ON pc.ProductCatID = d.ProductCatID WHERE "
                       "l.PrintedReceipt <> 0%1) v WHERE ld.LogID = v.LogID AND ld.ProductID = "
                       "v.ProductID AND ld.ProductCatID = v.ProductCatID AND "
                       "round(COALESCE(ld.SumPCost, 0), 2) <> v.NewDV"),
        {purchasedOnly}));
}

} // namespace

bool Use_GLInventory(PgConnection &c) { return setting(c, "UseGLInventory"); }

// Amounts are differences, so a line can be staged again whenever its value moves: 120 stored with
// 100 posted gives 20, and a later fall to 90 with 120 posted gives -30. In the pairs, an order
// group of -30 stays a debit of -30 and a credit of -30, while a receipt group of 50 credits
// accrued payables and debits inventory, and one of -20 does the reverse with 20.
void Build_InventoryGL(PgConnection &c, const Stager &s, const QDate &cutOff, bool perWarehouse,
                       const QDate &today)
{
    const bool donated = setting(c, "PostDonated");
    recompute(c, donated, today);

    // The day after the cut-off is compared with "less than", which takes in the whole last day
    // even where a time is stored: for a cut-off of 31 March, 31 March 17:45 is in and 1 April
    // 00:00 is out.
    const QList<Variant> p{s.companyRef, cutOff.addDays(1)};
    const QString insert = QString::fromLatin1(kInsertSrc);
    const QString cls = QString::fromLatin1(kClass);
    const QString purchasedOnly = donated ? QString() : QStringLiteral("AND pc.Purchased <> 0 ");
    // Accounts per warehouse and category (a combination without a row stages nothing), else
    // the category's own.
    auto accounts = [&](const char *warehouse, const char *category) {
        // Both forms name the joined table "a", so the SELECTs read their accounts the same way in
        // either mode. The arguments are columns of tables already joined, so this piece has to
        // come after them; the warehouse goes unused when accounts are kept by category.
        return perWarehouse
                   ? sql::compose(QStringLiteral(" JOIN tblProductCatWhGL a ON a.WarehouseID = %1 "
                                                 "AND a.ProductCatID = %2 "),
                                  {QLatin1String(warehouse), QLatin1String(category)})
                   : sql::compose(QStringLiteral(" JOIN tblProductCat a ON a.ProductCatID = %1 "),
                                  {QLatin1String(category)});
    };
    // The account that is not inventory goes first on every pair.
    c.execute(
        insert
            + sql::compose(
                QStringLiteral("SELECT $1, o.OrderRef, o.PostToGLDate::date, o.PostToGLDate::date, "
                               "'IC', 'Post Inventory Ordered ' || %1, a.GLCOGS, a.GLInventory, "
                               "8, od.OrderDetID, NULL, NULL, COALESCE(od.SumInventory, 0) - "
                               "COALESCE(od.GLPostedInventory, 0), 1, 'Post Inventory' FROM "
                               "tblOrder o JOIN tblOrderDet od ON od.OrderID = o.OrderID JOIN "
                               "tblProductCat pc ON pc.ProductCatID = od.ProductCatID"),
                {cls})
            + accounts("o.WarehouseID", "od.ProductCatID")
            + QStringLiteral("WHERE COALESCE(od.SumInventory, 0) <> "
                             "COALESCE(od.GLPostedInventory, 0) ")
            + purchasedOnly
            + QStringLiteral("AND o.PostToGLDate < $2::date ORDER BY o.OrderID, "
                             "od.OrderDetID"),
        p);
    // Without an accrued-payables column there is nothing to post receipts against.
    if (hasColumn(c, perWarehouse ? QStringLiteral("tblProductCatWhGL")
                                  : QStringLiteral("tblProductCat"),
                  QStringLiteral("AccruedPayable")))
        c.execute(insert
                      + sql::compose(
                          QStringLiteral(
                              "SELECT $1, l.LogRef, ld.ReceivedDate::date, ld.ReceivedDate::date, "
                              "'IC', 'Post Inventory Received ' || %1, a.AccruedPayable, "
                              "a.GLInventory, 9, ld.LogID, ld.ProductID, ld.ProductCatID, "
                              "COALESCE(ld.SumPCost, 0) - COALESCE(ld.GLPostedInventory, 0), 0, "
                              "'Post Inventory' FROM tblLog l JOIN tblLogDet ld ON ld.LogID = "
                              "l.LogID JOIN tblProductCat pc ON pc.ProductCatID = ld.ProductCatID"),
                          {cls})
                      + accounts("l.WarehouseID", "ld.ProductCatID")
                      + QStringLiteral("WHERE COALESCE(ld.SumPCost, 0) <> "
                                       "COALESCE(ld.GLPostedInventory, 0) ")
                      + purchasedOnly
                      + QStringLiteral("AND l.LogType = 'Receipt' AND l.PrintedReceipt <> 0 AND "
                                       "ld.ReceivedDate < $2::date ORDER BY l.LogID, "
                                       "ld.ProductID, ld.ProductCatID"),
                  p);
    // The opposite account comes from the adjustment's reason and the receipt's warehouse, even
    // when inventory accounts are kept by category. A reason without a row for that warehouse, or
    // with PostToGL at 0, records nothing. An adjustment of -6.00 becomes a debit of 6.00 to the
    // reason's account and a credit of 6.00 to inventory.
    c.execute(
        insert
            + sql::compose(
                QStringLiteral("SELECT $1, l.LogRef, la.TransDate::date, la.TransDate::date, 'IC', "
                               "'Post Inventory Adjusted ' || %1, x.GLAcct, a.GLInventory, 10, "
                               "la.LogAdjustID, NULL, NULL, COALESCE(la.SumPurchaseCost, 0) - "
                               "COALESCE(la.PostedPurchaseCost, 0), 1, left(cd.CodeName, 20) FROM "
                               "tblLog l JOIN tblLogAdjust la ON la.LogID = l.LogID JOIN "
                               "tblProductCat pc ON pc.ProductCatID = la.ProductCatID"),
                {cls})
            + accounts("l.WarehouseID", "la.ProductCatID")
            + QStringLiteral(
                "JOIN tblCode cd ON cd.CodeID = la.AdjReasonID AND cd.CodeTypeID = 'AdjReason' "
                "JOIN tblCodeXGLAcct x ON x.WarehouseID = l.WarehouseID AND x.CodeID = cd.CodeID "
                "AND x.CodeTypeID = cd.CodeTypeID WHERE COALESCE(la.SumPurchaseCost, 0) <> "
                "COALESCE(la.PostedPurchaseCost, 0) ")
            + purchasedOnly
            + QStringLiteral("AND l.LogType = 'Receipt' AND la.AdjReasonID <> '99' AND "
                             "x.PostToGL <> 0 AND la.TransDate < $2::date ORDER BY la.LogAdjustID"),
        p);

    // Receipt groups that come to nothing need no line: their rows count as posted now.
    markSourcesWhere(c,
                     zeroSumGroups(QStringLiteral("RefNo, TranDate, Comment"),
                                   QStringLiteral("TranCode = 'IC'")),
                     {});
    // Has to come before the insert below, which copies DebitAcct and CreditAcct into AcctNo as
    // they stand. That insert writes order and receipt pairs first, two lines together, and then
    // the adjustments with all their first sides ahead of all their second sides.
    refuseMissingAccounts(c, perWarehouse);
    // Order lines keep their sign on both sides; receipts and adjustments turn to the other side
    // when they fell (an adjustment of 0 too).
    c.execute(QStringLiteral(
                  "INSERT INTO tblGLInterface (CompRef, RefNo, TranDate, GLDate, TranCode, "
                  "Comment, AcctNo, Debit, Credit, Remark, GrantID, ProjectID) "
                  "SELECT $1, g.RefNo, g.TranDate, g.GLDate, 'IC', g.Comment, "
                  "CASE WHEN side.n = 1 THEN g.DebitAcct ELSE g.CreditAcct END, "
                  "CASE WHEN g.Kind = 8 THEN (CASE WHEN side.n = 1 THEN g.Amount ELSE 0 END) "
                  " WHEN g.Amount > 0 THEN (CASE WHEN side.n = 2 THEN g.Amount ELSE 0 END) "
                  " ELSE (CASE WHEN side.n = 1 THEN -g.Amount ELSE 0 END) END, "
                  "CASE WHEN g.Kind = 8 THEN (CASE WHEN side.n = 2 THEN g.Amount ELSE 0 END) "
                  " WHEN g.Amount > 0 THEN (CASE WHEN side.n = 1 THEN g.Amount ELSE 0 END) "
                  " ELSE (CASE WHEN side.n = 2 THEN -g.Amount ELSE 0 END) END, "
                  "g.Remark, 0, 0 "
                  "FROM (SELECT RefNo, TranDate, GLDate, Comment, DebitAcct, CreditAcct, Remark, "
                  "MAX(SrcKind) AS Kind, SUM(Amount) AS Amount, MIN(SrcRowID) AS First "
                  "FROM tblGLInterfaceSrc WHERE TranCode = 'IC' GROUP BY RefNo, TranDate, "
                  "GLDate, Comment, DebitAcct, CreditAcct, Remark) g "
                  "CROSS JOIN (VALUES (1), (2)) AS side(n) ORDER BY g.Kind = 10, CASE WHEN g.Kind = "
                  "10 THEN side.n ELSE 0 END, g.First, side.n"),
              {s.companyRef});
}

} // namespace quiv::gl
