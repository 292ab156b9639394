/*
 * Builds and runs the SQL behind paying one order with another order's credit. Two functions
 * return statement text for the caller to run; the others run theirs at once. Reads that take
 * clsDataServer go through staticRows, while the lock, the ledger flag and the insert use the
 * caller's PgConnection, so they can share one transaction there.
 */
#include "desk/orders/credits/CreditQueries.h"

#include "dataserver/AgencyLock.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/StaticRows.h"

namespace quiv::desk::orders::CreditQueries {

QString creditsSql(long agencyID)
{
    // IS DISTINCT FROM keeps orders whose OrderType is null, which a plain <> would drop. An order
    // at -12.50 is listed; a CreditMemo at -12.50 is listed once PickedUp is not 0.
    return QStringLiteral("SELECT OrderID, OrderRef, EnteredDate, Balance FROM tblOrder "
                          "WHERE tblOrder.Balance < 0 AND tblOrder.AgencyID = ")
           + sql::number(agencyID)
           + QStringLiteral(" AND Void = 0 AND (OrderType IS DISTINCT FROM 'CreditMemo' OR "
                            "PickedUp <> 0) ORDER BY OrderID");
}

Recordset applyMode(clsDataServer &data)
{
    return common::staticRows(data,
                              QStringLiteral("SELECT CreditApplyPrompt FROM tblFoodBank LIMIT 1"));
}

QString orderSql(long orderID)
{
    return QStringLiteral("SELECT OrderID, OrderRef, AgencyID, Balance AS "
                          "BalanceDue FROM tblOrder WHERE OrderID = ")
           + sql::number(orderID);
}

Recordset lockOrders(PgConnection &c, long creditOrderID, long orderID)
{
    // Their agencies first: the payments' sums end in the agencies' figures.
    return lockAgenciesThenOrders(c, {creditOrderID, orderID},
                                  QStringLiteral("OrderID, Balance, AgencyID, COALESCE(Void, 0)"));
}

Recordset ledgerInUse(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT ZARNGLInuse FROM tblFoodBank "
                                  "LIMIT 1"));
}

void insertCreditPayment(PgConnection &c, const QList<Variant> &values)
{
    // The row is selected from the order itself, so an unknown OrderID inserts nothing, and the
    // left join still inserts a payment, with a null GLAcctID, for an order without a warehouse.
    // $5 fills both DepositRef and UserName. With amount 25 and $7 = 0, Amount is 25 and
    // PostedAmount 0.
    c.execute(QStringLiteral(
                  "INSERT INTO tblOrderPayments (OrderID, PayDate, CheckNo, Amount, DepositRef, "
                  "GLAcctID, UserName, sysDate, PostedAmount) SELECT $1, $2, $3, $4::numeric, $5, "
                  "tblWarehouse.GLCashAcct, $5, $6, CASE WHEN $7 = 1 THEN $4::numeric ELSE 0 END "
                  "FROM tblOrder LEFT JOIN tblWarehouse ON tblWarehouse.WarehouseID = "
                  "tblOrder.WarehouseID WHERE tblOrder.OrderID = $1"),
              values);
}

Recordset paymentDiscounts(clsDataServer &data, long orderID)
{
    return common::staticRows(
        data, QStringLiteral("SELECT Discount FROM tblOrderPayments WHERE OrderID = ")
                  + sql::number(orderID) + QStringLiteral(" ORDER BY PaymentID"));
}

Recordset discountSettings(clsDataServer &data)
{
    return common::staticRows(
        data, QStringLiteral("SELECT DiscountPercent, ServiceFees, PurchasedProduct, "
                             "MiscCharges FROM tblFoodBank LIMIT 1"));
}

Recordset orderCharges(clsDataServer &data, long orderID)
{
    return common::staticRows(data,
                              QStringLiteral("SELECT SumPCost, SumSFee, SumMiscCost FROM tblOrder "
                                             "WHERE OrderID = ")
                                  + sql::number(orderID));
}

} // namespace quiv::desk::orders::CreditQueries
