/*
 * Turns the sums row of an order into display texts and warnings, with all arithmetic done on the
 * raw numbers before formatting.
 */
#include "desk/orders/order/OrderFigures.h"

#include "platform/text/TextFormats.h"

#include <cmath>

namespace quiv::desk::orders {

OrderTotals orderTotals(const Recordset &s)
{
    auto v = [&](const char *name) { return s.Fields(QString::fromUtf8(name)).toDouble(); };
    const double items = v("SumSFee") + v("SumPCost");
    const double grants = v("SumPCostGrant") + v("SumSFeeGrant");
    OrderTotals t;
    t.priceAndFee = text::dollars(items);
    t.miscCost = text::dollars(v("SumMiscCost"));
    t.grantsProduct = text::dollars(grants);
    t.grantsMisc = text::dollars(v("SumMiscCostGrant"));
    t.payments = text::dollars(v("SumPayments"));
    // Charges less everything that pays for them: items 100, misc 10, grants 30, misc grants 5 and
    // payments 50 give 110 - 85 = 25.
    t.balance = text::dollars(items + v("SumMiscCost")
                              - (grants + v("SumMiscCostGrant") + v("SumPayments")));
    t.weight = text::groupedNumber(std::round(v("SumWeight")), 0);
    // A null count shows as 0.
    const Variant cases = s.Fields(QStringLiteral("CaseCount"));
    t.caseCount =
        cases.isNull() ? QStringLiteral("0") : text::groupedNumber(std::round(cases.toDouble()), 0);
    // The small margin keeps rounding noise in the doubles from raising a warning when grants
    // equal the items exactly.
    if (grants > 0 && grants > items + 0.00001)
        t.warnings << QStringLiteral("Grants applied to Items are greater than the value of the "
                                     "items!");
    if (v("SumMiscCostGrant") > 0 && v("SumMiscCostGrant") > v("SumMiscCost") + 0.00001)
        t.warnings << QStringLiteral("Grants applied to Misc Costs are greater than Misc Cost!");
    return t;
}

} // namespace quiv::desk::orders
