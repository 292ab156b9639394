/*
 * Moves stock between two warehouses through Post_Transfer and checks each record the move leaves:
 * placements, sums, journal entries, transfer lines and pallet tags. Stock that arrives is booked
 * under a twin, a receipt in the target warehouse with the same reference as the source receipt.
 * SetUp builds the target warehouse, a product, a transfer and a printer, and post() makes one
 * movement with them. Within a test the movements build on each other, so their order matters.
 */
#include "tests/dataserver/stock/StockTest.h"
#include "tests/fixtures/FakePrintCommand.h"

using namespace quiv;

namespace {

class Transfer : public quiv::test::StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        // The target needs a default location, because arriving stock is put there and a transfer
        // without one is refused.
        to = rows.warehouse(QStringLiteral("North"));
        dock = rows.location(to, QStringLiteral("N1"), QStringLiteral("RECV"));
        rows.defaultLocation(to, dock);
        // The unit weight of 2 is behind every expected weight: 4 units weigh 8.
        p = rows.product(QStringLiteral("P"), cat, 2);
        transfer = number(QStringLiteral("INSERT INTO tblLogTransfer (TransferRef, "
                                         "FromWarehouseID, ToWarehouseID) VALUES ('T1', %1, %2) "
                                         "RETURNING TransferID")
                              .arg(wh)
                              .arg(to));
        // Pallet tags go to a printer of the source warehouse; the fake print command keeps
        // what it is given.
        exec(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, WarehouseID, PrinterLingo, "
                            "PalletLabels, PalletLabel2D) VALUES ('dock-zpl', %1, 2, 1, 0)")
                 .arg(wh));
    }
    // What the print command received, job after job.
    QString printout() const { return printer.printout(); }

    // One movement, as the transfer form calls it.
    void post(long log, long qty, double weight, long pallet = 0, long toPallet = 0,
              const QString &type = QStringLiteral("Add"), long fromWarehouse = 0,
              long toWarehouse = 0)
    {
        // A warehouse of 0 stands for the usual direction, Main to North. Taking stock back passes
        // the two the other way round.
        const long from = fromWarehouse ? fromWarehouse : wh;
        const long dest = toWarehouse ? toWarehouse : to;
        ds.Post_Transfer(from, QStringLiteral("Main"), QString(), log, dest,
                         QStringLiteral("North"), p, cat, qty, transfer, 0, 0, pallet,
                         QStringLiteral("ann"), type, toPallet, weight);
    }
    long unitsIn(long warehouse)
    {
        return rows.units(QStringLiteral("WarehouseID = %1").arg(warehouse));
    }
    long twinOf(const QString &ref)
    {
        // A twin is known by its reference within the target warehouse. The result is 0 when there
        // is none.
        return number(QStringLiteral("SELECT LogID FROM tblLog WHERE LogRef = '%1' "
                                     "AND WarehouseID = %2")
                          .arg(ref)
                          .arg(to));
    }

    quiv::test::FakePrintCommand printer;
    long to = 0, dock = 0, p = 0, transfer = 0;
};

TEST_F(Transfer, ReceiptStockMovesUnderATwinReceipt)
{
    // A service fee on the source receipt, to see that the twin gets its own copy.
    exec(QStringLiteral("INSERT INTO tblServiceFee (ServiceFeeID, DefaultAmount) VALUES (1, 0.05); "
                        "INSERT INTO tblLogSFee (LogID, WarehouseID, ProductID, ServiceFeeID, "
                        "Amount) VALUES (%1, %2, %3, 1, 0.2)")
             .arg(r1)
             .arg(wh)
             .arg(p));
    line(r1, p, 10, QStringLiteral("2025-01-01"));
    exec(QStringLiteral("UPDATE tblLogDet SET UnitCost = 1.5, DonorValue = 3 WHERE LogID = %1")
             .arg(r1));
    place(r1, p, 10, 2);

    post(r1, 4, 999); // a plain product's weight is its units times its unit weight
    const long twin = twinOf(QStringLiteral("R1"));
    ASSERT_NE(twin, 0);
    EXPECT_NE(twin, r1);
    // The twin is dated today and keeps the donor, but carries no freight.
    EXPECT_EQ(text(QStringLiteral("SELECT to_char(LogDate, 'YYYY-MM-DD') || '/' || "
                                  "(TotalFreight = 0) || '/' || DonorID FROM tblLog "
                                  "WHERE LogID = %1")
                       .arg(twin)),
              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("/true/")
                  + QString::number(donor));
    // Cost, donor value and expiry come along from the source line. The requested quantity is 0,
    // since nothing was ordered for the twin.
    EXPECT_EQ(text(QStringLiteral("SELECT UnitCost || '/' || DonorValue || '/' || "
                                  "to_char(ExpireDate, 'YYYY-MM-DD') || '/' || QuantityRequested "
                                  "FROM tblLogDet WHERE LogID = %1")
                       .arg(twin)),
              QStringLiteral("1.5/3.0000/2025-01-01/0"));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogSFee WHERE LogID = %1 "
                                    "AND WarehouseID = %2")
                         .arg(twin)
                         .arg(to)),
              1);
    // 10 units less the 4 moved.
    EXPECT_EQ(unitsIn(wh), 6);
    EXPECT_EQ(unitsIn(to), 4);
    EXPECT_EQ(
        number(
            QStringLiteral("SELECT LocationID FROM tblLogDetDet WHERE WarehouseID = %1").arg(to)),
        dock);
    EXPECT_EQ(
        number(QStringLiteral("SELECT SumAvailable FROM tblLogDet WHERE LogID = %1").arg(twin)),
        4); // no pallet: available at once
    // Each movement writes a journal pair that cancels out: 4 units of weight 2 go out as -4 and
    // -8 and come in as 4 and 8.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(AdjReasonID || ' ' || AdjQty || ' ' || "
                                  "AdjWeight || ' ' || Comments, ', ' ORDER BY LogAdjustID) "
                                  "FROM tblLogAdjust")),
              QStringLiteral("**Out** -4 -8 Transfer to North, **In** 4 8 Transfer From Main"));
    // The transfer line links the source receipt to its twin, and pallet 0 means loose stock.
    EXPECT_EQ(text(QStringLiteral("SELECT LogID || '/' || NewLogID || '/' || Quantity || '/' || "
                                  "TWeight || '/' || PalletID FROM tblLogTransferDet")),
              QStringLiteral("%1/%2/4/8/0").arg(r1).arg(twin));

    // The second movement reuses the twin, copies no fees and adds to the transfer line.
    post(r1, 3, 6);
    EXPECT_EQ(twinOf(QStringLiteral("R1")), twin);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogSFee WHERE LogID = %1").arg(twin)),
              1);
    // 4 + 3 units make 7, and their weight 8 + 6 makes 14, on one line.
    EXPECT_EQ(text(QStringLiteral("SELECT Quantity || '/' || TWeight FROM tblLogTransferDet")),
              QStringLiteral("7/14"));
    EXPECT_EQ(printout(), QString()); // no pallets: no tag
    EXPECT_TRUE(balanced());

    // Taken back whole: the stock returns and the line goes; in part: the line stays.
    post(twin, 7, 14, 0, 0, QStringLiteral("Remove"), to, wh);
    // All 7 units went back, so the target is empty and the source has its 10 again.
    EXPECT_EQ(unitsIn(to), 0);
    EXPECT_EQ(unitsIn(wh), 10);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogTransferDet")), 0);
    post(r1, 3, 6);
    post(twin, 1, 2, 0, 0, QStringLiteral("Remove"), to, wh);
    // 3 units came in and 1 went back.
    EXPECT_EQ(unitsIn(to), 2);
    // The line still shows the 3 that were posted: taking part of them back does not lower it,
    // although only 2 remain in the target.
    EXPECT_EQ(number(QStringLiteral("SELECT Quantity FROM tblLogTransferDet")), 3);
    EXPECT_TRUE(balanced());
}

TEST_F(Transfer, PalletsAreHeldInTransitAndASplitPalletIsTagged)
{
    // A second receipt shares pallet 70 with the first, 6 units and 4, so one movement has to
    // serve two receipts.
    const long r2 = rows.receipt(wh, QStringLiteral("R2"), QStringLiteral("Receipt"), donor);
    line(r1, p, 6);
    line(r2, p, 4);
    place(r1, p, 6, 2, 0, 70);
    place(r2, p, 4, 2, 0, 70);

    // Part of pallet 70 onto a new pallet 71: both receipts' stock, each under its own twin.
    rows.settings(false, true);
    // With receipt 0 the pallet alone selects the stock, here all 10 units with a weight of 20.
    post(0, 10, 20, 70, 71);
    EXPECT_NE(twinOf(QStringLiteral("R1")), 0);
    EXPECT_NE(twinOf(QStringLiteral("R2")), 0);
    // One transfer line per receipt, both under the new pallet number.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogTransferDet WHERE PalletID = 71")),
              2);
    EXPECT_EQ(
        rows.units(QStringLiteral("WarehouseID = %1 AND PalletID = 71 AND OnHold = 1").arg(to)),
        10);
    // Stock on hold is not available, so the sums stay 0 although 10 units have arrived. Loose
    // stock counts at once.
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(SumAvailable) FROM tblLogDet WHERE LogID IN "
                                    "(SELECT LogID FROM tblLog WHERE WarehouseID = %1)")
                         .arg(to)),
              0);
    // One job for the new pallet, on the source warehouse's printer: a tag per receipt on it.
    const QString out = printout();
    EXPECT_EQ(printer.queues(), QStringList{QStringLiteral("dock-zpl")});
    // The queue name occurs once in the output for each job.
    EXPECT_EQ(out.count(QStringLiteral("dock-zpl")), 1);
    // In ZPL, ^XA opens a label, so this counts the tags.
    EXPECT_EQ(out.count(QStringLiteral("^XA")), 2) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("71"))) << out.toStdString();
    // Has to come before balanced(), which clears the recorded dialogs.
    EXPECT_TRUE(shown.shown().isEmpty());
    EXPECT_TRUE(balanced());
}

TEST_F(Transfer, AWholePalletKeepsItsNumberAndIsNotTagged)
{
    rows.settings(false, true);
    line(r1, p, 5);
    place(r1, p, 5, 2, 0, 80);
    // A target pallet of 0 leaves the stock on pallet 80, whose tag is still right.
    post(0, 5, 10, 80, 0);
    EXPECT_EQ(
        rows.units(QStringLiteral("WarehouseID = %1 AND PalletID = 80 AND OnHold = 1").arg(to)), 5);
    EXPECT_EQ(printout(), QString());
}

TEST_F(Transfer, AVoidedTwinIsRevived)
{
    line(r1, p, 5);
    place(r1, p, 5, 2);
    // A void receipt with the same reference already sits in the target warehouse.
    const long voided = rows.receipt(to, QStringLiteral("R1"), QStringLiteral("Void"), 0);
    exec(QStringLiteral("UPDATE tblLog SET Comment = 'DELETED', ReceiptTypeID = 3 WHERE LogID = %1")
             .arg(voided));
    post(r1, 5, 10);
    // The void receipt is used again under its own key and no second twin is made.
    EXPECT_EQ(twinOf(QStringLiteral("R1")), voided);
    // The type is back to Receipt and the receipt type is kept. The comment is emptied but not
    // NULL, since || with a NULL would turn the whole text NULL.
    EXPECT_EQ(text(QStringLiteral("SELECT LogType || '/' || Comment || '/' || ReceiptTypeID "
                                  "FROM tblLog WHERE LogID = %1")
                       .arg(voided)),
              QStringLiteral("Receipt//3"));
}

TEST_F(Transfer, AFailedStepMovesNothing)
{
    line(r1, p, 5);
    place(r1, p, 5, 2);
    // Captures the row counts and where the units lie, so a half-finished move shows up as a
    // difference.
    const auto state = [&] {
        return text(QStringLiteral("SELECT (SELECT COUNT(*) FROM tblLog) || '/' || (SELECT "
                                   "COUNT(*) FROM tblLogDet) || '/' || (SELECT COUNT(*) FROM "
                                   "tblLogAdjust) || '/' || (SELECT string_agg(WarehouseID || ':' "
                                   "|| Quantity, ',') FROM tblLogDetDet)"));
    };
    const QString before = state();

    // Neither a receipt nor a pallet: pallet 0 is no pallet, so nothing is chosen.
    EXPECT_THROW(post(0, 5, 10), DataServerError);
    EXPECT_EQ(state(), before);

    // The target warehouse has no default location: refused after the twin was made.
    exec(QStringLiteral("UPDATE tblWarehouse SET DefaultLocationID = NULL WHERE WarehouseID = %1")
             .arg(to));
    // The twin's header must disappear again too, which the count of tblLog in the state would
    // show.
    EXPECT_THROW(post(r1, 5, 10), DataServerError);
    EXPECT_EQ(state(), before);
    // Restored so that the next failure cannot come from the missing location.
    rows.defaultLocation(to, dock);

    // The source receipt has no line of the product in the category given.
    exec(QStringLiteral("UPDATE tblLogDet SET ProductCatID = ProductCatID + 100; "
                        "UPDATE tblLogDetDet SET ProductCatID = ProductCatID + 100"));
    // Lines and placements were shifted to another category together, so they still agree with
    // each other, while post() goes on passing the old one.
    const QString moved = state();
    try {
        post(r1, 5, 10);
        FAIL() << "no error";
    } catch (const DataServerError &e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("has no line of product")))
            << e.description().toStdString();
    }
    EXPECT_EQ(state(), moved);
    // After three failed transfers no transaction may be left open on the connection.
    EXPECT_EQ(ds.connection().transactionDepth(), 0);
}

} // namespace
