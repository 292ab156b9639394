#include "dataserver/stock/StockSql.h"
#include "tests/dataserver/stock/StockTest.h"

using namespace quiv;
using quiv::test::StockRows;

namespace {

class Adjust : public quiv::test::StockTest
{
protected:
    // Runs Master_Inv_Adj with the in/out values of this fixture.
    bool adjust(long product, long qty, double weight, long log = 0, long pallet = 0,
                long location = 0)
    {
        logID = log;
        locationID = location;
        qtyBack = qty;
        weightBack = weight;
        error.clear();
        return ds.Master_Inv_Adj(wh, product, cat, logID, locationID, pallet, QStringLiteral("ann"),
                                 QStringLiteral("00"), QStringLiteral("count"), qtyBack, weightBack,
                                 error, when);
    }
    long journalCount() { return number(QStringLiteral("SELECT COUNT(*) FROM tblLogAdjust")); }
    // The state of every placement row and journal row, to show that a failure changed nothing.
    QString snapshot()
    {
        return text(QStringLiteral(
            "SELECT COALESCE(string_agg(LogDetDetID || ':' || Quantity || ':' || Weight, ',' "
            "ORDER BY LogDetDetID), '') || '|' || (SELECT COUNT(*) FROM tblLogAdjust) "
            "FROM tblLogDetDet"));
    }

    long logID = 0, locationID = 0, qtyBack = 0;
    double weightBack = 0;
    QString error;
    QDateTime when = naiveDateTime(QDate(2024, 6, 1), QTime(10, 15, 30));
};

TEST_F(Adjust, RemovesFirstInFirstOut)
{
    rows.settings(false, true); // bar-code mode: every receipt's rows qualify
    const long p = rows.product(QStringLiteral("P"), cat, 2);
    const long r2 = rows.receipt(wh, QStringLiteral("R2"));
    const long r3 = rows.receipt(wh, QStringLiteral("R3"));
    line(r1, p, 4, {}, QStringLiteral("2024-01-01"));
    line(r2, p, 5, {}, QStringLiteral("2024-02-01"));
    line(r3, p, 6, {}, QStringLiteral("2024-03-01"));
    const long four = place(r1, p, 4, 2);
    const long five = place(r2, p, 5, 2);
    const long six = place(r3, p, 6, 2);

    EXPECT_TRUE(adjust(p, -7, 999)); // any weight: a plain product's is its unit weight
    EXPECT_EQ(error, QString());
    EXPECT_EQ(
        number(
            QStringLiteral("SELECT COUNT(*) FROM tblLogDetDet WHERE LogDetDetID = %1").arg(four)),
        0);
    EXPECT_EQ(number(row(five, "Quantity")), 2);
    EXPECT_EQ(number(row(six, "Quantity")), 6);
    EXPECT_EQ(qtyBack, -3);
    EXPECT_DOUBLE_EQ(weightBack, -6);
    Recordset j = c().query(QStringLiteral(
        "SELECT LogDetDetID, OrigQty, AdjQty, AdjWeight, Weight, AdjReasonID, UserName, Comments, "
        "TransDate FROM tblLogAdjust ORDER BY LogAdjustID"));
    ASSERT_EQ(j.RecordCount(), 2);
    EXPECT_EQ(j.Fields(QStringLiteral("LogDetDetID")).toLong(), four);
    EXPECT_EQ(j.Fields(QStringLiteral("OrigQty")).toLong(), 4);
    EXPECT_EQ(j.Fields(QStringLiteral("AdjQty")).toLong(), -4);
    EXPECT_DOUBLE_EQ(j.Fields(QStringLiteral("AdjWeight")).toDouble(), -8);
    EXPECT_EQ(j.Fields(QStringLiteral("AdjReasonID")).toString(), QStringLiteral("00"));
    EXPECT_EQ(j.Fields(QStringLiteral("TransDate"))
                  .toDate()
                  .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
              QStringLiteral("2024-06-01 10:15:30"));
    j.MoveNext();
    EXPECT_EQ(j.Fields(QStringLiteral("LogDetDetID")).toLong(), five);
    EXPECT_EQ(j.Fields(QStringLiteral("OrigQty")).toLong(), 5);
    EXPECT_EQ(j.Fields(QStringLiteral("AdjQty")).toLong(), -3);
    EXPECT_DOUBLE_EQ(j.Fields(QStringLiteral("AdjWeight")).toDouble(), -6);
    // Sums follow; the journal keeps every line balanced.
    EXPECT_EQ(number(QStringLiteral("SELECT SumOnHand FROM tblLogDet WHERE LogID = %1").arg(r2)),
              2);
    EXPECT_TRUE(balanced());

    // Exactly what is left goes: every row, remaining 0.
    EXPECT_TRUE(adjust(p, -8, 0));
    EXPECT_EQ(qtyBack, 0);
    EXPECT_EQ(rows.units(QStringLiteral("TRUE")), 0);
    EXPECT_TRUE(balanced());
}

TEST_F(Adjust, RemovingMoreThanThereIsChangesNothing)
{
    rows.settings(false, true);
    const long p = rows.product(QStringLiteral("P"), cat, 2);
    const long r2 = rows.receipt(wh, QStringLiteral("R2"));
    line(r1, p, 4, {}, QStringLiteral("2024-01-01"));
    line(r2, p, 6, {}, QStringLiteral("2024-02-01"));
    place(r1, p, 4, 2, 0, 11);
    place(r2, p, 6, 2, 0, 12);
    const QString before = snapshot();

    EXPECT_FALSE(adjust(p, -12, -24));
    EXPECT_EQ(error, QStringLiteral("There is no inventory available for Product P with PalletID "
                                    "12 and Log Ref R2 to be reduced by -2. Please make note of "
                                    "this as this product must be removed from orders and a "
                                    "manual adjustment will need to be made!"));
    EXPECT_EQ(snapshot(), before);

    // No free row, only a committed one: the failure names the committed row.
    exec(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 5"));
    EXPECT_FALSE(adjust(p, -1, 0));
    EXPECT_TRUE(error.startsWith(QStringLiteral("There is no inventory available for Product P "
                                                "with PalletID 12 and Log Ref R2 to be reduced by "
                                                "-1.")))
        << error.toStdString();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Adjust, AddsOntoTheNewestRowOrANewOne)
{
    rows.settings(false, true);
    const long p = rows.product(QStringLiteral("P"), cat, 2);
    const long r2 = rows.receipt(wh, QStringLiteral("R2"));
    line(r1, p, 3, {}, QStringLiteral("2024-01-01"));
    line(r2, p, 3, {}, QStringLiteral("2024-02-01"));
    place(r1, p, 3, 2);
    const long newest = place(r2, p, 3, 2);

    EXPECT_TRUE(adjust(p, 5, 0));
    EXPECT_EQ(number(row(newest, "Quantity")), 8);
    EXPECT_EQ(qtyBack, 5);
    EXPECT_DOUBLE_EQ(weightBack, 10);

    // With every row committed, an addition makes a new free row after the newest one, at the
    // warehouse's default location, journalled against that row.
    exec(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 9, PurchCost = 0.75, "
                        "ServiceFee = 0.1; UPDATE tblLogDetDet SET TransDate = '2024-05-01' "
                        "WHERE LogDetDetID = %1")
             .arg(newest));
    const long journal = journalCount();
    EXPECT_TRUE(adjust(p, 4, 0));
    EXPECT_EQ(locationID, bulk);
    const Recordset added = c().query(QStringLiteral(
        "SELECT LogID, Quantity, PurchCost, ServiceFee, Weight, LocationID FROM tblLogDetDet "
        "WHERE OrderDetID = 0"));
    ASSERT_EQ(added.RecordCount(), 1);
    EXPECT_EQ(added.Fields(QStringLiteral("LogID")).toLong(), r2);
    EXPECT_EQ(added.Fields(QStringLiteral("Quantity")).toLong(), 4);
    EXPECT_DOUBLE_EQ(added.Fields(QStringLiteral("PurchCost")).toDouble(), 0.75);
    EXPECT_DOUBLE_EQ(added.Fields(QStringLiteral("ServiceFee")).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(added.Fields(QStringLiteral("Weight")).toDouble(), 2);
    EXPECT_EQ(journalCount(), journal + 1);
    EXPECT_EQ(number(QStringLiteral("SELECT LogDetDetID FROM tblLogAdjust "
                                    "ORDER BY LogAdjustID DESC LIMIT 1")),
              newest);
    EXPECT_TRUE(balanced());
}

TEST_F(Adjust, NewRowOnTheNewestReceiptWithoutBarcodes)
{
    rows.settings(false, false);
    const long p = rows.product(QStringLiteral("P"), cat, 2);
    const long older = rows.receipt(wh, QStringLiteral("OLD"));
    line(older, p, 0, {}, QStringLiteral("2023-01-01"));
    line(r1, p, 0, {}, QStringLiteral("2024-01-01"));

    // No receipt given, no bar codes: no row qualifies, the newest receipt gets a new row.
    EXPECT_TRUE(adjust(p, 3, 0));
    EXPECT_EQ(logID, r1);
    EXPECT_EQ(rows.units(QStringLiteral("LogID = %1").arg(r1)), 3);
    const Recordset j = c().query(QStringLiteral("SELECT OrigQty, AdjQty, LogDetDetID FROM "
                                                 "tblLogAdjust"));
    ASSERT_EQ(j.RecordCount(), 1);
    EXPECT_EQ(j.Fields(QStringLiteral("OrigQty")).toLong(), 3);
    EXPECT_EQ(j.Fields(QStringLiteral("LogDetDetID")).toLong(),
              number(QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet")));

    // Taking stock away where there is none never leaves a negative row.
    const QString before = snapshot();
    EXPECT_FALSE(adjust(p, -2, 0, older));
    EXPECT_TRUE(error.startsWith(QStringLiteral("There is no inventory available for Product P")))
        << error.toStdString();
    EXPECT_EQ(snapshot(), before);

    // A product with no receipt line in the warehouse at all.
    const long none = rows.product(QStringLiteral("NONE"), cat, 1);
    EXPECT_FALSE(adjust(none, 4, 0));
    EXPECT_EQ(error, QStringLiteral("Pallet 0 for product NONE does not exist! The quantity 4 "
                                    "will require a manual adjustment!"));
}

TEST_F(Adjust, MixedProductWeights)
{
    rows.settings(false, true);
    const long p = rows.product(QStringLiteral("MIX"), cat, 0, true);
    const long r2 = rows.receipt(wh, QStringLiteral("R2"));
    line(r1, p, 10, {}, QStringLiteral("2024-01-01"));
    line(r2, p, 5, {}, QStringLiteral("2024-02-01"));
    const long ten = place(r1, p, 10, 2);
    const long five = place(r2, p, 5, 2);

    // A weight-only change lands on the first row and keeps the row's total right.
    EXPECT_TRUE(adjust(p, 0, 5));
    EXPECT_DOUBLE_EQ(real(row(ten, "Weight")), 2.5);

    // Taking 3 units of 25 pounds takes the whole 25-pound row; its surplus units go onto the
    // next row, whose weight absorbs the difference.
    EXPECT_TRUE(adjust(p, -3, -25));
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM tblLogDetDet WHERE LogDetDetID = %1").arg(ten)),
        0);
    EXPECT_EQ(number(row(five, "Quantity")), 12);
    EXPECT_NEAR(real(row(five, "Weight")) * 12, 10, 1e-9);
    EXPECT_TRUE(balanced());
}

TEST_F(Adjust, PreReceiptLinesFollowTheirRows)
{
    rows.settings(false, true);
    const long p = rows.product(QStringLiteral("P"), cat, 2);
    const long pre = rows.receipt(wh, QStringLiteral("PR"), QStringLiteral("PreReceipt"));
    line(pre, p, 10);
    exec(QStringLiteral("UPDATE tblLogDet SET Weight = 2 WHERE LogID = %1").arg(pre));
    place(pre, p, 10, 2);

    EXPECT_TRUE(adjust(p, -4, 0, pre));
    EXPECT_EQ(journalCount(), 0);
    const Recordset l = c().query(QStringLiteral("SELECT QuantityRequested, QuantityReceived, "
                                                 "OriginalWeight, ReceivedWeight FROM tblLogDet "
                                                 "WHERE LogID = %1")
                                      .arg(pre));
    EXPECT_EQ(l.Fields(0).toLong(), 6);
    EXPECT_EQ(l.Fields(1).toLong(), 6);
    EXPECT_DOUBLE_EQ(l.Fields(2).toDouble(), 12);
    EXPECT_DOUBLE_EQ(l.Fields(3).toDouble(), 12);
}

TEST_F(Adjust, JournalRowOfOneChange)
{
    exec(QStringLiteral("UPDATE tblProductCat SET ChargePurchaseCost = 1, ChargeServiceFee = 1 "
                        "WHERE ProductCatID = %1; "
                        "INSERT INTO tblServiceFee (ServiceFeeID, DefaultAmount) VALUES (1, 0.05)")
             .arg(cat));
    const long p = rows.product(QStringLiteral("P"), cat, 2.5);
    StockRows::Line l;
    l.logID = r1;
    l.productID = p;
    l.categoryID = cat;
    l.requested = l.received = 12;
    l.unitCost = 3;
    rows.line(l);
    exec(QStringLiteral("INSERT INTO tblLogSFee (LogID, WarehouseID, ProductID, ServiceFeeID, "
                        "Amount) VALUES (%1, %2, %3, 1, 0.1)")
             .arg(r1)
             .arg(wh)
             .arg(p));
    const long id = place(r1, p, 12, 2.5, 0, 44);

    // The rate and the cost of the journal agree with the data server's own members.
    EXPECT_DOUBLE_EQ(real(QStringLiteral("SELECT ")
                          + stock::logServiceFeeOf(QString::number(r1), QString::number(p),
                                                   QString::number(wh))),
                     ds.Get_LogServiceFee(r1, p, wh));
    EXPECT_DOUBLE_EQ(
        real(QStringLiteral("SELECT ")
             + stock::logUnitCostOf(QString::number(p), QString::number(cat), QString::number(r1))),
        ds.Get_LogUnitCost(p, cat, r1));

    ds.GetRst_Static(QStringLiteral("SELECT tblLog.LogType, tblLogDetDet.* FROM tblLogDetDet "
                                    "JOIN tblLog ON tblLog.LogID = tblLogDetDet.LogID"),
                     ds.adjustRecordset());
    ds.Update_LogDet_FromPallets(-5, when, -12.5, QStringLiteral("ann"), QStringLiteral("X1"),
                                 QStringLiteral("it's"), QStringLiteral("A"), QStringLiteral("B"),
                                 77);
    const Recordset j = c().query(QStringLiteral("SELECT * FROM tblLogAdjust"));
    ASSERT_EQ(j.RecordCount(), 1);
    EXPECT_EQ(j.Fields(QStringLiteral("LogDetDetID")).toLong(), id);
    EXPECT_EQ(j.Fields(QStringLiteral("OrigQty")).toLong(), 12);
    EXPECT_EQ(j.Fields(QStringLiteral("AdjQty")).toLong(), -5);
    EXPECT_DOUBLE_EQ(j.Fields(QStringLiteral("Weight")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(j.Fields(QStringLiteral("AdjWeight")).toDouble(), -12.5);
    EXPECT_DOUBLE_EQ(j.Fields(QStringLiteral("SumServiceFee")).toDouble(), -1.25);
    EXPECT_DOUBLE_EQ(j.Fields(QStringLiteral("SumPurchaseCost")).toDouble(), -15);
    EXPECT_EQ(j.Fields(QStringLiteral("ServiceFeeID")).toLong(), 0);
    EXPECT_EQ(j.Fields(QStringLiteral("Comments")).toString(), QStringLiteral("it's"));
    EXPECT_EQ(j.Fields(QStringLiteral("AdjReasonID")).toString(), QStringLiteral("X1"));
    EXPECT_EQ(j.Fields(QStringLiteral("PalletID")).toLong(), 44);
    EXPECT_EQ(j.Fields(QStringLiteral("OrderDetID")).toLong(), 77);
}

} // namespace
