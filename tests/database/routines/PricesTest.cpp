#include "dataserver/ExpiryOrder.h"
#include "tests/database/routines/RoutinesFixture.h"

#include <cmath>

using namespace quiv;

namespace {

class OrderPrices : public quiv::test::RoutinesTest
{
protected:
    void SetUp() override
    {
        RoutinesTest::SetUp();
        // Category 1 charges cost with markup and a fee, 2 charges nothing, 3 cost without
        // markup. Markup 1 is 12.5 %, 2 takes the product's 20 %, 3 has no percent.
        exec(QStringLiteral(
            "INSERT INTO tblLocation (LocationID, WarehouseID, LocationType) VALUES "
            " (1, 1, 'RECV'), (2, 1, 'BULK');"
            "INSERT INTO tblProductCat (ProductCatID, ProductCatName, ChargePurchaseCost, "
            " ChargeServiceFee, ChargeMarkup) VALUES (1, 'Purchased', 1, 1, 1), (2, 'Donated', 0, "
            "0, 0),"
            " (3, 'At cost', 1, 1, 0);"
            "INSERT INTO tblProduct (ProductID, ProductCatID, UnitWeight, MarkupPercent) VALUES "
            " (1, 1, 10, 20);"
            "INSERT INTO tblMarkup (MarkupID, Percent, UseProductMarkup) VALUES "
            " (1, 12.5, 0), (2, 0, 1), (3, NULL, 0);"
            "INSERT INTO tblServiceFee (ServiceFeeID, DefaultAmount) VALUES (1, 0.05);"
            "INSERT INTO tblLog (LogID, LogType, WarehouseID) VALUES (1, 'Receipt', 1), "
            " (2, 'Receipt', 1);"
            "INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, UnitCost, ExpireDate, VAP) "
            " VALUES (1, 1, 1, 8, '2023-12-31', 1.5), (1, 1, 3, 5, NULL, 0),"
            " (2, 1, 1, 10, NULL, 2.5);"
            "INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, "
            " Quantity, Weight, PalletID) VALUES (1, 1, 1, 1, 2, 5, 10, 1), (1, 1, 3, 1, 2, 5, 10, "
            "2),"
            " (2, 1, 1, 1, 1, 5, 10, 3)"));
    }

    // Runs each case in a transaction of its own that is rolled back afterwards.
    void check(const char *setup, const QString &call, const char *expected)
    {
        SCOPED_TRACE(setup);
        SCOPED_TRACE(call.toStdString());
        Transaction tx(conn());
        if (*setup)
            exec(QString::fromUtf8(setup));
        const Variant v = value(QStringLiteral("SELECT ") + call);
        if (!expected)
            EXPECT_TRUE(v.isNull());
        else
            EXPECT_NEAR(v.toDouble(), QByteArray(expected).toDouble(), 1e-9);
    }
};

} // namespace

TEST_F(OrderPrices, PurchaseCostFollowsItsSourceChain)
{
    const struct
    {
        const char *setup;
        const char *args;  // markup, receipt, product, category, warehouse
        const char *price; // nullptr: NULL
    } cases[] = {
        {"", "1, NULL, 1, 1, 1", "9"}, // 8 with 12.5 % markup, dated stock first
        {"", "1, NULL, 1, 2, 1", "0"}, // the category charges no cost
        {"UPDATE tblLogDet SET UseOverrideSell = 1, OverrideSellPrice = 7.25 WHERE LogID = 1",
         "1, NULL, 1, 1, 1", "7.25"},
        {"UPDATE tblProduct SET UseOverrideUnitCost = 1, OverrideUnitCost = 6.5",
         "1, NULL, 1, 1, 1", "6.5"},
        {"", "1, NULL, 1, 3, 1", "5"}, // no markup for the category: the unit cost
        {"INSERT INTO tblLogMarkup (LogID, WarehouseID, ProductID, MarkupID, OverridePercent) "
         "VALUES (1, 1, 1, 1, 50)",
         "1, NULL, 1, 1, 1", "12"},
        {"", "2, NULL, 1, 1, 1", "9.6"},   // the product's own markup
        {"", "3, NULL, 1, 1, 1", "0"},     // no percent
        {"", "1, NULL, 1, 1, 2", "0"},     // no stock in the warehouse
        {"", "2, NULL, 1, 1, 2", nullptr}, // ... and a rule that needs its unit cost
        {"", "1, 2, 1, 1, 1", "11.25"},    // priced from the receipt named
        // Undated stock goes after every dated line, however late its date.
        {"UPDATE tblLogDet SET ExpireDate = '2024-01-02' WHERE LogID = 1", "1, NULL, 1, 1, 1", "9"},
        {"UPDATE tblLogDet SET ExpireDate = '2100-01-01' WHERE LogID = 1", "1, NULL, 1, 1, 1", "9"},
        // Same expiry: the receiving location before the bulk one.
        {"UPDATE tblLogDet SET ExpireDate = '2031-05-01'", "1, NULL, 1, 1, 1", "11.25"},
        {"UPDATE tblLogDet SET OnHold = 1 WHERE LogID = 1", "1, NULL, 1, 1, 1", "11.25"},
    };
    for (const auto &c : cases)
        check(c.setup, QStringLiteral("Get_OrderPurchCost(%1)").arg(QLatin1String(c.args)),
              c.price);
}

TEST_F(OrderPrices, ServiceFeeFollowsItsSourceChain)
{
    const char *receiptFee = "INSERT INTO tblLogSFee (LogID, WarehouseID, ProductID, ServiceFeeID, "
                             "Amount) VALUES (2, 1, 1, 1, 0.07);";
    const struct
    {
        std::string setup;
        const char *args; // fee level, receipt, product, category, warehouse
        const char *fee;
    } cases[] = {
        {"", "1, NULL, 1, 1, 1", "0.05"}, // the level's default
        {"INSERT INTO tblProductXServFee (ProductID, ServiceFeeID, UseOverride, OverrideAmount) "
         "VALUES (1, 1, 1, 0.08)",
         "1, NULL, 1, 2, 1", "0"}, // the category charges no fee
        {"INSERT INTO tblProductXServFee (ProductID, ServiceFeeID, UseOverride, OverrideAmount) "
         "VALUES (1, 1, 1, 0.08)",
         "1, NULL, 1, 1, 1", "0.08"},
        {std::string(receiptFee)
             + "INSERT INTO tblProductXServFee (ProductID, ServiceFeeID, UseOverride, "
               "OverrideAmount) VALUES (1, 1, 1, NULL)",
         "1, NULL, 1, 1, 1", "0.07"},          // an override without amount is passed over
        {receiptFee, "1, 1, 1, 1, 1", "0.05"}, // not a fee of the receipt named
        {std::string(receiptFee) + "UPDATE tblLogDetDet SET OrderDetID = 5 WHERE LogID = 2",
         "1, NULL, 1, 1, 1", "0.05"},  // its stock is all reserved
        {"", "9, NULL, 1, 1, 1", "0"}, // no such level
    };
    for (const auto &c : cases)
        check(c.setup.c_str(), QStringLiteral("Get_OrderServiceFee(%1)").arg(QLatin1String(c.args)),
              c.fee);
}

TEST_F(OrderPrices, ValueAddedProductOfTheFirstStockLine)
{
    // Dated stock before undated, however late its date; on one date receiving before bulk.
    for (const char *expires : {"2023-12-31", "2024-01-02", "2100-01-01"})
        check(QStringLiteral("UPDATE tblLogDet SET ExpireDate = '%1' WHERE LogID = 1")
                  .arg(QLatin1String(expires))
                  .toUtf8()
                  .constData(),
              QStringLiteral("Get_VAP(1, 1)"), "1.5");
    check("UPDATE tblLogDet SET ExpireDate = '2100-01-01'", QStringLiteral("Get_VAP(1, 1)"), "2.5");
    check("", QStringLiteral("Get_VAP(1, 2)"), "0");
}

// The routines that choose the stock next in line order it by the data server's own expiry key.
TEST_F(OrderPrices, StockRoutinesShareTheDataServersExpiryKey)
{
    for (const char *name : {"Get_VAP", "Get_OrderPurchCost", "Get_NutritionDescription"}) {
        SCOPED_TRACE(name);
        const QString body =
            value(QStringLiteral("SELECT prosrc FROM pg_proc WHERE proname = lower('%1')")
                      .arg(QLatin1String(name)))
                .toString();
        EXPECT_TRUE(body.contains(QStringLiteral("ORDER BY ") + stockorder::expiryFirst()))
            << body.toStdString();
        EXPECT_FALSE(body.contains(QStringLiteral("COALESCE(ld.ExpireDate")));
    }
}
