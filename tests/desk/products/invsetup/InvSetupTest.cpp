/*
 * Drives the inventory setup form through its logic object against a real database, with scripted
 * dialog answers and a fake printer standing in for the clerk and the hardware. The tests share
 * one pattern: seed rows, open the form, set fields and click by index, then compare the dialogs
 * shown, the rows stored and the labels printed. Dialog texts and print output accumulate, so a
 * test clears them before a step whose exact output it compares. The last test builds the real
 * window instead, to cover what the logic object alone cannot show: focus, keys, grid columns and
 * saved settings.
 */
#include "desk/products/invsetup/Registration.h"
#include "desk/products/invsetup/frmInventorySetup.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "reports/ReportDefinition.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/common/PublishedTables.h"
#include "tests/desk/products/invsetup/InvSetupFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace quiv::test {
namespace {

// Reads from the same application and section that the window test writes with saveSetting, so a
// value seen here is one the window stored itself or left alone.
QString setting(const QString &key)
{
    return settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"), key);
}

// Generic tags belong to no product yet. The count is checked in two stages, text that is no plain
// number first and then the range, and the two stages answer with different messages.
TEST_F(InvSetupDb, GenericTagsTakeAWholeCountAndPrint)
{
    auto f = opened();
    EXPECT_EQ(f->draft().palletsAvailable, QStringLiteral("0"));
    // Forms that a lenient parser would accept (an exponent, nan, a comma, trailing letters) count
    // as no number. 0.4 is a number but rounds to 0, so it fails as a quantity, and 32768 is
    // refused as one past the 16-bit maximum of 32767.
    const struct
    {
        const char *typed;
        const char *message;
    } refused[] = {{"abc", "Please enter a number!"}, {"12abc", "Please enter a number!"},
                   {"1e1", "Please enter a number!"}, {"nan", "Please enter a number!"},
                   {"1,0", "Please enter a number!"}, {"", "Please enter a number!"},
                   {"0", "Invalid quantity!"},        {"-3", "Invalid quantity!"},
                   {"0.4", "Invalid quantity!"},      {"32768", "Invalid quantity!"}};
    for (const auto &r : refused) {
        SCOPED_TRACE(r.typed);
        // The whole list of texts is compared below, so a message left from the previous row would
        // fail this one.
        dialogs.clear();
        f->setText(kTagCount, QLatin1String(r.typed));
        f->cmdAction_Click(kCreateTags);
        EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(r.message)});
    }
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet")), 0);

    // Halves go to the even neighbour.
    dialogs.clear();
    // 2.5 lies midway between 2 and 3 and goes to the even 2, so two tags are made, taking numbers
    // 200001 and 200002.
    f->setText(kTagCount, QStringLiteral("2.5"));
    f->cmdAction_Click(kCreateTags);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Your pallet tags have been created!")});
    EXPECT_EQ(f->draft().palletsAvailable, QStringLiteral("2"));

    // Drops the labels of the first two tags, so that the count of label starts below belongs to
    // the next three alone.
    fakePrinter.clear();
    // Three more tags continue the numbering at 200003 and raise the available count from 2 to 5.
    // They carry product 0 and are marked printed once the printer has taken them.
    f->setText(kTagCount, QStringLiteral("3"));
    f->cmdAction_Click(kCreateTags);
    EXPECT_EQ(f->draft().palletsAvailable, QStringLiteral("5"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet WHERE PalletID BETWEEN "
                                    "200003 AND 200005 AND ProductID = 0 AND Printed = 1")),
              3);
    // ^XA opens a label in the ZPL printer language, so counting it counts labels.
    EXPECT_EQ(fakePrinter.printout().count(QStringLiteral("^XA")), 3);
    // The pick list still starts at the lowest free number, not at the newest tag.
    EXPECT_EQ(f->draft().cmbFields[kPallet].list.first().text, QStringLiteral("200001"));

    // A printer that fails: the tags wait, unprinted.
    dialogs.clear();
    // The count field still holds 3. The tags are stored even though printing fails, which is why
    // the available count rises from 5 to 8 along with the failure message.
    fakePrinter.setWorks(false);
    f->cmdAction_Click(kCreateTags);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Pallet tag failed to print!")));
    EXPECT_EQ(f->draft().palletsAvailable, QStringLiteral("8"));
}

// Product tags label cases rather than pallets. A run prints one label per case but records a
// single entry that holds the quantity.
TEST_F(InvSetupDb, ProductTagsPrintOnePerCaseAndRecordTheEntry)
{
    auto f = opened();
    EXPECT_EQ(f->draft().cmbFields[kPrinter].bound.toString(), QStringLiteral("cases"));
    EXPECT_TRUE(f->draft().cmbFields[kPrinter].enabled);
    // Choosing the type changes the main button's caption and disables the pallet number, which
    // this type does not use.
    f->Option1_Click(kProductTags);
    EXPECT_EQ(f->draft().runCaption, QStringLiteral("Print &Tags"));
    EXPECT_FALSE(f->draft().cmbFields[kPallet].enabled);

    // A mixed product has no fixed case weight, so the weight field opens for typing. The refused
    // weights below depend on that.
    typeProduct(*f, QStringLiteral("MIX"));
    EXPECT_TRUE(f->draft().mixedProduct);
    EXPECT_TRUE(f->draft().txtFields[kCaseWeight].enabled);
    // Setting the text alone does not look up the donor; leaving the field does, so both calls are
    // needed.
    f->typeCombo(kReceipt, QStringLiteral("R1"));
    f->cmbFields_LostFocus(kReceipt);
    EXPECT_EQ(f->draft().donorName,
              dataValue(QStringLiteral("SELECT DonorName FROM tblDonor")).toString());

    // Refusals print nothing and record nothing.
    const struct
    {
        const char *quantity;
        const char *weight;
        const char *message;
    } refused[] = {{"-2", "12.5", "Please enter a valid quantity!"},
                   {"1.5", "12.5", "Please enter a valid quantity!"},
                   {"3", "heavy", "Please enter a valid weight!"},
                   {"3", "1e1", "Please enter a valid weight!"},
                   {"3", "inf", "Please enter a valid weight!"}};
    for (const auto &r : refused) {
        SCOPED_TRACE(r.quantity);
        dialogs.clear();
        f->setText(kQuantity, QLatin1String(r.quantity));
        f->setText(kCaseWeight, QLatin1String(r.weight));
        f->cmdAction_Click(kRun);
        EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(r.message)});
    }
    EXPECT_EQ(fakePrinter.jobs(), 0);

    dialogs.clear();
    f->setText(kQuantity, QStringLiteral("3"));
    f->setText(kCaseWeight, QStringLiteral("12.5"));
    f->cmdAction_Click(kRun);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(fakePrinter.queues(), QStringList{QStringLiteral("cases")});
    // Three cases give three labels, each with the typed weight.
    EXPECT_EQ(fakePrinter.printout().count(QStringLiteral("WT:12.5")), 3);
    // Joins the columns into one string to compare the entry in one step. A NULL in any of them
    // would make the whole string NULL and fail the test, and the float8 cast drops trailing zeros
    // from the weight.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT ScanFrom || ':' || WarehouseID || ':' || ProductID "
                                       "|| ':' || Quantity || ':' || CaseWeight::float8 || ':' || "
                                       "LogRef || ':' || UserName FROM tblMPCase"))
                  .toString(),
              QStringLiteral("InvSetup:%1:%2:3:12.5:R1:ann").arg(wh).arg(mix));
    // A successful run clears the product and puts the focus back on it, ready for the next one.
    EXPECT_TRUE(f->draft().cmbFields[kProduct].text.isEmpty());
    EXPECT_EQ(f->focus(), QStringLiteral("cmbFields(2)"));

    // No printer for the user or the warehouse: no tag, no entry, not a word.
    exec(QStringLiteral("DELETE FROM tblServerPrinter"));
    // The printer list was filled when the form opened, so it has to be loaded again before the
    // deleted rows show as a disabled printer field.
    f->Load_WarehouseLists();
    EXPECT_FALSE(f->draft().cmbFields[kPrinter].enabled);
    fakePrinter.clear();
    dialogs.clear();
    typeProduct(*f, QStringLiteral("MIX"));
    f->setText(kQuantity, QStringLiteral("3"));
    f->setText(kCaseWeight, QStringLiteral("12.5"));
    f->cmdAction_Click(kRun);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(fakePrinter.jobs(), 0);
    // The one entry is from the successful run above; the run without a printer added none.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblMPCase")), 1);
}

// Checks run when a field is left, and a failed check puts the focus back on the field at fault.
// The main button repeats the product check for text that was set without leaving the field.
TEST_F(InvSetupDb, LeavingFieldsChecksThem)
{
    auto f = opened();
    f->typeCombo(kLocation, QStringLiteral("NOWHERE"));
    f->cmbFields_LostFocus(kLocation);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("This is not a valid Location!")});
    EXPECT_EQ(f->focus(), QStringLiteral("cmbFields(1)"));

    // "?" opens the pick list; closed without a choice, the text stays.
    dialogs.clear();
    typeProduct(*f, QStringLiteral("?"));
    EXPECT_EQ(picks, QStringList{QStringLiteral("Products")});
    EXPECT_EQ(f->draft().cmbFields[kProduct].text, QStringLiteral("?"));
    EXPECT_EQ(f->focus(), QStringLiteral("cmbFields(2)"));
    // The scripted pick list now returns a product ID, and the form replaces the question mark
    // with that product's reference and fills the fields that depend on it.
    pickAnswer = beans;
    typeProduct(*f, QStringLiteral("?"));
    EXPECT_EQ(f->draft().cmbFields[kProduct].text, QStringLiteral("BEANS"));
    EXPECT_EQ(f->draft().productName, dataValue(QStringLiteral("SELECT ProductName FROM tblProduct "
                                                               "WHERE ProductID = $1"),
                                                {Variant(qint64(beans))})
                                          .toString());
    EXPECT_FALSE(f->draft().mixedProduct);
    // For a product that is not mixed the case weight comes from the product and is locked against
    // typing.
    EXPECT_EQ(f->draft().txtFields[kCaseWeight].text, QStringLiteral("2"));
    EXPECT_FALSE(f->draft().txtFields[kCaseWeight].enabled);
    EXPECT_EQ(f->draft().cmbFields[kReceipt].list.size(), 1);
    EXPECT_EQ(f->focus(), QStringLiteral("cmbFields(4)"));

    // The product goes inactive while the form is already open, so the refusal must come from a
    // look at the table when the field is left, not from what was loaded at opening.
    exec(QStringLiteral("UPDATE tblProduct SET Inactive = 1 WHERE ProductID = $1"),
         {Variant(qint64(beans))});
    dialogs.clear();
    typeProduct(*f, QStringLiteral("BEANS"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Product is inactive!")});
    EXPECT_EQ(f->focus(), QStringLiteral("cmbFields(2)"));

    // The main button's own product checks.
    for (const char *typed : {"", "NOSUCH"}) {
        dialogs.clear();
        f->typeCombo(kProduct, QLatin1String(typed));
        f->cmdAction_Click(kRun);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{*typed ? QStringLiteral("Product not on file!")
                                     : QStringLiteral("Please select a product!")});
    }
}

// The button covers one warehouse. Its blank tags and its receipts' tags are both marked, while
// another warehouse's tag keeps its state.
TEST_F(InvSetupDb, SetToPrintedMarksTheWarehousesUnprintedTags)
{
    const long other = rows.warehouse(QStringLiteral("North"));
    pallet(100001, 0, 0, 0, false);
    pallet(100002, r1, beans, 0, false);
    pallet(100003, 0, 0, 0, false, other);
    auto f = opened();
    // Answers the confirmation that the next click raises. Without the Yes, the three tags stay
    // unprinted and no success message follows the question.
    dialogs.queueNo();
    f->cmdAction_Click(kSetPrinted);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet WHERE Printed = 0")), 3);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Do you want set all unprinted pallet tags to printed?")});

    dialogs.clear();
    dialogs.queueYes();
    f->cmdAction_Click(kSetPrinted);
    // 100002 belongs to a receipt and is marked all the same; 100003 belongs to North and stays 0.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(PalletID || ':' || Printed, ',' ORDER "
                                       "BY PalletID) FROM tblPallet"))
                  .toString(),
              QStringLiteral("100001:1,100002:1,100003:0"));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Pallet tags set to printed!")));
}

// The grid, the cell edits and the deletion work on the same set of entries: those scanned from
// InvSetup in the form's warehouse. The North entry and the PhysInv entry are there to fall
// outside it.
TEST_F(InvSetupDb, EntriesAreEditedCheckedAndDeletedTogether)
{
    const long other = rows.warehouse(QStringLiteral("North"));
    QList<long> ids;
    for (long w : {wh, wh, other})
        ids << insert(QStringLiteral("INSERT INTO tblMPCase (ScanFrom, WarehouseID, ProductID, "
                                     "Quantity, CaseWeight, LogRef) VALUES ('InvSetup', $1, $2, "
                                     "2, 10.5, 'R1') RETURNING MPCaseID"),
                      {Variant(qint64(w)), Variant(qint64(mix))});
    insert(QStringLiteral("INSERT INTO tblMPCase (ScanFrom, WarehouseID, ProductID) VALUES "
                          "('PhysInv', $1, $2) RETURNING MPCaseID"),
           {Variant(qint64(wh)), Variant(qint64(mix))});
    auto f = opened();
    f->cmdAction_Click(kEditEntries);
    EXPECT_TRUE(f->draft().gridVisible);
    EXPECT_EQ(f->draft().editCaption, QStringLiteral("Close Grid"));
    // Four entries exist, but two of them are outside the set, one by warehouse and one by source.
    EXPECT_EQ(gridRows, 2);

    // The rows run in order against the same entry, and the stored column gives the value expected
    // after each edit. A refused edit therefore has to leave the value from before: 2 for the
    // quantity, 10.5 for the weight.
    const struct
    {
        const char *column;
        const char *typed;
        const char *message; // empty: written
        const char *stored;
    } edits[] = {{"Quantity", "2.5", "Please enter a valid quantity!", "2"},
                 {"Quantity", "-1", "Please enter a valid quantity!", "2"},
                 {"Quantity", "7", "", "7"},
                 {"CaseWeight", "x", "Please enter a valid weight!", "10.5"},
                 {"CaseWeight", "7.25", "", "7.25"},
                 {"LogRef", "R2", "", "R2"}};
    for (const auto &e : edits) {
        SCOPED_TRACE(std::string(e.column) + " " + e.typed);
        dialogs.clear();
        Variant stored;
        const bool written =
            f->editEntry(ids[0], QLatin1String(e.column), QLatin1String(e.typed), stored);
        // An empty message means the edit is accepted, so editEntry must return true exactly for
        // those rows.
        EXPECT_EQ(written, !*e.message);
        EXPECT_EQ(dialogs.texts(),
                  *e.message ? QStringList{QLatin1String(e.message)} : QStringList());
        // A column name cannot be a bound parameter, so it is put into the statement text. LogRef
        // holds text that would not cast to float8; for that row the query selects a constant 0,
        // and the real value is checked after the loop.
        EXPECT_EQ(dataValue(QStringLiteral("SELECT %1::float8::text FROM tblMPCase WHERE "
                                           "MPCaseID = $1")
                                .arg(QLatin1String(*e.column == 'L' ? "0" : e.column)),
                            {Variant(qint64(ids[0]))})
                      .toString(),
                  *e.column == 'L' ? QStringLiteral("0") : QLatin1String(e.stored));
    }
    EXPECT_EQ(dataValue(QStringLiteral("SELECT LogRef FROM tblMPCase WHERE MPCaseID = $1"),
                        {Variant(qint64(ids[0]))})
                  .toString(),
              QStringLiteral("R2"));

    dialogs.clear();
    dialogs.queueNo();
    // The No leaves all four entries in place.
    f->deleteEntries({ids[0], ids[1]});
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblMPCase")), 4);
    dialogs.queueYes();
    // The third ID belongs to North. It is passed along with the other two and must survive,
    // because the deletion keeps to the form's warehouse whatever IDs it is given.
    f->deleteEntries({ids[0], ids[1], ids[2]});
    // The dialogs are not cleared between the two attempts, so the same question is expected
    // twice.
    EXPECT_EQ(dialogs.texts(), QStringList(2, QStringLiteral("Do you want to delete the selected "
                                                             "rows?")));
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(ScanFrom || ':' || WarehouseID, ',' "
                                       "ORDER BY MPCaseID) FROM tblMPCase"))
                  .toString(),
              QStringLiteral("InvSetup:%1,PhysInv:%2").arg(other).arg(wh))
        << "only the window's own entries of its warehouse";
    EXPECT_EQ(gridRows, 0);

    // The same button closes the grid when it is open and takes its first caption back.
    f->cmdAction_Click(kEditEntries);
    EXPECT_FALSE(f->draft().gridVisible);
    EXPECT_EQ(f->draft().editCaption, QStringLiteral("&Edit Entries"));
}

// Each write tells the open lists the tables it changed; a refused one tells nothing.
TEST_F(InvSetupDb, EachWriteTellsTheTablesItChanged)
{
    // The tables are matched in lower case. The steps below run in order on one form and one
    // database, so a step may rely on the fields and rows that earlier steps left.
    const long caseID = insert(QStringLiteral("INSERT INTO tblMPCase (ScanFrom, WarehouseID, "
                                              "ProductID, Quantity, CaseWeight, LogRef) VALUES "
                                              "('InvSetup', $1, $2, 2, 10.5, 'R1') RETURNING "
                                              "MPCaseID"),
                               {Variant(qint64(wh)), Variant(qint64(mix))});
    pallet(100001, 0, 0, 0, false);
    pallet(100002, r1, beans, 0, false); // a receipt's tag: generic tags leave it unprinted
    auto f = opened();
    PublishedTables told;
    const QSet<QString> none, pallets{QStringLiteral("tblpallet")},
        placed{QStringLiteral("tblpallet"), QStringLiteral("tbllogdetdet")},
        entries{QStringLiteral("tblmpcase")};
    // Declared outside the table because the lambdas hold it by reference and run later, in the
    // loop.
    Variant stored;
    const struct
    {
        const char *what;
        std::function<void()> act;
        QSet<QString> tables;
    } steps[] = {
        {"assign, refused", [&] { assign(*f, QStringLiteral("BEANS"), QStringLiteral("99")); },
         none},
        {"assign", [&] { assign(*f, QStringLiteral("BEANS"), QStringLiteral("4")); }, placed},
        {"generic tags, refused",
         [&] {
             f->setText(kTagCount, QStringLiteral("0"));
             f->cmdAction_Click(kCreateTags);
         },
         none},
        {"generic tags",
         [&] {
             f->setText(kTagCount, QStringLiteral("2"));
             f->cmdAction_Click(kCreateTags);
         },
         pallets},
        {"set printed, declined",
         [&] {
             dialogs.queueNo();
             f->cmdAction_Click(kSetPrinted);
         },
         none},
        {"set printed",
         [&] {
             dialogs.queueYes();
             f->cmdAction_Click(kSetPrinted);
         },
         pallets},
        {"set printed, none left unprinted",
         [&] {
             // The step before marked the last unprinted tag, so this update changes no row. Even
             // a confirmed write stays silent when nothing changed.
             dialogs.queueYes();
             f->cmdAction_Click(kSetPrinted);
         },
         none},
        {"product tags, refused",
         [&] {
             // The type, product and quantity set here carry over to the next step, which corrects
             // the weight alone.
             f->Option1_Click(kProductTags);
             typeProduct(*f, QStringLiteral("MIX"));
             f->setText(kQuantity, QStringLiteral("3"));
             f->setText(kCaseWeight, QStringLiteral("heavy"));
             f->cmdAction_Click(kRun);
         },
         none},
        {"product tags",
         [&] {
             f->setText(kCaseWeight, QStringLiteral("12.5"));
             f->cmdAction_Click(kRun);
         },
         entries},
        {"entry edit, refused",
         [&] { f->editEntry(caseID, QStringLiteral("Quantity"), QStringLiteral("x"), stored); },
         none},
        {"entry edit",
         [&] { f->editEntry(caseID, QStringLiteral("Quantity"), QStringLiteral("5"), stored); },
         entries},
        {"entries deleted, declined",
         [&] {
             dialogs.queueNo();
             f->deleteEntries({caseID});
         },
         none},
        {"entries deleted",
         [&] {
             dialogs.queueYes();
             f->deleteEntries({caseID});
         },
         entries},
        {"entry edit of a deleted entry",
         [&] { f->editEntry(caseID, QStringLiteral("Quantity"), QStringLiteral("6"), stored); },
         none},
    };
    for (const auto &c : steps) {
        SCOPED_TRACE(c.what);
        // Empties what has been collected so far, so the second take returns just the tables told
        // during this step.
        told.take();
        c.act();
        EXPECT_EQ(told.take(), c.tables) << dialogs.texts().join(u'|').toStdString();
    }
}

// Checks both halves of the report: the file name and selection formula the button hands over, and
// what the shipped definition returns when run with that same formula.
TEST_F(InvSetupDb, TheReportListsTheWarehousesEntries)
{
    const long other = rows.warehouse(QStringLiteral("North"));
    for (long w : {wh, other})
        insert(QStringLiteral("INSERT INTO tblMPCase (ScanFrom, WarehouseID, ProductID, Quantity, "
                              "CaseWeight, LogRef) VALUES ('InvSetup', $1, $2, 3, 12.5, 'R1') "
                              "RETURNING MPCaseID"),
               {Variant(qint64(w)), Variant(qint64(mix))});
    insert(QStringLiteral("INSERT INTO tblMPCase (ScanFrom, WarehouseID, ProductID) VALUES "
                          "('PhysInv', $1, $2) RETURNING MPCaseID"),
           {Variant(qint64(wh)), Variant(qint64(mix))});
    auto f = opened();
    f->cmdAction_Click(kReport);
    const QString formula = QStringLiteral("{tblWarehouse.WarehouseID} = %1").arg(wh);
    EXPECT_EQ(reports, QStringList{QStringLiteral("rptInvSetupToTransformProc.rpt|") + formula});
    const auto report = reports::ReportDefinition::load(
        QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions/rptInvSetupToTransformProc.rpt"));
    // Of the three entries, the formula drops North's and the definition's own statement must drop
    // the PhysInv one.
    const Recordset listed = db.data_db().query(report.statement(formula));
    ASSERT_EQ(listed.RecordCount(), 1);
    // 3 cases of 12.5 make 37.5.
    EXPECT_DOUBLE_EQ(listed.Fields(QStringLiteral("TotalWeight")).toDouble(), 37.5);
}

// Uses the real window, since focus, key presses and saved size do not exist in the logic object.
// The settings must be written before it is built, because it reads them when it opens.
TEST_F(InvSetupDb, TheWindowRemembersItsTypeAndSizeAndIsOnTheMenu)
{
    settings::saveSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                          QStringLiteral("InventorySetup"), QStringLiteral("2"));
    // Sizes are stored at 15 units to the pixel, so 3000 asks for 200 pixels, below the least
    // height of 6135 / 15 = 409 that the window must keep.
    settings::saveSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                          QStringLiteral("InvSetupHeight"), QStringLiteral("3000"));
    {
        InvSetupLogic::Services s = setupServices();
        s.bindGrid = nullptr; // the window's own grid
        frmInventorySetup w(s);
        w.show();
        w.activateWindow();
        // Key presses and focus changes need an active window, so the test stops here if the
        // window does not get one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        EXPECT_TRUE(w.Option1[kForTransform]->isChecked());
        // The remembered type is selected although its button is hidden, and the main button's
        // caption follows it.
        EXPECT_FALSE(w.Option1[kForTransform]->isVisible());
        EXPECT_EQ(w.cmdAction[kRun]->text(), QStringLiteral("C&reate and Print Tag"));
        EXPECT_GE(w.height(), 6135 / 15) << "never lower than the form's least height";
        EXPECT_EQ(w.cmbFields[kWarehouse]->currentText(), QStringLiteral("Main"));
        EXPECT_EQ(w.cmbFields[kPrinter]->currentText(), QStringLiteral("cases : Case printer"));

        // A product typed and left with Tab fills its name; the type is remembered.
        w.Option1[kAssignPallet]->click();
        // The choice is saved at the click, not when the window closes.
        EXPECT_EQ(setting(QStringLiteral("InventorySetup")), QStringLiteral("0"));
        w.cmbFields[kProduct]->setFocus();
        QTest::keyClicks(w.cmbFields[kProduct]->lineEdit(), QStringLiteral("BEANS"));
        // Tab moves the focus out of the field, which triggers the same product check as the
        // lost-focus calls in the other tests.
        QTest::keyClick(w.cmbFields[kProduct]->lineEdit(), Qt::Key_Tab);
        EXPECT_FALSE(w.Label1[6]->text().isEmpty());
        EXPECT_FALSE(w.chkFields[0]->isChecked());
        EXPECT_FALSE(w.chkFields[0]->isEnabled());

        // The grid's Delete key asks first; No keeps the row.
        insert(QStringLiteral("INSERT INTO tblMPCase (ScanFrom, WarehouseID, ProductID) VALUES "
                              "('InvSetup', $1, $2) RETURNING MPCaseID"),
               {Variant(qint64(wh)), Variant(qint64(mix))});
        w.cmdAction[kEditEntries]->click();
        ASSERT_TRUE(w.gridOpen->isVisible());
        EXPECT_EQ(w.gridOpen->rowCount(), 1);
        // The entry grid ends in an empty column of its own headed by two blanks.
        const QList<int> shown = w.gridOpen->visibleColumnsInDisplayOrder();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(w.gridOpen->columnKey(shown.last()), QStringLiteral("ExtraColumn"));
        EXPECT_EQ(w.gridOpen->caption(shown.last()), QStringLiteral("  "));
        EXPECT_EQ(w.gridOpen->cellText(0, shown.last()), QString());
        EXPECT_EQ(w.gridOpen->caption(shown.first()), QStringLiteral("ProductRef"));
        // Delete acts on the active row, so one has to be set before the key is sent.
        w.gridOpen->setActiveRow(0);
        dialogs.queueNo();
        QTest::keyClick(w.gridOpen, Qt::Key_Delete);
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblMPCase")), 1);
        w.resize(700, 500);
        w.accept();
    }
    // The width is saved when the window is accepted: 700 pixels times 15 gives 10500.
    EXPECT_EQ(setting(QStringLiteral("InvSetupWidth")), QStringLiteral("10500"));

    registerInventorySetup(test::programContext());
    EXPECT_TRUE(test::programContext().menu().has(QStringLiteral("mnuActionsInvSetup")));
}

} // namespace
} // namespace quiv::test
