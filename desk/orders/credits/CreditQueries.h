#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QList>
#include <QString>

namespace quiv {
class PgConnection;
class clsDataServer;
} // namespace quiv

// The statements of the credits an order takes and of its payment discount.
namespace quiv::desk::orders::CreditQueries {

// An agency's credits: its orders with a balance below zero that are not void; a credit memo
// counts only once confirmed.
QString creditsSql(long agencyID);
// CreditApplyPrompt of the settings (no row: none).
Recordset applyMode(clsDataServer &data);
// The order's OrderID, OrderRef, AgencyID and balance due.
QString orderSql(long orderID);
// Both orders held in key order, after their agencies: OrderID, Balance, AgencyID, Void (0 for
// none).
Recordset lockOrders(PgConnection &c, long creditOrderID, long orderID);
// ZARNGLInuse of the settings (no row: none).
Recordset ledgerInUse(PgConnection &c);
// A credit payment on an order, to the warehouse's cash account. The values: OrderID, PayDate,
// CheckNo, Amount, UserName, sysDate, and 1 when the amount counts as posted.
void insertCreditPayment(PgConnection &c, const QList<Variant> &values);
// The order's payments' discounts, first payment first.
Recordset paymentDiscounts(clsDataServer &data, long orderID);
// DiscountPercent and the charges it applies to (no row: none).
Recordset discountSettings(clsDataServer &data);
// The order's charges: SumPCost, SumSFee, SumMiscCost.
Recordset orderCharges(clsDataServer &data, long orderID);

} // namespace quiv::desk::orders::CreditQueries
