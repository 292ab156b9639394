// The check column of the batch lists and the list buttons that work on it, over receipts of the
// test's business schema, driven through the window with scripted answers.
#include "desk/lists/Registration.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/windows/ProgramServices.h"
#include "grid/BandTreeView.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"
#include "tests/desk/common/ProgramContext.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::lists;

namespace {

// Each test gets four receipts in tblLog and a frmSearch window that reads them as orders. SetUp
// inserts the rows, batchList builds and binds a window over them, and ticked and shown turn the
// grid's state into sorted OrderRef lists for comparison. The temporary directories and the
// registry are members, so they outlive the windows, which are locals of the test bodies.
class BatchList : public test::CommonDb
{
protected:
    // The base SetUp runs first because the inserts below use its database. The config root then
    // points at a temporary directory, so settings of one test do not reach the next.
    void SetUp() override
    {
        CommonDb::SetUp();
        settings::setConfigRoot(configDir.path());
        const char *rows[][2] = {{"Apple", "2024-03-01"},
                                 {"Banana", "2024-03-05"},
                                 {"Cherry", "2024-03-09"},
                                 {"Date", "2024-03-20"}};
        // The first letter decides the type: Banana alone becomes PreReceipt, the other three
        // Receipt. The four dates lie on either side of the limits the tests use, so each limit
        // gives a different set of rows.
        for (const auto &r : rows)
            insert(QStringLiteral("INSERT INTO tblLog (LogRef, LogType, LogDate) "
                                  "VALUES ($1, $2, $3) RETURNING LogID"),
                   {QString::fromLatin1(r[0]),
                    QString::fromLatin1(r[0][0] == 'B' ? "PreReceipt" : "Receipt"),
                    QString::fromLatin1(r[1])});
    }

    SearchServices listServices()
    {
        SearchServices s = test::listServicesOn(services(), db, layouts, registry);
        // Kept by the context the context menu's hooks are given, as in the program.
        s.windows = &test::programContext().keptWindows();
        s.programTitle = QStringLiteral("quivbatchtest");
        return s;
    }

    // A batch list as the batch routines open one: queries, buttons, Setup_Grid, check column.
    // Its rows stand for orders: the receipt date is the pickup date.
    std::unique_ptr<frmSearch> batchList(const QString &key, const QStringList &buttons)
    {
        auto w = std::make_unique<frmSearch>(listServices());
        ListProperties l = w->logic().list();
        l.PassName = key;
        l.PassColID = QStringLiteral("OrderID");
        l.PassConnect = db.dataConnect();
        // The inner SELECT is aliased tblOrder so that a condition on tblOrder.PickUpDate resolves
        // against LogDate. WHERE OrderID > 0 is there so that a further condition can be appended
        // with AND. Selected is 'Y' for PreReceipt rows, which here means Banana.
        const QString select = QStringLiteral(
            "SELECT OrderRef, OrderID, PickUpDate, Selected FROM (SELECT LogRef AS OrderRef, "
            "LogID AS OrderID, LogDate AS PickUpDate, CASE WHEN LogType = 'PreReceipt' THEN 'Y' "
            "ELSE 'N' END "
            "AS Selected FROM tblLog) "
            "tblOrder WHERE OrderID > 0");
        // Captions and queries go by the same index: entry 3 is the " : All" caption and the
        // unlimited query that "&4 Show All" switches to. Entry 2 is empty in both lists.
        l.PassCAP = {key, QStringLiteral("Other"), {}, key + QStringLiteral(" : All")};
        // Query 0 stops at 2024-03-06, so of the four rows it gives Apple (03-01) and Banana
        // (03-05); Cherry (03-09) and Date (03-20) need another limit or query 3.
        l.PassSQL = {select + QStringLiteral(" AND tblOrder.PickUpDate <= '2024-03-06'"),
                     select,
                     {},
                     select};
        w->logic().setList(l);
        // All four action buttons are set, also those the test does not name: past the end of the
        // list value(i) yields an empty caption and the flag is false.
        for (int i = 0; i < 4; ++i)
            w->setAction(i, i < buttons.size(), buttons.value(i));
        // The rows are bound and loaded before the check column is added, so a window from here
        // starts with no ticks, even for rows whose Selected is 'Y'.
        w->Setup_Grid();
        w->gridSearch->waitForLoad();
        w->addCheckColumn(QStringLiteral("  Select?  "));
        return w;
    }

    // checkedRows gives row numbers, which depend on the grid's order; mapping them to OrderRef
    // and sorting makes the result comparable whatever that order is.
    static QStringList ticked(frmSearch &w)
    {
        QStringList refs;
        for (int row : w.checkedRows())
            refs << w.gridSearch->cellText(row, w.gridSearch->columnIndex("OrderRef"));
        refs.sort();
        return refs;
    }

    // Waits for the load and fetches the remaining rows before counting, so the loop covers the
    // whole result and not just the part already in the grid.
    static QStringList shown(frmSearch &w)
    {
        QStringList refs;
        w.gridSearch->waitForLoad();
        w.gridSearch->fetchAll();
        for (int row = 0; row < w.gridSearch->rowCount(); ++row)
            refs << w.gridSearch->cellText(row, w.gridSearch->columnIndex("OrderRef"));
        refs.sort();
        return refs;
    }

    QTemporaryDir configDir;
    QTemporaryDir layouts;
    FormRegistry registry;
};

TEST_F(BatchList, CheckColumnIsTickedByClickAllButtonsAndTheSelectedRowsCommands)
{
    auto w = batchList(QStringLiteral("Confirm Receipts"), {QStringLiteral("&1 Confirm Receipts"),
                                                            QStringLiteral("&2 Set Confirm All")});
    w->show();
    grid::GridView &grid = *w->gridSearch;
    // The column is looked up by its key; the assertion stops the test before a negative index
    // could be used for cells and clicks below.
    const int check = grid.columnIndex(kExtraColumn);
    ASSERT_GE(check, 0);
    EXPECT_EQ(grid.caption(check), QStringLiteral("  Select?  "));
    EXPECT_FALSE(w->addCheckColumn(QStringLiteral("again"))); // once per grid
    EXPECT_TRUE(ticked(*w).isEmpty());

    // A click on the box ticks the row; the other columns stay read-only.
    grid.setActiveRow(0);
    const QModelIndex cell = grid.proxyModel()->index(0, check);
    const QRect box = grid.visualRect(cell);
    // The click is aimed near the cell's left edge, half an indicator's width plus 4 pixels in,
    // where the box is drawn, and not at the middle of the wide cell.
    QTest::mouseClick(
        grid.viewport(), Qt::LeftButton, {},
        QPoint(box.left() + grid.style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 4,
               box.center().y()));
    EXPECT_FALSE(grid.proxyModel()->setData(grid.proxyModel()->index(0, 0), QStringLiteral("x"),
                                            Qt::EditRole));
    EXPECT_EQ(ticked(*w).size(), 1);

    // "&2 Set Confirm All" is the list's own: enabled without a routine, every row ticked.
    ASSERT_TRUE(w->cmdAction[1]->isEnabled());
    // One row is already ticked from the click above, so both being ticked afterwards shows that
    // the button sets ticks and does not toggle them.
    w->cmdAction[1]->click();
    EXPECT_EQ(ticked(*w), (QStringList{"Apple", "Banana"}));
    EXPECT_TRUE(w->isVisible());

    // The context menu's commands change only the rows the user selected.
    const QString first = grid.cellText(0, grid.columnIndex("OrderRef"));
    // The right click makes this window the one menuList returns. The selection is then rebuilt by
    // hand, so the command below works on exactly row 0, whatever the click selected.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {},
                      grid.visualRect(grid.proxyModel()->index(0, 0)).center());
    ASSERT_EQ(frmSearch::menuList(test::programContext().keptWindows()), w.get());
    grid.selectionModel()->clearSelection();
    grid.selectionModel()->select(grid.proxyModel()->index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The hooks are registered before the services are read from the same context, and
    // markSelectedRows is checked for being set before it is called.
    lists::registerSearchHooks(test::programContext());
    ContextServices cs = contextServicesFromGlobals(test::programContext());
    ASSERT_TRUE(cs.markSelectedRows);
    // Both rows were ticked, so unticking the selected row 0 leaves one tick, on the other row.
    cs.markSelectedRows(false);
    EXPECT_EQ(ticked(*w).size(), 1);
    EXPECT_FALSE(ticked(*w).contains(first));
    grid.selectionModel()->clearSelection();
    cs.markSelectedRows(true); // no selected row: nothing changes
    EXPECT_EQ(ticked(*w).size(), 1);

    // A new bind keeps the column and drops the ticks.
    w->Setup_Grid();
    grid.waitForLoad();
    EXPECT_EQ(grid.columnIndex(kExtraColumn), check);
    EXPECT_TRUE(ticked(*w).isEmpty());
}

TEST_F(BatchList, PickListDateAndShowAllTickEveryRowConfirmDateReplacesItsLimit)
{
    auto w = batchList(QStringLiteral("Print Pick Lists"),
                       {QStringLiteral("&1 Print Lists"), QStringLiteral("&2 Unselect All"),
                        QStringLiteral("&3 Change Date"), QStringLiteral("&4 Show All")});
    w->show();
    EXPECT_EQ(shown(*w), (QStringList{"Apple", "Banana"}));
    EXPECT_FALSE(w->cmdAction[0]->isEnabled()); // no printing routine in this program yet
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(w->cmdAction[size_t(i)]->isEnabled()) << i;

    // Not a date: told, and the list as it was.
    dialogs.queueInput(QStringLiteral("13/45/24"));
    // Month 13 does not exist, so the prompt is followed by the error text; the two dialogs are
    // compared in that order.
    w->cmdAction[2]->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{"Enter the Pickup Date to use(MM/DD/YY).",
                                            "This is not a valid date!"}));
    EXPECT_EQ(dialogs.shown()[0].title,
              QStringLiteral("Enter new date for Orders to Print Pick Lists"));
    EXPECT_EQ(shown(*w), (QStringList{"Apple", "Banana"}));
    EXPECT_TRUE(ticked(*w).isEmpty());

    // "&4 Show All": query 3, its caption, every row ticked.
    w->cmdAction[3]->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Print Pick Lists : All"));
    EXPECT_EQ(w->currentQuery(), 3);
    EXPECT_EQ(ticked(*w), (QStringList{"Apple", "Banana", "Cherry", "Date"}));

    // "&3 Change Date" starts from query 0 again, whatever is shown; a date without rows ticks
    // nothing.
    dialogs.queueInput(QStringLiteral("3/10/24"));
    // The limit becomes 2024-03-10, which lets in Cherry (03-09) and leaves out Date (03-20). The
    // window keeps the caption Show All gave it.
    w->cmdAction[2]->click();
    EXPECT_EQ(ticked(*w), (QStringList{"Apple", "Banana", "Cherry"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Print Pick Lists : All"));
    dialogs.queueInput(QStringLiteral("01/01/2020"));
    w->cmdAction[2]->click();
    EXPECT_TRUE(shown(*w).isEmpty());
    EXPECT_TRUE(ticked(*w).isEmpty());

    // "&2 Unselect All" clears.
    w->cmdAction[3]->click();
    w->cmdAction[1]->click();
    EXPECT_TRUE(ticked(*w).isEmpty());

    // The confirm list: the date replaces the limit of the query shown, twice in a row; no tick.
    auto c = batchList(QStringLiteral("Confirm Orders"),
                       {QStringLiteral("&1 Confirm Orders"), QStringLiteral("&2 Set Confirm All"),
                        QStringLiteral("&3 Change Date")});
    c->show();
    dialogs.queueInput(QStringLiteral("03/09/24"));
    // Moving the limit from 03-06 to 03-09 brings in Cherry, which a second condition added beside
    // the old one would still shut out. Cherry's own date is the limit, so the limit is inclusive.
    c->cmdAction[2]->click();
    EXPECT_EQ(shown(*c), (QStringList{"Apple", "Banana", "Cherry"}));
    dialogs.queueInput(QStringLiteral("03/01/24"));
    c->cmdAction[2]->click();
    EXPECT_EQ(shown(*c), QStringList{"Apple"});
    EXPECT_TRUE(ticked(*c).isEmpty());
    EXPECT_EQ(c->currentQuery(), 0);
}

TEST_F(BatchList, ReplenishTicksFromSelectedWhenShownAndWhenTheUserComesBack)
{
    auto w = batchList(QStringLiteral("Replenish"),
                       {QStringLiteral("&Orders"), QStringLiteral("   Replenish Rpt"),
                        QStringLiteral("&Products")});
    // The column is added after the first Setup_Grid; the next one ticks from "Selected".
    w->Setup_Grid();
    EXPECT_EQ(ticked(*w), QStringList{"Banana"});
    // Both rows are ticked by hand, a state that matches Selected neither before nor after the
    // update below, so the later result can only come from a refresh.
    w->gridSearch->setCellValue(0, w->gridSearch->columnIndex(kExtraColumn), Variant(true));
    w->gridSearch->setCellValue(1, w->gridSearch->columnIndex(kExtraColumn), Variant(true));
    // The update swaps the types of Apple and Banana, which moves Selected 'Y' to Apple. RETURNING
    // LogID gives the helper an ID back, as its INSERT statements do.
    insert(QStringLiteral(
        "UPDATE tblLog SET LogType = CASE WHEN LogRef = 'Apple' THEN "
        "'PreReceipt' ELSE 'Receipt' END WHERE LogRef IN ('Apple', 'Banana') RETURNING LogID"));
    // Coming back to the window: refreshed, the user's ticks replaced by "Selected".
    w->show();
    w->activated(); // the first activation only counts
    EXPECT_EQ(ticked(*w).size(), 2);
    w->activated();
    w->gridSearch->waitForLoad();
    EXPECT_EQ(ticked(*w), QStringList{"Apple"});
}

TEST_F(BatchList, TwoLevelListKeepsItsColumnWidths)
{
    const auto open = [this] {
        auto w = std::make_unique<frmSearch>(listServices());
        ListProperties l = w->logic().list();
        l.PassName = QStringLiteral("Receipt");
        l.PassColID = QStringLiteral("LogID");
        l.PassConnect = db.dataConnect();
        l.PassCAP = {QStringLiteral("Receipts : Lines")};
        l.PassSQL = {QStringLiteral(
            "SHAPE {SELECT LogID, LogRef, LogType FROM tblLog ORDER BY LogID} AS Receipt "
            "APPEND ({SELECT LogID, LogDetRef FROM tblLogDet} AS ReceiptDet RELATE 'LogID' TO "
            "'LogID') AS ReceiptDet")};
        w->logic().setList(l);
        w->Setup_Grid();
        return w;
    };
    // The layout file's name comes from the caption: "Receipts : Lines" gives the part before the
    // colon, followed by 0.
    const QString file = layouts.filePath(QStringLiteral("Receipts0.ugd"));
    auto w = open();
    ASSERT_TRUE(w->showsBands());
    EXPECT_FALSE(QFileInfo::exists(file)); // opening saves nothing
    // Changing a width writes the layout file at once. The first window is still open when the
    // second one reads the file, so nothing here depends on saving at close.
    w->treeSearch->setColumnWidth(1, 333);
    EXPECT_TRUE(QFileInfo::exists(file));
    auto again = open();
    EXPECT_EQ(again->treeSearch->columnWidth(1), 333);
}

// Needs no fixture: both SearchLogic functions are called without a window or a database.
TEST(BatchListDates, PickupLimitAndTypedDates)
{
    struct Case
    {
        const char *typed;
        // An empty QDate stands for input that must be refused, such as February 30. Two-digit
        // years land in either century: 24 gives 2024 and 99 gives 1999.
        QDate date;
    } cases[] = {{"03/10/24", {2024, 3, 10}},
                 {"6/28/24", {2024, 6, 28}},
                 {"3/1/2024", {2024, 3, 1}},
                 {"12-31-99", {1999, 12, 31}},
                 {"2024-02-29", {2024, 2, 29}},
                 {"02/30/24", {}},
                 {"abc", {}},
                 {"", {}}};
    for (const Case &c : cases)
        EXPECT_EQ(SearchLogic::parseDate(QLatin1String(c.typed)), c.date) << c.typed;

    const QString sql = QStringLiteral("SELECT * FROM tblOrder WHERE Void = 0 AND "
                                       "tblOrder.PickUpDate <= '2024-01-01 23:59:00'");
    // The last argument decides whether 23:59:00 follows the date. The second call takes the first
    // one's result and passes false, so the old time must go along with the old date, while the
    // Void condition stays.
    const QString once = SearchLogic::withPickupLimit(sql, QDate(2024, 3, 9), true);
    EXPECT_EQ(once, QStringLiteral("SELECT * FROM tblOrder WHERE Void = 0 AND "
                                   "tblOrder.PickUpDate <= '2024-03-09 23:59:00'"));
    EXPECT_EQ(SearchLogic::withPickupLimit(once, QDate(2024, 4, 1), false),
              QStringLiteral("SELECT * FROM tblOrder WHERE Void = 0 AND "
                             "tblOrder.PickUpDate <= '2024-04-01'"));
    // A statement without a pickup limit gives an empty string and not the unchanged SQL, so a
    // caller has to check the result before binding it.
    EXPECT_TRUE(SearchLogic::withPickupLimit(QStringLiteral("SELECT 1"), QDate(2024, 1, 1), true)
                    .isEmpty());
}

} // namespace
