#pragma once

// The distribution, credit and monthly limits an order is held to. Shared by the order line
// window and the review of on-line orders: everything here reads, nothing writes or asks, so the
// callers choose their own questions and what a refusal does.
#include "dataserver/PgConnection.h"
#include "dataserver/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quiv::review::limits {

// The ordering agency's size codes, whose amounts a limit gives it.
struct AgencySizes
{
    QString pantrySizeID;
    QString onSiteSizeID;
};

// One product or category limit (tblLimit) with the agency's amounts under it.
struct LimitRow
{
    long limitID = 0;
    QString limitType; // "Period", "Order", or another type that counts like "Order"
    QString categoryLimitType;
    QDateTime effectiveDate;
    QDateTime expirationDate;
    bool useDates = false;
    bool allowOverLimit = false;
    bool useCurrentMonth = false;
    long productID = 0; // 0: the whole category
    long productCatID = 0;
    double pantryAmount = 0;
    double onSiteAmount = 0;

    bool isCategoryLimit() const { return productID == 0; }
    // PantryAmount + OnSiteAmount as a whole number (halves to even).
    long total() const;
    // In force on the pickup date: undated, or dated from on or before it to its day or later.
    bool inForce(const QDateTime &pickUpDate) const;
};

// The limits of a product in a category and those of the whole category, in LimitID order.
QList<LimitRow> distributionLimits(PgConnection &c, long productID, long productCatID,
                                   const AgencySizes &sizes);
// Its statement, for a caller that sends it with others, and the rows from its result.
PgConnection::Statement distributionLimitsStatement(long productID, long productCatID,
                                                    const AgencySizes &sizes);
QList<LimitRow> distributionLimitsOf(Recordset rows);

// What is already ordered under a limit. Every order of the agency counts whatever its state,
// narrowed to the limit's product for a product limit, to the calendar month of the pickup date
// with UseCurrentMonth, else to the limit's dates with UseDates. Leave out one line (the line
// being saved, whose new quantity is added on top) or one whole order (the order under review).
struct UsedScope
{
    long agencyID = 0;
    QDateTime pickUpDate;
    long excludeOrderDetID = 0;
    long excludeOrderID = 0;
};
long usedQuantity(PgConnection &c, const LimitRow &limit, long productID, const UsedScope &scope);

// One limit tested against a quantity.
struct LimitVerdict
{
    LimitRow limit;
    long used = 0;
    long quantity = 0;
    bool over() const { return quantity + used > limit.total(); }
    // The quantity the line may still take under this limit (never below 0).
    long left() const;
    // "For Category: ..." to "Available = ..." with its line breaks, as the messages show it.
    QString describe(const AgencySizes &sizes) const;
};

// Tests a line's quantity against every limit in force on the pickup date; the verdicts of the
// limits it is over, in limit order.
QList<LimitVerdict> overLimits(PgConnection &c, long productID, long productCatID, long quantity,
                               const AgencySizes &sizes, const UsedScope &scope);

// The allocation limit still open to a line (Get_Alloc_Limit): -1 none applies, 0 nothing may be
// ordered.
long allocationLimit(PgConnection &c, long productID, long agencyID, long warehouseID,
                     const QDateTime &pickUpDate, long orderDetID);

// The agency-wide 'System Order' amount of the agency's sizes; nullopt when there is none.
std::optional<long> systemOrderLimit(PgConnection &c, const AgencySizes &sizes);

// The agency whose credit and monthly limits govern an order: its own agency, or that agency's
// parent when it has one. Null values stay Null.
struct GoverningLimits
{
    long agencyID = 0;
    Variant creditLimit;
    Variant balance;
    Variant monthlyCreditLimit;
    Variant monthlyWeightLimit;
};
GoverningLimits governingLimits(PgConnection &c, long orderID);

// The orders booked under the governing agency's own key (a child agency's orders never count)
// with a pickup date in the month of `today`: their net cost (cost, fee and misc less grants) and
// weight; Null when none.
struct MonthTotals
{
    Variant credit;
    Variant weight;
};
MonthTotals monthTotals(PgConnection &c, long governingAgencyID, const QDate &today);

// The order's net cost: (SumSFee + SumMiscCost + SumPCost) - (SumPCostGrant + SumSFeeGrant),
// an empty sum counting 0 of its own part (so also in the month totals and the limits).
double orderNet(PgConnection &c, long orderID);

// Which of the agency limits an order is over. A limit that is 0 or Null is never reached; a
// monthly total equal to its limit is over; the credit left must not fall below 0.
struct AgencyLimitState
{
    bool overMonthlyCredit = false;
    bool overMonthlyWeight = false;
    bool overCredit = false;
    double creditLeft = 0;
    GoverningLimits governing;
    MonthTotals month;
};
AgencyLimitState agencyLimits(PgConnection &c, long orderID, const QDate &today);
// The statement agencyLimits sends, for a caller that sends it with others, and the state from
// its rows.
PgConnection::Statement agencyLimitsStatement(long orderID, const QDate &today);
AgencyLimitState agencyLimitsOf(const Recordset &rows);

} // namespace quiv::review::limits
