#include "dataserver/review/LimitRules.h"

#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "platform/text/TextFormats.h"

#include <cmath>

namespace quiv::review::limits {

namespace {

long wholeNumber(double value)
{
    return long(std::nearbyint(value)); // the default rounding mode: halves to even
}

using text::plainNumber;

// What an order counts toward its agency's credit and monthly limits: cost, fee and misc charges
// less the grants on cost and fee. An empty sum is nothing of its part, so the rest of the
// order still counts.
const QString kOrderNet = QStringLiteral(
    "((COALESCE(o.SumSFee, 0) + COALESCE(o.SumMiscCost, 0) + COALESCE(o.SumPCost, 0)) - "
    "(COALESCE(o.SumPCostGrant, 0) + COALESCE(o.SumSFeeGrant, 0)))");

} // namespace

// An agency's amount under a limit is the amount of its pantry size plus that of its on-site
// size, on purpose: 10 for a pantry size and 10 for an on-site size let an agency of both sizes
// receive 20. The limit window says so under its amounts.
long LimitRow::total() const { return wholeNumber(pantryAmount + onSiteAmount); }

bool LimitRow::inForce(const QDateTime &pickUpDate) const
{
    if (!useDates)
        return true;
    if (!pickUpDate.isValid())
        return false;
    if (effectiveDate.isValid() && effectiveDate > pickUpDate)
        return false;
    if (expirationDate.isValid() && expirationDate < QDateTime(pickUpDate.date(), QTime(0, 0)))
        return false;
    return true;
}

PgConnection::Statement distributionLimitsStatement(long productID, long productCatID,
                                                    const AgencySizes &sizes)
{
    return {
        QStringLiteral(
            "SELECT l.LimitID, l.LimitType, l.CategoryLimitType, l.EffectiveDate, "
            "l.ExpirationDate, l.UseDates <> 0 AS UseDates, l.AllowOverLimit <> 0 AS AllowOver, "
            "l.UseCurrentMonth <> 0 AS UseMonth, COALESCE(l.ProductID, 0) AS ProductID, "
            "l.ProductCatID, "
            "COALESCE(SUM(CASE WHEN d.CodeTypeID = 'AgPsz' AND d.CodeID = $3 THEN d.Amount "
            "ELSE 0 END), 0) AS PantryAmount, "
            "COALESCE(SUM(CASE WHEN d.CodeTypeID = 'AgSsz' AND d.CodeID = $4 THEN d.Amount "
            "ELSE 0 END), 0) AS OnSiteAmount "
            "FROM tblLimit l JOIN tblLimitDet d ON d.LimitID = l.LimitID "
            "WHERE l.ProductCatID = $2 AND (l.ProductID = $1 OR COALESCE(l.ProductID, 0) = 0) "
            "GROUP BY l.LimitID ORDER BY l.LimitID"),
        {qint64(productID), qint64(productCatID), sizes.pantrySizeID, sizes.onSiteSizeID}};
}

QList<LimitRow> distributionLimits(PgConnection &c, long productID, long productCatID,
                                   const AgencySizes &sizes)
{
    const PgConnection::Statement st = distributionLimitsStatement(productID, productCatID, sizes);
    return distributionLimitsOf(c.queryPrepared(st.sql, st.params));
}

QList<LimitRow> distributionLimitsOf(Recordset r)
{
    QList<LimitRow> rows;
    for (; !r.eof(); r.MoveNext()) {
        LimitRow row;
        row.limitID = long(r["LimitID"].toLong());
        row.limitType = r["LimitType"].toString();
        row.categoryLimitType = r["CategoryLimitType"].toString();
        row.effectiveDate = r["EffectiveDate"].isNull() ? QDateTime() : r["EffectiveDate"].toDate();
        row.expirationDate =
            r["ExpirationDate"].isNull() ? QDateTime() : r["ExpirationDate"].toDate();
        row.useDates = r["UseDates"].toBool();
        row.allowOverLimit = r["AllowOver"].toBool();
        row.useCurrentMonth = r["UseMonth"].toBool();
        row.productID = long(r["ProductID"].toLong());
        row.productCatID = long(r["ProductCatID"].toLong());
        row.pantryAmount = r["PantryAmount"].toDouble();
        row.onSiteAmount = r["OnSiteAmount"].toDouble();
        rows << row;
    }
    return rows;
}

long usedQuantity(PgConnection &c, const LimitRow &limit, long productID, const UsedScope &scope)
{
    if (limit.limitType.compare(QStringLiteral("Period"), Qt::CaseInsensitive) != 0)
        return 0;
    QString sql = QStringLiteral(
        "SELECT SUM(d.Quantity) FROM tblOrderDet d JOIN tblOrder o ON o.OrderID = d.OrderID "
        "WHERE o.AgencyID = $1 AND d.ProductCatID = $2 AND d.OrderDetID <> $3 "
        "AND o.OrderID <> $4");
    QList<Variant> params{qint64(scope.agencyID), qint64(limit.productCatID),
                          qint64(scope.excludeOrderDetID), qint64(scope.excludeOrderID)};
    if (!limit.isCategoryLimit()) {
        sql += QStringLiteral(" AND d.ProductID = $5");
        params << qint64(productID);
    }
    QDate from, to;
    if (limit.useCurrentMonth && scope.pickUpDate.isValid()) {
        from = QDate(scope.pickUpDate.date().year(), scope.pickUpDate.date().month(), 1);
        to = from.addMonths(1).addDays(-1);
    } else if (limit.useDates) {
        from = limit.effectiveDate.date();
        to = limit.expirationDate.date();
    }
    // Whole days, both ends included, whatever time of day a pickup carries.
    if (from.isValid()) {
        params << QDateTime(from, QTime(0, 0));
        sql += QStringLiteral(" AND o.PickUpDate >= ") + sql::placeholder(params.size());
    }
    if (to.isValid()) {
        params << QDateTime(to.addDays(1), QTime(0, 0));
        sql += QStringLiteral(" AND o.PickUpDate < ") + sql::placeholder(params.size());
    }
    const Variant sum = c.queryPrepared(sql, params).Fields(0);
    return sum.isNull() ? 0 : long(sum.toLong());
}

long LimitVerdict::left() const { return std::max(0L, limit.total() - used); }

QString LimitVerdict::describe(const AgencySizes &sizes) const
{
    const QString crlf = QStringLiteral("\r\n");
    const double total = limit.pantryAmount + limit.onSiteAmount;
    return (limit.isCategoryLimit() ? QStringLiteral("For Category: ")
                                    : QStringLiteral("For Product: "))
           + crlf + QStringLiteral("Pantry Size: ") + sizes.pantrySizeID + QStringLiteral(" =  ")
           + plainNumber(limit.pantryAmount) + crlf + QStringLiteral("On Site Size: ")
           + sizes.onSiteSizeID + QStringLiteral(" =  ") + plainNumber(limit.onSiteAmount) + crlf
           + crlf + QStringLiteral("Total = ") + plainNumber(total) + crlf
           + QStringLiteral("Used = ") + QString::number(used) + crlf
           + QStringLiteral("Available = ") + plainNumber(total - double(used)) + crlf;
}

QList<LimitVerdict> overLimits(PgConnection &c, long productID, long productCatID, long quantity,
                               const AgencySizes &sizes, const UsedScope &scope)
{
    QList<LimitVerdict> over;
    for (const LimitRow &row : distributionLimits(c, productID, productCatID, sizes)) {
        if (!row.inForce(scope.pickUpDate))
            continue;
        LimitVerdict v;
        v.limit = row;
        v.quantity = quantity;
        v.used = usedQuantity(c, row, productID, scope);
        if (v.over())
            over << v;
    }
    return over;
}

long allocationLimit(PgConnection &c, long productID, long agencyID, long warehouseID,
                     const QDateTime &pickUpDate, long orderDetID)
{
    const Variant v = c.queryPrepared(QStringLiteral("SELECT Get_Alloc_Limit($1, $2, $3, $4, $5)"),
                                      {qint64(productID), qint64(agencyID), qint64(warehouseID),
                                       Variant::dateOrNull(pickUpDate), qint64(orderDetID)})
                          .Fields(0);
    return v.isNull() ? -1 : long(v.toLong());
}

std::optional<long> systemOrderLimit(PgConnection &c, const AgencySizes &sizes)
{
    const Variant v =
        c.queryPrepared(
             QStringLiteral("SELECT SUM(d.Amount) FROM tblLimit l JOIN tblLimitDet d "
                            "ON d.LimitID = l.LimitID WHERE l.LimitType = 'System Order' "
                            "AND (d.CodeID = $1 OR d.CodeID = $2)"),
             {sizes.pantrySizeID, sizes.onSiteSizeID})
            .Fields(0);
    if (v.isNull())
        return std::nullopt;
    return long(v.toLong());
}

GoverningLimits governingLimits(PgConnection &c, long orderID)
{
    Recordset r = c.queryPrepared(
        QStringLiteral("SELECT CASE WHEN p.AgencyID IS NULL THEN a.AgencyID ELSE p.AgencyID END, "
                       "CASE WHEN p.AgencyID IS NULL THEN a.CreditLimit ELSE p.CreditLimit END, "
                       "CASE WHEN p.AgencyID IS NULL THEN a.Balance ELSE p.Balance END, "
                       "CASE WHEN p.AgencyID IS NULL THEN a.MonthlyCreditLimit "
                       "ELSE p.MonthlyCreditLimit END, "
                       "CASE WHEN p.AgencyID IS NULL THEN a.MonthlyWeightLimit "
                       "ELSE p.MonthlyWeightLimit END "
                       "FROM tblOrder o JOIN tblAgency a ON a.AgencyID = o.AgencyID "
                       "LEFT JOIN tblAgency p ON p.AgencyID = a.ParentAgencyID "
                       "AND COALESCE(a.ParentAgencyID, 0) <> 0 WHERE o.OrderID = $1"),
        {qint64(orderID)});
    GoverningLimits g;
    if (r.eof())
        return g;
    g.agencyID = long(r.Fields(0).toLong());
    g.creditLimit = r.Fields(1);
    g.balance = r.Fields(2);
    g.monthlyCreditLimit = r.Fields(3);
    g.monthlyWeightLimit = r.Fields(4);
    return g;
}

// The orders booked under the agency's own key, through the (AgencyID, PickUpDate) index.
MonthTotals monthTotals(PgConnection &c, long governingAgencyID, const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    Recordset r = c.queryPrepared(
        QStringLiteral("SELECT SUM(") + kOrderNet
            + QStringLiteral("), SUM(o.SumWeight) FROM tblOrder o "
                             "WHERE o.AgencyID = $1 AND o.PickUpDate >= $2 AND o.PickUpDate < $3"),
        {qint64(governingAgencyID), QDateTime(first, QTime(0, 0)),
         QDateTime(first.addMonths(1), QTime(0, 0))});
    return MonthTotals{r.Fields(0), r.Fields(1)};
}

double orderNet(PgConnection &c, long orderID)
{
    return c
        .queryPrepared(QStringLiteral("SELECT ") + kOrderNet
                           + QStringLiteral(" FROM tblOrder o WHERE o.OrderID = $1"),
                       {qint64(orderID)})
        .Fields(0)
        .toDouble();
}

PgConnection::Statement agencyLimitsStatement(long orderID, const QDate &today)
{
    // governingLimits, monthTotals and orderNet in one statement: it runs at every line save.
    const QDate first(today.year(), today.month(), 1);
    static const QString text =
        QStringLiteral(
            "WITH g AS (SELECT CASE WHEN p.AgencyID IS NULL THEN a.AgencyID ELSE p.AgencyID END "
            "AS AgencyID, "
            "CASE WHEN p.AgencyID IS NULL THEN a.CreditLimit ELSE p.CreditLimit END AS "
            "CreditLimit, "
            "CASE WHEN p.AgencyID IS NULL THEN a.Balance ELSE p.Balance END AS Balance, "
            "CASE WHEN p.AgencyID IS NULL THEN a.MonthlyCreditLimit "
            "ELSE p.MonthlyCreditLimit END AS MonthlyCreditLimit, "
            "CASE WHEN p.AgencyID IS NULL THEN a.MonthlyWeightLimit "
            "ELSE p.MonthlyWeightLimit END AS MonthlyWeightLimit, ")
        + kOrderNet
        + QStringLiteral(
            " AS Net FROM tblOrder o JOIN tblAgency a ON a.AgencyID = o.AgencyID "
            "LEFT JOIN tblAgency p ON p.AgencyID = a.ParentAgencyID "
            "AND COALESCE(a.ParentAgencyID, 0) <> 0 WHERE o.OrderID = $1) "
            "SELECT g.AgencyID, g.CreditLimit, g.Balance, g.MonthlyCreditLimit, "
            "g.MonthlyWeightLimit, g.Net, m.Credit, m.Weight FROM g CROSS JOIN LATERAL "
            "(SELECT SUM(")
        + kOrderNet
        + QStringLiteral(") AS Credit, SUM(o.SumWeight) AS Weight "
                         "FROM tblOrder o WHERE o.AgencyID = g.AgencyID "
                         "AND o.PickUpDate >= $2 AND o.PickUpDate < $3) m");
    return {text,
            {qint64(orderID), QDateTime(first, QTime(0, 0)),
             QDateTime(first.addMonths(1), QTime(0, 0))}};
}

AgencyLimitState agencyLimitsOf(const Recordset &r)
{
    AgencyLimitState s;
    double net = 0;
    if (!r.eof()) { // no such order: no limit reached
        s.governing.agencyID = long(r.Fields(0).toLong());
        s.governing.creditLimit = r.Fields(1);
        s.governing.balance = r.Fields(2);
        s.governing.monthlyCreditLimit = r.Fields(3);
        s.governing.monthlyWeightLimit = r.Fields(4);
        net = r.Fields(5).toDouble();
        s.month = MonthTotals{r.Fields(6), r.Fields(7)};
    }
    const auto reached = [](const Variant &limit, const Variant &total) {
        return !limit.isNull() && !total.isNull() && limit.toDouble() != 0
               && limit.toDouble() <= total.toDouble();
    };
    s.overMonthlyCredit = reached(s.governing.monthlyCreditLimit, s.month.credit);
    s.overMonthlyWeight = reached(s.governing.monthlyWeightLimit, s.month.weight);
    const double limit = s.governing.creditLimit.toDouble();
    s.creditLeft = (limit - s.governing.balance.toDouble()) - net;
    s.overCredit = !s.governing.creditLimit.isNull() && limit != 0 && s.creditLeft < 0;
    return s;
}

AgencyLimitState agencyLimits(PgConnection &c, long orderID, const QDate &today)
{
    const PgConnection::Statement st = agencyLimitsStatement(orderID, today);
    return agencyLimitsOf(c.queryPrepared(st.sql, st.params));
}

} // namespace quiv::review::limits
