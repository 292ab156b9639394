#include "desk/orders/order/OrderFigures.h"

#include "desk/common/Numbers.h"
#include "platform/text/TextFormats.h"

#include <QLocale>

#include <cmath>

namespace quiv::desk::orders {

using common::amountLocale;

QString currencyText(double value) { return amountLocale().toCurrencyString(value, {}, 2); }

OrderTotals orderTotals(const Recordset &s)
{
    auto v = [&](const char *name) { return s.Fields(QString::fromUtf8(name)).toDouble(); };
    const double items = v("SumSFee") + v("SumPCost");
    const double grants = v("SumPCostGrant") + v("SumSFeeGrant");
    OrderTotals t;
    t.priceAndFee = currencyText(items);
    t.miscCost = currencyText(v("SumMiscCost"));
    t.grantsProduct = currencyText(grants);
    t.grantsMisc = currencyText(v("SumMiscCostGrant"));
    t.payments = currencyText(v("SumPayments"));
    t.balance = currencyText(items + v("SumMiscCost")
                             - (grants + v("SumMiscCostGrant") + v("SumPayments")));
    t.weight = text::groupedNumber(std::round(v("SumWeight")), 0);
    const Variant cases = s.Fields(QStringLiteral("CaseCount"));
    t.caseCount =
        cases.isNull() ? QStringLiteral("0") : text::groupedNumber(std::round(cases.toDouble()), 0);
    if (grants > 0 && grants > items + 0.00001)
        t.warnings << QStringLiteral("Grants applied to Items are greater than the value of the "
                                     "items!");
    if (v("SumMiscCostGrant") > 0 && v("SumMiscCostGrant") > v("SumMiscCost") + 0.00001)
        t.warnings << QStringLiteral("Grants applied to Misc Costs are greater than Misc Cost!");
    return t;
}

} // namespace quiv::desk::orders
