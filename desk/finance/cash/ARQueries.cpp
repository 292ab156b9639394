/*
 * Builds the SQL text of the receivables, ledger and cash deposit lists; it runs no query itself.
 * ARListSQL chooses a statement by key, puts it together from shared CASE expressions and joins,
 * and places the caller's filter in its WHERE clause. That filter is inserted as given, so it must
 * be a full SQL condition whose column names fit the tables of the chosen statement.
 * cashReceiptsFilter makes such conditions over tblOrderPayments for the tabs of the receipts
 * list. An unknown key or tab yields an empty string.
 */
#include "desk/finance/cash/ARQueries.h"

#include "dataserver/SqlLiteral.h"
#include "desk/common/SqlText.h"

#include <QHash>

namespace quiv::desk::finance::cash {
namespace {

// Gives 1 only when both the amount and the discount are fully posted. Amount 100 posted as 100
// with discount 5 posted as 0 gives 0, and so does a NULL in any of the four columns, since the
// comparison is then not true.
const QString kClosed =
    common::Case_When(QStringLiteral("tblOrderPayments.Amount = tblOrderPayments.PostedAmount AND "
                                     "tblOrderPayments.Discount = tblOrderPayments.PostedDiscount"),
                      QStringLiteral("1"), QStringLiteral("0"));
// Turns a missing agency into 0. This also covers a payment without an order, for which the left
// join leaves tblOrder.AgencyID NULL.
const QString kAgencyKey =
    common::Case_When(QStringLiteral("tblOrder.AgencyID IS NULL"), QStringLiteral("0"),
                      QStringLiteral("tblOrder.AgencyID"));
// A payment with OrderID 0 belongs to no order, so the joins find no agency name for it and the
// fixed text stands in. kMiscRef does the same for the order reference.
const QString kMiscName =
    common::Case_When(QStringLiteral("tblOrderPayments.OrderID = 0"), QStringLiteral("'Misc Cash'"),
                      QStringLiteral("tblAgency.AgencyName"));
const QString kMiscRef =
    common::Case_When(QStringLiteral("tblOrderPayments.OrderID = 0"), QStringLiteral("'Misc Cash'"),
                      QStringLiteral("tblOrder.OrderRef"));
// An agency without a parent counts as its own. Agency 12 with parent NULL or 0 gives 12, and
// agency 15 with parent 12 gives 12 too, so both fall into one group. Only one level is followed.
const QString kParent = common::Case_When(
    QStringLiteral("tblAgency.ParentAgencyID IS NULL OR tblAgency.ParentAgencyID = 0"),
    QStringLiteral("tblAgency.AgencyID"), QStringLiteral("tblAgency.ParentAgencyID"));
// Left joins keep payments that have no order. The statements below select nothing from
// tblWarehouse, but the join lets a filter name its columns. The closing space is needed because
// WHERE or GROUP BY follows directly.
const QString kPayJoins = QStringLiteral(
    "FROM tblOrderPayments LEFT JOIN tblOrder ON tblOrderPayments.OrderID = tblOrder.OrderID "
    "LEFT JOIN tblAgency ON tblOrder.AgencyID = tblAgency.AgencyID LEFT JOIN tblWarehouse "
    "ON tblOrder.WarehouseID = tblWarehouse.WarehouseID ");

// The five aging columns: the balance of an invoice falls in the bucket of its age in days.
QString buckets(const QDate &today)
{
    // In PostgreSQL one date minus another is a whole number of days. Age 30 is still "Current"
    // and 31 is "Over 30"; a pick-up date after `today` gives a negative age and is "Current" as
    // well. Without a pick-up date no condition holds, so the balance is in "Total Due" but in no
    // bucket.
    const QString age = QStringLiteral("(%1::date - tblOrder.PickUpDate::date)")
                            .arg(sql::date(today));
    const struct
    {
        const char *name;
        // The ranges must neither overlap nor leave gaps, or a balance would be counted twice or
        // not at all. QString::arg replaces every %1, so a single call fills both halves of a
        // condition.
        const char *condition;
    } rows[] = {{"Current", "%1<=30"},
                {"Over 30", "%1>30 AND %1<=60"},
                {"Over 60", "%1>60 AND %1<=90"},
                {"Over 90", "%1>90 AND %1<=120"},
                {"Over 120", "%1>120"}};
    QStringList out;
    for (const auto &r : rows)
        out << QStringLiteral("Sum(%1) AS \"%2\"")
                   .arg(common::Case_When(QString::fromLatin1(r.condition).arg(age),
                                          QStringLiteral("tblOrder.Balance"), QStringLiteral("0")),
                        QLatin1String(r.name));
    // No comma follows the last column, so the text has to end a select list, with FROM right
    // after it.
    return out.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

} // namespace

// The key is compared exactly, including case. `today` matters only to the two summaries with
// aging columns, and `grantsProjects` only to "ARDepositApply".
QString ARListSQL(const QString &key, const QString &filter, bool grantsProjects,
                  const QDate &today)
{
    // An empty filter drops the WHERE clause altogether, so the statement then covers all rows.
    const QString w = filter.isEmpty() ? QString()
                                       : QStringLiteral("WHERE ") + filter + QLatin1Char(' ');
    // One row for each parent agency, with the balances of its agencies added up. HAVING tests the
    // sum: agencies at 50 and -50 under one parent cancel out and the parent is not listed.
    if (key == QLatin1String("AROpenSummary"))
        return QStringLiteral("SELECT ") + kParent
               + QStringLiteral(" AS AgencyID, Sum(tblOrder.Balance) AS \"Total Due\", ")
               + buckets(today)
               + QStringLiteral("FROM tblOrder LEFT JOIN tblAgency ON tblOrder.AgencyID = "
                                "tblAgency.AgencyID ")
               + w + QStringLiteral(" GROUP BY ") + kParent
               + QStringLiteral(" HAVING Sum(tblOrder.Balance)<>0");
    // Splits the summary by agency, with the parent computed by the same expression so that the
    // rows can be matched to it. Here HAVING tests each agency alone: agencies at 50 and -50 both
    // appear although their parent's total is 0. A plain column added to the select list must be
    // added to GROUP BY too.
    if (key == QLatin1String("AROpenSummaryAgency"))
        return QStringLiteral("SELECT tblOrder.AgencyID, tblAgency.AgencyRef AS \"Reference\", "
                              "tblAgency.AgencyName AS \"Name\", ")
               + kParent
               + QStringLiteral(" AS ParentAgencyID, tblAgency.CreditLimit AS \"Credit Limit\", "
                                "Sum(tblOrder.Balance) AS \"Total Due\", ")
               + buckets(today)
               + QStringLiteral("FROM tblOrder LEFT JOIN tblAgency ON tblOrder.AgencyID = "
                                "tblAgency.AgencyID ")
               + w + QStringLiteral("GROUP BY ") + kParent
               + QStringLiteral(", tblOrder.AgencyID, tblAgency.AgencyRef, tblAgency.AgencyName, "
                                "tblAgency.CreditLimit HAVING Sum(tblOrder.Balance)<>0");
    if (key == QLatin1String("AROpenOrders"))
        return QStringLiteral(
                   "SELECT AgencyID, OrderID, OrderRef AS Invoice, PickUpDate AS \"Invoice "
                   "Date\", SumPCost AS \"Purchase Cost\", SumSFee AS \"Service Fee\", "
                   "SumMiscCost AS \"Misc Cost\", SumPCost + SumSFee + SumMiscCost AS \"Invoice "
                   "Total\", SumPCostGrant + SumSFeeGrant + SumMiscCostGrant AS \"Total "
                   "Grants\", LastPayment, SumPayments AS \"Total Payments\", Balance, CASE WHEN "
                   "PickedUp <> 0 THEN 'Y' ELSE 'N' END AS \"Confirmed\" FROM tblOrder ")
               + (filter.isEmpty() ? QStringLiteral("WHERE Balance<>0 ")
                                   : w + QStringLiteral(" AND Balance<>0 "));
    // This key, "ARGrantPayMisc" and "AROtherPay" return the same five columns in the same order,
    // so what was paid on an order reads alike whether it came from a grant or a payment. Keep the
    // three in step when changing a column.
    if (key == QLatin1String("ARGrantPayDet"))
        return QStringLiteral(
                   "SELECT tblOrderDet.OrderID, 'Grant' AS \"Pay Type\", tblGrant.GrantRef AS "
                   "\"Reference\", tblGrant.Effective AS \"Date\", tblOrderDetGrant.Applied AS "
                   "\"Amount\" FROM (tblOrderDetGrant LEFT JOIN tblOrderDet ON "
                   "tblOrderDetGrant.OrderDetID = tblOrderDet.OrderDetID) LEFT JOIN tblGrant ON "
                   "tblOrderDetGrant.GrantID = tblGrant.GrantID ")
               + w;
    if (key == QLatin1String("ARGrantPayMisc"))
        return QStringLiteral(
                   "SELECT tblOrderMisc.OrderID, 'Grant Misc' AS \"Pay Type\", tblGrant.GrantRef "
                   "AS \"Reference\", tblGrant.Effective AS \"Date\", tblOrderMiscGrant.Applied "
                   "AS \"Amount\" FROM (tblOrderMiscGrant LEFT JOIN tblOrderMisc ON "
                   "tblOrderMiscGrant.OrderMiscID = tblOrderMisc.OrderMiscID) LEFT JOIN tblGrant "
                   "ON tblOrderMiscGrant.GrantID = tblGrant.GrantID ")
               + w;
    if (key == QLatin1String("AROtherPay"))
        return QStringLiteral("SELECT OrderID, 'Payment' AS \"Pay Type\", CheckNo AS "
                              "\"Reference\", PayDate AS \"Date\", Amount FROM tblOrderPayments ")
               + w;
    // The ledger keys share nine columns in one order. An invoice of 120 fills "Inv/Adj Amt" with
    // 120 and leaves the other amount 0, while a payment of 50 does the reverse. The casts give
    // the constant columns a definite type, where a bare 0 would be an integer.
    if (key == QLatin1String("ARLedgerOrder"))
        return QStringLiteral(
                   "SELECT AgencyID, OrderID, 'Invoice' AS \"Transaction\", PickUpDate AS "
                   "\"Date\", OrderRef AS Invoice, ''::citext AS \"Reference\", (SumPCost + "
                   "SumSFee + SumMiscCost) AS \"Inv/Adj Amt\", 0::numeric AS \"Pmt/Grnt Amt\", "
                   "ContactName AS \"Ordered By\" FROM tblOrder ")
               + w;
    // Order lines and miscellaneous lines differ only in their tables and link column, so one text
    // serves both keys.
    if (key == QLatin1String("ARLedgerGrantOrder") || key == QLatin1String("ARLedgerGrantMisc")) {
        const bool misc = key == QLatin1String("ARLedgerGrantMisc");
        const QString line = misc ? QStringLiteral("tblOrderMisc") : QStringLiteral("tblOrderDet");
        const QString grant =
            misc ? QStringLiteral("tblOrderMiscGrant") : QStringLiteral("tblOrderDetGrant");
        const QString link = misc ? QStringLiteral("OrderMiscID") : QStringLiteral("OrderDetID");
        // The right joins start from the applied grants and keep one whose line or order is not
        // found. Amounts of the same grant on one order are added, so 30 and 20 become a single
        // row of 50. The filter is appended after arg has run, so a pattern such as '%1' inside it
        // is left alone.
        return QStringLiteral(
                   "SELECT tblOrder.AgencyID, %1.OrderID, 'Grant' AS \"Transaction\", "
                   "tblOrder.PickUpDate AS \"Date\", tblOrder.OrderRef AS Invoice, "
                   "tblGrant.GrantRef AS \"Reference\", 0::numeric AS \"Inv/Adj Amt\", "
                   "SUM(%2.Applied) AS \"Pmt/Grnt Amt\", ''::citext AS \"Ordered By\" "
                   "FROM ((tblOrder RIGHT JOIN %1 ON tblOrder.OrderID = %1.OrderID) "
                   "RIGHT JOIN (%2 LEFT JOIN tblGrant ON %2.GrantID = tblGrant.GrantID) "
                   "ON %1.%3 = %2.%3) ")
                   .arg(line, grant, link)
               + w
               + QStringLiteral("GROUP BY tblOrder.AgencyID, %1.OrderID, tblOrder.PickUpDate, "
                                "tblOrder.OrderRef, tblGrant.GrantRef ")
                     .arg(line);
    }
    // Not grouped: each payment is a ledger row of its own. A payment without an order stays in,
    // with a NULL agency and invoice.
    if (key == QLatin1String("ARLedgerPayment"))
        return QStringLiteral(
                   "SELECT tblOrder.AgencyID, tblOrderPayments.OrderID, 'Payment' AS "
                   "\"Transaction\", tblOrderPayments.PayDate AS \"Date\", tblOrder.OrderRef AS "
                   "Invoice, tblOrderPayments.CheckNo AS \"Reference\", 0::numeric AS \"Inv/Adj "
                   "Amt\", tblOrderPayments.Amount AS \"Pmt/Grnt Amt\", ''::citext AS \"Ordered "
                   "By\" FROM (tblOrderPayments LEFT JOIN tblOrder ON tblOrderPayments.OrderID = "
                   "tblOrder.OrderID) ")
               + w;
    // The closed flag is part of the grouping, so a partly posted deposit shows as two rows: with
    // 100 posted and 40 not, one row has 100 and ARClosed 1, the other 40 and ARClosed 0.
    if (key == QLatin1String("ARDeposit"))
        return QStringLiteral("SELECT tblOrderPayments.PayDate AS \"Deposit Date\", "
                              "tblOrderPayments.DepositRef AS \"Deposit No\", "
                              "SUM(tblOrderPayments.Discount) AS \"Discount Taken\", "
                              "Sum(tblOrderPayments.Amount) AS \"Deposit Amount\", ")
               + kClosed + QStringLiteral(" AS ARClosed, tblOrderPayments.GLAcctID AS \"Cash "
                                          "Account\" ")
               + kPayJoins + w
               + QStringLiteral("GROUP BY tblOrderPayments.PayDate, tblOrderPayments.DepositRef, ")
               + kClosed + QStringLiteral(", tblOrderPayments.GLAcctID");
    // Divides a deposit by check and agency, so a check that pays orders of two agencies gives two
    // rows. The name expression has to be repeated in GROUP BY because it depends on OrderID,
    // which is not grouped itself.
    if (key == QLatin1String("ARDepositChecks"))
        return QStringLiteral("SELECT tblOrderPayments.PayDate AS \"Deposit Date\", "
                              "tblOrderPayments.DepositRef AS \"Deposit No\", "
                              "tblOrderPayments.CheckNo AS \"Check No\", ")
               + kAgencyKey + QStringLiteral(" AS AgencyID, tblAgency.AgencyRef AS Agency, ")
               + kMiscName
               + QStringLiteral(" AS \"Agency Name\", SUM(tblOrderPayments.Discount) AS "
                                "Discount, Sum(tblOrderPayments.Amount) AS Amount, ")
               + kClosed
               + QStringLiteral(" AS ARClosed, tblOrderPayments.GLAcctID AS \"Cash Account\" ")
               + kPayJoins + w
               + QStringLiteral("GROUP BY tblOrderPayments.PayDate, tblOrderPayments.DepositRef, "
                                "tblOrderPayments.CheckNo, tblOrder.AgencyID, "
                                "tblAgency.AgencyRef, ")
               + kMiscName + QStringLiteral(", ") + kClosed
               + QStringLiteral(", tblOrderPayments.GLAcctID ");
    // The lowest level, with one row per payment and no sums. DateID, DepositID and CheckID carry
    // the values that the check list groups by. The optional grant and project columns begin with
    // a comma, as they extend a select list that is already complete.
    if (key == QLatin1String("ARDepositApply"))
        return QStringLiteral("SELECT tblOrderPayments.PaymentID, tblOrderPayments.OrderID, "
                              "tblOrderPayments.PayDate AS DateID, tblOrderPayments.DepositRef "
                              "AS DepositID, tblOrderPayments.CheckNo AS CheckID, ")
               + kMiscRef
               + QStringLiteral(" AS \"Order Ref\", tblOrder.EnteredDate AS \"Order Date\", "
                                "tblOrderPayments.Comment, tblOrderPayments.Discount, "
                                "tblOrderPayments.Amount, ")
               + kAgencyKey + QStringLiteral(" AS AgencyID, ") + kClosed
               + QStringLiteral(" AS ARClosed, tblOrderPayments.GLAcctID AS \"Cash Account\", "
                                "tblOrderPayments.GLARAcct AS \"AR Account\" ")
               + (grantsProjects ? QStringLiteral(", tblOrderPayments.GrantID AS \"Grant\", "
                                                  "tblOrderPayments.ProjectID AS Project ")
                                 : QString())
               + kPayJoins + w;
    return {};
}

QString cashReceiptsFilter(int tab, const QDate &today)
{
    // The parentheses are needed because each tab adds further conditions with AND; without them,
    // payments with CreditRecord 0 would pass whatever their posting state or date.
    const QString cash = QStringLiteral("(tblOrderPayments.CreditRecord = 0 OR "
                                        "tblOrderPayments.OrderID = 0) ");
    // Tab 0 lists what is not fully posted, whatever its date. A difference in the amount or in
    // the discount is enough.
    if (tab == 0)
        return cash + QStringLiteral("AND (tblOrderPayments.Amount <> tblOrderPayments.PostedAmount "
                                     "OR tblOrderPayments.Discount <> "
                                     "tblOrderPayments.PostedDiscount) ");
    const QString posted = cash + QStringLiteral("AND tblOrderPayments.Amount = "
                                                 "tblOrderPayments.PostedAmount AND "
                                                 "tblOrderPayments.Discount = "
                                                 "tblOrderPayments.PostedDiscount ");
    // Each tab includes its older limit and leaves out its newer one, so none overlap: a payment
    // 90 days old is on tab 1, 91 and 180 days on tab 2, 181 and 365 days on tab 3. Posted
    // payments older than 365 days are on no tab.
    auto d = [&](int days) { return sql::date(today.addDays(-days)); };
    switch (tab) {
    case 1:
        return posted + QStringLiteral("AND tblOrderPayments.PayDate >= ") + d(90);
    case 2:
        return posted + QStringLiteral("AND tblOrderPayments.PayDate < ") + d(90)
               + QStringLiteral(" AND tblOrderPayments.PayDate >= ") + d(180);
    case 3:
        return posted + QStringLiteral("AND tblOrderPayments.PayDate < ") + d(180)
               + QStringLiteral(" AND tblOrderPayments.PayDate >= ") + d(365);
    // ARListSQL takes an empty filter as no restriction, so passing this result on lists payments
    // of every kind and age.
    default:
        return {};
    }
}

} // namespace quiv::desk::finance::cash
