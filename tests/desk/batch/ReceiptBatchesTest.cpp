// The receipt batches: confirming printed receipts, receiving pre-receipts and turning the
// portal's agency pickups into orders, through their lists as the clerk uses them.
#include "desk/batch/ReceiptBatches.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"
#include "tests/desk/batch/BatchFixture.h"
#include "tests/desk/common/ProgramContext.h"

#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::batch;
using namespace quiv::test;

namespace {

// Runs the receipt batches end to end: a List_ or Show_ call fills a window from the test
// database, rows are ticked or its buttons clicked, and the matching Run_ call changes receipts,
// stock lines and orders. The helpers build receipts in the states that decide whether a list
// shows them, such as printed, confirmed, origin and pallet. Several tests change the tables
// between listing and running, because a run must cope with rows that went stale in an open
// window. Dates in the results come from the clock in the services, which stands at 2024-06-30
// 10:00 unless a test replaces it, while the rows start out dated 2024-01-01.
class ReceiptBatch : public BatchDb
{
protected:
    // A receipt with stock; a portal pickup carries the agency in EnteredBy.
    long receipt(const QString &ref, const QString &type, const QString &origin,
                 bool confirmed = false)
    {
        const long log = rows.receipt(wh, ref, type, donor);
        // EnteredBy is filled for every receipt made here, so it is the origin passed in that sets
        // a portal pickup apart from the others.
        db.data_db().execute(QStringLiteral("UPDATE tblLog SET EntryOrigin = $1, LogConfirmed = "
                                            "$2, EnteredBy = 'Agency: A1' WHERE LogID = $3"),
                             {origin, Variant(confirmed ? 1 : 0), Variant(log)});
        stock(log, product, cat, 4);
        return log;
    }

    // Makes an unconfirmed receipt and marks it printed, the state in which the confirm list shows
    // it.
    long printedReceipt(const QString &ref, const QString &type = QStringLiteral("Receipt"))
    {
        const long log = receipt(ref, type, QString());
        db.data_db().execute(QStringLiteral("UPDATE tblLog SET PrintedReceipt = 1 WHERE LogID = $1"),
                             {Variant(log)});
        return log;
    }

    // A pre-receipt whose stock lies on the pallets given (0: on none).
    long preReceipt(const QString &ref, const QList<long> &pallets, long warehouse = 0)
    {
        // Zero stands for the fixture's own warehouse, so only the tests about other warehouses
        // pass one.
        const long w = warehouse ? warehouse : wh;
        const long log = rows.receipt(w, ref, QStringLiteral("PreReceipt"), donor);
        // Three units go with each list entry, so the line's quantity equals the sum of its
        // placements. {7, 0} gives six units, three on pallet 7 and three on none.
        const int units = 3 * int(pallets.size());
        rows.line({log, product, cat, units, units});
        for (long pallet : pallets)
            rows.placement({log, product, cat, w, dock, pallet, 3, 2.0});
        return log;
    }

    // Returns type, printed mark and earliest line date as one string, such as
    // "Receipt|0|2024-06-30". The left join keeps a receipt without lines in the result, with "-"
    // for its date.
    QString logState(long logID)
    {
        return text(QStringLiteral("SELECT LogType || '|' || PrintedReceipt || '|' || "
                                   "COALESCE(to_char(MIN(d.ReceivedDate), 'YYYY-MM-DD'), '-') "
                                   "FROM tblLog l LEFT JOIN tblLogDet d ON d.LogID = l.LogID "
                                   "WHERE l.LogID = $1 GROUP BY LogType, PrintedReceipt"),
                    {Variant(logID)});
    }
};

TEST_F(ReceiptBatch, TheMenuKeysAndRunsAreRegistered)
{
    // Looks the keys up by name in the program's own menu, so a command that exists but was never
    // registered fails here; the streamed key tells which one.
    for (const char *key : {"mnuActionsConfirmReceipts", "mnuActionsRPR", "mnuAgencyPickupR2O",
                            "mnuActionsOPConfirm"})
        EXPECT_TRUE(test::programContext().menu().has(QString::fromLatin1(key))) << key;
    // The runs are found by name as well, in a separate table, so a menu key alone does not prove
    // that its run can be reached.
    for (const char *run : {"Run_ConfirmReceipts", "Run_ReceivePreReceipts",
                            "Run_ReceiptsToOrders", "Run_ConfirmOrders"})
        EXPECT_TRUE(test::programContext().batchActions().has(QString::fromLatin1(run))) << run;
}

TEST_F(ReceiptBatch, ConfirmingOneOfTwoHeadersOfAReferenceConfirmsBothAtOnce)
{
    const long a = printedReceipt(QStringLiteral("R-1"));
    const long b = printedReceipt(QStringLiteral("R-2"));
    const long memo = printedReceipt(QStringLiteral("DM-1"), QStringLiteral("DebitMemo"));
    // The transfer's copy of R-1 in another warehouse carries its reference.
    const long copy = rows.receipt(rows.warehouse(QStringLiteral("North")), QStringLiteral("R-1"),
                                   QStringLiteral("Receipt"), donor);
    receipt(QStringLiteral("R-3"), QStringLiteral("Receipt"), QString()); // not printed
    // Plants an empty saved layout under this name; opening the list must remove it, as checked
    // below.
    QFile old(layouts.filePath(QStringLiteral("Confirm Receipts0.ugd")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Closed before the list opens, because some platforms refuse to delete a file that is still
    // open.
    old.close();

    QPointer<lists::frmSearch> w = List_ConfirmReceipts(batchServices(), &host);
    ASSERT_TRUE(w);
    EXPECT_FALSE(old.exists());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Receipts To Confirm"));
    // The copy is not printed: listed are the printed receipts and debit memos.
    EXPECT_EQ(listed(*w, QStringLiteral("LogRef")), (QStringList{"DM-1", "R-1", "R-2"}));
    // This list opens with nothing ticked, unlike the agency pickup list, so the clerk confirms
    // only what was picked.
    EXPECT_TRUE(listed(*w, QStringLiteral("LogRef"), true).isEmpty());
    EXPECT_EQ(w->cmdAction[0]->text(), QStringLiteral("&1 Confirm Receipts"));
    EXPECT_EQ(w->cmdAction[1]->text(), QStringLiteral("&2 Set Confirm All"));
    // The window has five action buttons and this batch uses the first two; the others must not be
    // left visible.
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(w->cmdAction[size_t(i)]->isHidden()) << i;

    tick(*w, QStringLiteral("LogRef"), {QStringLiteral("R-1")});
    dialogs.clear();
    Run_ConfirmReceipts(batchServices(), *w);
    EXPECT_EQ(dialogs.texts(), QStringList{"Done Confirming Receipts!"});
    // One string holds the confirmed mark, print flag, printed mark and time, so "0|0|1|-" reads
    // as printed but not confirmed.
    const QString confirmed = QStringLiteral(
        "SELECT LogConfirmed || '|' || PrintFlag || '|' || PrintedReceipt || '|' || "
        "COALESCE(to_char(ConfirmedDate, 'YYYY-MM-DD HH24:MI'), '-') FROM tblLog WHERE LogID = $1");
    EXPECT_EQ(text(confirmed, {Variant(a)}), QStringLiteral("1|1|1|2024-06-30 10:00"));
    // The copy was neither listed nor printed. It is reached through the shared reference R-1 and
    // gets the same marks and the same time as the ticked header.
    EXPECT_EQ(text(confirmed, {Variant(copy)}), QStringLiteral("1|1|1|2024-06-30 10:00"));
    // R-2 was listed but not ticked, so it must come through the run unchanged.
    EXPECT_EQ(text(confirmed, {Variant(b)}), QStringLiteral("0|0|1|-"));

    // "&2 Set Confirm All", then a run a day later: the rest, and R-1 keeps its first date.
    w = List_ConfirmReceipts(batchServices(), &host);
    // R-1 has left the list because it is confirmed now, and DM-1 and R-2 remain.
    EXPECT_EQ(listed(*w, QStringLiteral("LogRef")), (QStringList{"DM-1", "R-2"}));
    w->cmdAction[1]->click();
    // Reopens only the copy, so reference R-1 has one confirmed and one unconfirmed header while
    // the later run works on other references.
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET LogConfirmed = 0 WHERE LogID = $1"),
                         {Variant(copy)});
    tick(*w, QStringLiteral("LogRef"), {QStringLiteral("R-2"), QStringLiteral("DM-1")});
    BatchServices later = batchServices();
    // Moving the clock on by a day makes the stored date tell which of the two runs confirmed a
    // receipt.
    later.now = [] { return QDateTime(QDate(2024, 7, 1), QTime(9, 0)); };
    dialogs.clear();
    Run_ConfirmReceipts(later, *w);
    EXPECT_EQ(dialogs.texts(), QStringList{"Done Confirming Receipts!"});
    EXPECT_EQ(text(confirmed, {Variant(b)}), QStringLiteral("1|1|1|2024-07-01 09:00"));
    EXPECT_EQ(text(confirmed, {Variant(memo)}), QStringLiteral("1|1|1|2024-07-01 09:00"));
    // Still the first run's time: a second run that touched R-1 again would have written
    // 2024-07-01 here.
    EXPECT_EQ(text(confirmed, {Variant(a)}), QStringLiteral("1|1|1|2024-06-30 10:00"));
}

TEST_F(ReceiptBatch, AReceiptConfirmedMeanwhileIsLeftAloneAndNamed)
{
    const long a = printedReceipt(QStringLiteral("R-1"));
    printedReceipt(QStringLiteral("R-2"));
    QPointer<lists::frmSearch> w = List_ConfirmReceipts(batchServices(), &host);
    // Ticks both rows while R-1 is still unconfirmed, so the window holds a stale choice once the
    // UPDATE below is done.
    w->cmdAction[1]->click();
    // Another workstation confirms R-1 after the list was made.
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET LogConfirmed = 1, ConfirmedDate = "
                                        "'2024-06-29 08:00' WHERE LogID = $1"),
                         {Variant(a)});
    dialogs.clear();
    Run_ConfirmReceipts(batchServices(), *w);
    // Two messages are expected in this order: first the receipts passed over, then the usual
    // closing one, because a stale row does not stop the run.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[0].endsWith(QStringLiteral("and were left as they are: R-1")))
        << dialogs.texts()[0].toStdString();
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Done Confirming Receipts!"));
    // The other workstation's time of 08:00 must survive; the run's own clock would have written
    // 10:00 on the next day.
    EXPECT_EQ(text(QStringLiteral("SELECT to_char(ConfirmedDate, 'YYYY-MM-DD HH24:MI') FROM "
                                  "tblLog WHERE LogID = $1"),
                   {Variant(a)}),
              QStringLiteral("2024-06-29 08:00"));
}

TEST_F(ReceiptBatch, ReceivingUnderTheBarCodeOptionTakesOnlyStockOnPallets)
{
    rows.settings(false, true);
    // Half of this stock lies on no pallet. One pallet is enough to be listed, but the run then
    // turns the receipt down.
    const long loose = preReceipt(QStringLiteral("PR-LOOSE"), {7, 0});
    const long whole = preReceipt(QStringLiteral("PR-WHOLE"), {8, 9});
    preReceipt(QStringLiteral("PR-NONE"), {0}); // nothing on a pallet: not listed
    // Has its stock on a pallet, so only its warehouse keeps it off the list.
    preReceipt(QStringLiteral("PR-NORTH"), {5}, rows.warehouse(QStringLiteral("North")));

    QPointer<lists::frmSearch> w = List_ReceivePreReceipts(batchServices(), &host);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Receive Pre-Receipts"));
    EXPECT_EQ(listed(*w, QStringLiteral("LogRef")), (QStringList{"PR-LOOSE", "PR-WHOLE"}));
    // The run sits on the second button here and the first is hidden, so code that reaches the
    // buttons by index cannot assume that the first one starts the batch.
    EXPECT_TRUE(w->cmdAction[0]->isHidden());
    EXPECT_EQ(w->cmdAction[1]->text(), QStringLiteral("   Receive"));
    EXPECT_EQ(w->gridSearch->caption(w->gridSearch->columnIndex(lists::kExtraColumn)),
              QStringLiteral("  Receive ? "));

    tick(*w, QStringLiteral("LogRef"), {QStringLiteral("PR-LOOSE"), QStringLiteral("PR-WHOLE")});
    dialogs.queueNo(); // no donor receipts
    dialogs.clear();
    // True although PR-LOOSE was refused: one receipt that cannot be received does not make the
    // run fail.
    EXPECT_TRUE(Run_ReceivePreReceipts(batchServices(), *w));
    // The order matters: the print question comes before any receiving, then the refusal by name,
    // then the closing message.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"Do you want to print the donor receipts?",
                           "Product Ref P-1 on Receipt PR-LOOSE has quantities that are NOT "
                           "assigned to a pallet.",
                           "Done receiving pre-receipts!"}));
    // The refused receipt keeps both its type and its old line date, so nothing of it was half
    // received.
    EXPECT_EQ(logState(loose), QStringLiteral("PreReceipt|0|2024-01-01"));
    EXPECT_EQ(logState(whole), QStringLiteral("Receipt|0|2024-06-30"));
    // The received time comes from the services' clock, and the six on hand are the two pallets of
    // three units each.
    EXPECT_EQ(text(QStringLiteral("SELECT to_char(SysReceivedDate, 'YYYY-MM-DD HH24:MI') || '|' "
                                  "|| SumOnHand FROM tblLogDet WHERE LogID = $1"),
                   {Variant(whole)}),
              QStringLiteral("2024-06-30 10:00|6"));
    // Receiving also moves the donor's last donation to the day of the run.
    EXPECT_EQ(text(QStringLiteral("SELECT to_char(LastDonation, 'YYYY-MM-DD') FROM tblDonor "
                                  "WHERE DonorID = $1"),
                   {Variant(donor)}),
              QStringLiteral("2024-06-30"));
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(ReceiptBatch, DonorReceiptsAreMarkedPrintedOnlyOnceTheyPrinted)
{
    // Pallet 0 would keep these off the list under the bar-code option; without it, loose stock
    // can be received.
    const long a = preReceipt(QStringLiteral("PR-A"), {0});
    const long b = preReceipt(QStringLiteral("PR-B"), {0});
    const long c = preReceipt(QStringLiteral("PR-C"), {0});
    QPointer<lists::frmSearch> w = List_ReceivePreReceipts(batchServices(), &host);
    ASSERT_TRUE(w);

    // The report fails: received all the same, not marked, the list stays open.
    tick(*w, QStringLiteral("LogRef"), {QStringLiteral("PR-A")});
    printResult = false;
    dialogs.queueYes();
    dialogs.clear();
    // False here reports the failed print, not failed receiving, as the state two checks below
    // shows.
    EXPECT_FALSE(Run_ReceivePreReceipts(batchServices(), *w));
    EXPECT_EQ(printed, QStringList{QStringLiteral("rptDonorReceipt.rpt|{tblLog.LogID} = %1").arg(a)});
    // The type and date have changed but the printed mark is still 0, so the receipt can be told
    // from one whose paper came out.
    EXPECT_EQ(logState(a), QStringLiteral("Receipt|0|2024-06-30"));
    EXPECT_FALSE(dialogs.wasShown(QStringLiteral("Done receiving pre-receipts!")));

    // One report for both, in the order shown, and then both marked.
    w = List_ReceivePreReceipts(batchServices(), &host);
    // Sorting downwards puts PR-C above PR-B, so the order on screen differs from the order in
    // which they were made.
    w->gridSearch->sortByColumn(w->gridSearch->columnIndex(QStringLiteral("LogRef")),
                                Qt::DescendingOrder);
    // The names are given as B, C while the report is expected as C, B, so the formula must follow
    // the grid and not the order of ticking.
    tick(*w, QStringLiteral("LogRef"), {QStringLiteral("PR-B"), QStringLiteral("PR-C")});
    printed.clear();
    printResult = true;
    dialogs.queueYes();
    dialogs.clear();
    EXPECT_TRUE(Run_ReceivePreReceipts(batchServices(), *w));
    // Both receipts are joined by OR in one formula, so the report runs once and a single result
    // decides the printed mark of both.
    EXPECT_EQ(printed, QStringList{QStringLiteral("rptDonorReceipt.rpt|{tblLog.LogID} = %1 OR "
                                                  "{tblLog.LogID} = %2")
                                       .arg(c)
                                       .arg(b)});
    EXPECT_EQ(logState(b), QStringLiteral("Receipt|1|2024-06-30"));
    EXPECT_EQ(logState(c), QStringLiteral("Receipt|1|2024-06-30"));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Done receiving pre-receipts!"));
}

TEST_F(ReceiptBatch, ALockedPreReceiptOfTheWarehouseKeepsTheListClosed)
{
    const long mine = preReceipt(QStringLiteral("PR-1"), {0});
    const long north = preReceipt(QStringLiteral("PR-N"), {0}, rows.warehouse(QStringLiteral("N")));
    // Writes a lock row as if the user had the receipt open. The key column takes the receipt's
    // number as text, hence the conversion.
    const auto lock = [this](long logID, const char *user) {
        db.data_db().execute(QStringLiteral("INSERT INTO tblRecordLocks (TableName, UserName, "
                                            "DateLocked, KeyField1) VALUES ('tblLog', $1, "
                                            "LOCALTIMESTAMP, $2)"),
                             {QString::fromLatin1(user), QString::number(logID)});
    };
    // Another warehouse's pre-receipt does not count.
    lock(north, "bob");
    EXPECT_NE(List_ReceivePreReceipts(batchServices(), &host), nullptr);
    // Without this the window opened above would still be registered, and the last check of this
    // test could not show that the refused call opened none.
    forgetBatchLists(listWindows);
    // One of this warehouse counts, whoever holds it.
    lock(mine, "ann");
    dialogs.clear();
    EXPECT_EQ(List_ReceivePreReceipts(batchServices(), &host), nullptr);
    // The message names both the receipt and the holder, so the clerk knows whom to ask.
    EXPECT_EQ(dialogs.texts(), QStringList{"Please save and close receipt PR-1 which is locked by "
                                           "ann before proceding!"});
    // A null return alone would not rule out a window left behind, so the register is checked too.
    EXPECT_EQ(batchList(listWindows, QStringLiteral("ReceivePreReceipt")), nullptr);
}

TEST_F(ReceiptBatch, PickupsToOrdersAreListedTickedAndTurnedIntoOrders)
{
    // This pair has what the list asks for: type PreReceipt, the portal's origin and not yet
    // confirmed. Each of the three receipts below misses just one of these.
    const long pr1 = receipt(QStringLiteral("PR-1"), QStringLiteral("PreReceipt"),
                             QStringLiteral("OWWAgencyPickup"));
    const long pr2 = receipt(QStringLiteral("PR-2"), QStringLiteral("PreReceipt"),
                             QStringLiteral("OWWAgencyPickup"));
    // Not listed: another origin, a confirmed pickup, a receipt of the same origin.
    receipt(QStringLiteral("PR-3"), QStringLiteral("PreReceipt"), QString());
    receipt(QStringLiteral("PR-4"), QStringLiteral("PreReceipt"), QStringLiteral("OWWAgencyPickup"),
            true);
    receipt(QStringLiteral("R-5"), QStringLiteral("Receipt"), QStringLiteral("OWWAgencyPickup"));

    QPointer<lists::frmSearch> w = Show_ReceiptsToOrders(batchServices(), &host);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Agency Pickup Receipts To Orders"));
    EXPECT_EQ(listed(*w, QStringLiteral("LogRef")), (QStringList{"PR-1", "PR-2"}));
    // Every pickup starts out ticked, so running straight away would convert the whole list.
    EXPECT_EQ(listed(*w, QStringLiteral("LogRef"), true), (QStringList{"PR-1", "PR-2"}));
    EXPECT_EQ(w->gridSearch->caption(w->gridSearch->columnIndex(lists::kExtraColumn)),
              QStringLiteral("  ReceiptToOrder?  "));
    EXPECT_EQ(w->cmdAction[0]->text(), QStringLiteral("&1 ReceiptToOrder"));
    EXPECT_EQ(w->cmdAction[1]->text(), QStringLiteral("&2 Clear All"));
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(w->cmdAction[size_t(i)]->isHidden()) << i;
    EXPECT_TRUE(w->cmdAction[0]->isEnabled());

    // "&2 Clear All" unticks; opening again ticks every row again, in the same window.
    w->cmdAction[1]->click();
    EXPECT_TRUE(listed(*w, QStringLiteral("LogRef"), true).isEmpty());
    // Asking for the same window also shows that a refill ticks the rows again instead of keeping
    // the cleared state.
    EXPECT_EQ(Show_ReceiptsToOrders(batchServices(), &host), w.data());
    EXPECT_EQ(listed(*w, QStringLiteral("LogRef"), true), (QStringList{"PR-1", "PR-2"}));
    // The refilled list keeps its boxes first on screen.
    EXPECT_EQ(w->gridSearch->horizontalHeader()->visualIndex(
                  w->gridSearch->columnIndex(lists::kExtraColumn)),
              0);

    // Only the ticked pickup becomes an order, confirmed on the pickup's receipt date.
    tick(*w, QStringLiteral("LogRef"), {QStringLiteral("PR-1")});
    dialogs.clear();
    EXPECT_TRUE(Run_ReceiptsToOrders(batchServices(), *w));
    EXPECT_EQ(dialogs.texts(), QStringList{"Done Processing Receipts To Orders!"});
    // The order takes 2024-01-01 from the pickup although the clock stands at 2024-06-30; using
    // the time of the run would put the pickup in the wrong period.
    EXPECT_EQ(text(QStringLiteral("SELECT PickedUp || '|' || to_char(ConfirmedDate, 'YYYY-MM-DD') "
                                  "|| '|' || to_char(PickUpDate, 'YYYY-MM-DD') FROM tblOrder "
                                  "WHERE ReceiptToOrderLogID = $1 AND EntryOrigin = "
                                  "'OWWAgencyPickup'"),
                   {Variant(pr1)}),
              QStringLiteral("1|2024-01-01|2024-01-01"));
    // The pickup itself is confirmed along with its order, which is what keeps it from being
    // listed and converted again.
    EXPECT_EQ(number(QStringLiteral("SELECT LogConfirmed FROM tblLog WHERE LogID = $1"),
                     {Variant(pr1)}),
              1);
    // PR-2 was listed but unticked, so one order in the whole table proves that it was left out.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")), 1);

    // Nothing ticked: nothing converted, the message still shows.
    w->cmdAction[1]->click();
    dialogs.clear();
    // An empty choice counts as a finished run, so the result is true and not a refusal.
    EXPECT_TRUE(Run_ReceiptsToOrders(batchServices(), *w));
    EXPECT_EQ(dialogs.texts(), QStringList{"Done Processing Receipts To Orders!"});
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")), 1);

    // A pickup another workstation converted since the list was made is left alone, not
    // converted or confirmed a second time.
    tick(*w, QStringLiteral("LogRef"), {QStringLiteral("PR-1"), QStringLiteral("PR-2")});
    // The window was not refilled after the first conversion, so PR-1 can still be ticked although
    // it is already confirmed. That stands in for the other workstation.
    dialogs.clear();
    EXPECT_TRUE(Run_ReceiptsToOrders(batchServices(), *w));
    ASSERT_EQ(dialogs.texts().size(), 2);
    // Only PR-1 is named as passed over, and PR-2 in the same run goes through.
    EXPECT_TRUE(dialogs.texts()[0].endsWith(QStringLiteral("left as they are: PR-1")));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder WHERE ReceiptToOrderLogID = "
                                    "$1"),
                     {Variant(pr2)}),
              1);
    // One order from the first run and one for PR-2 make two; a third would mean that PR-1 was
    // converted twice.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")), 2);
}

} // namespace
