/*
 * Seeds a database for order workflow tests and builds the service bundles that the tests hand to
 * the workflow code. SetUp keeps the ids of the shared rows in the fixture's fields, and the row
 * builders read those fields, so it has to run before them. The builders chain by id: order()
 * returns the id that line() takes, and the line's id goes to commit(). The report callback holds
 * a pointer to the fixture, so the services must not be used after it is gone.
 */
#include "tests/desk/orders/workflow/WorkflowFixture.h"

namespace quiv::test {

void WorkflowDb::SetUp()
{
    CommonDb::SetUp();
    rows.settings(false);
    warehouse = rows.warehouse();
    bulk = rows.location(warehouse, QStringLiteral("B-1"));
    rows.defaultLocation(warehouse, bulk);
    category = rows.category();
    agency = rows.agency();
    receipt = rows.receipt(warehouse, QStringLiteral("R-1"));
    // 'DRY' is entered under two code types on purpose: a lookup by CodeID alone meets two rows,
    // and only the filter on 'PrStr' leads to 'Dry Goods'.
    exec(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                        "('PrStr', 'DRY', 'Dry Goods'), ('PrStr', 'FRZ', 'Frozen'), "
                        "('Other', 'DRY', 'Not a storage type')"));
}

desk::orders::OrderWorkflow::Services WorkflowDb::wfServices()
{
    desk::orders::OrderWorkflow::Services s;
    s.common = services();
    s.checkPermission = [](const QString &) { return true; };
    // Each call is recorded even when it is to fail. reportResult is read at the time of the call,
    // so a test may change it after the services were built.
    s.runReport = [this](const QString &file, const QString &formula, int copies) {
        reports.append(file + QLatin1Char('|') + formula + QLatin1Char('|')
                       + QString::number(copies));
        return reportResult;
    };
    return s;
}

desk::orders::OrderCommands::Services WorkflowDb::cmdServices(long orderID)
{
    desk::orders::OrderCommands::Services s;
    s.workflow = wfServices();
    s.orderID = [orderID] { return orderID; };
    s.isNew = [] { return false; };
    s.saveOrder = [] { return true; };
    return s;
}

long WorkflowDb::order(const QString &ref, bool reviewed, bool released, const QString &type)
{
    // The two CASE expressions have no ELSE, so a flag of 0 leaves its date null: released = false
    // gives an order whose ReleasedDate is NULL.
    return long(
        insert(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, OrderType, "
                              "PickUpDate, ReviewedDate, ReleasedDate, EnteredBy) "
                              "VALUES ($1, $2, $3, $4, CURRENT_DATE, "
                              "CASE WHEN $5 = 1 THEN LOCALTIMESTAMP END, "
                              "CASE WHEN $6 = 1 THEN LOCALTIMESTAMP END, 'ann') "
                              "RETURNING OrderID"),
               {ref, Variant(agency), Variant(warehouse), type, Variant(reviewed ? 1 : 0),
                Variant(released ? 1 : 0)}));
}

long WorkflowDb::product(const QString &ref, const QString &storage, bool mixed, double unitWeight)
{
    const long p = rows.product(ref, category, unitWeight, mixed);
    exec(QStringLiteral("UPDATE tblProduct SET StorageID = $2 WHERE ProductID = $1"),
         {Variant(p), storage});
    rows.line({receipt, p, category, 100, 100});
    exec(QStringLiteral("UPDATE tblLogDet SET SumOnHand = 100 WHERE ProductID = $1"), {Variant(p)});
    return p;
}

long WorkflowDb::line(long orderID, long productID, int quantity, double weight)
{
    return rows.orderLine(orderID, productID, category, quantity, weight);
}

long WorkflowDb::commit(long orderDetID, long productID, int quantity, double unitWeight,
                        const QString &transDate)
{
    StockRows::Placement p;
    p.logID = receipt;
    p.productID = productID;
    p.categoryID = category;
    p.warehouseID = warehouse;
    p.locationID = bulk;
    p.quantity = quantity;
    p.weight = unitWeight;
    p.orderDetID = orderDetID;
    p.transDate = transDate;
    return rows.placement(p);
}

void WorkflowDb::labelPrinter(const QString &flagColumn)
{
    // A column name cannot be a bound parameter, so it is put into the text through %1, while $1
    // stays a real parameter. labelPrinter("ProductInfoLabels") adds the queue
    // 'Q-ProductInfoLabels', and the UPDATE then sets that column to 1 on it.
    exec(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, WarehouseID, PrinterLingo) "
                        "VALUES ('Q-%1', $1, 2)")
             .arg(flagColumn),
         {Variant(warehouse)});
    exec(QStringLiteral("UPDATE tblServerPrinter SET %1 = 1 WHERE QueueName = 'Q-%1'")
             .arg(flagColumn));
}

} // namespace quiv::test
