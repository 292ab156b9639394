#include "desk/agencies/lists/AgencyListQueries.h"

#include "dataserver/SqlLiteral.h"

namespace quiv::desk::agencies::lists {

QString activeAgenciesSQL(const QString &customerType)
{
    if (customerType == QLatin1String("KELM"))
        return QStringLiteral("SELECT * FROM procAgencysAgencysKELM()");
    // The interop list shows one level: the agencies without a parent agency.
    return QStringLiteral("SELECT * FROM procAgencysAgencys('Parent')");
}

QString inactiveAgenciesSQL() { return QStringLiteral("SELECT * FROM procAgencysAgencysInactive()"); }

QString receivableAgenciesSQL()
{
    return openSummaryByAgencySQL(QStringLiteral(" tblOrder.PickedUp <> 0 "));
}

QString activeAgenciesAllFieldsSQL()
{
    return QStringLiteral("SELECT * FROM uqryAgency_Basic WHERE Inactive = 0");
}

QString agencyUserGroupsSQL(long agencyID)
{
    return QStringLiteral("SELECT * FROM qryUserDefAgency1 WHERE AgencyID = ")
           + sql::number(qint64(agencyID));
}

namespace {

// The ageing sums of the balances by the days since pickup; an order without a pickup date
// counts as current.
QString ageing()
{
    const QString age = QStringLiteral("(CURRENT_DATE - COALESCE(tblOrder.PickUpDate, "
                                       "LOCALTIMESTAMP)::date)");
    auto bucket = [&](const QString &test, const char *caption) {
        return QStringLiteral("SUM(CASE WHEN %1 THEN tblOrder.Balance ELSE 0 END) AS \"%2\"")
            .arg(test, QLatin1String(caption));
    };
    return QStringList{
        bucket(age + QStringLiteral(" <= 30"), "Current"),
        bucket(age + QStringLiteral(" > 30 AND ") + age + QStringLiteral(" <= 60"), "Over 30"),
        bucket(age + QStringLiteral(" > 60 AND ") + age + QStringLiteral(" <= 90"), "Over 60"),
        bucket(age + QStringLiteral(" > 90 AND ") + age + QStringLiteral(" <= 120"), "Over 90"),
        bucket(age + QStringLiteral(" > 120"), "Over 120")}
        .join(QStringLiteral(", "));
}

QString where(const QString &condition)
{
    return condition.trimmed().isEmpty() ? QString()
                                         : QStringLiteral("WHERE ") + condition
                                               + QStringLiteral(" ");
}

const QString kTopAgency = QStringLiteral(
    "CASE WHEN COALESCE(tblAgency.ParentAgencyID, 0) = 0 THEN tblAgency.AgencyID "
    "ELSE tblAgency.ParentAgencyID END");

} // namespace

QString openSummarySQL(const QString &condition)
{
    return QStringLiteral("SELECT %1 AS AgencyID, SUM(tblOrder.Balance) AS \"Total Due\", %2 "
                          "FROM tblOrder LEFT JOIN tblAgency ON tblAgency.AgencyID = "
                          "tblOrder.AgencyID %3GROUP BY %1 HAVING SUM(tblOrder.Balance) <> 0")
        .arg(kTopAgency, ageing(), where(condition));
}

QString openOrdersSQL()
{
    return QStringLiteral(
        "SELECT tblOrder.AgencyID, tblOrder.OrderID, tblOrder.OrderRef AS \"Invoice\", "
        "tblOrder.PickUpDate AS \"Invoice Date\", tblOrder.SumPCost AS \"Purchase Cost\", "
        "tblOrder.SumSFee AS \"Service Fee\", tblOrder.SumMiscCost AS \"Misc Cost\", "
        "COALESCE(tblOrder.SumPCost, 0) + COALESCE(tblOrder.SumSFee, 0) + "
        "COALESCE(tblOrder.SumMiscCost, 0) AS \"Invoice Total\", "
        "COALESCE(tblOrder.SumPCostGrant, 0) + COALESCE(tblOrder.SumSFeeGrant, 0) + "
        "COALESCE(tblOrder.SumMiscCostGrant, 0) AS \"Total Grants\", tblOrder.LastPayment, "
        "tblOrder.SumPayments AS \"Total Payments\", tblOrder.Balance, "
        "CASE WHEN tblOrder.PickedUp <> 0 THEN 'Y' ELSE 'N' END AS \"Confirmed\" "
        "FROM tblOrder WHERE tblOrder.Balance <> 0");
}

QString orderPaymentsSQL()
{
    return QStringLiteral(
        "SELECT g.OrderID, 'Grant' AS \"Pay Type\", tblGrant.GrantRef AS \"Reference\", "
        "tblGrant.Effective AS \"Date\", g.Applied AS \"Amount\" FROM tblOrderDetGrant g "
        "LEFT JOIN tblGrant ON tblGrant.GrantID = g.GrantID UNION ALL "
        "SELECT m.OrderID, 'Grant Misc', tblGrant.GrantRef, tblGrant.Effective, m.Applied "
        "FROM tblOrderMiscGrant m LEFT JOIN tblGrant ON tblGrant.GrantID = m.GrantID "
        "UNION ALL SELECT p.OrderID, 'Payment', p.CheckNo, p.PayDate, p.Amount "
        "FROM tblOrderPayments p");
}

QString agencyOpenItemsSQL(long agencyID)
{
    const QString id = sql::number(qint64(agencyID));
    const QString family = QStringLiteral("tblOrder.PickedUp <> 0 AND (tblAgency.AgencyID = %1 "
                                          "OR tblAgency.ParentAgencyID = %1)")
                               .arg(id);
    return QStringLiteral("SHAPE {") + openSummarySQL(family)
           + QStringLiteral("} AS ParentIDID APPEND ((SHAPE {") + openSummaryByAgencySQL(family)
           + QStringLiteral("}  AS AgencysIDID APPEND ((SHAPE {") + openOrdersSQL()
           + QStringLiteral("}  AS OrdersIDID APPEND ({") + orderPaymentsSQL()
           + QStringLiteral("}  AS OtherPayIDID RELATE 'OrderID' TO 'OrderID') AS OtherPayIDID) "
                            "AS OrdersIDID RELATE 'AgencyID' TO 'AgencyID') AS OrdersIDID) "
                            "RELATE 'AgencyID' TO 'ParentAgencyID') AS TopIDID");
}

QString agencyLedgerSQL(long agencyID)
{
    const QString id = sql::number(qint64(agencyID));
    return QStringLiteral(
               "SELECT o.AgencyID, o.OrderID, 'Invoice' AS \"Transaction\", o.PickUpDate AS "
               "\"Date\", o.OrderRef AS \"Invoice\", ''::citext AS \"Reference\", "
               "COALESCE(o.SumPCost, 0) + COALESCE(o.SumSFee, 0) + COALESCE(o.SumMiscCost, 0) "
               "AS \"Inv/Adj Amt\", 0::numeric(19,4) AS \"Pmt/Grnt Amt\", o.EnteredBy AS "
               "\"Ordered By\" FROM tblOrder o WHERE o.AgencyID = %1 "
               "UNION ALL SELECT o.AgencyID, o.OrderID, 'Grant', g.GrantAppliedDate, "
               "o.OrderRef, tblGrant.GrantRef, 0, g.Applied, o.EnteredBy FROM tblOrderDetGrant g "
               "JOIN tblOrder o ON o.OrderID = g.OrderID LEFT JOIN tblGrant ON tblGrant.GrantID "
               "= g.GrantID WHERE o.AgencyID = %1 "
               "UNION ALL SELECT o.AgencyID, o.OrderID, 'Grant Misc', m.GrantAppliedDate, "
               "o.OrderRef, tblGrant.GrantRef, 0, m.Applied, o.EnteredBy FROM tblOrderMiscGrant "
               "m JOIN tblOrder o ON o.OrderID = m.OrderID LEFT JOIN tblGrant ON "
               "tblGrant.GrantID = m.GrantID WHERE o.AgencyID = %1 "
               "UNION ALL SELECT o.AgencyID, o.OrderID, 'Payment', p.PayDate, o.OrderRef, "
               "p.CheckNo, 0, p.Amount, o.EnteredBy FROM tblOrderPayments p JOIN tblOrder o "
               "ON o.OrderID = p.OrderID WHERE o.AgencyID = %1")
        .arg(id);
}

QString openSummaryByAgencySQL(const QString &condition)
{
    return QStringLiteral(
               "SELECT tblAgency.AgencyID, tblAgency.AgencyRef AS \"Reference\", "
               "tblAgency.AgencyName AS \"Name\", CASE WHEN COALESCE(tblAgency.ParentAgencyID, "
               "0) = 0 THEN tblAgency.AgencyID ELSE tblAgency.ParentAgencyID END AS "
               "ParentAgencyID, tblAgency.CreditLimit AS \"Credit Limit\", "
               "SUM(tblOrder.Balance) AS \"Total Due\", %1 "
               "FROM tblOrder LEFT JOIN tblAgency ON tblAgency.AgencyID = tblOrder.AgencyID "
               "%2GROUP BY tblAgency.AgencyID, tblAgency.AgencyRef, tblAgency.AgencyName, "
               "tblAgency.ParentAgencyID, tblAgency.CreditLimit "
               "HAVING SUM(tblOrder.Balance) <> 0")
        .arg(ageing(), where(condition));
}

} // namespace quiv::desk::agencies::lists
