#include "dataserver/stock/StockSql.h"
#include "tests/database/routines/RoutinesFixture.h"

using namespace quiv;

namespace {

class StockSums : public quiv::test::RoutinesTest
{
protected:
    void SetUp() override
    {
        RoutinesTest::SetUp();
        // Warehouse 1: receiving, bulk, pick and a pick location on hold; product 1 counted by
        // the unit, 2 mixed, 3 a food box.
        exec(QStringLiteral(
            "INSERT INTO tblLocation (LocationID, WarehouseID, LocationType, OnHold) VALUES "
            " (1, 1, 'RECV', 0), (2, 1, 'BULK', 0), (3, 1, 'Pick', 0), (4, 1, 'PICK', 1);"
            "INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES "
            " (1, 'Dry'), (9, 'Food Box');"
            "INSERT INTO tblProduct (ProductID, ProductCatID, UnitWeight, MixedProduct) VALUES "
            " (1, 1, 10, 0), (2, 1, 15, 1), (3, 9, 22.5, 0);"
            "INSERT INTO tblLog (LogID, LogType, WarehouseID) VALUES "
            " (1, 'Receipt', 1), (2, 'PreReceipt', 1);"
            "INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, Weight, QuantityReceived) "
            " VALUES (1, 1, 1, 10, 20), (1, 2, 1, 12, 4), (2, 1, 1, 10, 0)"));
    }
    void place(const QString &values)
    {
        exec(
            QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, "
                           "LocationID, Quantity, Weight, OnHold, OrderDetID, FBODetID, PickedUp) "
                           "VALUES ")
            + values);
    }
    QString lineSums(int logID, int productID)
    {
        return conn()
            .query(
                QStringLiteral("SELECT concat_ws(' ', SumOnHand, SumInRecv, SumInBulk, SumInPick, "
                               "SumOnHold, SumCommitted, SumAvailable, SumWeight, ReceivedWeight) "
                               "FROM tblLogDet WHERE LogID = %1 AND ProductID = %2")
                    .arg(logID)
                    .arg(productID))
            .Fields(0)
            .toString();
    }
    QString summary(int productID)
    {
        return conn()
            .query(QStringLiteral("SELECT concat_ws(' ', OnHand, OnHold, OnOrderNC, Committed, "
                                  "OnAlloc, QtyAvailable) FROM tblProductXWH2 "
                                  "WHERE ProductID = %1 AND WarehouseID = 1")
                       .arg(productID))
            .Fields(0)
            .toString();
    }
};

} // namespace

TEST_F(StockSums, WeightOfOneUnit)
{
    place(QStringLiteral("(1, 2, 1, 1, 1, 3, 10.12345, 0, 0, 0, NULL),"
                         "(1, 2, 1, 1, 1, 1, 20, 0, 0, 0, '2024-01-05'),"
                         "(1, 2, 1, 1, 1, 5, 100, 0, 77, 0, NULL)," // reserved for an order line
                         "(1, 1, 1, 1, 1, 5, 11, 0, 0, 0, NULL)"));
    const struct
    {
        const char *setup;
        int product;
        int warehouse;
        double weight;
    } cases[] = {
        {"", 2, 1, 12.5926}, // (3 x 10.12345 + 20) / 4 = 12.5925875
        {"", 1, 1, 10},      // counted by the unit: its UnitWeight
        {"", 1, 2, 0},       // no stock in the warehouse
        {"UPDATE tblLogDetDet SET Quantity = 0 WHERE ProductID = 2", 2, 1, 15},
        {"", 3, 1, 22.5}, // a food box weighs its UnitWeight
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        if (*c.setup)
            exec(QString::fromUtf8(c.setup));
        EXPECT_DOUBLE_EQ(
            number(QStringLiteral("SELECT Get_Weight(%1, %2)").arg(c.product).arg(c.warehouse)),
            c.weight);
    }
}

TEST_F(StockSums, ReceiptLineSumsFollowPlacementChanges)
{
    place(QStringLiteral(
        "(1, 1, 1, 1, 1, 5, 10, 0, 0, 0, NULL),"          // free, receiving
        "(1, 1, 1, 1, 2, 4, 10, 1, 0, 0, NULL),"          // held row, bulk
        "(1, 1, 1, 1, 3, 3, 10, 0, 50, 0, NULL),"         // committed to an order line, pick
        "(1, 1, 1, 1, 4, 2, 10, 0, 0, 60, NULL),"         // food box, location on hold
        "(1, 1, 1, 1, 3, 6, 10, 0, 51, 0, '2024-02-01')," // gone to an order
        "(1, 1, 1, 1, 2, 2, 10, 0, 0, 0, '2024-02-01'),"  // gone otherwise: still weighed
        "(1, 1, 1, 1, 99, 1, 10, 0, 0, 0, NULL)"));       // location unknown
    exec(QStringLiteral("CALL procUpdateSumLogDet(1, 1)"));
    // on hand, recv, bulk, pick, on hold, committed, available, weight, received weight
    EXPECT_EQ(lineSums(1, 1), QStringLiteral("15 5 4 5 6 5 5 140 200"));
    // The mixed product's line keeps its received weight (none here).
    EXPECT_EQ(number(QStringLiteral("SELECT TotalPounds FROM tblLog WHERE LogID = 1")), 200.0);
    EXPECT_EQ(summary(1), QStringLiteral("15 4 0 5 0 6"));

    // The free receiving stock goes to an order line, the pick stock is released.
    exec(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 52 WHERE LocationID = 1;"
                        "UPDATE tblLogDetDet SET OrderDetID = 0 WHERE OrderDetID = 50;"
                        "CALL procUpdateSumLogDet(1, 1)"));
    EXPECT_EQ(lineSums(1, 1), QStringLiteral("15 5 4 5 6 7 3 120 200"));
    // Held and committed stock counts once: 15 - 4 held - 7 committed.
    EXPECT_EQ(summary(1), QStringLiteral("15 4 0 7 0 4"));
}

// The pairs' lines are recomputed alone: the receipt's other lines are neither rewritten nor
// waited for while another workstation holds them; many pairs go in one call. A receipt's own
// recompute writes every line of it, whatever product it names.
TEST_F(StockSums, PairsLinesAloneAndManyPairsInOneCall)
{
    place(QStringLiteral("(1, 1, 1, 1, 1, 5, 10, 0, 0, 0, NULL), (1, 2, 1, 1, 2, 3, 12, 0, 0, 0, "
                         "NULL)"));
    exec(QStringLiteral("UPDATE tblLogDet SET SumOnHand = 99 WHERE LogID = 1 AND ProductID = 2"));
    PgConnection other;
    other.open(conn().connectionString());
    Transaction held(other);
    other.execute(QStringLiteral("SELECT 1 FROM tblLogDet WHERE LogID = 1 AND ProductID = 2 "
                                 "FOR UPDATE"));
    exec(QStringLiteral("SET lock_timeout = '2s'; SELECT procUpdateSumLogDetSet('{1}', '{1}'); "
                        "RESET lock_timeout"));
    EXPECT_EQ(lineSums(1, 1).section(QLatin1Char(' '), 0, 0), QStringLiteral("5"));
    EXPECT_EQ(lineSums(1, 2).section(QLatin1Char(' '), 0, 0), QStringLiteral("99"));
    held.rollback();

    EXPECT_EQ(value(QStringLiteral("SELECT procUpdateSumLogDetSet('{1,1,0}', '{1,2,2}')")).toLong(),
              2);
    EXPECT_EQ(lineSums(1, 2).section(QLatin1Char(' '), 0, 0), QStringLiteral("3"));
    EXPECT_EQ(number(QStringLiteral("SELECT TotalPounds FROM tblLog WHERE LogID = 1")), 200.0);
    EXPECT_EQ(summary(1), QStringLiteral("5 0 0 0 0 5"));

    exec(QStringLiteral("UPDATE tblLogDet SET SumOnHand = 99 WHERE LogID = 1 AND ProductID = 2"));
    exec(QStringLiteral("CALL procUpdateSumLogDet(1, 1)"));
    EXPECT_EQ(lineSums(1, 2).section(QLatin1Char(' '), 0, 0), QStringLiteral("3"));
}

// A line whose last placement row is gone (deleted, moved to another line, transformed into
// another product) is written like any other: its sums are 0 and the receipt's total follows,
// whichever product the caller names and also when only the line's pair is named.
TEST_F(StockSums, ALineWhoseLastRowWentHasSumsOfZero)
{
    // Product 1's line: one row of each kind of stock its sums count.
    const QString stocked = QStringLiteral(
        "DELETE FROM tblLogDetDet; UPDATE tblLogDet SET QuantityReceived = 20 "
        "WHERE LogID = 1 AND ProductID = 1; INSERT INTO tblLogDetDet (LogID, ProductID, "
        "ProductCatID, WarehouseID, LocationID, Quantity, Weight, OnHold, OrderDetID, FBODetID, "
        "PickedUp) VALUES (1, 1, 1, 1, 1, 5, 10, 0, 0, 0, NULL), (1, 1, 1, 1, 2, 4, 10, 1, 0, 0, "
        "NULL), (1, 1, 1, 1, 3, 3, 10, 0, 50, 0, NULL), (1, 1, 1, 1, 4, 2, 10, 0, 0, 60, NULL)");
    const QString zero = QStringLiteral("0 0 0 0 0 0 0 0");
    const struct
    {
        const char *gone;
        const char *recompute;
        const char *otherLine; // the sums of product 2's line after it
        double totalPounds;
    } cases[] = {
        {"DELETE FROM tblLogDetDet WHERE ProductID = 1", "CALL procUpdateSumLogDet(1, 1)",
         "0 0 0 0 0 0 0 0", 248},
        {"DELETE FROM tblLogDetDet WHERE ProductID = 1", "CALL procUpdateSumLogDet(1, 0)",
         "0 0 0 0 0 0 0 0", 248},
        {"DELETE FROM tblLogDetDet WHERE ProductID = 1",
         "SELECT procUpdateSumLogDetSet('{1}', '{1}')", "0 0 0 0 0 0 0 0", 248},
        // Moved to the other line of the receipt: the caller names where it went.
        {"UPDATE tblLogDetDet SET ProductID = 2 WHERE ProductID = 1",
         "CALL procUpdateSumLogDet(1, 2)", "14 5 4 5 6 5 5 110", 248},
        {"UPDATE tblLogDetDet SET ProductID = 2 WHERE ProductID = 1",
         "SELECT procUpdateSumLogDetSet('{1,1}', '{2,1}')", "14 5 4 5 6 5 5 110", 248},
        // Transformed away: the rows go and the other product's row comes.
        {"DELETE FROM tblLogDetDet WHERE ProductID = 1; INSERT INTO tblLogDetDet (LogID, "
         "ProductID, ProductCatID, WarehouseID, LocationID, Quantity, Weight, OnHold, OrderDetID, "
         "FBODetID, PickedUp) VALUES (1, 2, 1, 1, 1, 7, 12, 0, 0, 0, NULL)",
         "CALL procUpdateSumLogDet(1, 2)", "7 7 0 0 0 0 7 84", 248},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gone);
        SCOPED_TRACE(c.recompute);
        exec(stocked);
        exec(QStringLiteral("CALL procUpdateSumLogDet(1, 0)"));
        ASSERT_EQ(lineSums(1, 1), QStringLiteral("14 5 4 5 6 5 5 110 200"));
        // Product 2's line (a mixed product) keeps its received weight of 48.
        exec(QStringLiteral("UPDATE tblLogDet SET ReceivedWeight = 48 WHERE LogID = 1 AND "
                            "ProductID = 2; CALL procUpdateSumLogDet(1, 0)"));
        exec(QString::fromUtf8(c.gone));
        exec(QString::fromUtf8(c.recompute));
        EXPECT_EQ(lineSums(1, 1), zero + QStringLiteral(" 200"));
        EXPECT_EQ(lineSums(1, 2), QString::fromUtf8(c.otherLine) + QStringLiteral(" 48"));
        EXPECT_EQ(number(QStringLiteral("SELECT TotalPounds FROM tblLog WHERE LogID = 1")),
                  c.totalPounds);
    }

    // A receipt whose last line went weighs nothing.
    exec(QStringLiteral("DELETE FROM tblLogDetDet WHERE LogID = 1; DELETE FROM tblLogDet WHERE "
                        "LogID = 1; CALL procUpdateSumLogDet(1, 1)"));
    EXPECT_EQ(number(QStringLiteral("SELECT TotalPounds FROM tblLog WHERE LogID = 1")), 0.0);
}

// Committing stock leaves the receipt's header alone, so two workstations drawing on one receipt
// do not queue on it; a change of its total pounds (a weight, a received weight set by the
// caller, a line deleted) still locks and rewrites it.
TEST_F(StockSums, ReceiptHeaderOnlyWhenItsTotalChanges)
{
    place(QStringLiteral("(1, 1, 1, 1, 1, 5, 10, 0, 0, 0, NULL), (1, 1, 1, 1, 2, 4, 10, 0, 0, 0, "
                         "NULL)"));
    exec(QStringLiteral("SELECT procUpdateSumLogDetSet('{1}', '{1}')"));
    const auto total = [&] {
        return number(QStringLiteral("SELECT TotalPounds FROM tblLog WHERE LogID = 1"));
    };
    EXPECT_EQ(total(), 200.0);

    PgConnection other;
    other.open(conn().connectionString());
    Transaction held(other);
    other.execute(QStringLiteral("SELECT 1 FROM tblLog WHERE LogID = 1 FOR UPDATE"));
    exec(QStringLiteral("SET lock_timeout = '2s'"));
    exec(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 52 WHERE LocationID = 1"));
    exec(QStringLiteral("SELECT procUpdateSumLogDetSet('{1}', '{1}')"));
    EXPECT_EQ(lineSums(1, 1), QStringLiteral("9 5 4 0 0 5 4 40 200"));
    exec(QStringLiteral("UPDATE tblLogDet SET Weight = 11 WHERE LogID = 1 AND ProductID = 1"));
    EXPECT_THROW(exec(QStringLiteral("SELECT procUpdateSumLogDetSet('{1}', '{1}')")),
                 DataServerError);
    held.rollback();
    exec(QStringLiteral("RESET lock_timeout"));

    const struct
    {
        const char *change;
        int product;
        double total;
    } cases[] = {
        {"UPDATE tblLogDet SET Weight = 11 WHERE LogID = 1 AND ProductID = 1", 1, 220},
        {"UPDATE tblLogDet SET ReceivedWeight = 48 WHERE LogID = 1 AND ProductID = 2", 2, 268},
        {"DELETE FROM tblLogDetDet WHERE LogID = 1 AND ProductID = 1; DELETE FROM tblLogDet "
         "WHERE LogID = 1 AND ProductID = 1",
         1, 48},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        exec(QString::fromUtf8(c.change));
        exec(QStringLiteral("SELECT procUpdateSumLogDetSet('{1}', '{%1}')").arg(c.product));
        EXPECT_EQ(total(), c.total);
    }
}

// The stock lock a program takes and the one the routines take are one lock: a refresh waits
// while another workstation holds the product's stock.
TEST_F(StockSums, ProgramsAndRoutinesQueueOnOneStockLock)
{
    PgConnection other;
    other.open(conn().connectionString());
    Transaction held(other);
    other.query(stock::lockStock(1, 1));
    exec(QStringLiteral("SET lock_timeout = '1s'"));
    EXPECT_NO_THROW(exec(QStringLiteral("SELECT procUpdateAvailableSet('{1}', '{2}', 1)")));
    EXPECT_THROW(exec(QStringLiteral("SELECT procUpdateAvailableSet('{1}', '{1}', 1)")),
                 DataServerError);
    held.rollback();
    exec(QStringLiteral("SELECT procUpdateAvailableSet('{1}', '{1}', 1)"));
    exec(QStringLiteral("RESET lock_timeout"));
}

TEST_F(StockSums, PreReceiptQuantitiesAndWeightsFollowTheSameRun)
{
    place(QStringLiteral("(2, 1, 1, 1, 1, 7, 10, 0, 0, 0, NULL)"));
    exec(QStringLiteral("CALL procUpdateSumLogDet(2, 1)"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT concat_ws(' ', QuantityRequested, QuantityReceived, "
                             "ReceivedWeight, OriginalWeight) FROM tblLogDet WHERE LogID = 2"))
            .toString(),
        QStringLiteral("7 7 70 70"));
    EXPECT_EQ(number(QStringLiteral("SELECT TotalPounds FROM tblLog WHERE LogID = 2")), 70.0);
    EXPECT_EQ(summary(1), QStringLiteral("0 0 0 0 0 0")); // announced stock is not on hand
}

TEST_F(StockSums, MixedProductDonorValueAndNoProduct)
{
    exec(QStringLiteral("UPDATE tblLogDet SET ReceivedWeight = 60, DVPerPound = 1.5, "
                        "DonorValue = 0 WHERE LogID = 1 AND ProductID = 2"));
    exec(QStringLiteral("CALL procUpdateSumLogDet(1, 0)"));
    EXPECT_EQ(number(QStringLiteral("SELECT DonorValue FROM tblLogDet "
                                    "WHERE LogID = 1 AND ProductID = 2")),
              0.0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblProductXWH2")).toLong(), 0);
    exec(QStringLiteral("CALL procUpdateSumLogDet(1, 2)"));
    EXPECT_EQ(number(QStringLiteral("SELECT DonorValue FROM tblLogDet "
                                    "WHERE LogID = 1 AND ProductID = 2")),
              22.5); // 60 x 1.5 / 4
    EXPECT_EQ(number(QStringLiteral("SELECT ReceivedWeight FROM tblLogDet "
                                    "WHERE LogID = 1 AND ProductID = 2")),
              60.0);
}

TEST_F(StockSums, AvailabilityByAction)
{
    place(
        QStringLiteral("(1, 1, 1, 1, 1, 30, 10, 0, 0, 0, NULL)," // free
                       "(1, 1, 1, 1, 2, 4, 10, 1, 0, 0, NULL),"  // held
                       "(1, 1, 1, 1, 3, 3, 10, 0, 70, 0, NULL)," // committed to line 70
                       "(1, 1, 1, 1, 4, 2, 10, 0, 0, 60, NULL)," // committed to a food box and held
                       "(1, 1, 1, 1, 1, 8, 10, 0, 0, 0, '2024-01-01'),"
                       "(2, 1, 1, 1, 1, 7, 10, 0, 0, 0, NULL)")); // pre-receipt
    exec(QStringLiteral(
        "INSERT INTO tblOrder (OrderID, OrderType, WarehouseID, PickedUp) VALUES "
        " (10, 'Order', 1, 0), (11, 'CreditMemo', 1, 0), (12, 'Order', 1, 1), (13, 'Order', 2, 0);"
        "INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity) VALUES "
        " (70, 10, 1, 1, 3), (71, 10, 1, 1, 6), (72, 11, 1, 1, 5), (73, 12, 1, 1, 9),"
        " (74, 13, 1, 1, 4);"
        "INSERT INTO tblLogTransfer (TransferID, Closed) VALUES (1, 0), (2, 1);"
        "INSERT INTO tblAllocBatch (BatchID, WarehouseID, LimitMethod) VALUES "
        " (1, 1, 'Percent'), (2, 1, 'QtyLimit');"
        "INSERT INTO tblAllocBatchDet (BatchID, ProductID, QtyLimit, QtyAccepted, IsComplete, "
        " OrderDetID, TransferID, GroupLimit) VALUES "
        " (1, 1, 8, 0, 0, 0, 0, 0), (1, 1, 0, 2, 1, 0, 0, 0), (1, 1, 0, 5, 1, 71, 0, 0),"
        " (1, 1, 0, 1, 1, 0, 1, 0), (1, 1, 0, 6, 1, 0, 2, 0), (2, 1, 50, 0, 0, 0, 0, 50)"));

    // Fresh figures: on hand 39, held 4 (not the committed food-box stock), open uncommitted
    // line 71 of 6, committed 5, allocated 8 + 2 + 1.
    const QString fresh[] = {QStringLiteral("39"), QStringLiteral("4"), QStringLiteral("6"),
                             QStringLiteral("5"), QStringLiteral("11")};
    const struct
    {
        int action;
        const char *recomputed; // buckets OnHand, OnHold, OnOrderNC, Committed, OnAlloc
    } cases[] = {
        {0, "11111"}, {1, "11010"}, {2, "11110"}, {3, "00101"}, {4, "00001"}, {5, "00000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        exec(QStringLiteral("DELETE FROM tblProductXWH2; INSERT INTO tblProductXWH2 (ProductID, "
                            "WarehouseID, OnHand, OnHold, OnOrderNC, Committed, OnAlloc, "
                            "QtyAvailable) VALUES (1, 1, 100, 100, 100, 100, 100, 100)"));
        const qint64 returned =
            value(QStringLiteral("SELECT procUpdateAvailable(1, 1, %1)").arg(c.action)).toLong();
        EXPECT_EQ(returned, c.action <= 4 ? 1 : 0);
        QStringList expected;
        int qty = 0;
        for (int i = 0; i < 5; ++i) {
            const QString bucket = c.recomputed[i] == '1' ? fresh[i] : QStringLiteral("100");
            expected << bucket;
            qty += i == 0 ? bucket.toInt() : -bucket.toInt();
        }
        expected << QString::number(c.action <= 4 ? qty : 100);
        EXPECT_EQ(summary(1), expected.join(QLatin1Char(' ')));
    }
}

TEST_F(StockSums, FoodBoxAvailabilityComesFromFinishedBoxes)
{
    exec(QStringLiteral(
        "INSERT INTO tblFBO (FBOID, ParentProductID, WarehouseID, Status) VALUES "
        " (1, 3, 1, '6-Completed'), (2, 3, 1, '3-Committed');"
        "INSERT INTO tblOrder (OrderID, OrderType, WarehouseID, PickedUp) VALUES "
        " (20, 'Order', 1, 0), (21, 'Order', 1, 1);"
        "INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity) VALUES "
        " (80, 20, 3, 9, 4), (81, 20, 3, 9, 3), (82, 21, 3, 9, 5);"
        "INSERT INTO tblFoodBoxInv (FBOID, Quantity, OrderDetID) VALUES "
        " (1, 6, 0), (1, 4, 80), (1, 5, 82), (2, 9, 0)"));
    // Any action counts as food boxes: 10 boxes on hand (6 free, 4 for line 80), 3 on order.
    EXPECT_EQ(value(QStringLiteral("SELECT procUpdateAvailable(1, 3, 2)")).toLong(), 3);
    EXPECT_EQ(summary(3), QStringLiteral("10 0 3 4 0 3"));
}

// Many pairs in one call give what one call per pair gives, for every action: stock, holds, open
// lines and allocations of an ordinary product, a food box, a pair with nothing, pairs given twice
// or with a 0 or NULL key (passed over).
TEST_F(StockSums, ManyPairsAtOnceAsOneByOne)
{
    place(QStringLiteral("(1, 1, 1, 1, 1, 30, 10, 0, 0, 0, NULL), (1, 1, 1, 1, 2, 4, 10, 1, 0, 0, "
                         "NULL), (1, 1, 1, 1, 3, 3, 10, 0, 70, 0, NULL), (1, 2, 1, 1, 2, 5, 12, 0, "
                         "0, 0, NULL), (2, 1, 1, 1, 1, 7, 10, 0, 0, 0, NULL)"));
    exec(QStringLiteral(
        "INSERT INTO tblOrder (OrderID, OrderType, WarehouseID, PickedUp) VALUES "
        " (10, 'Order', 1, 0), (20, 'Order', 1, 0);"
        "INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity) VALUES "
        " (70, 10, 1, 1, 3), (71, 10, 1, 1, 6), (72, 10, 2, 1, 2), (80, 20, 3, 9, 4),"
        " (81, 20, 3, 9, 3);"
        "INSERT INTO tblAllocBatch (BatchID, WarehouseID, LimitMethod) VALUES (1, 1, 'Percent');"
        "INSERT INTO tblAllocBatchDet (BatchID, ProductID, QtyLimit, QtyAccepted, IsComplete, "
        " OrderDetID, TransferID, GroupLimit) VALUES (1, 1, 8, 0, 0, 0, 0, 0);"
        "INSERT INTO tblFBO (FBOID, ParentProductID, WarehouseID, Status) VALUES "
        " (1, 3, 1, '6-Completed');"
        "INSERT INTO tblFoodBoxInv (FBOID, Quantity, OrderDetID) VALUES (1, 6, 0), (1, 4, 80)"));
    const auto figures = [&] {
        QStringList rows;
        for (Recordset r = conn().query(QStringLiteral(
                 "SELECT concat_ws(' ', ProductID, WarehouseID, OnHand, OnHold, OnOrderNC, "
                 "Committed, OnAlloc, QtyAvailable) FROM tblProductXWH2 ORDER BY 1"));
             !r.eof(); r.MoveNext())
            rows << r.Fields(0).toString();
        return rows;
    };
    // With the food box among the pairs, and without it (then placement rows and orders leave
    // allocations as stored).
    const struct
    {
        const char *pairs;
        long refreshed;
    } cases[] = {
        {"(1, 1), (1, 2), (1, 3), (2, 1), (1, 1), (0, 2), (1, 0), (NULL, 1)", 4},
        {"(1, 1), (1, 2), (2, 1), (1, 1), (0, 2), (1, 0), (NULL, 1)", 3},
    };
    for (const auto &c : cases) {
        const QString pairs = QLatin1String(c.pairs);
        for (int action : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(action);
            SCOPED_TRACE(c.pairs);
            // Stale figures, so that each refreshed bucket shows.
            const QString stale = QStringLiteral(
                "DELETE FROM tblProductXWH2; INSERT INTO tblProductXWH2 (ProductID, WarehouseID, "
                "OnHand, OnHold, OnOrderNC, Committed, OnAlloc, QtyAvailable) VALUES "
                "(1, 1, 100, 100, 100, 100, 100, 100), (3, 1, 100, 100, 100, 100, 100, 100)");
            exec(stale);
            exec(QStringLiteral("SELECT procUpdateAvailable(w, p, %1) FROM (VALUES %2) v(w, p)")
                     .arg(action)
                     .arg(pairs));
            const QStringList oneByOne = figures();
            EXPECT_EQ(oneByOne.size(), 4);
            exec(stale);
            EXPECT_EQ(value(QStringLiteral("SELECT procUpdateAvailableSet(array_agg(w), "
                                           "array_agg(p), %1) FROM (VALUES %2) v(w, p)")
                                .arg(action)
                                .arg(pairs))
                          .toLong(),
                      c.refreshed);
            EXPECT_EQ(figures(), oneByOne);
        }
    }
    EXPECT_EQ(
        value(QStringLiteral("SELECT procUpdateAvailableSet(ARRAY[1], ARRAY[1], 7)")).toLong(), 0);
}

TEST_F(StockSums, RefusedArguments)
{
    for (const char *args : {"0, 1, 0", "1, 0, 0", "NULL, 1, 0", "1, NULL, 0", "1, 1, 7"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(value(QStringLiteral("SELECT procUpdateAvailable(%1)").arg(QLatin1String(args)))
                      .toLong(),
                  0);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblProductXWH2")).toLong(), 0);
}

TEST_F(StockSums, QuantityStillFreeToOrder)
{
    place(QStringLiteral("(1, 1, 1, 1, 1, 10, 10, 0, 0, 0, NULL),"
                         "(1, 1, 1, 1, 3, 3, 10, 0, 70, 0, NULL)"));
    exec(QStringLiteral(
        "CALL procUpdateSumLogDet(1, 1);"
        "INSERT INTO tblOrder (OrderID, OrderType, WarehouseID, PickedUp) VALUES (10, 'Order', 1, "
        "0);"
        "INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity) VALUES "
        " (70, 10, 1, 1, 3), (71, 10, 1, 1, 4), (75, 10, 1, 2, 2);"
        "INSERT INTO tblProductXWH2 (ProductID, WarehouseID, QtyAvailable) VALUES (3, 1, 5)"));
    const QString call = QStringLiteral("SELECT Get_AvailableQty(%1, %2) AS GetAvailableQty");
    EXPECT_EQ(value(call.arg(1).arg(1)).toLong(), 4); // 10 free less 4 + 2 on order
    exec(QStringLiteral("UPDATE tblOrderDet SET Quantity = 20 WHERE OrderDetID = 71"));
    EXPECT_EQ(value(call.arg(1).arg(1)).toLong(), -12); // orders exceed what is free
    EXPECT_EQ(value(call.arg(1).arg(2)).toLong(), 0);
    EXPECT_EQ(value(call.arg(3).arg(1)).toLong(), 5); // a food box: from the summary
}
