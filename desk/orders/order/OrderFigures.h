#pragma once

#include "dataserver/Recordset.h"

#include <QString>
#include <QStringList>

// The order form's amounts as its boxes show them, and its totals from the order's sums row.
// Reads nothing but its parameters.
namespace quiv::desk::orders {

struct OrderTotals
{
    QString priceAndFee;
    QString miscCost;
    QString grantsProduct;
    QString grantsMisc;
    QString payments;
    QString balance;
    QString weight;
    QString caseCount;
    QStringList warnings; // grants above what they pay for, in the order they are told
};

// The totals of a sums row (SumSFee, SumPCost, their grants, SumMiscCost, SumMiscCostGrant,
// SumPayments, SumWeight, CaseCount).
OrderTotals orderTotals(const Recordset &sums);

} // namespace quiv::desk::orders
