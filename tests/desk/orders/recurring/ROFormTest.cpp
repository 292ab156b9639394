// The batch form's widgets, the batch list kept for the run and the menu entry.
#include "desk/common/RecordCommands.h"
#include "desk/lists/frmSearch.h"
#include "desk/orders/lists/KeptList.h"
#include "desk/orders/recurring/ROList.h"
#include "desk/orders/recurring/Registration.h"
#include "desk/orders/recurring/frmRO.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "desk/shell/MenuCommands.h"
#include "grid/BandTreeModel.h"
#include "tests/desk/common/ListServices.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/orders/recurring/RecurringFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <stdexcept>

namespace quiv::test {
namespace {

using namespace desk::orders::recurring;

// Adds what a window needs to the database fixture: the settings row, a temporary directory for
// grid layouts and a form registry. GoogleTest builds a new fixture object per test, so one test's
// layouts and registrations do not reach the next.
class RecurringForms : public RecurringDb
{
protected:
    // The order queries of the list follow the settings row the client read at its start.
    void SetUp() override
    {
        // The base set-up comes first because the settings are read from the database as it leaves
        // it.
        RecurringDb::SetUp();
        settings = db.data_db().query(QStringLiteral("SELECT * FROM tblFoodBank"));
    }

    // Hands out the address of the fixture's own settings member, so a window built from these
    // services must be gone before the fixture is.
    desk::lists::SearchServices listServices()
    {
        desk::lists::SearchServices s = listServicesOn(services(), db, layouts, registry);
        s.settings = &settings;
        return s;
    }
    Recordset settings;
    // Reads RORef from the top rows in the order the model shows them and leaves the child rows
    // alone. A list without batches gives an empty result.
    static QStringList references(desk::lists::frmSearch &w)
    {
        QStringList out;
        grid::BandTreeModel &m = *w.treeModel();
        for (int r = 0; r < m.topRowCount(); ++r)
            out << m.value(m.topRow(r), QStringLiteral("RORef")).toString();
        return out;
    }

    QTemporaryDir layouts;
    desk::FormRegistry registry;
};

// Takes one open form through its flags, its keyboard entry and its closing. The parts build on
// one another: the flag ticked early and the cells typed later are checked in the database after
// the close. Three agencies by two products give rows 0 to 2 and two quantity columns.
TEST_F(RecurringForms, TheFormTakesQuantitiesInTheGridAndSavesThemOnClose)
{
    const long id = batch(QStringLiteral("12"));
    lines(id, {a1, a2, a3}, {p1, p2});
    frmRO f(roServices());
    desk::OpenRequest request;
    request.selected = Variant(id);
    ASSERT_TRUE(f.Pop_frmForm(request));
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Recurring Orders"));
    EXPECT_EQ(f.txtFields[kRORef]->text(), QStringLiteral("12"));
    EXPECT_FALSE(f.txtFields[kRORef]->isEnabled());
    EXPECT_EQ(f.cmbFields0->currentText(), QStringLiteral("Main"));
    EXPECT_FALSE(f.cmbFields0->isEnabled());

    // The batch has its lines: the food-box step is next; "RO Completed" is a flag of its own.
    EXPECT_EQ(f.chkFields[kLinesBox]->text(), QStringLiteral("ROs Created"));
    EXPECT_TRUE(f.chkFields[kLinesBox]->isChecked());
    EXPECT_FALSE(f.chkFields[kLinesBox]->isEnabled());
    EXPECT_TRUE(f.chkFields[kFBOsBox]->isEnabled());
    EXPECT_FALSE(f.chkFields[kOrdersBox]->isEnabled());
    // Without food-box lines it has nothing to make or ask: the agency step is next.
    f.chkFields[kFBOsBox]->click();
    EXPECT_TRUE(f.chkFields[kFBOsBox]->isChecked());
    EXPECT_FALSE(f.chkFields[kFBOsBox]->isEnabled());
    EXPECT_TRUE(f.chkFields[kOrdersBox]->isEnabled());
    // An empty list shows that the click brought up neither the question nor the closing message.
    EXPECT_EQ(dialogs.texts(), QStringList());
    ASSERT_TRUE(f.chkFields[kCompletedBox]->isEnabled());
    f.chkFields[kCompletedBox]->click();
    // The tick has to reach the form's logic, not just the widget. The count of ROCompleted at the
    // end of the test shows that it was saved from there.
    EXPECT_TRUE(f.logic().header().chkFields[kCompletedBox]);

    // Three agencies, two quantity columns; the key column is hidden.
    QTableView *grid = f.gridROs;
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_TRUE(grid->isColumnHidden(ROCrossTab::kAgencyID));
    // Column 4 is the second product, which puts the first quantity in column 3. The header
    // carries the reference and the name on two lines.
    EXPECT_EQ(grid->model()->headerData(4, Qt::Horizontal).toString(),
              QStringLiteral("P2\np2 name"));

    // A click on the agency settles on its first quantity.
    grid->setCurrentIndex(grid->model()->index(1, ROCrossTab::kAgencyRef));
    // The move to the first quantity may come through the event queue, so the queue is emptied
    // before the current cell is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().column(), ROCrossTab::kFirstQuantity);

    // Enter on a cell moves on as Tab does, from the row's last quantity to the next row's first.
    grid->setCurrentIndex(grid->model()->index(0, ROCrossTab::kFirstQuantity + 1));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, ROCrossTab::kFirstQuantity));

    // Digits start an edit; Enter keeps it and moves on to the next cell.
    const QModelIndex cell = grid->model()->index(1, ROCrossTab::kFirstQuantity);
    grid->setCurrentIndex(cell);
    QTest::keyClick(grid, Qt::Key_4);
    QWidget *editor = grid->indexWidget(cell);
    ASSERT_TRUE(editor);
    // The editor already holds the 4 that opened it. The minus and the x are not taken up, so the
    // 2 lands behind the 4 and the cell becomes 42.
    QTest::keyClicks(editor, QStringLiteral("-x2"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(f.logic().crossTab().quantity(1, ROCrossTab::kFirstQuantity), 42);
    EXPECT_EQ(grid->currentIndex().column(), ROCrossTab::kFirstQuantity + 1);
    // Two products per agency make entry 2 the line A2/P1. It still has its old 3 in the table,
    // because Enter changes the cross-tab in memory and storing waits for the save.
    EXPECT_EQ(quantities(id).value(2), QStringLiteral("A2/P1=3"));

    // A cell still being typed in is saved with the rest.
    const QModelIndex last = grid->model()->index(2, ROCrossTab::kFirstQuantity + 1);
    grid->setCurrentIndex(last);
    QTest::keyClick(grid, Qt::Key_9);
    // The editor must still be open here, otherwise the save below would not show that an
    // unfinished cell is taken along.
    ASSERT_TRUE(grid->indexWidget(last));
    f.cmdAction(desk::common::kSaveAndClose)->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(quantities(id).value(2), QStringLiteral("A2/P1=42"));
    // Entry 5 is the second product of the third agency: two agencies of two lines come before it,
    // then A3/P1.
    EXPECT_EQ(quantities(id).value(5), QStringLiteral("A3/P2=9"));
    EXPECT_EQ(count(QStringLiteral("SELECT ROCompleted FROM tblRO WHERE ROID = $1"), {id}), 1);
    // The batch has no lock holder once the form has closed.
    EXPECT_EQ(lockHolder(id), QString());
}

// The report is handed a file name and a filter on the batch reference, not the quantities. What
// the grid shows must therefore be stored before printing, including a cell still in its editor;
// the stored 7 and 8 prove both cases.
TEST_F(RecurringForms, HardCopyPrintsTheQuantitiesTheGridShows)
{
    const long id = batch(QStringLiteral("12"));
    lines(id, {a1, a2}, {p1});
    frmRO f(roServices());
    desk::OpenRequest request;
    request.selected = Variant(id);
    ASSERT_TRUE(f.Pop_frmForm(request));
    f.show();
    // The keys below go to the grid of a window that is really on screen, so the test waits for it
    // before giving the grid the focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // One quantity typed and left with Enter, the next one still in its editor.
    QTableView *grid = f.gridROs;
    grid->setFocus();
    const QModelIndex first = grid->model()->index(0, ROCrossTab::kFirstQuantity);
    grid->setCurrentIndex(first);
    QTest::keyClick(grid, Qt::Key_7);
    ASSERT_TRUE(grid->indexWidget(first));
    QTest::keyClick(grid->indexWidget(first), Qt::Key_Return);
    const QModelIndex second = grid->model()->index(1, ROCrossTab::kFirstQuantity);
    grid->setCurrentIndex(second);
    QTest::keyClick(grid, Qt::Key_8);
    ASSERT_TRUE(grid->indexWidget(second));
    f.cmdAction(desk::common::kHardCopy)->click();
    EXPECT_EQ(printed,
              QStringList{QStringLiteral("rptROAgencyProd-XRef.rpt|{tblRO.RORef} = '12'")});
    EXPECT_EQ(quantities(id), (QStringList{QStringLiteral("A1/P1=7"), QStringLiteral("A2/P1=8")}));
    EXPECT_TRUE(f.isVisible()) << "the batch stays open";
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// The list is replaced by a counter, so the test sees that it was asked for once without a list
// window opening. The verb passed instead of a key starts a batch that is not stored yet.
TEST_F(RecurringForms, SearchGridStoresANewBatchAndShowsItsReference)
{
    int listed = 0;
    ROLogic::Services s = roServices();
    s.showList = [&] { ++listed; };
    frmRO f(s);
    desk::OpenRequest request;
    request.selected = Variant(ROLogic::kNewVerb);
    ASSERT_TRUE(f.Pop_frmForm(request));
    f.show();
    EXPECT_EQ(f.chkFields[kLinesBox]->text(), QStringLiteral("Create ROs"));
    EXPECT_TRUE(f.chkFields[kLinesBox]->isEnabled());
    // The steps open one after another: with no lines yet, neither the food-box step nor the
    // agency step can be ticked.
    EXPECT_FALSE(f.chkFields[kFBOsBox]->isEnabled() || f.chkFields[kOrdersBox]->isEnabled());
    EXPECT_FALSE(f.cmdAction(desk::common::kUnDo)->isEnabled()
                 || f.cmdAction(desk::common::kHardCopy)->isEnabled());
    EXPECT_TRUE(f.cmbFields0->isEnabled());
    f.cmdAction(desk::common::kSearchGrid)->click();
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(f.isVisible());
    // The reference and the printing button appear together with the stored row: before the click
    // there was no record to print.
    EXPECT_EQ(f.txtFields[kRORef]->text(), QStringLiteral("1"));
    EXPECT_TRUE(f.cmdAction(desk::common::kHardCopy)->isEnabled());
    EXPECT_FALSE(f.cmbFields0->isEnabled());
    // The form stays open on the batch it has just stored, and now holds the lock on it for its
    // user.
    EXPECT_EQ(lockHolder(f.logic().roID()), QStringLiteral("ann"));
}

TEST_F(RecurringForms, TheListShowsOpenAndClosedBatches)
{
    const long open = batch(QStringLiteral("12"));
    // The quantities count up from the given 6, so P1 gets 6 and P2 gets 7, the figure checked in
    // the second child row.
    lines(open, {a1}, {p1, p2}, 6);
    const long order = rows.order(a1, warehouse);
    exec(QStringLiteral("UPDATE tblOrder SET OrderRef = 'RO77' WHERE OrderID = $1"), {order});
    // Just P1's line is tied to the order, so RO77 is expected in the first child row, while the
    // second is checked by its quantity.
    exec(QStringLiteral("UPDATE tblRODet SET OrderID = $1 WHERE ProductID = $2"), {order, p1});
    batch(QStringLiteral("13"), QStringLiteral("ROCompleted = 1"));

    desk::lists::frmSearch *w = ShowROList(listServices());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Recurring - Open"));
    EXPECT_EQ(references(*w), QStringList{QStringLiteral("12")});
    grid::BandTreeModel &m = *w->treeModel();
    const QModelIndex batchRow = m.topRow(0);
    ASSERT_EQ(m.childRowCount(batchRow), 2);
    EXPECT_EQ(m.value(m.childRow(batchRow, 0), QStringLiteral("OrderRef")).toString(),
              QStringLiteral("RO77"));
    EXPECT_EQ(m.value(m.childRow(batchRow, 1), QStringLiteral("OrderQuantity")).toLong(), 7);
    EXPECT_EQ(w->cmdAction[0]->text(), QStringLiteral("    &1 Open ROs"));
    EXPECT_EQ(w->cmdAction[4]->text(), QStringLiteral("   &New RO"));
    EXPECT_FALSE(w->cmdAction[2]->isVisible() || w->cmdAction[3]->isVisible());

    // The second button switches the same window to its other query, and the title follows the
    // view.
    w->cmdAction[1]->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Recurring - Closed"));
    EXPECT_EQ(references(*w), QStringList{QStringLiteral("13")});
    // Asking for the list again returns the window that is already there instead of a second one.
    EXPECT_EQ(ShowROList(listServices()), w);
    EXPECT_EQ(w->logic().list().PassName, QStringLiteral("RO"));
    EXPECT_EQ(w->logic().newRecordVerb(), ROLogic::kNewVerb);
    // The window is deleted while the settings, layouts and registry it was built from still
    // exist.
    delete w;
}

TEST_F(RecurringForms, TheOrderQueriesCountTheirDaysBack)
{
    desk::lists::SearchLogic l(listServices());
    // From 31 December 2025, 180 days back is 4 July and 91 days back is 1 October. The next view
    // starts one day earlier, at 181 days or 3 July, and reaches back 365 days to 31 December
    // 2024. Both ends count, so no day is missed or listed twice where the two views meet.
    setROListProperties(l, db.dataConnect(), QDate(2025, 12, 31));
    EXPECT_EQ(l.list().PassCAP[2], QStringLiteral("Orders Picked Up 91 - 180 Days"));
    EXPECT_TRUE(l.list().PassSQL[2].contains(
        QLatin1String("ConfirmedDate >= '2025-07-04' AND ConfirmedDate <= '2025-10-01'")));
    EXPECT_TRUE(l.list().PassSQL[3].contains(
        QLatin1String("ConfirmedDate >= '2024-12-31' AND ConfirmedDate <= '2025-07-03'")));
    // They run.
    for (int q : {2, 3})
        EXPECT_NO_THROW(db.data_db().query(l.list().PassSQL[size_t(q)])) << q;
}

// Two views are put into a list that has three filled. Slots 0 and 1 are overwritten, slot 2 keeps
// c2 and s2, and properties the call has no argument for stay as they were.
TEST_F(RecurringForms, AListsViewsFillItsQueriesInOrderAndLeaveWhatElseItHolds)
{
    desk::lists::SearchLogic l(listServices());
    desk::lists::ListProperties before;
    before.PassCAP = {QStringLiteral("c0"), QStringLiteral("c1"), QStringLiteral("c2"), {}};
    before.PassSQL = {QStringLiteral("s0"), QStringLiteral("s1"), QStringLiteral("s2"), {}};
    before.PassForm1 = QStringLiteral("frmKept");
    before.followTables = {QStringLiteral("tblkept")};
    l.setList(before);
    desk::orders::setListViews(l, QStringLiteral("Name"), QStringLiteral("KeyID"),
                               QStringLiteral("connect"), QStringLiteral("frmForm"),
                               {{QStringLiteral("One"), QStringLiteral("SELECT 1")},
                                {QStringLiteral("Two"), QStringLiteral("SELECT 2")}});
    const desk::lists::ListProperties &after = l.list();
    EXPECT_EQ(after.PassName, QStringLiteral("Name"));
    EXPECT_EQ(after.PassColID, QStringLiteral("KeyID"));
    EXPECT_EQ(after.PassConnect, QStringLiteral("connect"));
    EXPECT_EQ(after.PassForm, QStringLiteral("frmForm"));
    EXPECT_EQ(after.PassCAP,
              (std::array<QString, 4>{
                  QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("c2"), {}}));
    EXPECT_EQ(
        after.PassSQL,
        (std::array<QString, 4>{
            QStringLiteral("SELECT 1"), QStringLiteral("SELECT 2"), QStringLiteral("s2"), {}}));
    EXPECT_EQ(after.PassForm1, QStringLiteral("frmKept"));
    EXPECT_EQ(after.followTables, QStringList{QStringLiteral("tblkept")});
    // A list window has four queries: a fifth is refused, not written past them.
    EXPECT_THROW(desk::orders::setListViews(l, {}, {}, {}, {},
                                            {{{}, {}}, {{}, {}}, {{}, {}}, {{}, {}}, {{}, {}}}),
                 std::out_of_range);
}

// Checks the two names under which the menu and the form registry keep their entries; nothing is
// opened.
TEST_F(RecurringForms, MenuEntryAndFormAreThere)
{
    // The test program keeps no object for its registrations alone.
    registerROForm(test::programContext());
    registerROList(test::programContext());
    EXPECT_TRUE(test::programContext().menu().has(QStringLiteral("mnuActionsRecur")));
    EXPECT_TRUE(test::programContext().forms().has(QStringLiteral("frmRO")));
}

} // namespace
} // namespace quiv::test
