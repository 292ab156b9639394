// The order workflow batches after review: release, pick lists, replenishment, picking and
// delivery, with their reports and what they stamp.
#include "desk/batch/OrderRuns.h"
#include "desk/lists/frmSearch.h"
#include "grid/GridView.h"
#include "reports/ReportComponent.h"
#include "tests/desk/batch/BatchFixture.h"

#include <QPointer>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::batch;
using namespace quiv::test;

namespace {

// Due date of the orders. The runs' stamps are expected on this day at 10:00, the time
// batchServices() gives.
const QDate kToday(2024, 6, 30);

class OrderRuns : public BatchDb
{
protected:
    // Takes the whole SET list as SQL text, so several options can change in one call. Nothing is
    // bound: text values need their own quotes, as in PrintOnRelease = 'rptPackingSlip.rpt'.
    void set(const QString &assignments)
    {
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ") + assignments);
    }
    // The columns argument is an SQL expression and may hold a subselect on the order's lines;
    // only the reference is bound.
    QString order(const QString &ref, const char *columns)
    {
        return text(QStringLiteral("SELECT %1 FROM tblOrder WHERE OrderRef = $1")
                        .arg(QLatin1String(columns)),
                    {ref});
    }
    // Pick lists and replenishment select by OrderID in their report formula, where the release
    // run uses the reference.
    long key(const QString &ref)
    {
        return number(QStringLiteral("SELECT OrderID FROM tblOrder WHERE OrderRef = $1"), {ref});
    }
    // Opens a list sorted by the reference column, so that runs go in a known order.
    template<typename Open>
    QPointer<lists::frmSearch> open(Open list, const QString &refColumn)
    {
        // Any of the List_ functions fits here. It returns null when its step is switched off, and
        // that null goes on to the caller. The heading is a parameter because the pick list window
        // calls the column "OrderRef" and the others "Order Ref".
        QPointer<lists::frmSearch> w = list(batchServices(), &host);
        if (w) {
            w->gridSearch->waitForLoad();
            w->gridSearch->sortByColumn(w->gridSearch->columnIndex(refColumn), Qt::AscendingOrder);
        }
        return w;
    }
};

// Follows a release from list to stamp: the question first, then the report for the ticked orders,
// then the stamps, which pass over an order released elsewhere since the list was made.
TEST_F(OrderRuns, ReleasingPrintsThePickListOfTheTickedOrdersAndStampsThemOnce)
{
    set(QStringLiteral("UseReleaseOrders = 1, PrintOnRelease = 'rptPickingList1a.rpt'"));
    // The last argument false leaves the order unreleased and so listed; DONE gets true and must
    // not appear.
    readyOrder(QStringLiteral("A1"), kToday, false);
    readyOrder(QStringLiteral("A2"), kToday, false);
    readyOrder(QStringLiteral("O'B"), kToday, false);
    readyOrder(QStringLiteral("GONE"), kToday, false);
    readyOrder(QStringLiteral("DONE"), kToday, true);
    QPointer<lists::frmSearch> w = open(List_ReleaseOrders, QStringLiteral("Order Ref"));
    ASSERT_TRUE(w);
    EXPECT_EQ(listed(*w, QStringLiteral("Order Ref")),
              (QStringList{"A1", "A2", "GONE", "O'B"}));
    EXPECT_TRUE(listed(*w, QStringLiteral("Order Ref"), true).isEmpty());

    // "No" does nothing.
    tick(*w, QStringLiteral("Order Ref"), {"A1", "A2", "GONE"});
    // No answer is queued, which counts as "No" here: the run returns false before it prints.
    EXPECT_FALSE(Run_ReleaseOrders(batchServices(), *w));
    EXPECT_TRUE(printed.isEmpty());

    // Another workstation releases GONE after the list was made: it keeps that release.
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET ReleasedDate = '2024-06-29', "
                                        "ReleasedBy = 'bob' WHERE OrderRef = 'GONE'"));
    // Has to be queued before the run, which asks as soon as it starts.
    dialogs.queueYes();
    dialogs.clear();
    EXPECT_TRUE(Run_ReleaseOrders(batchServices(), *w));
    // The formula is built from the ticks, so GONE is printed too although its stamp is left
    // alone. The PrintPickList condition limits the report to lines not printed before.
    EXPECT_EQ(printed, QStringList{"rptPickingList1a.rpt|{tblOrderDet.PrintPickList} = False AND "
                                   "({tblOrder.OrderRef} = 'A1' OR {tblOrder.OrderRef} = 'A2' OR "
                                   "{tblOrder.OrderRef} = 'GONE')"});
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"Do you want to release the order(s)?",
                           "These Orders were changed on another workstation since the list was "
                           "made and were left as they are: GONE",
                           "Done Releasing Orders!"}));
    // Joins the release stamp, the entry flag and the print flags of the order's lines into one
    // text. "06-30 10:00|ann|1|1" means released by ann, entry complete, and its one line marked
    // as printed.
    const char *stamps = "to_char(ReleasedDate, 'MM-DD HH24:MI') || '|' || ReleasedBy || '|' || "
                         "EntryComplete || '|' || (SELECT string_agg(CAST(PrintPickList AS text), "
                         "'') FROM tblOrderDet d WHERE d.OrderID = tblOrder.OrderID)";
    EXPECT_EQ(order(QStringLiteral("A1"), stamps), QStringLiteral("06-30 10:00|ann|1|1"));
    EXPECT_EQ(order(QStringLiteral("A2"), stamps), QStringLiteral("06-30 10:00|ann|1|1"));
    // Only the date and the name are compared, as these two show whose release was kept.
    EXPECT_EQ(order(QStringLiteral("GONE"), stamps).section('|', 0, 1),
              QStringLiteral("06-29 00:00|bob"));
    // O'B was listed but not ticked, so it has no release yet and can serve for the next part.
    EXPECT_EQ(order(QStringLiteral("O'B"), "COALESCE(ReleasedBy, '-')"), QStringLiteral("-"));

    // A reference with an apostrophe is one text of the formula.
    printed.clear();
    set(QStringLiteral("PrintOnRelease = 'rptPackingSlip.rpt'"));
    // The open window still shows A1 and A2, which are released by now; a new one reads the orders
    // again.
    forgetBatchLists(listWindows);
    w = open(List_ReleaseOrders, QStringLiteral("Order Ref"));
    tick(*w, QStringLiteral("Order Ref"), {"O'B"});
    dialogs.queueYes();
    EXPECT_TRUE(Run_ReleaseOrders(batchServices(), *w));
    // The apostrophe is doubled inside the quotes, as O''B, or the text would end after the O. The
    // packing slip has no condition on PrintPickList, unlike the pick list above.
    EXPECT_EQ(printed, QStringList{"rptPackingSlip.rpt|{tblOrder.OrderRef} = 'O''B'"});
    EXPECT_EQ(order(QStringLiteral("O'B"), "ReleasedBy"), QStringLiteral("ann"));

    // Switched off: no list.
    set(QStringLiteral("UseReleaseOrders = 0"));
    dialogs.clear();
    // The list function itself checks the option: it shows the message and returns no window.
    EXPECT_FALSE(List_ReleaseOrders(batchServices(), &host));
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The Use Release Orders Option is NOT enable for your system!"});
}

// Checks the upper limit with one order too many. The run must refuse as a whole and not handle
// the first 200.
TEST_F(OrderRuns, MoreThanTwoHundredOrdersAreRefusedBeforeAnythingIsPrintedOrStamped)
{
    set(QStringLiteral("UseReleaseOrders = 1, PrintOnRelease = 'rptPackingSlip.rpt'"));
    // One statement makes the 201 orders M1 to M201. They are reviewed but have no release date,
    // so all of them are listed.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, OrderType, "
                       "PickUpDate, ReviewedDate, PickedUp) SELECT 'M' || n, $1, $2, 'Order', "
                       "'2024-06-30', '2024-06-01', 0 FROM generate_series(1, 201) n"),
        {Variant(agency), Variant(wh)});
    QPointer<lists::frmSearch> w = open(List_ReleaseOrders, QStringLiteral("Order Ref"));
    w->Set_AllSelected();
    // A Yes is ready, so that if the run stops, it is not for want of an answer.
    dialogs.queueYes();
    dialogs.clear();
    EXPECT_FALSE(Run_ReleaseOrders(batchServices(), *w));
    // 201 ticked less the 200 allowed gives the 1 in the message.
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Cannot process more than 200 Orders at a "
                                                     "time!\r\n\r\nPlease unselect 1 Orders"));
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder WHERE ReleasedDate IS NOT "
                                    "NULL")),
              0);
}

// An order whose stock lies on a bulk location is left out with a message while the others are
// still printed. The print flag may change only on lines that went into the report.
TEST_F(OrderRuns, PickListsRefuseOrdersWithStockOnBulkAndMarkExactlyThePrintedLines)
{
    set(QStringLiteral("UsePickLocations = 1"));
    readyOrder(QStringLiteral("X"), kToday);
    readyOrder(QStringLiteral("Y"), kToday);
    readyOrder(QStringLiteral("LATER"), kToday.addDays(2));
    const long bulk = rows.location(wh, QStringLiteral("B-1"), QStringLiteral("BULK"));
    // The placement below is tied to the order line, not to the order, so the line's key is looked
    // up.
    const long xLine = number(QStringLiteral("SELECT OrderDetID FROM tblOrderDet WHERE OrderID = "
                                             "$1"),
                              {Variant(key(QStringLiteral("X")))});
    // Puts stock for X's line on the BULK location. This alone sets X apart from Y and makes the
    // run ask for replenishment.
    rows.placement({stockLog, product, cat, wh, bulk, 0, 1, 2.0, xLine});
    QPointer<lists::frmSearch> w = open(List_PrintPickLists, QStringLiteral("OrderRef"));
    ASSERT_TRUE(w);
    // Both orders due today come up ticked, so the run needs no tick() first.
    EXPECT_EQ(listed(*w, QStringLiteral("OrderRef"), true), (QStringList{"X", "Y"}));
    dialogs.clear();
    EXPECT_TRUE(Run_PrintPickLists(batchServices(), *w));
    // The refusal of X does not end the run, and as Y was printed it still reports done.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"Cannot print pick list for order X. Product(s) need replenished!",
                           "Done Printing Pick Lists!"}));
    // Only Y's key is in the formula; X was taken out before the report was made.
    EXPECT_EQ(printed, QStringList{QStringLiteral("rptPickingList1a.rpt|{tblOrderDet.PrintPickList}"
                                                  " = False AND ({tblOrder.OrderID} = %1)")
                                       .arg(key(QStringLiteral("Y")))});
    const char *flags = "(SELECT string_agg(CAST(PrintPickList AS text), '') FROM tblOrderDet d "
                        "WHERE d.OrderID = tblOrder.OrderID)";
    EXPECT_EQ(order(QStringLiteral("X"), flags), QStringLiteral("0"));
    EXPECT_EQ(order(QStringLiteral("Y"), flags), QStringLiteral("1"));

    // Every ticked order refused: nothing printed, no "Done".
    printed.clear();
    forgetBatchLists(listWindows);
    w = open(List_PrintPickLists, QStringLiteral("OrderRef"));
    // Y's line is marked as printed, so Y has left the list. LATER is missing too, as it is due
    // two days on.
    EXPECT_EQ(listed(*w, QStringLiteral("OrderRef")), QStringList{"X"});
    dialogs.clear();
    // False tells the caller that nothing was left to print once X had been refused.
    EXPECT_FALSE(Run_PrintPickLists(batchServices(), *w));
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_FALSE(dialogs.wasShown(QStringLiteral("Done Printing Pick Lists!")));
    // Without pick locations the same order prints.
    set(QStringLiteral("UsePickLocations = 0"));
    // This is the same window with X still ticked, so the pick location option has to be read at
    // the start of the run and not when the list is made.
    EXPECT_TRUE(Run_PrintPickLists(batchServices(), *w));
    EXPECT_EQ(order(QStringLiteral("X"), flags), QStringLiteral("1"));
}

// The ticks replace the earlier selection as a whole: a newly ticked order is marked, and one that
// was marked but is no longer ticked loses its mark.
TEST_F(OrderRuns, ReplenishmentSelectsExactlyTheTickedOrdersAndPrintsTheirReport)
{
    readyOrder(QStringLiteral("R1"), kToday);
    readyOrder(QStringLiteral("R2"), kToday);
    // R2 carries bob's mark from 1 June and R1 has none, so the run has one mark to set and one to
    // take away.
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET EntryComplete = 1, "
                                        "SelectedDate = '2024-06-01', SelectedBy = 'bob' "
                                        "WHERE OrderRef = 'R2'; "
                                        "UPDATE tblOrder SET EntryComplete = 1 WHERE OrderRef = "
                                        "'R1'"));
    set(QStringLiteral("UsePickLocations = 1, UseBarcode = 1"));
    QPointer<lists::frmSearch> w = open(List_Replenish, QStringLiteral("Order Ref"));
    ASSERT_TRUE(w);
    // The orders selected before come up ticked.
    EXPECT_EQ(listed(*w, QStringLiteral("Order Ref"), true), QStringList{"R2"});
    // tick() leaves exactly the named orders ticked, so this also unticks R2.
    tick(*w, QStringLiteral("Order Ref"), {"R1"});
    EXPECT_TRUE(Run_Replenish(batchServices(), *w));
    // The blank in front of the bracket belongs to the formula; the texts are compared exactly.
    EXPECT_EQ(printed, QStringList{QStringLiteral("rptReplenishReport.rpt| "
                                                  "({qryOnOrderNCByWHSEorder.OrderID} = %1)")
                                       .arg(key(QStringLiteral("R1")))});
    const char *mark = "COALESCE(to_char(SelectedDate, 'MM-DD HH24:MI'), '-') || '|' || "
                       "COALESCE(SelectedBy, '-')";
    EXPECT_EQ(order(QStringLiteral("R1"), mark), QStringLiteral("06-30 10:00|ann"));
    // The date is NULL again and reads "-", while the name is an empty text. A NULL name would
    // give "-|-".
    EXPECT_EQ(order(QStringLiteral("R2"), mark), QStringLiteral("-|"));
}

// The other tests only compare the formula text given to the printer. Here the report component
// runs the real definitions with formulas of the same form, so a field name it cannot resolve
// shows up.
TEST_F(OrderRuns, TheReportsTheRunsPrintReadTheirSelectionFormulas)
{
    // The shipped definitions take what the runs hand them.
    readyOrder(QStringLiteral("F1"), kToday);
    const QString id = QString::number(key(QStringLiteral("F1")));
    reports::ReportComponent component;
    component.exportFolder = home.path();
    // Each entry is the report file, a bar and the formula, the same form in which the fixture
    // records a printed report.
    const QStringList runs = {
        "rptPickingList1a.rpt|{tblOrderDet.PrintPickList} = False AND ({tblOrder.OrderRef} = "
        "'F1')",
        "rptPackingSlip.rpt|{tblOrder.OrderRef} = 'F1'",
        "rptReplenishReport.rpt| ({qryOnOrderNCByWHSEorder.OrderID} = " + id + ")",
        "rptPalletTagsVer1.rpt|{tblLogDet.PrintPalletTag} AND ({tblLog.LogID} = 1)",
        "rptPalletTagsVer2.rpt|{tblLogDet.PrintPalletTag} AND ({tblLog.LogID} = 1)",
        "rptSHBlueReceiptDetail.rpt|{tblLogDet.ReceivedDate} >= #6/1/2024# AND "
        "{tblLogDet.ReceivedDate} <= #6/30/2024#",
        "rptDonorReceiptNotice.rpt|{tblLog.PrintedNotice} = False",
        "rptSHBlueReceipt.rpt|{tblLog.PrintedSHBlue} = False",
    };
    for (const QString &run : runs) {
        SCOPED_TRACE(run.toStdString());
        component.connection = db.dataConnect();
        component.outputMode = QStringLiteral("Export");
        // Section 0 is the file name. The formula below is everything after the first bar, so the
        // leading blank of the replenishment formula is kept.
        component.reportFile = run.section('|', 0, 0);
        // QUIV_SOURCE_DIR must be a string literal, as it is joined with the path at compile time.
        component.reportsFolder = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
        component.selectionFormula = run.section('|', 1);
        component.exportFile = QStringLiteral("out.csv");
        // The check is that the definition loads and the formula is accepted. The exported rows
        // are not compared, so the keys in the formulas need not match any data.
        EXPECT_NO_THROW(component.run());
    }
}

// Takes two orders through picking and then delivery. In each step one of them is changed between
// list and run, so the run must look at the order's present state and not trust its list.
TEST_F(OrderRuns, PickingAndDeliveryStampOnlyOrdersStillWaitingForTheStep)
{
    set(QStringLiteral("UsePickingOrders = 1, UseDeliverOrders = 1"));
    readyOrder(QStringLiteral("P1"), kToday);
    readyOrder(QStringLiteral("P2"), kToday);
    QPointer<lists::frmSearch> w = open(List_PickOrders, QStringLiteral("Order Ref"));
    ASSERT_TRUE(w);
    EXPECT_EQ(listed(*w, QStringLiteral("Order Ref"), true), (QStringList{"P1", "P2"}));
    // P2 is picked on another workstation meanwhile.
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedCompleteDate = '2024-06-29', "
                                        "PickedCompleteBy = 'bob' WHERE OrderRef = 'P2'"));
    dialogs.clear();
    EXPECT_TRUE(Run_PickOrders(batchServices(), *w));
    // Only the last text is compared, as a message about the order changed meanwhile may come
    // before it.
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Done Picking Orders!"));
    EXPECT_EQ(order(QStringLiteral("P1"), "PickedCompleteBy"), QStringLiteral("ann"));
    // Bob's stamp stays: the run does not write over a picking that is already complete.
    EXPECT_EQ(order(QStringLiteral("P2"), "PickedCompleteBy"), QStringLiteral("bob"));

    w = open(List_DeliverOrders, QStringLiteral("Order Ref"));
    ASSERT_TRUE(w);
    // Both are waiting for delivery; it makes no difference that P2 was picked by bob and not by
    // this run.
    EXPECT_EQ(listed(*w, QStringLiteral("Order Ref"), true), (QStringList{"P1", "P2"}));
    // P1 is confirmed meanwhile: it keeps no delivery stamp of this run.
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedUp = 1 WHERE OrderRef = 'P1'"));
    dialogs.clear();
    // Passing over P1 does not count as failure: the run returns true and names P1 in a message
    // before the closing one.
    EXPECT_TRUE(Run_DeliverOrders(batchServices(), *w));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"These Orders were changed on another workstation since the list was "
                           "made and were left as they are: P1",
                           "Done Setting Delivered/Picked Up Orders!"}));
    // "-" stands for NULL: P1 was ticked, but no name was written to it.
    EXPECT_EQ(order(QStringLiteral("P1"), "COALESCE(DeliveredPUBy, '-')"), QStringLiteral("-"));
    EXPECT_EQ(order(QStringLiteral("P2"), "to_char(DeliveredPUDate, 'MM-DD HH24:MI') || '|' || "
                                          "DeliveredPUBy"),
              QStringLiteral("06-30 10:00|ann"));
}

} // namespace
