#include "tests/database/routines/RoutinesFixture.h"

using namespace quiv;

namespace {

class OrderSums : public quiv::test::RoutinesTest
{
protected:
    void SetUp() override
    {
        RoutinesTest::SetUp();
        // Order 1 of agency 1 (fee level 1 at 0.05, markup 1) from warehouse 1: 4 units of
        // product 1, 12.5 lb each, priced at 1.234. Stock is committed at picking.
        exec(QStringLiteral(
            "UPDATE tblFoodbank SET UsePickLocations = 1;"
            "INSERT INTO tblServiceFee (ServiceFeeID, DefaultAmount) VALUES (1, 0.05);"
            "INSERT INTO tblMarkup (MarkupID, Percent, UseProductMarkup) VALUES (1, 0, 0);"
            "INSERT INTO tblAgency (AgencyID, ServiceFeeID, MarkupID) VALUES (1, 1, 1);"
            "INSERT INTO tblProductCat (ProductCatID, ProductCatName, ChargePurchaseCost, "
            " ChargeServiceFee, ChargeMarkup) VALUES (1, 'Purchased', 1, 1, 1),"
            " (9, 'Food Box', 1, 1, 1);"
            "INSERT INTO tblProduct (ProductID, ProductCatID, UnitWeight, MixedProduct, "
            " UseOverrideUnitCost, OverrideUnitCost) VALUES (1, 1, 12.5, 0, 1, 1.234),"
            " (2, 1, 10, 0, 0, 0), (3, 9, 22, 0, 1, 20);"
            "INSERT INTO tblOrder (OrderID, OrderType, AgencyID, WarehouseID, EnteredBy) "
            " VALUES (1, 'Order', 1, 1, 'SMITH');"
            "INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity) "
            " VALUES (10, 1, 1, 1, 4)"));
    }
    // SumWeight, SellPrice, SumPCost, ServiceFee, SumSFee of a line.
    QList<double> line(int orderDetID)
    {
        const Recordset r = conn().query(
            QStringLiteral("SELECT SumWeight, SellPrice, SumPCost, ServiceFee, SumSFee "
                           "FROM tblOrderDet WHERE OrderDetID = %1")
                .arg(orderDetID));
        QList<double> out;
        for (int i = 0; i < 5; ++i)
            out << r.Fields(i).toDouble();
        return out;
    }
    QList<double> header()
    {
        const Recordset r = conn().query(
            QStringLiteral("SELECT SumWeight, SumPCost, SumSFee FROM tblOrder WHERE OrderID = 1"));
        return {r.Fields(0).toDouble(), r.Fields(1).toDouble(), r.Fields(2).toDouble()};
    }
};

void expectNear(const QList<double> &actual, const QList<double> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "column " << i;
}

} // namespace

TEST_F(OrderSums, LineSumsBySourceOfTheOrder)
{
    const struct
    {
        const char *setup;
        QList<double> line; // SumWeight, SellPrice, SumPCost, ServiceFee, SumSFee
    } cases[] = {
        // Not picked yet: 1.234 charged as 1.23 a unit, 4 x 12.5 lb at 0.05 a pound.
        {"", {50, 1.23, 4.92, 0.05, 2.5}},
        {"UPDATE tblOrderDet SET ChangedSellPrice = 1, SellPrice = 2", {50, 2, 8, 0.05, 2.5}},
        {"UPDATE tblOrderDet SET ChangedSFee = 1, ServiceFee = 0.1", {50, 1.23, 4.92, 0.1, 5}},
        {"UPDATE tblOrder SET OrderType = 'CreditMemo';"
         "UPDATE tblOrderDet SET ProductID = 2, Quantity = -3, SellPrice = 2.5, ServiceFee = 0.1",
         {-30, 2.5, -7.5, 0.1, -3}},
        // A mixed product weighs what its free stock averages (15 lb) on a web-portal line,
        // which is priced afresh; another line keeps its weight, price and fee.
        {"UPDATE tblProduct SET MixedProduct = 1 WHERE ProductID = 1;"
         "UPDATE tblOrder SET EnteredBy = 'OOL ORDER';"
         "UPDATE tblOrderDet SET SumWeight = 33, SellPrice = 2, ServiceFee = 0.1;"
         "INSERT INTO tblLogDetDet (ProductID, WarehouseID, OrderDetID, Quantity, Weight) "
         " VALUES (1, 1, 0, 2, 10), (1, 1, 0, 2, 20), (1, 1, 7, 5, 99)",
         {60, 1.23, 4.92, 0.05, 3}},
        {"UPDATE tblProduct SET MixedProduct = 1 WHERE ProductID = 1;"
         "UPDATE tblOrderDet SET SumWeight = 33, SellPrice = 2, ServiceFee = 0.1;"
         "INSERT INTO tblLogDetDet (ProductID, WarehouseID, OrderDetID, Quantity, Weight) "
         " VALUES (1, 1, 0, 2, 10), (1, 1, 0, 2, 20)",
         {33, 2, 8, 0.1, 3.3}},
        // Picked: from the stock committed on two pallets.
        {"UPDATE tblOrder SET PickedCompleteDate = '2024-03-01';"
         "UPDATE tblOrderDet SET SellPrice = 7, ServiceFee = 0.2;"
         "INSERT INTO tblLogDetDet (OrderDetID, Quantity, Weight, PurchCost, ServiceFee) VALUES "
         " (10, 3, 10, 1, 0.1), (10, 2, 12, 1, 0.1), (11, 9, 9, 9, 9)",
         {54, 7, 5, 0.2, 5.4}},
        // Stock committed at order entry: nothing committed yet, nothing to sum.
        {"UPDATE tblFoodbank SET UsePickLocations = 0", {0, 0, 0, 0, 0}},
        {"UPDATE tblOrderDet SET ProductID = 3, ProductCatID = 9, Quantity = 2;"
         "INSERT INTO tblProductXServFee (ProductID, ServiceFeeID, UseOverride, OverrideAmount) "
         " VALUES (3, 1, 1, 0.1)",
         {44, 20, 40, 0.1, 4.4}},
        // A food box without a fee for the agency's level carries none.
        {"UPDATE tblOrderDet SET ProductID = 3, ProductCatID = 9, Quantity = 2",
         {44, 20, 40, 0.05, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setup);
        Transaction tx(conn());
        if (*c.setup)
            exec(QString::fromUtf8(c.setup));
        exec(QStringLiteral("CALL procUpdateSumOrderDet(1)"));
        expectNear(line(10), c.line);
        expectNear(header(), {c.line[0], c.line[2], c.line[4]});
    }
}

TEST_F(OrderSums, OneLineIsRecomputedAndTheHeaderOverAll)
{
    exec(
        QStringLiteral("INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, "
                       "Quantity, SumWeight, SumPCost, SumSFee) VALUES (11, 1, 2, 1, 1, 7, 3, 1)"));
    exec(QStringLiteral("CALL procUpdateSumOrderDet(1, 10)"));
    expectNear(line(10), {50, 1.23, 4.92, 0.05, 2.5});
    expectNear(line(11), {7, 0, 3, 0, 1});
    expectNear(header(), {57, 7.92, 3.5});
    // The product of the line only: its open quantity is on order, not yet committed.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(concat_ws(' ', ProductID, OnOrderNC), ',') "
                                   "FROM tblProductXWH2 WHERE WarehouseID = 1"))
                  .toString(),
              QStringLiteral("1 4"));
}
