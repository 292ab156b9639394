/*
 * Tests what a save of the settings window writes, refuses and leaves alone. Tests open a window,
 * edit it through its change handlers, call setChanged() and then SaveFoodBank(), and read the
 * result back from tblFoodBank, tblFoodbankPortal and tblFoodbankAudit. The window remembers the
 * values it read, so a save writes columns that differ from those and lets changes from other
 * workstations stand. Settings, portal row and audit row succeed or fail together. Further tests
 * cover the pallet counter under competing transactions, the protected SMTP password and the
 * questions asked on leaving.
 */
#include "console/settings/FoodBankLogic.h"
#include "dataserver/PgConnection.h"
#include "platform/secrets/StoredSecret.h"
#include "tests/console/settings/SettingsFixture.h"

#include <QFile>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console;
using namespace quiv::test;

namespace {

class FoodBankSave : public SettingsDb
{
protected:
    // The row must be made fit to save before the window opens. A later change to it would not be
    // in the values the window read, and the checks work on those.
    std::unique_ptr<FoodBankLogic> saveable()
    {
        makeSaveable();
        return open();
    }
    qint64 audits() { return count(QStringLiteral("tblFoodbankAudit")); }
    // Takes a column or a longer SQL expression. A NULL and an empty text look alike here, so
    // tests that care about NULL ask bank() directly.
    QString text(const QString &column) { return bank(column).toString(); }
};

TEST_F(FoodBankSave, ChecksRefuseInTheirOrderWithTheirMessagesAndWriteNothing)
{
    using Edit = std::function<void(FoodBankLogic &)>;
    // An entry makes one edit that breaks one check and names the message, icon, reset value and
    // focus that must follow. The credit prompt is compared exactly: "auto" in small letters and "
    // 1" with a blank are both refused. The lead time of 40000 is a valid number but lies above
    // 32767, the top of a signed 16-bit value, so it ends in the overflow message without a reset
    // or a focus to check.
    const struct
    {
        const char *name;
        Edit edit;
        const char *message;
        Dialogs::Icon icon;
        int resetBox; // -1: none
        const char *resetTo;
        ControlSet focusSet;
        int focusIndex; // -1: no focus
    } cases[] = {
        {"blank number", [](FoodBankLogic &l) { l.txtFields_Change(0, QString()); },
         "FoodBank No cannot be blank!", Dialogs::Icon::Warning, -1, "", ControlSet::Txt, 0},
        {"credit prompt auto", [](FoodBankLogic &l) { l.txtFields_Change(41, "auto"); },
         "Credit Apply Prompt must be 1, 0 or Auto", Dialogs::Icon::None, -1, "", ControlSet::Txt,
         41},
        {"credit prompt with a blank", [](FoodBankLogic &l) { l.txtFields_Change(41, " 1"); },
         "Credit Apply Prompt must be 1, 0 or Auto", Dialogs::Icon::None, -1, "", ControlSet::Txt,
         41},
        {"survey days not a number", [](FoodBankLogic &l) { l.txtFields_Change(50, "x"); },
         "Days Between Agency Surveys Must Be A Number!", Dialogs::Icon::None, 50, "0",
         ControlSet::Txt, 50},
        {"lead time not a number", [](FoodBankLogic &l) { l.txtFields_Change(55, ""); },
         "Next Monitored Lead Time Must Be A Number!", Dialogs::Icon::None, 55, "0",
         ControlSet::Txt, 55},
        {"negative lead time", [](FoodBankLogic &l) { l.txtFields_Change(55, "-3"); },
         "Next Monitored Lead Time Must Not Be Negative!", Dialogs::Icon::None, 55, "0",
         ControlSet::Txt, 55},
        {"lead time beyond 16 bits", [](FoodBankLogic &l) { l.txtFields_Change(55, "40000"); },
         "6 ' Overflow", Dialogs::Icon::None, -1, "", ControlSet::Txt, -1},
        {"empty SMTP port", [](FoodBankLogic &l) { l.txtFields_Change(54, QString()); },
         "SMTP Port must be a number (default is 25)!", Dialogs::Icon::None, 54, "25",
         ControlSet::Txt, 54},
        {"statistics without survey days",
         [](FoodBankLogic &l) {
             // "0.0" passes as a number, so the refusal comes from the later rule that statistics
             // need survey days above zero. It also shows that the value is compared and not the
             // text "0".
             l.chkFields_Click(42, true);
             l.txtFields_Change(50, "0.0");
         },
         "You Must Enter Number of Days Between Surveys to Use Statistics!", Dialogs::Icon::None,
         -1, "", ControlSet::Txt, 50},
        {"no first appointment", [](FoodBankLogic &l) { l.DTPicker1_Change(0, QTime()); },
         "Must enter First Appointment!", Dialogs::Icon::Warning, -1, "", ControlSet::Time, 0},
        {"no last appointment", [](FoodBankLogic &l) { l.DTPicker1_Change(3, QTime()); },
         "Must enter Last Appointment!", Dialogs::Icon::Warning, -1, "", ControlSet::Time, 3},
        {"lunch without its end",
         [](FoodBankLogic &l) {
             // The start is given and the end cleared, because the end is demanded only when there
             // is a lunch at all.
             l.DTPicker1_Change(1, QTime(12, 0));
             l.DTPicker1_Change(2, QTime());
         },
         "Must enter After Lunch!", Dialogs::Icon::Warning, -1, "", ControlSet::Time, 2},
    };
    // Once is enough for the whole loop, since a refused save leaves the row as it was.
    makeSaveable();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        // A fresh window for each case keeps the edit of one case out of the next.
        auto logic = open();
        // Takes away any focus request left from opening, so the one read after the save comes
        // from the refusal.
        logic->takeFocus();
        c.edit(*logic);
        // The name is valid and changed in each case. Finding it still "Test" at the end shows
        // that a refusal holds back the good edits too.
        logic->txtFields_Change(1, QStringLiteral("Changed"));
        logic->setChanged();
        EXPECT_FALSE(logic->SaveFoodBank());
        ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(dialogs.shown()[0].text, QLatin1String(c.message));
        EXPECT_EQ(dialogs.shown()[0].icon, c.icon);
        // The -1 must be filtered out before the cast, as it would turn into a huge index. A reset
        // puts in a value that passes, such as 25 for the port, so the next save can go through.
        if (c.resetBox >= 0) {
            EXPECT_EQ(logic->record().txtFields[size_t(c.resetBox)], QLatin1String(c.resetTo));
        }
        const auto focus = logic->takeFocus();
        if (c.focusIndex >= 0) {
            // ASSERT stops here if no focus was asked for, because the next line reads the
            // optional.
            ASSERT_TRUE(focus.has_value());
            EXPECT_EQ(*focus, (FoodBankLogic::Control{c.focusSet, c.focusIndex}));
        }
        // The flag stays up, so the edits are still offered for saving after the refusal.
        EXPECT_TRUE(logic->changed());
        EXPECT_EQ(audits(), 0);
        EXPECT_EQ(text(QStringLiteral("Name")), QStringLiteral("Test"));
    }
}

TEST_F(FoodBankSave, AWindowNobodyTouchedWritesNothingButItsLoadedValuesStillFaceTheChecks)
{
    makeSaveable();
    auto logic = open();
    EXPECT_TRUE(logic->SaveFoodBank());
    EXPECT_EQ(audits(), 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // The first row of a new database has no SMTP port yet.
    exec(QStringLiteral("UPDATE tblFoodBank SET SMTPPort = NULL"));
    // Reads the row again so that the window holds the missing port. Nobody has edited anything,
    // yet the check refuses it.
    logic->Pop_frmForm();
    EXPECT_FALSE(logic->cmdAction_Click(0));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("SMTP Port must be a number (default is 25)!")));
    EXPECT_EQ(logic->record().txtFields[54], QStringLiteral("25"));
    EXPECT_TRUE(logic->changed());
    // The refusal has put 25 into the box and raised the flag, so the same click now passes and
    // stores the 25.
    EXPECT_TRUE(logic->cmdAction_Click(0));
    EXPECT_EQ(text(QStringLiteral("SMTPPort")), QStringLiteral("25"));
}

// The settings of a new site, as the upgrade or the editor makes the first row, pass the
// editor's own checks: a save refuses nothing.
TEST_F(FoodBankSave, ANewSitesSettingsPassTheirChecks)
{
    // The first round keeps the settings row the fixture prepared. The second deletes it, so that
    // open() has to create it. makeSaveable() is left out on purpose, as the rows must pass
    // without help.
    for (const bool editorMakesTheRow : {false, true}) {
        SCOPED_TRACE(editorMakesTheRow);
        exec(QStringLiteral("DELETE FROM tblFoodbankPortal"));
        if (editorMakesTheRow)
            exec(QStringLiteral("DELETE FROM tblFoodBank"));
        dialogs.clear();
        auto logic = open();
        // Raises the flag without an edit, so the save runs in full on values that were merely
        // loaded.
        logic->setChanged();
        EXPECT_TRUE(logic->SaveFoodBank());
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
        // There is no portal row in either round, so these hours are the window's own defaults.
        EXPECT_EQ(logic->record().DTPicker1[0], QTime(8, 0));
        // The hours shown are stored with the first save, so the schedule can cut its day.
        EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(FirstAppointment || '-' || "
                                           "LastAppointment, ',') FROM tblFoodbankPortal"))
                      .toString(),
                  QStringLiteral("08:00-15:30"));
    }
}

TEST_F(FoodBankSave, ColumnsOtherWorkstationsChangedMeanwhileStandUnlessEditedHere)
{
    auto logic = saveable();
    // A client hands out references and starts voiding web orders while the window is open.
    exec(QStringLiteral("UPDATE tblFoodBank SET OrderRef = OrderRef + 5, DonorRef = 77, "
                        "DoingAutoVoidOWW = 1, Addr1 = 'Elsewhere'"));
    logic->txtFields_Change(1, QStringLiteral("Renamed"));
    logic->txtFields_Change(18, QStringLiteral("70")); // DonorRef, edited here
    logic->setChanged();
    ASSERT_TRUE(logic->SaveFoodBank()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(text(QStringLiteral("Name")), QStringLiteral("Renamed"));
    // The window had read 0. Writing that back would undo the five references handed out
    // meanwhile.
    EXPECT_EQ(bank(QStringLiteral("OrderRef")).toLong(), 5);
    EXPECT_EQ(bank(QStringLiteral("DoingAutoVoidOWW")).toLong(), 1);
    EXPECT_EQ(text(QStringLiteral("Addr1")), QStringLiteral("Elsewhere"));
    // Both sides changed this column. The edit made in this window wins over the 77.
    EXPECT_EQ(bank(QStringLiteral("DonorRef")).toLong(), 70);
    EXPECT_FALSE(logic->changed());

    // A second save writes only what changed since the first.
    exec(QStringLiteral("UPDATE tblFoodBank SET Name = 'Theirs', OrderRef = 9"));
    // The first save moved the window's point of comparison to what it had stored. The name box
    // still reads "Renamed", but that is no longer a change, so "Theirs" survives.
    logic->chkFields_Click(28, !logic->record().chkFields[28]);
    logic->setChanged();
    ASSERT_TRUE(logic->SaveFoodBank());
    EXPECT_EQ(text(QStringLiteral("Name")), QStringLiteral("Theirs"));
    EXPECT_EQ(bank(QStringLiteral("OrderRef")).toLong(), 9);
    EXPECT_EQ(bank(QStringLiteral("DoingAutoVoidOWW")).toLong(), 1);
    EXPECT_EQ(audits(), 2);
}

TEST_F(FoodBankSave, OneAuditRowPerSaveWithTheValuesBeforeAndAfter)
{
    auto logic = saveable();
    // Another administrator moved the close date after this window read the row.
    exec(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = '2025-01-31', CurrentValue = 1.5, "
                        "AllowChangeDV = 0"));
    logic->dtpFields_Change(0, naiveDateTime(QDate(2030, 5, 31)));
    logic->chkFields_Click(32, true); // AllowDeleteLogDet
    logic->txtFields_Change(33, QStringLiteral("1.75"));
    logic->setChanged();
    ASSERT_TRUE(logic->SaveFoodBank()) << dialogs.texts().join('|').toStdString();
    ASSERT_EQ(audits(), 1);
    // The dates are cast to date and then to text, so the comparison does not depend on a time of
    // day.
    const Recordset a = db.data_db().query(QStringLiteral(
        "SELECT Comment, WasTransCloseDate::date::text, TransCloseDate::date::text, "
        "WasTransEndDate::date::text, TransEndDate::date::text, WasAllowDeleteLogDet, "
        "AllowDeleteLogDet, WasAllowChangeDV, AllowChangeDV, WasCurrentValue, "
        "TransactionDate IS NOT NULL FROM tblFoodbankAudit"));
    // The apostrophe in the user's name has to reach the table unharmed; put unescaped into the
    // SQL text, it would end the string early.
    EXPECT_EQ(a.Fields(0).toString(), QStringLiteral("tblFoodbank change by O'Hara"));
    // This is the date in the row when the save ran, not the one the window had read on opening.
    // An audit built from the window's memory would miss the other administrator's change.
    EXPECT_EQ(a.Fields(1).toString(), QStringLiteral("2025-01-31"));
    EXPECT_EQ(a.Fields(2).toString(), QStringLiteral("2030-05-31"));
    // The end date was not edited, so it appears with the same value before and after.
    EXPECT_EQ(a.Fields(3).toString(), QStringLiteral("2039-01-01"));
    EXPECT_EQ(a.Fields(4).toString(), QStringLiteral("2039-01-01"));
    EXPECT_EQ(a.Fields(5).toLong(), 0);
    EXPECT_EQ(a.Fields(6).toLong(), 1);
    EXPECT_EQ(a.Fields(7).toLong(), 0) << "the permission as it stood at the save";
    EXPECT_EQ(a.Fields(8).toLong(), 0) << "not edited here: unchanged";
    EXPECT_DOUBLE_EQ(a.Fields(9).toDouble(), 1.5);
    EXPECT_TRUE(a.Fields(10).toBool());
    EXPECT_EQ(text(QStringLiteral("TransCloseDate::date::text")), QStringLiteral("2030-05-31"));
    EXPECT_DOUBLE_EQ(bank(QStringLiteral("CurrentValue")).toDouble(), 1.75);

    // A close date taken away leaves the column empty, and the audit row says so.
    logic->dtpFields_Change(0, QDateTime());
    logic->setChanged();
    ASSERT_TRUE(logic->SaveFoodBank());
    EXPECT_TRUE(bank(QStringLiteral("TransCloseDate")).isNull());
    // There are two audit rows by now; the highest key is the one from the last save.
    EXPECT_TRUE(dataValue(QStringLiteral("SELECT TransCloseDate FROM tblFoodbankAudit ORDER BY "
                                         "FoodbankAuditID DESC LIMIT 1"))
                    .isNull());
}

TEST_F(FoodBankSave, EachControlSendsItsColumnsValue)
{
    auto logic = saveable();
    // Gives the columns that will be passed over values of their own, so it is visible below that
    // they were kept. Reading the row again makes these the values the window compares with.
    exec(QStringLiteral("UPDATE tblFoodBank SET ReceiptRef = 30, AgencyRef = 31, "
                        "TransferCopies = 2, agencyPickupReviewDay = 3"));
    logic->Pop_frmForm();
    logic->txtFields_Change(0, QStringLiteral("abc"));
    // Halves go to the even neighbour: 12.5 is stored as 12, and 13.5 in the next line as 14. The
    // lead time of 2.6 further down is simply nearer to 3.
    logic->txtFields_Change(21, QStringLiteral("12.5"));  // OrderRef
    logic->txtFields_Change(22, QStringLiteral("13.5"));  // GrantRef
    logic->txtFields_Change(19, QString());               // ReceiptRef: passed over
    logic->txtFields_Change(20, QStringLiteral("1 2"));   // AgencyRef: no number, passed over
    logic->txtFields_Change(46, QStringLiteral("40000")); // TransferCopies: beyond 16 bits
    logic->txtFields_Change(59, QStringLiteral("1,000")); // MaxQuantity
    logic->txtFields_Change(33,
                            QStringLiteral("3.5abc"));  // CurrentValue: the number it begins with
    // This box faces the strict number check as well, so a text like the one above would be
    // refused here instead of being cut short.
    logic->txtFields_Change(55, QStringLiteral("2.6")); // NextMonitoredLeadTime
    // The blanks at both ends are trimmed before storing.
    logic->txtFields_Change(24, QStringLiteral("  memo  "));
    logic->cmbFields1_Change(1, QStringLiteral("2 - 24 Hours From Time of Order"));
    // The list entries are matched with their case, so "sunday" fits none and the 3 in the row
    // stays.
    logic->cmbFields1_Change(4, QStringLiteral("sunday")); // passed over
    logic->chkFields_Click(46, true);                      // "... to False" ticked: 0
    logic->mskFields_Change(0, QStringLiteral("(555)123-4567"));
    logic->DTPicker1_Change(0, QTime(13, 5));
    logic->DTPicker1_Change(1, QTime());
    logic->DTPicker1_Change(2, QTime(13, 30)); // without a lunch start: not written
    logic->chkFields_Click(56, true);
    logic->setChanged();
    ASSERT_TRUE(logic->SaveFoodBank()) << dialogs.texts().join('|').toStdString();

    EXPECT_EQ(text(QStringLiteral("FoodBankRef")), QStringLiteral("ABC"));
    EXPECT_EQ(logic->rememberedNumber(), QStringLiteral("ABC"));
    EXPECT_EQ(bank(QStringLiteral("OrderRef")).toLong(), 12);
    EXPECT_EQ(bank(QStringLiteral("GrantRef")).toLong(), 14);
    EXPECT_EQ(bank(QStringLiteral("ReceiptRef")).toLong(), 30);
    EXPECT_EQ(bank(QStringLiteral("AgencyRef")).toLong(), 31);
    // 40000 does not fit 16 bits, so the column keeps its 2. The lead time box treats the same
    // number as an error and refuses the save.
    EXPECT_EQ(bank(QStringLiteral("TransferCopies")).toLong(), 2);
    EXPECT_EQ(bank(QStringLiteral("MaxQuantity")).toLong(), 1000);
    EXPECT_DOUBLE_EQ(bank(QStringLiteral("CurrentValue")).toDouble(), 3.5);
    EXPECT_EQ(bank(QStringLiteral("NextMonitoredLeadTime")).toLong(), 3);
    EXPECT_EQ(text(QStringLiteral("ReceiptMemo")), QStringLiteral("memo"));
    // Of the chosen entry, the leading code is what gets stored.
    EXPECT_EQ(text(QStringLiteral("PickupTimeDefault")), QStringLiteral("2"));
    EXPECT_EQ(bank(QStringLiteral("agencyPickupReviewDay")).toLong(), 3);
    EXPECT_EQ(bank(QStringLiteral("DefaultProductCoveredByGrant")).toLong(), 0);
    EXPECT_EQ(text(QStringLiteral("Phone")), QStringLiteral("(555)123-4567"));
    // The window count puts the number of portal rows beside the values, so one query also shows
    // that the save updated the row and did not add another.
    const Recordset p = db.data_db().query(QStringLiteral(
        "SELECT FirstAppointment, LastAppointment, LunchStart IS NULL, AfterLunch IS NULL, "
        "OpenSundays, count(*) OVER () FROM tblFoodbankPortal"));
    EXPECT_EQ(p.Fields(0).toString(), QStringLiteral("13:05"));
    // The last appointment was not touched, so it keeps its loaded value.
    EXPECT_EQ(p.Fields(1).toString(), QStringLiteral("15:30"));
    EXPECT_TRUE(p.Fields(2).toBool());
    EXPECT_TRUE(p.Fields(3).toBool());
    EXPECT_EQ(p.Fields(4).toLong(), 1);
    EXPECT_EQ(p.Fields(5).toLong(), 1);

    // A box passed over is tried again at the next save; the number typed in small letters
    // again is the window's own and passes the look-up.
    logic->txtFields_Change(19, QStringLiteral("35"));
    logic->txtFields_Change(0, QStringLiteral("abc"));
    logic->cmbFields1_Change(4, QStringLiteral("Friday"));
    // The end of lunch typed before the first save, 13:30, is still in its box. Once a start
    // exists it is written too, which gives the 12:00-13:30 checked below.
    logic->DTPicker1_Change(1, QTime(12, 0));
    logic->setChanged();
    ASSERT_TRUE(logic->SaveFoodBank()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(bank(QStringLiteral("ReceiptRef")).toLong(), 35);
    // Friday is the sixth day when Sunday is 1.
    EXPECT_EQ(bank(QStringLiteral("agencyPickupReviewDay")).toLong(), 6);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT LunchStart || '-' || AfterLunch FROM "
                                       "tblFoodbankPortal"))
                  .toString(),
              QStringLiteral("12:00-13:30"));
}

// Every switch that the other windows read is set here, by its box, and nothing else moves.
TEST_F(FoodBankSave, TheSwitchesOfTheOtherWindowsAreSavedByTheirBoxes)
{
    // Pairs a box number with the column it must write. A wrong pairing would switch on something
    // else in another window without any error here, hence the explicit list.
    const struct
    {
        int box;
        const char *column;
    } switches[] = {
        {35, "UseBarCode"},          {36, "UseGLInventory"},
        {49, "PostDonated"},         {57, "UsePalletScanOnPick"},
        {30, "UseDeliverOrders"},    {37, "UsePickLocations"},
        {40, "KeepOrderEntryPrice"}, {39, "SelLabelOrder"},
        {48, "AllowPartialPalletTransfer"}, {66, "UseAgencyPinCode"},
        {67, "SetPalletIDs"},        {68, "ChangeAllLocationsPrompt"},
        {69, "DebugMode"},
    };
    auto logic = saveable();
    for (const auto &c : switches) {
        SCOPED_TRACE(c.column);
        const QString column = QLatin1String(c.column);
        // One side is made a std::string so that the characters are compared; two char pointers
        // would be compared by address.
        ASSERT_EQ(bindingOf(ControlSet::Chk, c.box)->column, std::string(c.column));
        // A column that was already 1 would make the first half of the round pass without a write.
        EXPECT_EQ(bank(column).toLong(), 0);
        logic->chkFields_Click(size_t(c.box), true);
        logic->setChanged();
        ASSERT_TRUE(logic->SaveFoodBank()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(bank(column).toLong(), 1);
        // Switching the box off again tests the other direction and returns the column to 0 before
        // the next entry.
        logic->chkFields_Click(size_t(c.box), false);
        logic->setChanged();
        ASSERT_TRUE(logic->SaveFoodBank());
        EXPECT_EQ(bank(column).toLong(), 0);
    }

    // The two posting dates of the ledger, chosen from their lists.
    const struct
    {
        int box;
        const char *entry;
        const char *column;
        const char *stored;
    } dates[] = {
        {2, "2 - Confirmed Date", "UseARConfirmedDate", "1"},
        {2, "1 - Pickup Date", "UseARConfirmedDate", "0"},
        {3, "ConfirmedDate", "GrantPostDate", "ConfirmedDate"},
    };
    // The first two entries belong together: the column goes to 1 and then back to 0. The third
    // list stores the text of its entry and not a number, which is why the comparison is made on
    // text.
    for (const auto &d : dates) {
        SCOPED_TRACE(d.entry);
        logic->cmbFields1_Change(size_t(d.box), QLatin1String(d.entry));
        logic->setChanged();
        ASSERT_TRUE(logic->SaveFoodBank()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(text(QLatin1String(d.column)), QLatin1String(d.stored));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(FoodBankSave, ThePalletCounterIsRaisedByHandButNeverBelowAPalletInUse)
{
    auto logic = saveable();
    EXPECT_EQ(logic->record().txtFields[68], QStringLiteral("0"))
        << "a row the first run did not set";
    // From now on 100500 is the highest pallet in use and so the lowest value the counter may
    // take.
    exec(QStringLiteral("INSERT INTO tblPallet (UserName, PalletID, WarehouseID) "
                        "VALUES ('ann', 100500, 1)"));
    // The limits fit a counter that holds the last number given out: from 99999 the next is
    // 100000, and from 999998 it is 999999, both with six digits.
    const QString range =
        QStringLiteral("Pallet ID must be from 99999 to 999998: pallet numbers have six digits.");
    // The cases run in order in one window, and the last field is what the column holds after
    // each. It stays 0 through the four refusals, then becomes 100500, which is allowed because
    // the limit includes the pallet itself, and then 200000, whose blanks are ignored.
    const struct
    {
        const char *typed;
        const char *message; // nullptr: stored
        qint64 stands;
    } cases[] = {
        {"12ab", "Pallet ID must be a whole number!", 0},
        {"99998", "range", 0},
        {"999999", "range", 0},
        {"100400", "Pallet ID cannot go below 100500: that pallet number is in use.", 0},
        {"100500", nullptr, 100500},
        {" 200000 ", nullptr, 200000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        logic->txtFields_Change(68, QLatin1String(c.typed));
        logic->setChanged();
        const bool saved = logic->SaveFoodBank();
        EXPECT_EQ(saved, c.message == nullptr);
        if (c.message) {
            // The word "range" in the table stands for the long message built above. QByteArray
            // compares the characters, not the pointers.
            const QString message =
                QByteArray(c.message) == "range" ? range : QLatin1String(c.message);
            EXPECT_EQ(dialogs.texts(), QStringList{message});
            EXPECT_EQ(logic->takeFocus(), (FoodBankLogic::Control{ControlSet::Txt, 68}));
        }
        // Checked after refusals as well, where the earlier value must still be in place.
        EXPECT_EQ(bank(QStringLiteral("PalletID")).toLong(), c.stands);
    }

    // The clerks draw numbers while the window stays open: a save of something else leaves
    // the counter where they left it.
    exec(QStringLiteral("UPDATE tblFoodBank SET PalletID = 200007"));
    logic->txtFields_Change(1, QStringLiteral("Harvest"));
    logic->setChanged();
    ASSERT_TRUE(logic->SaveFoodBank());
    // The window last stored 200000. As the box was not edited since, that number is not written
    // over the clerks' 200007.
    EXPECT_EQ(bank(QStringLiteral("PalletID")).toLong(), 200007);

    // A clerk draws a number between the check and the write: the save waits for the clerk's
    // transaction, finds the number given out, fails and changes nothing.
    PgConnection clerk;
    clerk.open(db.dataConnect());
    // Opened before the clerk's transaction begins, so it has read the committed row.
    auto other = open();
    // 300000 passes the first check, because the highest pallet it can see is 100500. The clerk's
    // 300001 stays invisible until the commit, and by then it is too late for that check.
    other->txtFields_Change(68, QStringLiteral("300000"));
    other->txtFields_Change(1, QStringLiteral("Other"));
    other->setChanged();
    clerk.execute(QStringLiteral("BEGIN"));
    // This update locks the settings row until the COMMIT, which is what the save will run into.
    clerk.execute(QStringLiteral("UPDATE tblFoodBank SET PalletID = 300001"));
    clerk.execute(QStringLiteral("INSERT INTO tblPallet (UserName, PalletID, WarehouseID) "
                                 "VALUES ('bob', 300001, 1)"));
    dialogs.clear();
    // Starts as true, so the expected false must come from the save.
    bool saved = true;
    // The save blocks on the clerk's lock, and the COMMIT that frees it comes from this thread, so
    // the save needs a thread of its own.
    std::thread t([&] { saved = other->SaveFoodBank(); });
    bool waiting = false;
    for (int i = 0; i < 400 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        // Waits until a session is blocked on a FOR UPDATE, which shows that the save has passed
        // its first check and wants the row. The polling statement contains the same words but is
        // not waiting for a lock, so it does not count itself. The loop gives up after about ten
        // seconds.
        waiting = dataValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                           "wait_event_type = 'Lock' AND query LIKE "
                                           "'%FOR UPDATE%'"))
                      .toLong()
                  > 0;
    }
    clerk.execute(QStringLiteral("COMMIT"));
    // The dialogs and the result belong to the thread until it has ended, so they are read after
    // the join.
    t.join();
    EXPECT_TRUE(waiting);
    EXPECT_FALSE(saved);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("pallet counter was left")));
    EXPECT_EQ(bank(QStringLiteral("PalletID")).toLong(), 300001);
    // The name was edited in the same save and is not stored either, so the whole save was dropped
    // and not the counter alone.
    EXPECT_EQ(text(QStringLiteral("Name")), QStringLiteral("Harvest"));
}

TEST_F(FoodBankSave, AnEmptyPortalTableGetsItsRowFromTheSave)
{
    makeSaveable();
    exec(QStringLiteral("DELETE FROM tblFoodbankPortal"));
    auto logic = open();
    logic->DTPicker1_Change(0, QTime(9, 0));
    logic->DTPicker1_Change(3, QTime(17, 0));
    logic->setChanged();
    ASSERT_TRUE(logic->SaveFoodBank()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("tblFoodbankPortal")), 1);
    // The delivery value was not set by the test; it comes with the new row. A NULL in any of the
    // three columns would make the joined text NULL.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT FirstAppointment || '-' || LastAppointment || "
                                       "'-' || DefaultDelivery FROM tblFoodbankPortal"))
                  .toString(),
              QStringLiteral("09:00-17:00-Pickup"));
    // The second save must find the row made by the first and update it; the count of 1 below
    // would catch a second insert.
    logic->chkFields_Click(55, true);
    logic->setChanged();
    ASSERT_TRUE(logic->SaveFoodBank());
    EXPECT_EQ(count(QStringLiteral("tblFoodbankPortal")), 1);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT OpenSaturdays FROM tblFoodbankPortal")).toLong(), 1);
}

TEST_F(FoodBankSave, AFailedStepLeavesNoAuditRowAndNoSettingWritten)
{
    auto logic = saveable();
    // The window's own checks accept 23:59, so this constraint makes the database refuse the
    // portal row in the middle of a save that has already started.
    exec(QStringLiteral("ALTER TABLE tblFoodbankPortal ADD CONSTRAINT no_midnight "
                        "CHECK (FirstAppointment <> '23:59')"));
    logic->txtFields_Change(0, QStringLiteral("NEW"));
    logic->txtFields_Change(1, QStringLiteral("Renamed"));
    logic->DTPicker1_Change(0, QTime(23, 59));
    logic->setChanged();
    EXPECT_FALSE(logic->SaveFoodBank());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].text,
              QStringLiteral("-2147217900 ' A value is outside what its field allows; nothing was "
                             "saved."));
    // The audit row and the settings are in the same transaction as the portal row, so the failure
    // takes them back too.
    EXPECT_EQ(audits(), 0);
    EXPECT_EQ(text(QStringLiteral("Name")), QStringLiteral("Test"));
    EXPECT_TRUE(logic->changed());
    // The new number was not stored, so the window goes on remembering the old one.
    EXPECT_EQ(logic->rememberedNumber(), QStringLiteral("001"));

    // The same window tries again with its other edits still in place. setChanged() is not needed,
    // as the failed save left the flag up.
    logic->DTPicker1_Change(0, QTime(8, 0));
    EXPECT_TRUE(logic->SaveFoodBank());
    EXPECT_EQ(text(QStringLiteral("Name")), QStringLiteral("Renamed"));
    EXPECT_EQ(audits(), 1);
}

TEST_F(FoodBankSave, TheSmtpPasswordIsStoredProtectedAndAnOlderClearOneIsProtectedAtTheNextSave)
{
    makeSaveable();
    // Puts an unprotected password into the row, as an older database would hold it.
    exec(QStringLiteral("UPDATE tblFoodBank SET SMTPPassword = 'old clear'"));
    auto logic = open();
    EXPECT_EQ(logic->record().txtFields[53], QStringLiteral("old clear"));
    EXPECT_FALSE(logic->changed());
    // Save and Close of an untouched window protects it, and nothing else is written.
    ASSERT_TRUE(logic->cmdAction_Click(0));
    const QString stored = text(QStringLiteral("SMTPPassword"));
    EXPECT_TRUE(secrets::isProtected(stored)) << stored.toStdString();
    EXPECT_EQ(secrets::unprotect(stored), QStringLiteral("old clear"));
    EXPECT_EQ(audits(), 0);
    EXPECT_TRUE(logic->SaveFoodBank());
    // Protecting an already protected text again would change the stored value, and reading it
    // would no longer give back the password.
    EXPECT_EQ(text(QStringLiteral("SMTPPassword")), stored) << "protected once";

    logic->txtFields_Change(53, QStringLiteral("n3w s3cret"));
    logic->setChanged();
    ASSERT_TRUE(logic->SaveFoodBank());
    // A part of the password is searched for, so the test also notices it inside a longer stored
    // text.
    EXPECT_FALSE(text(QStringLiteral("SMTPPassword")).contains(QStringLiteral("s3cret")));
    EXPECT_EQ(dataValue(QStringLiteral("SELECT count(*) FROM tblFoodbankAudit WHERE "
                                       "Comment::text LIKE '%s3cret%'"))
                  .toLong(),
              0);
    // Reading the row again shows that the window can turn the protected text back into the
    // password.
    logic->Pop_frmForm();
    EXPECT_EQ(logic->record().txtFields[53], QStringLiteral("n3w s3cret"));

    // Without the key the password cannot be shown; the administrator is told, and a save of
    // something else leaves the stored value alone.
    const QString protectedValue = text(QStringLiteral("SMTPPassword"));
    // Protection depends on this key file. Without it the stored text is still recognised as
    // protected but cannot be read.
    ASSERT_TRUE(QFile::remove(secrets::keyFilePath()));
    dialogs.clear();
    logic->Pop_frmForm();
    EXPECT_EQ(logic->record().txtFields[53], QString());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("The SMTP password cannot be "
                                                                  "read")));
    logic->txtFields_Change(1, QStringLiteral("Other"));
    logic->setChanged();
    // The password box is empty now, but that is the result of the failed reading and not an edit.
    // Writing it would destroy a password that becomes readable again once the key is back.
    ASSERT_TRUE(logic->SaveFoodBank());
    EXPECT_EQ(text(QStringLiteral("SMTPPassword")), protectedValue);
}

TEST_F(FoodBankSave, LeavingThePageTheWindowOrTheProgramSavesOrAsksAsDesigned)
{
    auto logic = saveable();
    // Page switch: saved without a question.
    logic->txtFields_Change(1, QStringLiteral("Paged"));
    logic->setChanged();
    // The true result means that the page may change; the save has happened within the call.
    EXPECT_TRUE(logic->pageChosen(3));
    EXPECT_EQ(text(QStringLiteral("Name")), QStringLiteral("Paged"));
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // Deactivation: No keeps the edit unsaved and clears the flag; Yes saves.
    logic->txtFields_Change(1, QStringLiteral("Asked"));
    logic->setChanged();
    dialogs.queueNo();
    logic->Form_Deactivate();
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Do you want to save changes to FoodBank "
                                                       "No= 001?"));
    EXPECT_FALSE(logic->changed());
    EXPECT_EQ(text(QStringLiteral("Name")), QStringLiteral("Paged"));
    // The name typed earlier is still in its box, as No merely lowered the flag. Raising it again
    // is enough for the next Yes to store "Asked".
    logic->setChanged();
    dialogs.queueYes();
    logic->Form_Deactivate();
    EXPECT_EQ(text(QStringLiteral("Name")), QStringLiteral("Asked"));

    // Closing: Cancel keeps the window, No closes without saving, Yes saves first.
    logic->txtFields_Change(1, QStringLiteral("Closing"));
    logic->setChanged();
    // Forgets the earlier questions, because the check below compares the whole list.
    dialogs.clear();
    dialogs.queueAnswer(Dialogs::Answer::Cancel);
    EXPECT_FALSE(logic->QueryUnload());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Do you want to save changes?")});
    dialogs.queueAnswer(Dialogs::Answer::No);
    // True lets the window close. The edit and its flag survive the No, which is why the next call
    // asks again and can still save.
    EXPECT_TRUE(logic->QueryUnload());
    EXPECT_EQ(text(QStringLiteral("Name")), QStringLiteral("Asked"));
    dialogs.queueAnswer(Dialogs::Answer::Yes);
    EXPECT_TRUE(logic->QueryUnload());
    EXPECT_EQ(text(QStringLiteral("Name")), QStringLiteral("Closing"));
    // Nothing changed: no question.
    dialogs.clear();
    EXPECT_TRUE(logic->QueryUnload());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST(FoodBankNumbers, ATextReadsAsANumberAsTheChecksReadIt)
{
    // Blanks around the number, a thousands separator, a currency sign and an exponent are
    // accepted: "1,000.5" reads as 1000.5 and "1e3" as 1000. Letters after the digits, a blank
    // between them, a doubled sign and "inf" are not. This is stricter than the storing of
    // CurrentValue, where "3.5abc" gives 3.5.
    const struct
    {
        const char *text;
        bool number;
        double value;
    } cases[] = {{"25", true, 25},          {" 2.6 ", true, 2.6}, {"-3", true, -3},
                 {"1,000.5", true, 1000.5}, {"$12", true, 12},    {"1e3", true, 1000},
                 {".5", true, 0.5},         {"", false, 0},       {" ", false, 0},
                 {"abc", false, 0},         {"12abc", false, 0},  {"1 2", false, 0},
                 {"inf", false, 0},         {"--1", false, 0}};
    for (const auto &c : cases) {
        double v = 0;
        EXPECT_EQ(FoodBankLogic::readsAsNumber(QLatin1String(c.text), &v), c.number) << c.text;
        // For a text that is no number the value is not looked at, so the test makes no promise
        // about what is left in it.
        if (c.number) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

} // namespace
