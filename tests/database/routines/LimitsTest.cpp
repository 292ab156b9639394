#include "tests/database/routines/RoutinesFixture.h"

using namespace quiv;

namespace {

class Limits : public quiv::test::RoutinesTest
{
protected:
    void SetUp() override
    {
        RoutinesTest::SetUp();
        // Agency 1 (pantry size A, on-site size B) has 10 of product 1 on order 10 for a pickup
        // on 15 October 2024; 100 are free in warehouse 1.
        exec(QStringLiteral(
            "INSERT INTO tblAgency (AgencyID, PantrySizeID, OnSiteSizeID) VALUES (1, 'A', 'B');"
            "INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (1, 'Dry');"
            "INSERT INTO tblProduct (ProductID, ProductCatID, UnitWeight) VALUES (1, 1, 1);"
            "INSERT INTO tblProductXWH2 (ProductID, WarehouseID, QtyAvailable) VALUES (1, 1, 100);"
            "INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, PickUpDate) VALUES "
            " (10, 1, 1, '2024-10-15');"
            "INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity) "
            " VALUES (100, 10, 1, 1, 10)"));
    }

    // A limit on product 1 (or category 1) with its pantry-size (A) and on-site-size (B)
    // amounts; more header columns may be given.
    void limit(int id, const char *type, const char *kind, const char *amountA,
               const char *amountB = "NULL", const char *columns = "", const char *values = "")
    {
        const QString more = *columns ? QStringLiteral(", ") : QString();
        exec(QStringLiteral("INSERT INTO tblLimit (LimitID, LimitType, CategoryLimitType, "
                            "ProductID, ProductCatID%1%2) VALUES (%3, '%4', '%5', 1, 1%1%6);"
                            "INSERT INTO tblLimitDet (LimitID, ProductID, ProductCatID, "
                            "CodeTypeID, CodeID, Amount) VALUES (%3, 1, 1, 'AgPsz', 'A', %7), "
                            "(%3, 1, 1, 'AgSsz', 'B', %8)")
                 .arg(more, QLatin1String(columns), QString::number(id), QLatin1String(type),
                      QLatin1String(kind), QLatin1String(values), QLatin1String(amountA),
                      QLatin1String(amountB)));
    }
    void order(int orderID, const char *pickup, int quantity, int agency = 1)
    {
        exec(QStringLiteral("INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, PickUpDate) "
                            "VALUES (%1, %4, 1, '%2');"
                            "INSERT INTO tblOrderDet (OrderID, ProductID, ProductCatID, Quantity) "
                            "VALUES (%1, 1, 1, %3)")
                 .arg(orderID)
                 .arg(QLatin1String(pickup))
                 .arg(quantity)
                 .arg(agency));
    }
};

} // namespace

TEST_F(Limits, QuantityAvailableToOrder)
{
    const char *allocLimit =
        "INSERT INTO tblAllocBatch (BatchID, WarehouseID, LimitMethod, EffDate, ExpDate) "
        " VALUES (1, 1, 'QtyLimit', '2024-10-01', '2024-10-31');"
        "INSERT INTO tblAllocBatchDet (BatchID, AgencyID, ProductID, EffDate, ExpDate, GroupLimit)"
        " VALUES (1, 1, 1, '2024-10-01', '2024-10-31', 40);";
    const struct
    {
        const char *limits; // product limits of agency 1
        std::string setup;
        const char *function;
        int expected;
    } cases[] = {
        {"", "", "QtyAvailToOrder", 100},
        {"order", "", "QtyAvailToOrder", 20},         // 30 less the 10 on the order
        {"order period", "", "QtyAvailToOrder", 25},  // the period limit wins, though larger
        {"system", "", "QtyAvailToOrder", 40},        // 50 less the 10 on the order
        {"order", allocLimit, "QtyAvailToOrder", 30}, // allocation: 40 less the 10 on the order
        {"", std::string(allocLimit) + "UPDATE tblProductXWH2 SET QtyAvailable = 35",
         "QtyAvailToOrder", 35},
        {"",
         "UPDATE tblOrderDet SET Quantity = 8;"
         "INSERT INTO tblLog (LogID, WarehouseID, LogType) VALUES (1, 1, 'Receipt');"
         "INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, SumAvailable, AgencyLimit) "
         "VALUES (1, 1, 1, 20, 5)",
         "QtyAvailToOrder", -3}, // a receipt-line limit of 5
        {"", "", "GetReCheckAvaliableQty", 110},
        {"order", "", "GetReCheckAvaliableQty", 30},
        {"order period", "", "GetReCheckAvaliableQty", 15},
        {"", allocLimit, "GetReCheckAvaliableQty", 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limits);
        SCOPED_TRACE(c.setup);
        SCOPED_TRACE(c.function);
        Transaction tx(conn());
        const QString limits = QLatin1String(c.limits);
        if (limits.contains(QLatin1String("order")))
            limit(1, "Order", "Item", "30");
        if (limits.contains(QLatin1String("period")))
            limit(2, "Period", "Item", "25"); // without dates: no order falls in its period
        if (limits.contains(QLatin1String("system")))
            limit(3, "System Order", "", "50");
        if (!c.setup.empty())
            exec(QString::fromStdString(c.setup));
        EXPECT_EQ(value(QStringLiteral("SELECT %1(1, 1, 1, '2024-10-15', 10)")
                            .arg(QLatin1String(c.function)))
                      .toLong(),
                  c.expected);
    }
}

TEST_F(Limits, PeriodLimitCountsTheAgencysOrdersInItsPeriod)
{
    // Agency 2 of pantry size A and on-site size B: 12 + 8 by the month.
    exec(QStringLiteral("INSERT INTO tblAgency (AgencyID, PantrySizeID, OnSiteSizeID) "
                        "VALUES (2, 'A', 'B')"));
    limit(1, "Period", "Item", "12", "8", "UseCurrentMonth", "1");
    order(30, "2013-10-03", 5, 2);
    order(31, "2013-10-31 23:00", 3, 2);
    order(32, "2013-09-30 12:00", 40, 2);
    const QString call = QStringLiteral("SELECT Get_AgencyLimitPeriodType(2, 1, 0, '%1')");
    EXPECT_EQ(value(call.arg(QLatin1String("2013-10-15"))).toLong(), 12);
    EXPECT_EQ(value(call.arg(QLatin1String("2013-11-15"))).toLong(), 20);
    EXPECT_EQ(value(call.arg(QLatin1String("2013-09-15"))).toLong(), 0); // never below 0
    exec(QStringLiteral("UPDATE tblLimit SET AllowOverLimit = 1"));
    EXPECT_EQ(value(call.arg(QLatin1String("2013-10-15"))).toLong(), -1);
}

TEST_F(Limits, LimitInForceThroughItsLastDay)
{
    limit(1, "Order", "Item", "30", "NULL", "UseDates, EffectiveDate, ExpirationDate",
          "1, '2013-10-01', '2013-10-31'");
    const QString call = QStringLiteral("SELECT Get_AgencyLimitOrderType(1, 1, 0, '%1')");
    EXPECT_EQ(value(call.arg(QLatin1String("2013-10-31 18:00"))).toLong(), 30);
    EXPECT_EQ(value(call.arg(QLatin1String("2013-11-01 00:00"))).toLong(), -1);
    EXPECT_EQ(value(call.arg(QLatin1String("2013-09-30 23:59"))).toLong(), -1);
}

TEST_F(Limits, CategoryQuantity)
{
    const QString call = QStringLiteral("SELECT QtyCatAvailToOrder(1, 1, 50, '2024-10-15')");
    EXPECT_EQ(value(call).toLong(), 50);
    limit(1, "Order", "Category", "20");
    EXPECT_EQ(value(call).toLong(), 20);
    limit(2, "Period", "Category", "30");
    EXPECT_EQ(value(call).toLong(), 30); // the period limit replaces the order limit
}

// The limits and usage of a product and of a product category are twins that differ in the
// key they match, the kind of limit they read and what they return when none applies.
TEST_F(Limits, ProductAndCategoryTwins)
{
    // On order 10 beside the 10 of product 1: 4 of product 2 (category 1) and 3 of product 1
    // in category 2, where it no longer is.
    exec(QStringLiteral(
        "INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (2, 'Frozen');"
        "INSERT INTO tblProduct (ProductID, ProductCatID, UnitWeight) VALUES (2, 1, 1);"
        "INSERT INTO tblOrderDet (OrderID, ProductID, ProductCatID, Quantity) VALUES "
        " (10, 2, 1, 4), (10, 1, 2, 3)"));
    const char *day = "'2024-10-15'";
    const char *month = "'2024-10-01', '2024-10-31 23:59:59'";
    const struct
    {
        const char *limits; // "item" or "category", "order" or "period"
        const char *function;
        const char *arguments;
        long expected;
    } cases[] = {
        {"", "Get_AgencyLimitOrderType", "1, 1, 7, %1", -1},
        {"", "Get_AgencyCatLimitOrderType", "1, 1, 7, %1", 7},
        {"", "Get_AgencyLimitPeriodType", "1, 1, 7, %1", -1},
        {"", "Get_AgencyCatLimitPeriodType", "1, 1, 7, %1", 7},
        {"item order", "Get_AgencyLimitOrderType", "1, 1, 7, %1", 30},
        {"item order", "Get_AgencyCatLimitOrderType", "1, 1, 7, %1", 7},
        {"category order", "Get_AgencyLimitOrderType", "1, 1, 7, %1", -1},
        {"category order", "Get_AgencyCatLimitOrderType", "1, 1, 7, %1", 30},
        {"category order", "Get_AgencyCatLimitOrderType", "1, 2, 7, %1", 7},
        {"item period", "Get_AgencyLimitPeriodType", "1, 1, 7, %1", 20}, // 30 less 10
        {"item period", "Get_AgencyLimitOrderType", "1, 1, 7, %1", -1},
        {"item order", "Get_AgencyLimitPeriodType", "1, 1, 7, %1", -1},
        {"category order", "Get_AgencyCatLimitPeriodType", "1, 1, 7, %1", 7},
        {"item period", "Get_AgencyCatLimitPeriodType", "1, 1, 7, %1", 7},
        {"category period", "Get_AgencyLimitPeriodType", "1, 1, 7, %1", -1},
        {"category period", "Get_AgencyCatLimitPeriodType", "1, 1, 7, %1", 16}, // 30 less 14
        {"", "Get_AgencyProductPeriodUsage", "1, 1, %2", 10},
        {"", "Get_AgencyProductPeriodUsage", "1, 2, %2", 4},
        {"", "Get_AgencyProductCatPeriodUsage", "1, 1, %2", 14},
        {"", "Get_AgencyProductCatPeriodUsage", "1, 2, %2", 3},
        {"", "Get_AgencyProductPeriodUsage", "2, 1, %2", 0}, // another agency's
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limits);
        SCOPED_TRACE(c.function);
        SCOPED_TRACE(c.arguments);
        Transaction tx(conn());
        const QString limits = QLatin1String(c.limits);
        const char *kind = limits.contains(QLatin1String("item")) ? "Item" : "Category";
        if (limits.contains(QLatin1String("order")))
            limit(1, "Order", kind, "30");
        if (limits.contains(QLatin1String("period")))
            limit(2, "Period", kind, "30", "NULL", "UseCurrentMonth", "1");
        const QString arguments = QString::fromLatin1(c.arguments)
                                      .replace(QLatin1String("%1"), QLatin1String(day))
                                      .replace(QLatin1String("%2"), QLatin1String(month));
        EXPECT_EQ(value(QStringLiteral("SELECT %1(%2)").arg(QLatin1String(c.function), arguments))
                      .toLong(),
                  c.expected);
    }
}

// The agency's limit per order of every kind and the per-order limit of a product share one
// text: each reads only limits of its own kind and sums both sizes; the first reads no dates or
// over-limit flag and is NULL without a limit, the second -1.
TEST_F(Limits, SystemAndOrderLimitsOfOneText)
{
    const char *outOfForce = "UseDates, EffectiveDate, ExpirationDate, AllowOverLimit";
    const struct
    {
        const char *limits; // "system", "late system" (out of force, over limit allowed),
                            // "order"
        const char *system; // Get_AgencyLimitSystemType(1)
        long order;         // Get_AgencyLimitOrderType(1, 1, 0, pickup)
    } cases[] = {
        {"", "NULL", -1},          {"system", "50", -1},       {"order", "NULL", 30},
        {"late system", "50", -1}, {"system order", "50", 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limits);
        Transaction tx(conn());
        const QString limits = QLatin1String(c.limits);
        if (limits.startsWith(QLatin1String("system")))
            limit(3, "System Order", "", "30", "20");
        if (limits.contains(QLatin1String("late")))
            limit(3, "System Order", "", "30", "20", outOfForce,
                  "1, '2013-10-01', '2013-10-31', 1");
        if (limits.contains(QLatin1String("order")))
            limit(1, "Order", "Item", "30");
        const Variant system = value(QStringLiteral("SELECT Get_AgencyLimitSystemType(1)"));
        EXPECT_EQ(system.isNull() ? QStringLiteral("NULL") : system.toString(),
                  QLatin1String(c.system));
        EXPECT_EQ(value(QStringLiteral("SELECT Get_AgencyLimitOrderType(1, 1, 0, '2024-10-15')"))
                      .toLong(),
                  c.order);
    }
}
