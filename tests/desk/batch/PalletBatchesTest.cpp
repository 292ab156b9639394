// The pallet tag batch and the mass pickup pallet labels.
#include "desk/batch/PalletBatches.h"
#include "desk/lists/frmSearch.h"
#include "grid/GridView.h"
#include "tests/desk/batch/BatchFixture.h"

#include <QPointer>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::batch;
using namespace quiv::test;

namespace {

// Checks the list-then-run pairs of the pallet tag batch and the opening and refusal of the mass
// pickup labels, against a real test database. The fixture puts receipt lines into the tables, a
// List_ call opens the selection window over them, the test ticks rows or types in cells, and a
// Run_ call acts on that same window. What happened is read back from three places: the recorded
// dialog texts, the recorded report calls and the tables. Answers to prompts must be queued before
// the call that asks for them.
class PalletTags : public BatchDb
{
protected:
    // Adds a product made just for this line, so the UPDATE by receipt and product flags this one
    // line and leaves the receipt's other lines alone. Both columns matter: flags() skips lines
    // whose Pallets is zero.
    long flaggedLine(long log, const QString &productRef)
    {
        const long p = rows.product(productRef, cat, 1.0);
        rows.line({log, p, cat, 4, 4});
        db.data_db().execute(QStringLiteral("UPDATE tblLogDet SET Pallets = 1, PrintPalletTag = 1 "
                                            "WHERE LogID = $1 AND ProductID = $2"),
                             {Variant(log), Variant(p)});
        return p;
    }
    // Joins product reference and flag into one string sorted by reference, such as "A=1 B=1 C=1",
    // so a single comparison shows both what was cleared and what was kept.
    QString flags()
    {
        return text(QStringLiteral("SELECT string_agg(p.ProductRef || '=' || d.PrintPalletTag, ' ' "
                                   "ORDER BY p.ProductRef) FROM tblLogDet d JOIN tblProduct p "
                                   "ON p.ProductID = d.ProductID WHERE d.Pallets <> 0"));
    }
};

TEST_F(PalletTags, TheChosenLayoutPrintsTheTickedReceiptsAndClearsExactlyWhatPrinted)
{
    const long r1 = rows.receipt(wh, QStringLiteral("T-1"), QStringLiteral("Receipt"), donor);
    const long r2 = rows.receipt(wh, QStringLiteral("T-2"), QStringLiteral("Receipt"), donor);
    flaggedLine(r1, QStringLiteral("A"));
    flaggedLine(r1, QStringLiteral("B"));
    flaggedLine(r2, QStringLiteral("C"));
    QPointer<lists::frmSearch> w = List_PrintPalletTags(batchServices(), &host);
    ASSERT_TRUE(w);
    // The list has one row per flagged line, not per receipt, so T-1 appears twice for A and B.
    // The third argument limits the result to ticked rows, which shows that the window opens with
    // its rows ticked.
    EXPECT_EQ(listed(*w, QStringLiteral("LogRef"), true), (QStringList{"T-1", "T-1", "T-2"}));
    // Only B's row ticked: its receipt's flagged lines print together.
    tick(*w, QStringLiteral("ProductRef"), {"B"});

    // A null shown text means that no message is checked for that answer, as with the empty one.
    struct Case
    {
        const char *answer;
        const char *shown;
    };
    for (const Case &c : {Case{"3", "Please enter 1 or 2 only!"}, Case{"x", "Please enter 1 or 2 only!"},
                          Case{"", nullptr}}) {
        SCOPED_TRACE(c.answer);
        dialogs.queueInput(QString::fromLatin1(c.answer));
        // Clearing drops the texts shown so far but keeps the queued answer, so it may stand
        // between queueing and running.
        dialogs.clear();
        EXPECT_FALSE(Run_PrintPalletTags(batchServices(), *w));
        if (c.shown) {
            EXPECT_EQ(dialogs.texts().last(), QString::fromLatin1(c.shown));
        }
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_EQ(flags(), QStringLiteral("A=1 B=1 C=1"));
    }

    // A report that fails clears nothing.
    printResult = false;
    dialogs.queueInput(QStringLiteral("2"));
    // The answer 2 is valid, so this run gets as far as the report and returns false because the
    // report failed.
    EXPECT_FALSE(Run_PrintPalletTags(batchServices(), *w));
    EXPECT_EQ(flags(), QStringLiteral("A=1 B=1 C=1"));

    printResult = true;
    printed.clear();
    // A copy of the services lets one callback be replaced for this run while later calls get the
    // fixture's own again.
    BatchServices s = batchServices();
    // A line flagged while the tags print waits for the next run.
    s.printReport = [&](const QString &file, const QString &formula) {
        printed.append(file + QLatin1Char('|') + formula);
        // D joins T-1, the very receipt being printed, after the run chose its lines. Clearing by
        // receipt number after the report would wipe D's flag although its tag was never printed.
        flaggedLine(r1, QStringLiteral("D"));
        return true;
    };
    dialogs.queueInput(QStringLiteral("1"));
    dialogs.clear();
    EXPECT_TRUE(Run_PrintPalletTags(s, *w));
    // The filter goes by receipt, so A prints with B although only B was ticked, and T-2 stays out
    // because C was unticked.
    EXPECT_EQ(printed, QStringList{QStringLiteral("rptPalletTagsVer1.rpt|{tblLogDet.PrintPalletTag} "
                                                  "AND ({tblLog.LogID} = %1)")
                                       .arg(r1)});
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Done Printing Pallet Tags!"));
    // A and B were printed and are cleared; C was not chosen and D came too late.
    EXPECT_EQ(flags(), QStringLiteral("A=0 B=0 C=1 D=1"));

    // Under the bar-code option only the flags go.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET UseBarcode = 1"));
    w = List_PrintPalletTags(batchServices(), &host);
    // tick() leaves only the named rows ticked, so D on T-1 is not part of this run and keeps its
    // flag below. No answer is queued, as no layout is needed when nothing prints.
    tick(*w, QStringLiteral("ProductRef"), {"C"});
    printed.clear();
    dialogs.clear();
    EXPECT_TRUE(Run_PrintPalletTags(batchServices(), *w));
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(flags(), QStringLiteral("A=0 B=0 C=0 D=1"));
}

// More tagged lines ticked than one run prints: the receipts are named, the rows to untick
// counted, and nothing is asked, printed or cleared.
TEST_F(PalletTags, MoreThanTwoHundredTickedRowsAreRefused)
{
    // The lines all sit on one receipt, so the limit is shown to count ticked rows: 201 rows less
    // the 200 allowed gives the "1 items" of the message.
    const long log = rows.receipt(wh, QStringLiteral("T-1"), QStringLiteral("Receipt"), donor);
    QStringList refs;
    for (int i = 0; i < kRowLimit + 1; ++i) {
        // Padding to three digits gives P000 to P200, distinct references for tick() to find.
        refs << QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
        flaggedLine(log, refs.last());
    }
    QPointer<lists::frmSearch> w = List_PrintPalletTags(batchServices(), &host);
    ASSERT_TRUE(w);
    tick(*w, QStringLiteral("ProductRef"), refs);
    dialogs.clear();
    EXPECT_FALSE(Run_PrintPalletTags(batchServices(), *w));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cannot process more than 200 Receipts "
                                                          "at a time!\r\n\r\nPlease unselect "
                                                          "1 items")});
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogDet WHERE PrintPalletTag <> 0")),
              kRowLimit + 1);
}

TEST_F(PalletTags, AnEmptyListSaysWhichBoxOfTheReceiptLineListsIt)
{
    struct Case
    {
        bool barcode;
        const char *box;
    };
    for (const Case c :
         {Case{false, "Check to Print Pallet Tag"}, Case{true, "Pallet Tags Printed"}}) {
        SCOPED_TRACE(c.box);
        db.data_db().execute(
            QStringLiteral("UPDATE tblFoodBank SET UseBarcode = %1").arg(c.barcode ? 1 : 0));
        // An open list window is used again by the next List_ call, so it is forgotten here to let
        // each case start afresh.
        forgetBatchLists(listWindows);
        dialogs.clear();
        QPointer<lists::frmSearch> w = List_PrintPalletTags(batchServices(), &host);
        ASSERT_TRUE(w);
        // Whether the list is empty is known only once its rows have loaded, so the wait must come
        // before the texts are read.
        w->gridSearch->waitForLoad();
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("There are no pallet tags to print. A receipt line is "
                                             "listed here when it has pallets and its box \"%1\" "
                                             "is ticked.")
                                  .arg(QLatin1String(c.box))});
    }
    // With bar coding, pallets whose tags failed to print are named with the way to print them.
    const long failed = rows.receipt(wh, QStringLiteral("T-9"), QStringLiteral("Receipt"), donor);
    // UseBarcode is still 1 from the last case above. Both pallets belong to T-9, so the message
    // counts two pallets but names the receipt once.
    db.data_db().execute(QStringLiteral("INSERT INTO tblPallet (PalletID, LogID, ProductID, "
                                        "ProductCatID, WarehouseID) VALUES (100001, $1, 0, 0, $2), "
                                        "(100002, $1, 0, 0, $2)"),
                         {Variant(failed), Variant(wh)});
    forgetBatchLists(listWindows);
    dialogs.clear();
    {
        QPointer<lists::frmSearch> w = List_PrintPalletTags(batchServices(), &host);
        ASSERT_TRUE(w);
        w->gridSearch->waitForLoad();
        ASSERT_EQ(dialogs.texts().size(), 1);
        // Only the end of the text is compared; the size check before it makes sure that the hint
        // comes in a single message.
        EXPECT_TRUE(dialogs.texts().value(0).endsWith(
            QStringLiteral("The tags of 2 pallet(s) have not printed yet (receipts T-9): open the "
                           "receipt and press \"Print Pallet Tags\" to print them.")))
            << dialogs.texts().value(0).toStdString();
    }
    // A list with rows says nothing.
    flaggedLine(rows.receipt(wh, QStringLiteral("T-1"), QStringLiteral("Receipt"), donor),
                QStringLiteral("A"));
    forgetBatchLists(listWindows);
    dialogs.clear();
    QPointer<lists::frmSearch> w = List_PrintPalletTags(batchServices(), &host);
    w->gridSearch->waitForLoad();
    // The two unprinted pallets of T-9 are still in the table, so this also shows that their hint
    // is given only with an empty list.
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(PalletTags, MassPickupListsTheChosenKindAndMakesTheTypedNumberOfPallets)
{
    dialogs.clear();
    EXPECT_FALSE(List_MassPickupPallets(batchServices(), &host));
    EXPECT_EQ(dialogs.texts(),
              QStringList{"There are no pre-receipts to process at this time!"});

    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                                        "('PrSecHar', 'B', '03 Beverages'); "
                                        "UPDATE tblProduct SET SecHarvType = 'B'"));
    const long pre = rows.receipt(wh, QStringLiteral("PRE-1"), QStringLiteral("PreReceipt"), donor);
    // The food drive mark decides under which answer the pre-receipt is listed: not under 1, but
    // under 2.
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET FoodDrive = 1 WHERE LogID = $1"),
                         {Variant(pre)});
    rows.line({pre, product, cat, 5, 5});
    // The sixth value is the pallet, and 0 means that the five units lie on none yet.
    rows.placement({pre, product, cat, wh, dock, 0, 5, 1.0});
    // "3" and "x" are asked again; "1" lists the retail pickups, none here.
    for (const char *a : {"3", "x", "1"})
        dialogs.queueInput(QString::fromLatin1(a));
    QPointer<lists::frmSearch> w = List_MassPickupPallets(batchServices(), &host);
    ASSERT_TRUE(w);
    EXPECT_TRUE(listed(*w, QStringLiteral("ProductRef")).isEmpty());
    // The same window with the food drives.
    dialogs.queueInput(QStringLiteral("2"));
    // Comparing the pointers proves that the open window was refilled and no second one made.
    EXPECT_EQ(List_MassPickupPallets(batchServices(), &host), w.data());
    EXPECT_EQ(listed(*w, QStringLiteral("ProductRef")), QStringList{"P-1"});

    // No pallet counter set up: nothing made, the list stays.
    grid::GridView &g = *w->gridSearch;
    // Types 3 into the label count of the only row, so the run has pallets to make and fails for
    // want of the counter, not for want of work.
    g.setCellValue(0, g.columnIndex(QStringLiteral("# of Labels")), Variant(qint64(3)));
    dialogs.clear();
    EXPECT_FALSE(Run_PrintPalletLabels(batchServices(), *w));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Pallet tag failed to print!"));
    // A zero count shows that the failure left no partly made pallets behind.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblPallet")), 0);
}

} // namespace
