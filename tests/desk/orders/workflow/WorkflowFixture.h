#pragma once

#include "desk/orders/workflow/OrderCommands.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/FakePrintCommand.h"
#include "tests/fixtures/StockRows.h"

namespace quiv::test {

// A warehouse with a bulk location, a category, two storage types and an agency; orders are
// built per test. Reports and permissions are recorded, label jobs go to a script that writes
// down each print.
class WorkflowDb : public CommonDb
{
protected:
    void SetUp() override;

    desk::orders::OrderWorkflow::Services wfServices();
    desk::orders::OrderCommands::Services cmdServices(long orderID);

    // An order with a reference, reviewed and released unless told otherwise.
    long order(const QString &ref, bool reviewed = true, bool released = true,
               const QString &type = QStringLiteral("Order"));
    long product(const QString &ref, const QString &storage = QStringLiteral("DRY"),
                 bool mixed = false, double unitWeight = 1);
    long line(long orderID, long productID, int quantity, double weight = 0);
    // Stock committed to a line: one placement row of `quantity` units of `unitWeight`.
    long commit(long orderDetID, long productID, int quantity, double unitWeight = 1,
                const QString &transDate = QStringLiteral("2024-01-01"));
    void labelPrinter(const QString &flagColumn);
    int prints() const { return printCommand.jobs(); } // label jobs sent to the print script
    Variant value(const QString &sql, const QList<Variant> &params = {})
    {
        return dataValue(sql, params);
    }
    void exec(const QString &sql, const QList<Variant> &params = {})
    {
        db.data_db().execute(sql, params);
    }

    StockRows rows{db};
    long warehouse = 0, bulk = 0, category = 0, agency = 0, receipt = 0;
    QStringList reports; // "file|formula|copies"
    bool reportResult = true;
    FakePrintCommand printCommand;
};

} // namespace quiv::test
