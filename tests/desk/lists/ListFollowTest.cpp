// Open lists follow what the client stores: a notice of a table they read reads their rows again,
// and the user keeps the row, the ticks, the sort, the filter and the view they had.
#include "client/ChildActivation.h"
#include "desk/common/BatchActions.h"
#include "desk/common/RecordChanges.h"
#include "desk/lists/InteropListLogic.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/shell/FormRegistry.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::lists;
using desk::common::recordChanged;
using desk::common::RecordChanges;

namespace {

class ListFollow : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        settings::setConfigRoot(configDir.path());
        for (const char *ref : {"Apple", "Banana", "Bread", "Carrot"})
            addReceipt(QString::fromLatin1(ref));
    }

    qint64 addReceipt(const QString &ref)
    {
        return insert(QStringLiteral("INSERT INTO tblLog (LogRef, LogType, LogDate) VALUES "
                                     "($1, 'Receipt', '2024-03-01 14:30') RETURNING LogID"),
                      {ref});
    }

    SearchServices listServices()
    {
        SearchServices s = test::listServicesOn(services(), db, layouts, registry);
        s.batchActions = &batchActions;
        s.status = [this](const QString &text) { status << text; };
        return s;
    }

    std::unique_ptr<frmSearch> receiptList()
    {
        auto w = std::make_unique<frmSearch>(listServices());
        ListProperties l = w->logic().list();
        l.PassName = QStringLiteral("Receipt");
        l.PassColID = QStringLiteral("LogID");
        l.PassConnect = db.dataConnect();
        l.PassCAP = {QStringLiteral("Receipts")};
        l.PassSQL = {QStringLiteral("SELECT LogID, LogRef FROM tblLog ORDER BY LogID")};
        w->logic().setList(l);
        w->Setup_Grid();
        w->gridSearch->waitForLoad();
        return w;
    }

    // The list in the work area with a form's window in front of it: the list's frame, and the
    // form's in `form`.
    static QMdiSubWindow *behindAForm(QMdiArea &area, std::unique_ptr<frmSearch> list,
                                      QMdiSubWindow *&form)
    {
        area.resize(900, 700);
        QMdiSubWindow *frame = area.addSubWindow(list.release());
        form = area.addSubWindow(new QWidget);
        area.show();
        frame->show();
        form->show();
        area.setActiveSubWindow(form);
        QCoreApplication::processEvents();
        return frame;
    }

    // The notices reach the windows at the next turn of the event loop.
    static void deliver()
    {
        QCoreApplication::processEvents();
        RecordChanges::instance().flush();
    }

    static QStringList refs(grid::GridView &grid)
    {
        grid.waitForLoad();
        QStringList out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out << grid.cellText(r, grid.columnIndex(QStringLiteral("LogRef")));
        return out;
    }

    static QString activeRef(grid::GridView &grid)
    {
        const int row = grid.activeRow();
        return row < 0 ? QString() : grid.cellText(row, grid.columnIndex(QStringLiteral("LogRef")));
    }

    static void selectRef(grid::GridView &grid, const QString &ref)
    {
        const int column = grid.columnIndex(QStringLiteral("LogRef"));
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.cellText(r, column) == ref)
                grid.setActiveRow(r);
    }

    QTemporaryDir configDir;
    QTemporaryDir layouts;
    FormRegistry registry;
    desk::common::BatchActions batchActions;
    QStringList status;
};

TEST(ListTables, AStatementFollowsEveryTableItNames)
{
    const struct
    {
        const char *statement;
        QStringList tables;
    } rows[] = {
        {"SELECT * FROM tblDonor", {QStringLiteral("tbldonor")}},
        {"SELECT tblOrder.OrderRef, tblAgency.AgencyName FROM tblOrder INNER JOIN tblAgency ON "
         "tblOrder.AgencyID = tblAgency.AgencyID",
         {QStringLiteral("tblorder"), QStringLiteral("tblagency")}},
        // Shaped lists name the tables of every band; letter case does not matter.
        {"SHAPE {SELECT * FROM TBLRO} AS ROs APPEND ({SELECT * FROM tblRODet} AS RODets "
         "RELATE 'ROID' TO 'ROID')",
         {QStringLiteral("tblro"), QStringLiteral("tblrodet")}},
        // A list read through a routine names no table: its opener names them.
        {"SELECT * FROM procProductProducts()", {}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.statement);
        const QSet<QString> named = SearchLogic::tablesNamed(QString::fromLatin1(r.statement));
        EXPECT_EQ(named, QSet<QString>(r.tables.cbegin(), r.tables.cend()));
    }
    SearchLogic l{SearchServices{}};
    ListProperties products;
    products.followTables = {QStringLiteral("tblProduct")};
    l.setList(products);
    EXPECT_TRUE(l.follows(QStringLiteral("SELECT * FROM procProductProducts()"),
                          {QStringLiteral("tblproduct")}));
    EXPECT_FALSE(l.follows(QStringLiteral("SELECT * FROM procProductProducts()"),
                           {QStringLiteral("tbldonor")}));
}

TEST_F(ListFollow, AStoredRecordShowsWhileTheUserKeepsTheirRowSortAndTicks)
{
    auto w = receiptList();
    w->show();
    ASSERT_TRUE(w->addCheckColumn(QStringLiteral("Pick")));
    grid::GridView &g = *w->gridSearch;
    const int check = g.columnIndex(kExtraColumn);
    g.sortByColumn(g.columnIndex(QStringLiteral("LogRef")), Qt::DescendingOrder);
    ASSERT_EQ(refs(g), (QStringList{QStringLiteral("Carrot"), QStringLiteral("Bread"),
                                    QStringLiteral("Banana"), QStringLiteral("Apple")}));
    g.setCellValue(0, check, Variant(true)); // Carrot ticked
    selectRef(g, QStringLiteral("Banana"));

    // Stored by another part of the client: the list reads its rows again.
    addReceipt(QStringLiteral("Cherry"));
    recordChanged(QStringLiteral("tblLog"));
    deliver();
    EXPECT_EQ(refs(g), (QStringList{QStringLiteral("Cherry"), QStringLiteral("Carrot"),
                                    QStringLiteral("Bread"), QStringLiteral("Banana"),
                                    QStringLiteral("Apple")}));
    EXPECT_EQ(activeRef(g), QStringLiteral("Banana"));
    EXPECT_EQ(g.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(w->checkedRows(), QList<int>{1}); // Carrot, one place down
    EXPECT_EQ(g.caption(check), QStringLiteral("Pick"));

    // The row the user stood on is deleted: they stand on the row that took its place.
    db.data_db().execute(QStringLiteral("DELETE FROM tblLog WHERE LogRef = 'Banana'"));
    recordChanged(QStringLiteral("tblLog"), 99);
    deliver();
    EXPECT_EQ(refs(g).size(), 4);
    EXPECT_EQ(activeRef(g), QStringLiteral("Apple"));

    // A notice of a table the list does not read leaves its rows as they are.
    addReceipt(QStringLiteral("Date"));
    recordChanged(QStringLiteral("tblDonor"));
    deliver();
    EXPECT_FALSE(refs(g).contains(QStringLiteral("Date")));
}

TEST_F(ListFollow, AListReadAgainBehindAFormCountsItsRowsWhenTheUserComesBackToIt)
{
    QMdiArea area;
    area.resize(900, 700);
    auto list = receiptList();
    frmSearch *w = list.get();
    QMdiSubWindow *listFrame = area.addSubWindow(list.release());
    // Another list in front, whose count the band shows.
    auto other = receiptList();
    ListProperties b = other->logic().list();
    b.PassSQL = {QStringLiteral("SELECT LogID, LogRef FROM tblLog WHERE LogRef LIKE 'B%'")};
    other->logic().setList(b);
    other->Setup_Grid();
    other->gridSearch->waitForLoad();
    QMdiSubWindow *otherFrame = area.addSubWindow(other.release());
    area.show();
    listFrame->show();
    otherFrame->show();
    area.setActiveSubWindow(otherFrame);
    QCoreApplication::processEvents();
    ASSERT_EQ(area.activeSubWindow(), otherFrame);
    ASSERT_EQ(status.last(), QStringLiteral("2 Records"));

    // Saved by a form: the list behind the other reads its rows again...
    addReceipt(QStringLiteral("Cherry"));
    recordChanged(QStringLiteral("tblLog"));
    deliver();
    EXPECT_EQ(refs(*w->gridSearch).size(), 5);
    EXPECT_EQ(status.last(), QStringLiteral("2 Records")); // the list in front keeps the band

    // ...and the band counts them once the user is back in the list.
    area.setActiveSubWindow(listFrame);
    QCoreApplication::processEvents();
    EXPECT_EQ(status.last(), QStringLiteral("5 Records"));
}

// A form in front of the list whose count the band shows saves: the band shows the rows the
// list shows now, not the count it had before, in a plain list as in a banded one.
TEST_F(ListFollow, AListReadAgainBehindAFormTellsItsNewCountWhileTheBandShowsIt)
{
    for (const bool banded : {false, true}) {
        SCOPED_TRACE(banded ? "banded" : "plain");
        QMdiArea area;
        auto list = receiptList();
        if (banded)
            list->showStatement(QStringLiteral(
                "SHAPE {SELECT LogID, LogRef FROM tblLog ORDER BY LogID} AS Receipts APPEND "
                "({SELECT LogID, ProductID FROM tblLogDet} AS Lines RELATE 'LogID' TO 'LogID') "
                "AS Lines"));
        frmSearch *w = list.get();
        QMdiSubWindow *formFrame = nullptr;
        behindAForm(area, std::move(list), formFrame);
        ASSERT_EQ(area.activeSubWindow(), formFrame);
        const QString counted = status.last();

        addReceipt(QStringLiteral("Cherry") + QString::number(banded));
        recordChanged(QStringLiteral("tblLog"));
        deliver();
        w->gridSearch->waitForLoad();
        QCoreApplication::processEvents();
        ASSERT_NE(status.last(), counted);
        EXPECT_EQ(status.last(), SearchLogic::recordsText(banded ? 6 : 5));
        EXPECT_EQ(area.activeSubWindow(), formFrame);
    }
}

// The form in front saved and was put away: the list behind it comes to the front and its
// count with it, without a click.
TEST_F(ListFollow, AListBehindAFormPutAwayCountsTheRowsItShows)
{
    QMdiArea area;
    client::activateNextOnClose(area);
    auto list = receiptList();
    frmSearch *w = list.get();
    QMdiSubWindow *formFrame = nullptr;
    QMdiSubWindow *listFrame = behindAForm(area, std::move(list), formFrame);

    addReceipt(QStringLiteral("Cherry"));
    recordChanged(QStringLiteral("tblLog"));
    deliver();
    EXPECT_EQ(refs(*w->gridSearch).size(), 5);
    formFrame->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(area.activeSubWindow(), listFrame);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last(), QStringLiteral("5 Records"));
}

TEST_F(ListFollow, AHiddenListReadsItsRowsWhenItShowsAgainAndABusyOneWhenItsCommandEnds)
{
    auto w = receiptList();
    w->show();
    w->hide();
    addReceipt(QStringLiteral("Cherry"));
    recordChanged(QStringLiteral("tblLog"));
    deliver();
    EXPECT_FALSE(refs(*w->gridSearch).contains(QStringLiteral("Cherry")));
    w->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(refs(*w->gridSearch).contains(QStringLiteral("Cherry")));

    // A list whose row is being opened keeps its rows until the opening is done, however
    // long the form takes (its questions let the event loop run).
    registry.add(QStringLiteral("frmReceipt"), [&](const OpenRequest &) -> QWidget * {
        addReceipt(QStringLiteral("Damson"));
        recordChanged(QStringLiteral("tblLog"));
        deliver();
        EXPECT_FALSE(refs(*w->gridSearch).contains(QStringLiteral("Damson")));
        return nullptr;
    });
    ListProperties receipts = w->logic().list();
    receipts.PassForm = QStringLiteral("frmReceipt");
    w->logic().setList(receipts);
    selectRef(*w->gridSearch, QStringLiteral("Bread"));
    w->openChosenRow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(refs(*w->gridSearch).contains(QStringLiteral("Damson")));
    EXPECT_EQ(activeRef(*w->gridSearch), QStringLiteral("Bread"));
}

TEST_F(ListFollow, AShapedListFindsItsTopRowAgain)
{
    auto w = std::make_unique<frmSearch>(listServices());
    ListProperties l = w->logic().list();
    l.PassName = QStringLiteral("Receipt");
    l.PassColID = QStringLiteral("LogID");
    l.PassConnect = db.dataConnect();
    l.PassCAP = {QStringLiteral("Receipts and lines")};
    l.PassSQL = {QStringLiteral("SHAPE {SELECT LogID, LogRef FROM tblLog ORDER BY LogRef DESC} "
                                "AS Hdr APPEND ({SELECT LogID, ProductID FROM tblLogDet} AS Det "
                                "RELATE 'LogID' TO 'LogID') AS Det")};
    w->logic().setList(l);
    w->Setup_Grid();
    w->show();
    ASSERT_TRUE(w->showsBands());
    grid::BandTreeModel &t = *w->treeModel();
    const auto topRef = [&t](int r) {
        return t.value(t.topRow(r), QStringLiteral("LogRef")).toString();
    };
    t.setActiveRow(t.topRow(2)); // Banana
    ASSERT_EQ(topRef(2), QStringLiteral("Banana"));
    addReceipt(QStringLiteral("Cherry"));
    recordChanged(QStringLiteral("tblLogDet"));
    deliver();
    ASSERT_EQ(t.topRowCount(), 5);
    EXPECT_EQ(t.value(t.activeRow(), QStringLiteral("LogRef")).toString(),
              QStringLiteral("Banana"));
}

TEST_F(ListFollow, AnInteropListKeepsItsFilter)
{
    InteropServices s;
    static_cast<SearchServices &>(s) = listServices();
    frmSearchIrop w(s);
    ListProperties l = w.logic().list();
    l.PassName = QStringLiteral("Receipt");
    l.PassColID = QStringLiteral("LogID");
    l.PassConnect = db.dataConnect();
    l.PassCAP = {QStringLiteral("Receipts")};
    l.PassSQL = {QStringLiteral("SELECT LogID, LogRef FROM tblLog ORDER BY LogID")};
    w.logic().setList(l);
    w.LoadQuery(l.PassSQL[0]);
    w.show();
    grid::GridView &g = *w.gridInterop;
    g.waitForLoad();
    g.setColumnFilter(g.columnIndex(QStringLiteral("LogRef")), QStringLiteral("b"));
    ASSERT_EQ(refs(g), (QStringList{QStringLiteral("Banana"), QStringLiteral("Bread")}));
    selectRef(g, QStringLiteral("Bread"));

    addReceipt(QStringLiteral("Blueberry"));
    addReceipt(QStringLiteral("Cherry"));
    recordChanged(QStringLiteral("tblLog"));
    deliver();
    EXPECT_EQ(refs(g), (QStringList{QStringLiteral("Banana"), QStringLiteral("Bread"),
                                    QStringLiteral("Blueberry")}));
    EXPECT_EQ(activeRef(g), QStringLiteral("Bread"));
    EXPECT_EQ(g.columnFilter(g.columnIndex(QStringLiteral("LogRef"))), QStringLiteral("b"));
}

TEST_F(ListFollow, ABatchActionsWorkShowsInTheOtherListsOfItsRows)
{
    auto others = receiptList();
    others->show();
    selectRef(*others->gridSearch, QStringLiteral("Carrot"));
    // A batch list of the same receipts whose action confirms the ticked ones.
    auto batch = receiptList();
    batch->logic().setPassName(QStringLiteral("Confirm Receipts"));
    batch->logic().setPassSQL(
        0,
        QStringLiteral("SELECT LogID, LogRef FROM tblLog WHERE LogConfirmed = 0 ORDER BY LogID"));
    batch->Setup_Grid();
    batch->show();
    batchActions.add(QStringLiteral("Run_ConfirmReceipts"), [this](QWidget *) {
        db.data_db().execute(
            QStringLiteral("UPDATE tblLog SET LogConfirmed = 1, LogRef = LogRef || ' (confirmed)' "
                           "WHERE LogRef = 'Apple'"));
        return true;
    });
    batch->cmdAction[0]->click();
    deliver();
    EXPECT_TRUE(refs(*others->gridSearch).contains(QStringLiteral("Apple (confirmed)")));
    EXPECT_EQ(activeRef(*others->gridSearch), QStringLiteral("Carrot"));
    // The batch list itself closed after its action.
    EXPECT_FALSE(batch->isVisible());
}

} // namespace
