// Every setup grid of the administration program, used from the keyboard as a new site's
// administrator uses it: a new row dropped with Esc and UnDo, letters in a number cell, a code
// that another row holds, a row without its code, Esc on a stored row. Nothing may crash, no row
// may be lost or saved without its code, and no message may show SQL, a server's text or a
// column's name.
#include "console/setup/SetupWindows.h"
#include "console/setup/frmCode.h"
#include "console/setup/frmStatGroup.h"
#include "grid/EditableTreeView.h"
#include "tests/console/setup/SetupFixture.h"
#include "tests/fixtures/PlainMessages.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console::setup;
using namespace quiv::test;

namespace {

struct Round
{
    const char *key;
    const char *seed;    // one stored row of the grid's table
    const char *table;   // the table of the grid's first band
    const char *code;    // the code column typed, null when the grid has none
    const char *stored;  // the stored row's code, typed again in other letters
    const char *number;  // a number column of the first band, null when none
    const char *another; // a text column of a stored row to edit and leave with Esc
    // What else a new row is given (the text column above when empty).
    const char *fill = nullptr;
    const char *fillValue = nullptr;
};

const Round kRounds[] = {
    {"General", "", "tblCodeType", "CodeTypeID", "ordshipvia", nullptr, "CodeTypeName"},
    {"FADonors", "INSERT INTO tblFADonor (FADonorRef, FADonorName) VALUES ('A100', 'Acme')",
     "tblFADonor", "FADonorRef", "a100", nullptr, "FADonorName"},
    {"FATypes", "INSERT INTO tblCode VALUES ('PrSecHar', 'DRY', 'Dry')", "tblCode", "Code", "dry",
     nullptr, "Description"},
    {"AdjReason", "INSERT INTO tblCode VALUES ('AdjReason', 'DMG', 'Damaged')", "tblCode", "Code",
     "dmg", nullptr, "Description"},
    {"ProdCat", "INSERT INTO tblProductCat (ProductCatRef, ProductCatName) VALUES ('DRY', 'Dry')",
     "tblProductCat", "ProductCatRef", "dry", "MiscChargeID", "ProductCatName"},
    {"Branches", "INSERT INTO tblBranch (BranchRef, BranchName) VALUES ('B1', 'Main')", "tblBranch",
     "BranchRef", "b1", nullptr, "BranchName"},
    {"Warehouse",
     "INSERT INTO tblWarehouse (WarehouseID, WarehouseRef, WarehouseName) VALUES (7, 'W1', "
     "'Main'); INSERT INTO tblLocation (LocationID, WarehouseID, LocationRef, LocationName) "
     "VALUES (70, 7, 'DOCK7', 'DOCK7'); UPDATE tblWarehouse SET DefaultLocationID = 70, "
     "DefaultPickLocID = 70",
     "tblWarehouse", "WarehouseRef", "w1", nullptr, "WarehouseName"},
    {"ProdCatWhse",
     "INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (40, 'Dry'); INSERT INTO "
     "tblProductCatWhGL (WarehouseID, ProductCatID) VALUES (1, 40)",
     "tblProductCatWhGL", nullptr, nullptr, "WarehouseID", "GLInventory"},
    {"UM", "INSERT INTO tblUnitMeasure (UnitMeasureRef, UnitMeasureName) VALUES ('CS', 'Case')",
     "tblUnitMeasure", "UnitMeasureRef", "cs", nullptr, "UnitMeasureName"},
    {"Disposition", "INSERT INTO tblDisposition (DispositionName) VALUES ('Fresh')",
     "tblDisposition", "DispositionName", "FRESH", "QtyPastExpireDate", "QtyMeasure"},
    {"MiscCharge",
     "INSERT INTO tblMiscCharge (MiscChargeRef, MiscChargeName, CalcMethod) VALUES ('FC', "
     "'Finance Charge', 'Fixed')",
     "tblMiscCharge", "MiscChargeRef", "fc", "Fixed", "MiscChargeName"},
    {"ServiceFee",
     "INSERT INTO tblServiceFee (ServiceFeeRef, ServiceFeeName, DefaultAmount) VALUES ('SF', "
     "'Fee', 2)",
     "tblServiceFee", "ServiceFeeRef", "sf", "DefaultAmount", "ServiceFeeName"},
    {"Markup", "INSERT INTO tblMarkup (MarkupName, Percent) VALUES ('Ten', 10)", "tblMarkup",
     "MarkupName", "TEN", "Percent", nullptr, "Percent", "5"},
    {"ReceiptType", "INSERT INTO tblReceiptType (ReceiptTypeName) VALUES ('Donated')",
     "tblReceiptType", "ReceiptTypeName", "donated", nullptr, nullptr},
    {"SchedLocat",
     "INSERT INTO tblSchedLocat (SchedLocatRef, SchedLocatName) VALUES ('DOOR1', 'Door 1')",
     "tblSchedLocat", "SchedLocatRef", "door1", "MaxTrailerWeight", "SchedLocatName"},
    {"A2HPCs", "INSERT INTO tblA2HProdCat (A2HProdCatRef, A2HProdCatName) VALUES ('P1', 'Pr')",
     "tblA2HProdCat", "A2HProdCatRef", "p1", nullptr, "A2HProdCatName"},
    {"Report", "INSERT INTO tblReport (FileName, Description) VALUES ('rptA.rpt', 'A')",
     "tblReport", nullptr, nullptr, "ColPos", "Description"},
    {"BankCashAcct", "INSERT INTO tblCashAcct (CashAcct, CashAcctDesc) VALUES ('1000', 'Bank')",
     "tblCashAcct", "CashAcct", "1000", nullptr, "CashAcctDesc"},
    {"ServerPrinters", "INSERT INTO tblServerPrinter (QueueName) VALUES ('Zebra_Dock')",
     "tblServerPrinter", nullptr, nullptr, "PrinterLingo", "Description"},
    {"UserDefined",
     "INSERT INTO tblUserDefined (UserDefinedType, CodeID, CodeName) VALUES ('UserDefDonor', "
     "'SZ', 'Size')",
     "tblUserDefined", nullptr, nullptr, "Priority", "CodeName"},
    {"User Defined Group", "INSERT INTO tblUserDefinedGroup (GroupName) VALUES ('Sizes')",
     "tblUserDefinedGroup", "GroupName", "SIZES", "Priority", nullptr, "Priority", "3"},
    {"Nutrition", "", "tblNutrition", nullptr, nullptr, "NutritionValue", "NutritionDescription"},
    {"SetA2HPCs",
     "INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (40, 'Dry'); INSERT INTO "
     "tblProduct (ProductRef, ProductName, ProductCatID) VALUES ('P1', 'Beans', 40)",
     "tblProduct", nullptr, nullptr, nullptr, nullptr},
};

// Test names and failures name the grid by its catalogue key.
void PrintTo(const Round &round, std::ostream *out) { *out << round.key; }

class GridRound : public SetupDb, public ::testing::WithParamInterface<Round>
{
protected:
    void SetUp() override
    {
        SetupDb::SetUp();
        mdi.resize(1100, 700);
        mdi.show();
        QApplication::setActiveWindow(&mdi);
    }

    frmCode *openForm(const char *key)
    {
        ShowCodeForm(mdi, QString::fromLatin1(key), services());
        frmCode *form = openCodeForm(mdi);
        if (form)
            QApplication::processEvents();
        return form;
    }
    grid::EditableTreeModel &model(frmCode *form) { return form->logic().gridModel(); }
    void click(frmCode *form, int button)
    {
        QTest::mouseClick(form->cmdAction[button], Qt::LeftButton);
        QApplication::processEvents();
    }
    // Opens the active row's cell of the column for typing, as F2 does.
    QWidget *editCell(frmCode *form, const QString &key)
    {
        grid::EditableTreeView *view = form->gridCode;
        if (view->isEditing())
            view->commitEdit();
        const QModelIndex cell = model(form).cellIndex(model(form).activeRow(), key);
        view->setFocus();
        view->setCurrentIndex(cell);
        QTest::keyClick(view, Qt::Key_F2);
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
    // Types into the cell and leaves it with Tab.
    void typeInto(frmCode *form, const QString &key, const QString &text)
    {
        QWidget *editor = editCell(form, key);
        ASSERT_NE(editor, nullptr) << key.toStdString();
        QTest::keyClicks(editor, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    void escape()
    {
        if (QWidget *w = QApplication::focusWidget())
            QTest::keyClick(w, Qt::Key_Escape);
        QApplication::processEvents();
    }
    QStringList columnNames(frmCode *form)
    {
        QStringList names;
        const grid::EditableTreeModel &m = model(form);
        for (int band = 0; band < m.bandCount(); ++band)
            for (int c = 0; c < m.columnCount(band); ++c) {
                const QString key = m.columnKey(band, c);
                // A name that reads as a plain word may stand in a sentence.
                if (key.contains(QRegularExpression(QStringLiteral("[a-z][A-Z]|ID$"))))
                    names << key;
            }
        return names;
    }
    void expectStoredRowsShown(frmCode *form, qint64 rows)
    {
        EXPECT_EQ(model(form).topRowCount(), rows);
        for (int r = 0; r < model(form).topRowCount(); ++r)
            EXPECT_FALSE(form->gridCode->isRowHidden(r, {})) << r;
    }
    qint64 rows(const Round &r)
    {
        return count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(r.table)));
    }
    qint64 withoutCode(const Round &r)
    {
        return count(QStringLiteral("SELECT count(*) FROM %1 WHERE COALESCE(trim(%2::text), '') "
                                    "= ''")
                         .arg(QLatin1String(r.table), QLatin1String(r.code) == QLatin1String("Code")
                                                          ? QStringLiteral("CodeID")
                                                          : QLatin1String(r.code)));
    }

    QMdiArea mdi;
};

TEST_P(GridRound, EscUnDoBadNumbersDuplicatesAndEmptyCodes)
{
    const Round &r = GetParam();
    if (*r.seed)
        exec(QString::fromLatin1(r.seed));
    frmCode *form = openForm(r.key);
    ASSERT_NE(form, nullptr);
    const QStringList columns = columnNames(form);
    const qint64 stored = rows(r);
    const qint64 shown = model(form).topRowCount();
    ASSERT_GT(shown, 0);

    // New Code Type, Esc, UnDo: the new row goes, the stored rows stay in sight.
    for (int round = 0; round < 2; ++round) {
        click(form, 2);
        escape();
        click(form, 3);
        expectStoredRowsShown(form, shown);
    }

    // Letters in a number cell are refused at once and nothing is written.
    if (r.number) {
        click(form, 2);
        typeInto(form, QLatin1String(r.number), QStringLiteral("12abc"));
        ASSERT_FALSE(dialogs.shown().isEmpty()) << r.number;
        EXPECT_TRUE(dialogs.texts().last() == QLatin1String("Please enter a number!")
                    || dialogs.texts().last() == QLatin1String("Please enter a whole number!"))
            << dialogs.texts().last().toStdString();
        EXPECT_TRUE(model(form).value(model(form).activeRow(), QLatin1String(r.number)).isNull());
        click(form, 3); // UnDo
        expectStoredRowsShown(form, shown);
        EXPECT_EQ(rows(r), stored);
    }

    if (r.code) {
        const qint64 blank = withoutCode(r);
        // A code that a stored row holds, in other letters: refused at once; the row keeps
        // no code and is not saved without one.
        click(form, 2);
        typeInto(form, QLatin1String(r.code), QLatin1String(r.stored));
        EXPECT_TRUE(dialogs.texts().last().startsWith(QLatin1String("Already on File!")))
            << dialogs.texts().last().toStdString();
        const QModelIndex row = model(form).activeRow();
        const char *fill = r.fill ? r.fill : r.another;
        if (fill) {
            typeInto(form, QLatin1String(fill),
                     r.fillValue ? QLatin1String(r.fillValue) : QLatin1String("Typed"));
            click(form, 0); // Save and Close
            EXPECT_EQ(dialogs.texts().last(),
                      QStringLiteral("This row has no code yet. Please enter its code, or press "
                                     "UnDo to drop the row."));
            EXPECT_EQ(openCodeForm(mdi), form);
            EXPECT_TRUE(model(form).isPending(row));
        } else {
            // Nothing else was typed: the row goes unwritten, and the window may close.
            click(form, 0);
            if (openCodeForm(mdi) != form)
                form = openForm(r.key);
            ASSERT_NE(form, nullptr);
            click(form, 2);
        }
        EXPECT_EQ(rows(r), stored);
        EXPECT_EQ(withoutCode(r), blank);

        // With a code of its own the row is written, once.
        typeInto(form, QLatin1String(r.code), QStringLiteral("NEW1"));
        click(form, 0);
        EXPECT_EQ(rows(r), stored + 1);
        EXPECT_EQ(withoutCode(r), blank);
        if (openCodeForm(mdi) != form)
            form = openForm(r.key);
        ASSERT_NE(form, nullptr);
    }

    // Esc on a stored row puts its values back and hides no row.
    const qint64 now = model(form).topRowCount();
    if (r.another) {
        const QModelIndex first = model(form).topRow(0);
        const Variant was = model(form).value(first, QLatin1String(r.another));
        model(form).setActiveRow(first);
        QWidget *editor = editCell(form, QLatin1String(r.another));
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("zzz"));
        escape();
        EXPECT_EQ(model(form).value(model(form).topRow(0), QLatin1String(r.another)).toString(),
                  was.toString());
        EXPECT_FALSE(model(form).isPending(model(form).topRow(0)));
    }
    click(form, 3);
    expectStoredRowsShown(form, now);

    for (const QString &text : dialogs.texts())
        EXPECT_FALSE(showsInternals(text, columns)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryGrid, GridRound, ::testing::ValuesIn(kRounds),
                         [](const ::testing::TestParamInfo<Round> &param) {
                             QString name = QString::fromLatin1(param.param.key);
                             name.remove(QLatin1Char(' '));
                             return name.toStdString();
                         });

class SetupKeyboard : public GridRound
{};

// Esc in the queue drop-down of a new printer row: the list closes, then the row goes.
TEST_F(SetupKeyboard, EscInTheQueueListOfANewPrinterRow)
{
    exec(QStringLiteral("INSERT INTO tblServerPrinter (QueueName) VALUES ('Zebra_Dock')"));
    frmCode *form = openForm("ServerPrinters");
    ASSERT_NE(form, nullptr);
    click(form, 2);
    QWidget *editor = editCell(form, QStringLiteral("QueueName"));
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo && editor)
        combo = qobject_cast<QComboBox *>(editor->parentWidget());
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    QApplication::processEvents();
    escape(); // closes the list
    escape(); // leaves the cell: the row's changes go, and the new row with them
    click(form, 3);
    expectStoredRowsShown(form, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblServerPrinter")), 1);
}

// A list-only cell takes the item whose code or words are typed, and refuses other text in
// plain words, keeping the value it had and the cursor.
TEST_F(SetupKeyboard, AListOnlyCellTakesAnItemByItsCodeOrWords)
{
    exec(QStringLiteral("INSERT INTO tblReceiptType (ReceiptTypeName, QPRGroup) "
                        "VALUES ('Donated', '1 Donated')"));
    frmCode *form = openForm("ReceiptType");
    ASSERT_NE(form, nullptr);
    const QString key = QStringLiteral("QPRGroup");
    const struct
    {
        const char *typed;
        const char *stored; // null: refused
    } cases[] = {
        {"Bought", nullptr},
        {"4", nullptr},
        {"2", "2 Purchased"},
        {"Don", "1 Donated"}, // the only item whose words begin so
        {"Purchased", "2 Purchased"},
        {"3 Federal-USDA", "3 Federal-USDA"},
        {"federal-usda", "3 Federal-USDA"},
    };
    for (const auto &c : cases) {
        model(form).setActiveRow(model(form).topRow(0));
        const QString before = model(form).value(model(form).topRow(0), key).toString();
        const qsizetype messages = dialogs.texts().size();
        QWidget *editor = editCell(form, key);
        ASSERT_NE(editor, nullptr) << c.typed;
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            editor = combo->lineEdit();
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        const QString now = model(form).value(model(form).topRow(0), key).toString();
        if (c.stored) {
            EXPECT_EQ(now, QLatin1String(c.stored)) << c.typed;
            EXPECT_EQ(dialogs.texts().size(), messages) << dialogs.texts().last().toStdString();
            continue;
        }
        EXPECT_EQ(now, before) << c.typed;
        ASSERT_EQ(dialogs.texts().size(), messages + 1) << c.typed;
        EXPECT_EQ(dialogs.texts().last(),
                  QStringLiteral("\"%1\" is not one of the choices of QPR Group. Please choose "
                                 "one of: 1 Donated, 2 Purchased, 3 Federal-USDA.")
                      .arg(QLatin1String(c.typed)));
        EXPECT_TRUE(form->gridCode->isEditing()) << c.typed; // the cursor stays in the cell
        escape(); // and the row is as it was
    }
    click(form, 0); // Save and Close
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblReceiptType WHERE QPRGroup = "
                                   "'3 Federal-USDA'")),
              1);
}

// The statistics groups window: a group code twice, a group without a code, Esc.
TEST_F(SetupKeyboard, StatGroupsRefuseADuplicateAndAGroupWithoutCode)
{
    ShowCodeForm(mdi, QStringLiteral("AgyStatGroup"), services());
    ASSERT_EQ(mdi.subWindowList().size(), 1);
    auto *groups = qobject_cast<frmStatGroup *>(mdi.subWindowList().first()->widget());
    ASSERT_NE(groups, nullptr);
    StatGroupLogic &logic = groups->logic();
    grid::EditableTreeModel &grid = logic.grid();
    const int shown = grid.topRowCount();
    const qint64 stored = count(QStringLiteral("SELECT count(*) FROM tblCode WHERE CodeTypeID = "
                                               "'AgStatGroup'"));
    EXPECT_FALSE(logic.cmdAction_Click(0)); // New Group
    const QModelIndex row = grid.activeRow();
    EXPECT_FALSE(grid.editValue(row, QStringLiteral("StatGroup"), QStringLiteral("original")));
    EXPECT_TRUE(dialogs.texts().last().startsWith(QLatin1String("Already on File!")));
    EXPECT_TRUE(grid.editValue(row, QStringLiteral("GroupName"), QStringLiteral("Seniors")));
    EXPECT_FALSE(logic.cmdAction_Click(2)); // Save and Close refused: no code
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("This group has no code yet. Please enter its code."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCode WHERE CodeTypeID = "
                                   "'AgStatGroup'")),
              stored);
    grid.cancelRowUpdate(grid.activeRow());
    EXPECT_EQ(grid.topRowCount(), shown);
    for (const QString &text : dialogs.texts())
        EXPECT_FALSE(
            showsInternals(text, {QStringLiteral("StatGroup"), QStringLiteral("CodeTypeID")}))
            << text.toStdString();
}

} // namespace

namespace {

// Keys as the window system hands them over: to whichever widget has the focus at the time.
void typeAtWindow(QWidget *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

// Codes typed one after another from the keyboard stay under the type they were entered for:
// Enter at the end of a new code's row does not go on into the next type, the next "New Code"
// comes under the same type, and a code refused as taken keeps the name typed in its row.
TEST_F(SetupKeyboard, NewCodesStayUnderTheTypeTheyWereEnteredFor)
{
    frmCode *form = openForm("General");
    ASSERT_NE(form, nullptr);
    grid::EditableTreeModel &grid = model(form);
    const QModelIndex type =
        rowWhere(grid, 0, QStringLiteral("CodeTypeID"), QStringLiteral("OrdShipVia"));
    ASSERT_TRUE(type.isValid());
    ASSERT_TRUE(grid.topRow(grid.topRowCount() - 1) != type); // another type follows it
    const auto typeOfActive = [&] {
        const QModelIndex row = grid.activeRow();
        return grid.bandOf(row) == 1
                   ? grid.value(row, QStringLiteral("CodeTypeID")).toString()
                   : QStringLiteral("band 0: ")
                         + grid.value(row, QStringLiteral("CodeTypeID")).toString();
    };
    grid.setActiveRow(type);
    for (const char *code : {"TRUCK", "VAN"}) {
        SCOPED_TRACE(code);
        click(form, 4); // New Code
        ASSERT_EQ(typeOfActive(), QStringLiteral("OrdShipVia"));
        typeInto(form, QStringLiteral("CodeID"), QString::fromLatin1(code));
        QWidget *name = QApplication::focusWidget();
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("Our ") + QString::fromLatin1(code).toLower());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        // Enter again at the row's end: the row stays under its type.
        QTest::keyClick(form->gridCode, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(typeOfActive(), QStringLiteral("OrdShipVia"));
    }
    click(form, 4);
    EXPECT_EQ(typeOfActive(), QStringLiteral("OrdShipVia"));
    // The name first, then a code another row holds: refused, the name stays for the next try.
    typeInto(form, QStringLiteral("CodeName"), QStringLiteral("Another van"));
    dialogs.clear();
    typeInto(form, QStringLiteral("CodeID"), QStringLiteral("van"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Already on File!\n\n\"van\" is used "
                                                          "by another row. Enter another one.")});
    EXPECT_EQ(grid.value(grid.activeRow(), QStringLiteral("CodeName")).toString(),
              QStringLiteral("Another van"));
    if (form->gridCode->isEditing())
        form->gridCode->discardEdit();
    typeInto(form, QStringLiteral("CodeID"), QStringLiteral("VAN2"));
    click(form, 0); // Save and Close
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCode WHERE CodeTypeID = 'OrdShipVia' "
                                   "AND CodeID IN ('TRUCK', 'VAN', 'VAN2') AND CodeName IN "
                                   "('Our truck', 'Our van', 'Another van')")),
              3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCode WHERE CodeID IN ('TRUCK', "
                                   "'VAN', 'VAN2') AND CodeTypeID <> 'OrdShipVia'")),
              0);
}

// A click on a category's check box takes it while the category's description is being typed,
// on a stored category and on a new one: the description is kept and the box changes.
TEST_F(SetupKeyboard, ACheckBoxTakesTheClickWhileAnotherCellIsEdited)
{
    exec(QStringLiteral("INSERT INTO tblProductCat (ProductCatRef, ProductCatName) VALUES "
                        "('DRY', 'Dry')"));
    frmCode *form = openForm("ProdCat");
    ASSERT_NE(form, nullptr);
    grid::EditableTreeModel &grid = model(form);
    grid::EditableTreeView *view = form->gridCode;
    const QString fee = QStringLiteral("ChargeServiceFee");
    // Types into the description of the active row, then clicks the row's service-fee box where
    // the style draws it.
    const auto typeThenTick = [&](const QString &text) {
        QWidget *editor = editCell(form, QStringLiteral("Description"));
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, text);
        ASSERT_TRUE(view->isEditing());
        const QModelIndex check = grid.cellIndex(grid.activeRow(), fee);
        ASSERT_TRUE(check.isValid());
        view->scrollTo(check);
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.rect = view->visualRect(check);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box =
            view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
        QApplication::processEvents();
    };
    const QPersistentModelIndex row = grid.topRow(0);
    grid.setActiveRow(row);
    for (const bool expected : {true, false}) {
        SCOPED_TRACE(expected);
        typeThenTick(QStringLiteral("x"));
        EXPECT_EQ(grid.value(row, fee).toLong() != 0, expected);
    }
    EXPECT_EQ(grid.value(row, QStringLiteral("Description")).toString(), QStringLiteral("xx"));

    click(form, 2);
    const QPersistentModelIndex added = grid.activeRow();
    ASSERT_NE(added, row);
    typeInto(form, QStringLiteral("ProductCatRef"), QStringLiteral("FRZ"));
    typeThenTick(QStringLiteral("Freezer goods"));
    EXPECT_NE(grid.value(added, fee).toLong(), 0);
    EXPECT_EQ(grid.value(added, QStringLiteral("Description")).toString(),
              QStringLiteral("Freezer goods"));
}

// A printer's description typed at once after F2, after a click on the selected row's cell, or
// both: every letter gets in, none is lost to the wait for a double-click.
TEST_F(SetupKeyboard, KeysTypedAtOnceAfterF2OrAClickAllGetIn)
{
    const struct
    {
        const char *what;
        bool click;  // a click on the cell of the selected row first
        bool f2;     // then F2
        bool wait;   // the click's wait for a double-click runs out before typing
    } cases[] = {
        {"F2 on the active cell", false, true, false},
        {"a click, then F2 at once", true, true, false},
        {"a click, then typing at once", true, false, false},
        {"a click and a wait", true, false, true},
    };
    exec(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, Description) VALUES "
                        "('Zebra_Dock', 'old')"));
    frmCode *form = openForm("ServerPrinters");
    ASSERT_NE(form, nullptr);
    grid::EditableTreeView *view = form->gridCode;
    const QString text = QStringLiteral("Dock label printer");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QModelIndex first = model(form).topRow(0);
        model(form).setActiveRow(first);
        const QModelIndex cell = model(form).cellIndex(first, QStringLiteral("Description"));
        view->setFocus();
        view->setCurrentIndex(cell);
        QApplication::processEvents();
        if (c.click)
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        if (c.wait)
            QTRY_VERIFY(view->isEditing());
        if (c.f2)
            QTest::keyClick(mdi.windowHandle(), Qt::Key_F2);
        typeAtWindow(&mdi, text);
        QTest::keyClick(mdi.windowHandle(), Qt::Key_Tab);
        EXPECT_EQ(model(form).value(first, QStringLiteral("Description")).toString(), text);
        // No editor opens late over what was typed.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        EXPECT_EQ(model(form).value(first, QStringLiteral("Description")).toString(), text);
        model(form).cancelRowUpdate(first);
        if (view->isEditing())
            view->discardEdit();
    }
}

} // namespace
