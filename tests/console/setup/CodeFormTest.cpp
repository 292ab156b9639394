/*
 * Drives the setup code windows without a screen: a form's logic is opened by its catalogue key on
 * the test database, edited through its grid model, and judged by what the tables then hold and
 * which messages were shown. An edit can be stopped twice: editValue checks it at once against the
 * rows the grid has read, and the later write may still be refused by the database, which sets
 * writeFailed and drops a new row. Buttons are pressed by index: here 0 saves and closes, 2 adds a
 * top row and 4 adds a code under the active row.
 */
#include "console/setup/SetupCatalogue.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/console/setup/SetupFixture.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console::setup;
using namespace quiv::test;

namespace {

class CodeForm : public SetupDb
{};

// Every key of the catalogue opens its table on the real schema, with its caption, and no
// column shows a name the database folded to lower case.
TEST_F(CodeForm, EveryCatalogueKeyOpensItsTable)
{
    supportUser = QStringLiteral("admin");
    // The inner insert runs first and hands back the new ProductCatID, which becomes $1, so the
    // warehouse row points at a category that exists.
    exec(QStringLiteral("INSERT INTO tblProductCatWhGL (WarehouseID, ProductCatID) VALUES (1, $1)"),
         {insert(QStringLiteral("INSERT INTO tblProductCat (ProductCatName) VALUES ('Dry') "
                                "RETURNING ProductCatID"))});
    struct Expected
    {
        const char *key;
        const char *passName;
        const char *caption;
        // The number of levels in the grid: 2 where rows of a second table hang under the top
        // rows, as codes do under their type, and 1 for a flat list.
        int bands;
    };
    const Expected expected[] = {
        {"General", "General Codes", "Code Maintenance", 2},
        {"FADonors", "Feeding America Donors", "Feeding America Donors", 1},
        {"AdjReason", "AdjReason", "Inventory Adjustment Codes", 2},
        {"ProdCat", "Product Category", "Product Category Maintenance", 1},
        {"Branches", "Branch", "Branch Code Maintenance", 1},
        {"Warehouse", "Warehouse", "Warehouse and Location Maintenance", 2},
        {"ProdCatWhse", "ProdCatWhse", "Product Category/Warehouse GL Account Maintenance", 1},
        {"UM", "Unit of Measure", "Unit of Measure Maintenance", 1},
        {"Disposition", "Disposition Codes", "Disposition Codes Maintenance", 1},
        {"MiscCharge", "Misc Charge", "Misc Charge Maintenance", 1},
        {"ServiceFee", "Service Fee", "Service Fee Code Maintenance", 1},
        {"Markup", "Markup", "Markup Code Maintenance", 1},
        {"ReceiptType", "ReceiptType", "Originated Code Maintenance", 1},
        {"SchedLocat", "Schedule Locations", "Schedule Locations Maintenance", 2},
        {"A2HPCs", "A2H Product Categories", "A2H Product Categories", 1},
        {"Report", "Report", "Report Setup", 2},
        {"BankCashAcct", "Bank Cash Accts", "Bank Cash Account Maintenance", 1},
        {"ServerPrinters", "Server Printers", "Server Printers", 1},
        {"UserDefined", "User Defined Fields", "User Defined", 1},
        {"User Defined Group", "User Defined Group", "User Defined Group", 1},
        {"Nutrition", "Nutrition Codes", "Nutrition Codes Maintenance", 1},
        {"SetA2HPCs", "SetA2HPCs", "Code Maintenance", 1},
    };
    for (const Expected &e : expected) {
        // Adds the key to any failure message below, since the same checks run for the whole list.
        SCOPED_TRACE(e.key);
        auto form = open(QString::fromLatin1(e.key));
        EXPECT_EQ(form->passName(), QString::fromLatin1(e.passName));
        EXPECT_EQ(form->caption(), QString::fromLatin1(e.caption));
        const grid::EditableTreeModel &grid = form->model();
        // An ASSERT leaves the whole test, so after a wrong band count the remaining keys are not
        // tried.
        ASSERT_EQ(grid.bandCount(), e.bands);
        for (int band = 0; band < grid.bandCount(); ++band)
            for (int c : grid.visibleColumns(band)) {
                // The cast is only there to call columnAt on a const model; the caption is read
                // and nothing is changed.
                const QString caption =
                    const_cast<grid::EditableTreeModel &>(grid).columnAt(band, c)->caption;
                // A caption equal to its own lower-case form fails: "warehouseid" would,
                // "WarehouseID" or "Warehouse" would not. An empty caption fails as well.
                EXPECT_NE(caption, caption.toLower()) << caption.toStdString();
            }
    }
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join('|').toStdString();
    // A column another table spells otherwise keeps its own table's spelling.
    {
        auto form = open(QStringLiteral("A2HPCs"));
        grid::EditableTreeModel &grid = form->grid();
        QStringList keys;
        for (int c : grid.visibleColumns(0))
            keys << grid.columnAt(0, c)->key;
        // The comparison minds letter case, so a key folded to "a2hprodcatname" would not be
        // found.
        EXPECT_TRUE(keys.contains(QStringLiteral("A2HProdCatName")))
            << keys.join('|').toStdString();
    }
    CodeFormLogic stats(services());
    // The statistics groups key is in use but has no code form of its own, so configuring one for
    // it must answer false.
    EXPECT_FALSE(configureCodeForm(stats, kStatGroupKey));
    // A key added to the catalogue or taken out of it breaks this count, which is the reminder to
    // look at the table above as well.
    EXPECT_EQ(catalogueKeys().size(), 24);
}

TEST_F(CodeForm, GeneralCodesKeepStoredKeysAndLeaveOutTheirOwnWindowsTypes)
{
    auto form = open(QStringLiteral("General"));
    grid::EditableTreeModel &grid = form->grid();
    // These three types are edited in windows of their own. An invalid index from rowWhere means
    // that no top row carries the type.
    for (const char *own : {"AdjReason", "PrSecHar", "AgStatGroup"})
        EXPECT_FALSE(
            rowWhere(grid, 0, QStringLiteral("CodeTypeID"), QString::fromLatin1(own)).isValid());
    EXPECT_FALSE(form->button(1).visible);

    const QModelIndex shipVia =
        rowWhere(grid, 0, QStringLiteral("CodeTypeID"), QStringLiteral("OrdShipVia"));
    // Everything below works on this row, so the test stops here if the type is missing.
    ASSERT_TRUE(shipVia.isValid());
    select(grid, shipVia);
    // The false does not mean that the click failed: the new row is there and active, as the next
    // lines show.
    EXPECT_FALSE(form->cmdAction_Click(4)); // New Code under the active type
    const QModelIndex code = grid.activeRow();
    ASSERT_EQ(grid.bandOf(code), 1);
    // The new code has taken its type from the row above it; nothing was typed into this column.
    EXPECT_EQ(grid.value(code, QStringLiteral("CodeTypeID")).toString(),
              QStringLiteral("OrdShipVia"));
    // Before it is written the key may change freely.
    EXPECT_TRUE(grid.editValue(code, QStringLiteral("CodeID"), QStringLiteral("TRK")));
    EXPECT_TRUE(grid.editValue(code, QStringLiteral("CodeID"), QStringLiteral("TRUCK")));
    EXPECT_TRUE(grid.editValue(code, QStringLiteral("CodeName"), QStringLiteral("Our truck")));
    // Until this call the code exists only in the grid. It writes the pending row, and from then
    // on the row counts as stored.
    EXPECT_TRUE(form->saveStep());
    EXPECT_FALSE(form->writeFailed());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCode WHERE CodeTypeID = "
                                   "'OrdShipVia' AND CodeID = 'TRUCK' AND CodeName = 'Our truck'")),
              1);

    // Once written, the code stays and the name changes.
    EXPECT_FALSE(grid.editValue(code, QStringLiteral("CodeID"), QStringLiteral("VAN")));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("This data cannot be changed once it is added. "
                                                "Change the code name instead!")));
    // The rule covers the upper band too: a stored type keeps its key just as a stored code does.
    EXPECT_FALSE(grid.editValue(shipVia, QStringLiteral("CodeTypeID"), QStringLiteral("X")));
    EXPECT_TRUE(grid.editValue(code, QStringLiteral("CodeName"), QStringLiteral("Truck")));
    form->saveStep();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCode WHERE CodeID = 'TRUCK' AND "
                                   "CodeName = 'Truck'")),
              1);
}

TEST_F(CodeForm, ARefusedWriteIsUndoneAndStopsTheButton)
{
    auto form = open(QStringLiteral("General"));
    grid::EditableTreeModel &grid = form->grid();
    // Taken before the other administrator's insert, so it counts just the rows this window has
    // read.
    const int types = grid.topRowCount();
    // Another administrator adds the type after this window read its rows.
    exec(QStringLiteral("INSERT INTO tblCodeType VALUES ('Bins', 'Storage bins')"));
    form->cmdAction_Click(2);
    const QModelIndex type = grid.activeRow();
    // The edit passes although Bins is in the table, because the check on typing looks at the rows
    // the grid holds. Only the write can find the clash, and it does so whatever the letter case.
    ASSERT_TRUE(grid.editValue(type, QStringLiteral("CodeTypeID"), QStringLiteral("bins")));
    grid.editValue(type, QStringLiteral("CodeTypeName"), QStringLiteral("Again"));
    // A second click on New first has to write the row still pending. That write is refused, so no
    // further row may be added.
    EXPECT_FALSE(form->cmdAction_Click(2));
    EXPECT_TRUE(form->writeFailed());
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Data Error"));
    // The message names the code that is taken, in the system's words.
    EXPECT_EQ(dialogs.shown().last().text,
              QStringLiteral("Already on File!\n\n\"bins\" is used by another row. Enter another "
                             "one."));
    // The refused row is gone and no further row was added.
    EXPECT_EQ(grid.topRowCount(), types);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCodeType WHERE CodeTypeID = 'Bins'")),
              1);
    // Nothing pending keeps the window from closing.
    EXPECT_TRUE(form->QueryUnload());
}

// A code typed a second time (in any letter case) is refused at once, naming the code.
TEST_F(CodeForm, ASecondRowWithTheSameCodeIsRefused)
{
    auto form = open(QStringLiteral("UM"));
    grid::EditableTreeModel &grid = form->grid();
    const QModelIndex first = grid.addRow(0);
    ASSERT_TRUE(grid.editValue(first, QStringLiteral("UnitMeasureRef"), QStringLiteral("CS")));
    grid.editValue(first, QStringLiteral("UnitMeasureName"), QStringLiteral("Case"));
    ASSERT_TRUE(grid.updateRow(first));
    const QModelIndex second = grid.addRow(0);
    // Clears earlier messages, so that the comparison below sees the refusal and nothing else.
    dialogs.clear();
    // Neither the letter case nor the space at the end makes "cs " a different code from CS, and
    // the message quotes it without the space.
    EXPECT_FALSE(grid.editValue(second, QStringLiteral("UnitMeasureRef"), QStringLiteral("cs ")));
    EXPECT_EQ(dialogs.texts(),
              QStringList(QStringLiteral("Already on File!\n\n\"cs\" is used by another row. "
                                         "Enter another one.")));
    EXPECT_TRUE(grid.editValue(second, QStringLiteral("UnitMeasureRef"), QStringLiteral("EA")));
    // The row being edited may keep its own code.
    EXPECT_TRUE(grid.editValue(first, QStringLiteral("UnitMeasureRef"), QStringLiteral("CS")));
}

// Two administrators, each with the unit list open, save the same code: the first is stored,
// the second is told it is on file and its row goes; the table holds the code once.
TEST_F(CodeForm, TwoAdministratorsSavingOneCodeStoreItOnce)
{
    auto first = open(QStringLiteral("UM"));
    // The dialogs and the server are declared before the second form that borrows them, so they
    // are destroyed after it.
    ScriptedDialogs otherDialogs;
    clsDataServer otherData;
    otherData.setDialogs(&otherDialogs);
    otherData.Set_SysID(1);
    otherData.OpenCon_Data();
    // A copy of the first administrator's services in which only the data server and the dialogs
    // are replaced. Messages for the second window therefore arrive in otherDialogs and not in the
    // fixture's dialogs.
    console::setup::SetupServices other = services();
    other.data = &otherData;
    other.dialogs = &otherDialogs;
    CodeFormLogic second(other);
    ASSERT_TRUE(configureCodeForm(second, QStringLiteral("UM")));

    // Both windows get their row before either one saves. Neither grid can then know of the
    // other's code, the check on typing lets both pass, and the clash is left for the write to
    // find.
    for (CodeFormLogic *form : {first.get(), &second}) {
        form->cmdAction_Click(2);
        grid::EditableTreeModel &grid = form->grid();
        ASSERT_TRUE(grid.editValue(grid.activeRow(), QStringLiteral("UnitMeasureRef"),
                                   form == &second ? QStringLiteral("cs") : QStringLiteral("CS")));
        grid.editValue(grid.activeRow(), QStringLiteral("UnitMeasureName"), QStringLiteral("Case"));
    }
    // For Save and Close the result tells whether the rows were stored: true for the first window,
    // false for the second, whose write is refused.
    EXPECT_TRUE(first->cmdAction_Click(0));
    EXPECT_FALSE(second.cmdAction_Click(0));
    EXPECT_TRUE(second.writeFailed());
    ASSERT_FALSE(otherDialogs.shown().isEmpty());
    EXPECT_EQ(otherDialogs.shown().last().text,
              QStringLiteral("Already on File!\n\n\"cs\" is used by another row. Enter another "
                             "one."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblUnitMeasure WHERE UnitMeasureRef = "
                                   "'CS'")),
              1);
    // With the refused row gone nothing is pending, so the second window is free to close.
    EXPECT_TRUE(second.QueryUnload());
}

TEST_F(CodeForm, ADeletionIsRefusedWhileAnotherRowUsesTheDeletedRow)
{
    const qint64 used = insert(QStringLiteral("INSERT INTO tblMarkup (MarkupName, Percent) VALUES "
                                              "('Ten', 10) RETURNING MarkupID"));
    insert(QStringLiteral("INSERT INTO tblMarkup (MarkupName, Percent) VALUES ('Free', 0) "
                          "RETURNING MarkupID"));
    // One agency uses the markup Ten and none uses Free, so the first must be kept and the second
    // may go.
    exec(QStringLiteral("INSERT INTO tblAgency (AgencyName, MarkupID) VALUES ('Pantry', $1)"),
         {used});
    auto form = open(QStringLiteral("Markup"));
    grid::EditableTreeModel &grid = form->grid();
    const QModelIndex ten = rowWhere(grid, 0, QStringLiteral("MarkupName"), QStringLiteral("Ten"));
    const QModelIndex free =
        rowWhere(grid, 0, QStringLiteral("MarkupName"), QStringLiteral("Free"));

    // The row being deleted decides, whichever row is active.
    grid.setActiveRow(free);
    grid.setSelectedRows({ten});
    EXPECT_FALSE(form->deleteSelectedRows());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("There are Agencies that use this Mark Up code. "
                                                "Cannot Delete!")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblMarkup")), 2);

    // Free alone could be deleted, but a selection of two rows is refused as a whole.
    grid.setSelectedRows({ten, free});
    EXPECT_FALSE(form->deleteSelectedRows());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("You can only delete one row at a time!")));

    // Narrows the selection to the one unused row; the two rows chosen above would be refused
    // again.
    select(grid, free);
    dialogs.queueYes(); // the grid's own prompt
    EXPECT_TRUE(form->deleteSelectedRows());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblMarkup")), 1);
    EXPECT_EQ(grid.topRowCount(), 1);
}

TEST_F(CodeForm, PrintersListTheQueuesAndShowTheLanguageByName)
{
    const qint64 wh = insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseRef, "
                                            "WarehouseName) VALUES ('01', 'Main') RETURNING "
                                            "WarehouseID"));
    // Stored as a number and an ID. The grid's text() must give the words for them, ZPL and Main,
    // where value() would give what is stored.
    exec(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, PrinterLingo, WarehouseID) "
                        "VALUES ('Zebra_Pick', 2, $1)"),
         {wh});
    auto form = open(QStringLiteral("ServerPrinters"));
    // Called by hand, as there is no window here to be activated; the queue list is checked after
    // it.
    form->Form_Activate();
    grid::EditableTreeModel &grid = form->grid();
    const QModelIndex stored = grid.topRow(0);
    EXPECT_EQ(grid.text(stored, QStringLiteral("PrinterLingo")), QStringLiteral("ZPL"));
    EXPECT_EQ(grid.text(stored, QStringLiteral("WarehouseID")), QStringLiteral("Main"));
    // Zebra_Dock is offered although no stored printer uses it, so the choices are the queues
    // themselves and not the names found in the table.
    EXPECT_EQ(grid.index(0, 0).data(grid::EditableTreeModel::ValueListRole).toStringList(),
              (QStringList{"Zebra_Dock", "Zebra_Pick"}));
    EXPECT_EQ(grid.column(0, QStringLiteral("Location Labels"))->caption,
              QStringLiteral("Location Labels"));

    // A new row with the language left empty takes the table's default.
    form->cmdAction_Click(2);
    const QModelIndex row = grid.activeRow();
    const QModelIndex queue = grid.cellIndex(row, QStringLiteral("QueueName"));
    // Goes through setData with the edit role, the way a view hands over what was entered in a
    // cell.
    EXPECT_TRUE(grid.setData(queue, QStringLiteral("Zebra_Dock"), Qt::EditRole));
    // The grid knows this column by a key with spaces, while the table's column is
    // OrderPalletLabel2D. The tick has to arrive there as 1.
    const QModelIndex flag = grid.cellIndex(row, QStringLiteral("Order Pallet 2D"));
    EXPECT_TRUE(grid.setData(flag, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(form->saveStep());
    // Nothing was entered for the language. After the write the row shows the table's default,
    // stored as 1 and shown as IPL.
    EXPECT_EQ(grid.text(row, QStringLiteral("PrinterLingo")), QStringLiteral("IPL"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblServerPrinter WHERE QueueName = "
                                   "'Zebra_Dock' AND PrinterLingo = 1 AND OrderPalletLabel2D = 1")),
              1);
}

TEST_F(CodeForm, MoneyShowsWithThreeDecimalsAndNewScheduleLocationsLastFifteenMinutes)
{
    exec(QStringLiteral("INSERT INTO tblMiscCharge (MiscChargeRef, MiscChargeName, CalcMethod, "
                        "Fixed) VALUES ('FC', 'Finance Charge', 'Fixed', 1234.5)"));
    auto charges = open(QStringLiteral("MiscCharge"));
    // 1234.5 becomes $1,234.500: a thousands separator, and zeros up to the third decimal.
    EXPECT_EQ(charges->grid().text(charges->grid().topRow(0), QStringLiteral("Fixed")),
              QStringLiteral("$1,234.500"));
    EXPECT_EQ(charges->grid().column(0, QStringLiteral("CalcMethod"))->caption,
              QStringLiteral("Calculation Method"));

    auto schedule = open(QStringLiteral("SchedLocat"));
    schedule->cmdAction_Click(2);
    const QModelIndex row = schedule->grid().activeRow();
    // Already filled in on the new row, before anything is typed or saved.
    EXPECT_EQ(schedule->grid().value(row, QStringLiteral("Duration")).toLong(), 15);
    // The schedule locations have a second band to put codes in, so New Code is offered; the
    // branches are a flat list and hide it.
    EXPECT_TRUE(schedule->button(4).visible);
    EXPECT_FALSE(open(QStringLiteral("Branches"))->button(4).visible);
}

// New Code with no row chosen to put the code under says so, instead of doing nothing.
TEST_F(CodeForm, NewCodeWithNoRowChosenSaysWhatToChoose)
{
    auto form = open(QStringLiteral("General"));
    grid::EditableTreeModel &grid = form->grid();
    // The case under test depends on this: a freshly opened grid has no active row, so New Code
    // finds no row to work under.
    ASSERT_FALSE(grid.activeRow().isValid());
    const int types = grid.rowCount();
    EXPECT_FALSE(form->cmdAction_Click(4));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.texts().first(),
              QStringLiteral("Choose the row the new code belongs under, then click New Code."));
    // The click must leave the grid alone: no row added and none made active in place of the
    // missing choice.
    EXPECT_EQ(grid.rowCount(), types);
    EXPECT_FALSE(grid.activeRow().isValid());
}

} // namespace
