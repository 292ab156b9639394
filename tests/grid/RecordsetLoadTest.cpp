#include "dataserver/DataServerError.h"
#include "grid/GridView.h"
#include "grid/RecordsetModel.h"
#include "grid/clsExtendedMatching.h"
#include "tests/fixtures/TestDatabase.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>

using namespace quiv;
using namespace quiv::grid;

namespace {

constexpr int kRows = 6000;

// A list of kRows rows whose codes ("N00001" ...) follow the key and whose amounts do not.
class Loading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.data_db().execute(
            QStringLiteral(
                "CREATE TABLE tblList AS SELECT g AS ListID, 'N' || lpad(g::text, 5, '0') AS Code, "
                "(g * 7919) % 10007 AS Amount FROM generate_series(1, %1) g")
                .arg(kRows));
        reader = PgConnection::connect(db.dataConnect());
    }

    // The list's own connection takes statements again: no transaction, no cursor left.
    void expectConnectionFree()
    {
        EXPECT_EQ(reader->transactionDepth(), 0);
        EXPECT_EQ(
            reader->query(QStringLiteral("SELECT count(*) FROM pg_cursors")).Fields(0).toLong(), 0);
    }

    static inline const QString kList =
        QStringLiteral("SELECT ListID, Code, Amount FROM tblList ORDER BY ListID");

    test::TestSchemas db;
    std::shared_ptr<PgConnection> reader;
};

} // namespace

TEST_F(Loading, TheFirstPageIsThereAtOnceAndTheRestArrives)
{
    RecordsetModel model;
    QSignalSpy arrived(&model, &RecordsetModel::rowsLoaded);
    model.load(reader, kList, 100);
    // The other pages reach the model through its thread's events: none has yet.
    EXPECT_EQ(model.totalRows(), 100);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.value(99, 1).toString(), QStringLiteral("N00100"));
    EXPECT_TRUE(model.isLoading());

    EXPECT_TRUE(model.waitForLoad());
    EXPECT_FALSE(model.isLoading());
    EXPECT_TRUE(model.loadComplete());
    EXPECT_GE(arrived.count(), 1);
    ASSERT_EQ(model.totalRows(), kRows);
    for (int row : {0, 100, 2500, kRows - 1})
        EXPECT_EQ(model.value(row, 0).toLong(), row + 1) << row;
    model.fetchAll();
    EXPECT_EQ(model.rowCount(), kRows);
    expectConnectionFree();
}

TEST_F(Loading, CancelAndClosingStopTheLoadAndGiveTheConnectionBack)
{
    {
        RecordsetModel model;
        model.load(reader, kList, 50);
        model.cancelLoad();
        EXPECT_FALSE(model.isLoading());
        EXPECT_FALSE(model.loadComplete());
        EXPECT_FALSE(model.waitForLoad());
        EXPECT_GE(model.totalRows(), 50);
        EXPECT_LT(model.totalRows(), kRows);
        expectConnectionFree();
    }
    {
        // The window closes while rows are still on their way.
        auto view = std::make_unique<GridView>();
        view->setQuery(reader, kList);
        EXPECT_TRUE(view->isLoading());
        view.reset();
        expectConnectionFree();
    }
}

TEST_F(Loading, AFaultyStatementRaisesAndLeavesTheGridEmpty)
{
    GridView view;
    view.setQuery(reader, kList);
    EXPECT_THROW(view.setQuery(reader, QStringLiteral("SELECT * FROM tblNowhere")),
                 DataServerError);
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(view.columnCount(), 0);
    EXPECT_EQ(view.totalRowCount(), 0);
    expectConnectionFree();
}

TEST_F(Loading, ASortChosenWhileRowsArriveOrdersThemAll)
{
    GridView view;
    view.setQuery(reader, kList);
    ASSERT_TRUE(view.isLoading());
    view.sortByColumn(2, Qt::DescendingOrder);
    ASSERT_TRUE(view.waitForLoad());
    ASSERT_EQ(view.rowCount(), kRows);
    qint64 previous = view.cellValue(0, 2).toLong();
    EXPECT_EQ(
        previous,
        db.data_db().query(QStringLiteral("SELECT max(Amount) FROM tblList")).Fields(0).toLong());
    for (int row = 1; row < kRows; ++row) {
        const qint64 amount = view.cellValue(row, 2).toLong();
        ASSERT_LE(amount, previous) << row;
        previous = amount;
    }
}

TEST_F(Loading, SortKeysOfRowsStillToComeAreTheOnesTheWindowMakes)
{
    // Codes in both cases: a sort key is the text folded.
    constexpr int kMany = 100000;
    RecordsetModel model;
    model.load(reader,
               QStringLiteral("SELECT g AS ListID, CASE WHEN g % 2 = 0 THEN 'n' ELSE 'N' END || "
                              "lpad(g::text, 6, '0') AS Code FROM generate_series(1, %1) g "
                              "ORDER BY g")
                   .arg(kMany),
               100);
    model.sortKeys(1); // the rows so far; the pages to come bring their own
    ASSERT_TRUE(model.waitForLoad());
    const QList<QVariant> keys = model.sortKeys(1);
    ASSERT_EQ(keys.size(), kMany);
    for (int row = 0; row < kMany; ++row)
        ASSERT_EQ(keys[row].toString(), model.value(row, 1).toString().toCaseFolded()) << row;
    expectConnectionFree();
}

TEST_F(Loading, TypeAheadFindsARowThatArrivesLater)
{
    GridView view;
    view.setQuery(reader, kList);
    clsExtendedMatching typeAhead;
    qint64 now = 0;
    typeAhead.setClock([&now] { return now; });
    // The key, hidden, is the column searched; the row wanted is far beyond the first page.
    view.setColumnHidden(0, true);
    for (const char ch : QByteArrayLiteral("5432")) {
        typeAhead.ProcessKeypress(view, ch);
        now += 10;
    }
    ASSERT_LT(view.totalRowCount(), 5432);
    view.waitForLoad();
    ASSERT_GE(view.activeRow(), 0);
    EXPECT_EQ(view.cellText(view.activeRow(), 1), QStringLiteral("N05432"));

    // A key that is not typing ends the wait for a row.
    view.setQuery(reader, kList);
    for (const char ch : QByteArrayLiteral("5999")) {
        typeAhead.ProcessKeypress(view, ch);
        now += 10;
    }
    typeAhead.ProcessKeycode(clsExtendedMatching::vbKeyDown);
    view.waitForLoad();
    EXPECT_NE(view.cellText(view.activeRow(), 1), QStringLiteral("N05999"));

    // So does a row the user makes active meanwhile, in a sorted list too.
    for (const int sort : {-1, 1}) {
        view.setQuery(reader, kList);
        view.sortByColumn(sort, Qt::AscendingOrder);
        now += 5000;
        for (const char ch : QByteArrayLiteral("N05998")) {
            typeAhead.ProcessKeypress(view, ch);
            now += 10;
        }
        ASSERT_TRUE(view.isLoading());
        view.setActiveRow(3);
        const QString chosen = view.cellText(3, 1);
        view.waitForLoad();
        EXPECT_EQ(view.cellText(view.activeRow(), 1), chosen) << sort;
    }
}

TEST(SortRanks, FollowTheSortOrderWithEqualKeysSharingARank)
{
    // Text without regard to case, Null after every value.
    const QList<QVariant> keys{QStringLiteral("b"), QVariant(), QStringLiteral("a"),
                               QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_EQ(RecordsetModel::rankKeys(keys), (QList<int>{1, 3, 0, 1, 2}));
    EXPECT_TRUE(RecordsetModel::rankKeys({}).isEmpty());
}

TEST_F(Loading, ASortStillBeingWorkedOutIsDroppedForNewRows)
{
    GridView view;
    view.setQuery(reader, kList);
    view.sortByColumn(2, Qt::AscendingOrder);
    // The moment the last row is there, before its ranks are: the window shows other rows.
    bool replaced = false;
    QObject::connect(view.recordsetModel(), &RecordsetModel::loadFinished, &view, [&] {
        if (replaced)
            return;
        replaced = true;
        EXPECT_TRUE(view.isLoading()) << "the sort is still on its way";
        view.setQuery(reader, QStringLiteral("SELECT ListID, Code, Amount FROM tblList "
                                             "WHERE ListID <= 3 ORDER BY ListID DESC"));
    });
    QSignalSpy finished(&view, &GridView::loadFinished);
    ASSERT_TRUE(view.waitForLoad());
    EXPECT_TRUE(replaced);
    QTest::qWait(300); // a stale sort would land here
    EXPECT_EQ(finished.count(), 1) << "only the new rows' load ends";
    EXPECT_FALSE(view.isLoading());
    ASSERT_EQ(view.rowCount(), 3);
    EXPECT_EQ(view.cellValue(0, 0).toLong(), 3) << "in the statement's own order";
    expectConnectionFree();
}

TEST(HeaderSort, ManyRowsAreRankedAwayFromTheWindowAndPlacedInOneStep)
{
    // More rows than are sorted at once; names in both cases, repeated, and missing.
    constexpr int kMany = GridRows::kRankedAtOnce + 5000;
    QList<QList<Variant>> rows;
    rows.reserve(kMany);
    for (int i = 0; i < kMany; ++i) {
        const int k = (i * 7919) % 4001;
        rows.append({qint64(i), k == 0 ? Variant::null()
                                       : Variant((k % 2 ? QStringLiteral("N") : QStringLiteral("n"))
                                                 + QString::number(k).rightJustified(4, u'0'))});
    }
    GridView view;
    view.setRecordset(Recordset::fromRows({QStringLiteral("ID"), QStringLiteral("Name")}, rows));
    // The expected order: folded text, missing names last, equal names in their own order; a
    // descending sort turns the names round and keeps equal ones in their order.
    const auto key = [&](int i) {
        return rows[i][1].isNull() ? QString() : rows[i][1].toString().toCaseFolded();
    };
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        QList<int> expected(kMany);
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const bool na = rows[a][1].isNull(), nb = rows[b][1].isNull();
            if (na != nb)
                return order == Qt::AscendingOrder ? nb : na;
            return order == Qt::AscendingOrder ? key(a) < key(b) : key(b) < key(a);
        });
        view.sortByColumn(1, order);
        EXPECT_TRUE(view.isLoading()) << "ranked on a worker";
        ASSERT_TRUE(view.waitForLoad());
        EXPECT_FALSE(view.isLoading());
        ASSERT_EQ(view.rowCount(), kMany);
        for (int row = 0; row < kMany; ++row)
            ASSERT_EQ(view.cellValue(row, 0).toLong(), expected[row]) << order << " row " << row;
    }
    // A changed cell takes its row to its new place at once.
    view.recordsetModel()->setColumnEditable(1, true);
    const qint64 id = view.cellValue(kMany / 2, 0).toLong();
    view.setCellValue(kMany / 2, 1, Variant(QStringLiteral("zzzz")));
    EXPECT_FALSE(view.isLoading());
    const int missing = int(std::count_if(rows.cbegin(), rows.cend(),
                                          [](const QList<Variant> &r) { return r[1].isNull(); }));
    ASSERT_GT(missing, 0);
    EXPECT_EQ(view.cellValue(missing, 0).toLong(), id)
        << "first of the names of a descending sort, after the missing ones";
    EXPECT_EQ(view.cellText(missing, 1), QStringLiteral("zzzz"));
}

TEST(HeaderSort, RowsArrivedButNotShownYetAreRankedWithTheOthersInOnePlacement)
{
    // Every row is there, the view shows only its first batch; the user has a row selected.
    constexpr int kMany = GridRows::kRankedAtOnce + 5000;
    QList<QList<Variant>> rows;
    rows.reserve(kMany);
    for (int i = 0; i < kMany; ++i)
        rows.append(
            {qint64(i), Variant(QString::number((i * 7919) % 10007).rightJustified(5, u'0'))});
    GridView view;
    view.setRecordset(Recordset::fromRows({QStringLiteral("ID"), QStringLiteral("Name")}, rows));
    ASSERT_LT(view.rowCount(), kMany);
    const QModelIndex chosen = view.model()->index(3, 0);
    view.selectionModel()->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect
                                                       | QItemSelectionModel::Rows);
    const qint64 id = view.cellValue(3, 0).toLong();

    QSignalSpy placed(view.model(), &QAbstractItemModel::layoutChanged);
    view.sortByColumn(1, Qt::AscendingOrder);
    ASSERT_TRUE(view.waitForLoad());
    ASSERT_EQ(view.rowCount(), kMany);
    EXPECT_EQ(placed.count(), 1) << "one ranking, placed once";
    for (int row = 1; row < kMany; ++row)
        ASSERT_LE(view.cellText(row - 1, 1), view.cellText(row, 1)) << row;
    // The user's row is still the current and the selected one, wherever it went.
    const QModelIndex current = view.currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(view.cellValue(current.row(), 0).toLong(), id);
    EXPECT_TRUE(view.selectionModel()->isRowSelected(current.row(), {}));
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 1);
}

TEST_F(Loading, ASortChosenWhenManyRowsHaveArrivedSettlesOnceTheLastHasItsPlace)
{
    // More rows than are ranked at once have arrived when the user sorts; more come after.
    constexpr int kMany = 3 * GridRows::kRankedAtOnce;
    GridView view;
    view.setQuery(reader, QStringLiteral("SELECT g AS ListID, md5(g::text) AS Memo FROM "
                                         "generate_series(1, %1) g ORDER BY g")
                              .arg(kMany));
    QElapsedTimer waited;
    waited.start();
    while (view.totalRowCount() < kMany / 2 && view.isLoading() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    view.sortByColumn(1, Qt::AscendingOrder);
    QTimer::singleShot(20000, &view, [&] {
        ADD_FAILURE() << "the sort never settled";
        view.cancelLoad();
        view.sortByColumn(-1, Qt::AscendingOrder);
    });
    ASSERT_TRUE(view.waitForLoad());
    ASSERT_EQ(view.rowCount(), kMany);
    for (int row = 1; row < kMany; ++row)
        ASSERT_LE(view.cellText(row - 1, 1), view.cellText(row, 1)) << row;
    expectConnectionFree();
}

namespace {

// 30,000 trees whose names ("Ash 03820", "Birch 07919" ...), the first column, come in no order
// of their own, and a shelf number shared by many.
const QString kTrees =
    QStringLiteral("SELECT (ARRAY['Ash', 'Birch', 'Cedar'])[1 + g % 3] || ' ' || "
                   "lpad(((g * 7919) % 10007)::text, 5, '0') AS Name, g AS TreeID, g % 7 AS Shelf "
                   "FROM generate_series(1, 30000) g ORDER BY g");

struct WhileLoading
{
    const char *what;
    int style;
    int sortColumn; // -1: as the rows came
    Qt::SortOrder order;
    const char *typed; // keys in quick succession, '|' a pause, '^' a pause and a new sort
    int resortColumn = -1;
    Qt::SortOrder resortOrder = Qt::AscendingOrder;
    const char *filter = nullptr; // on the name, set before the keys
    bool caseSensitive = false;
};

const WhileLoading kWhileLoading[] = {
    {"a name among the last rows", 1, -1, Qt::AscendingOrder, "cedar 0999"},
    {"a new search from the top", 1, -1, Qt::AscendingOrder, "ash 03820|a"},
    {"after the last of its kind, on from the top", 0, -1, Qt::AscendingOrder, "ash 03820|a"},
    {"a key again steps on", 0, -1, Qt::AscendingOrder, "b|b|b"},
    {"sorted on the name", 1, 0, Qt::AscendingOrder, "birch 05"},
    {"sorted, a new search after the row", 0, 0, Qt::AscendingOrder, "cedar 01|c"},
    {"sorted, a key again steps on", 0, 0, Qt::AscendingOrder, "b|b"},
    {"sorted descending", 1, 0, Qt::DescendingOrder, "ash 1"},
    {"sorted on a shared number", 0, 2, Qt::AscendingOrder, "3|3"},
    {"sorted on a shared number, descending", 1, 2, Qt::DescendingOrder, "5"},
    {"another letter case", 1, -1, Qt::AscendingOrder, "CeDaR 0999"},
    {"a longer text not found keeps the row", 1, -1, Qt::AscendingOrder, "birch 05x"},
    {"not found at all", 0, -1, Qt::AscendingOrder, "dogwood"},
    {"letter case kept", 1, -1, Qt::AscendingOrder, "Cedar 0999|cedar", -1, Qt::AscendingOrder,
     nullptr, true},
    {"filtered", 1, -1, Qt::AscendingOrder, "cedar 09", -1, Qt::AscendingOrder, "9"},
    {"filtered and sorted", 0, 0, Qt::DescendingOrder, "b|b", -1, Qt::AscendingOrder, "7"},
    {"sorted anew, a new search", 1, -1, Qt::AscendingOrder, "birch 05^birch 0", 0,
     Qt::DescendingOrder},
    {"sorted anew, on after the row", 0, -1, Qt::AscendingOrder, "birch 05^b", 0,
     Qt::DescendingOrder},
    {"sorted anew on a shared number", 0, -1, Qt::AscendingOrder, "cedar 03^c", 2,
     Qt::AscendingOrder},
};

class TypeAheadWhileLoading : public Loading, public ::testing::WithParamInterface<WhileLoading>
{
protected:
    // The keys of the case, 10 ms apart and 5 s at a pause; a new sort is chosen at '^',
    // where the whole list waits for it.
    static void type(GridView &view, const WhileLoading &c, bool whole)
    {
        clsExtendedMatching *m = new clsExtendedMatching(QStringLiteral("quivtest"), &view);
        m->SearchStyle = c.style;
        m->CaseSensitive = c.caseSensitive;
        auto now = std::make_shared<qint64>(0);
        m->setClock([now] { return *now; });
        for (const char *k = c.typed; *k; ++k) {
            const bool pause = *k == '|' || *k == '^';
            *now += pause ? 5000 : 10;
            if (*k == '^') {
                view.sortByColumn(c.resortColumn, c.resortOrder);
                if (whole) {
                    ASSERT_TRUE(view.waitForLoad());
                }
            } else if (!pause) {
                m->ProcessKeypress(view, *k);
            }
        }
    }
};

} // namespace

TEST_P(TypeAheadWhileLoading, LandsWhereItLandsOnTheWholeList)
{
    const WhileLoading &c = GetParam();
    const auto filter = [&c](GridView &view) {
        if (c.filter)
            view.setColumnFilter(0, QString::fromLatin1(c.filter));
    };
    GridView loading;
    loading.setQuery(reader, kTrees);
    if (c.sortColumn >= 0)
        loading.sortByColumn(c.sortColumn, c.order);
    filter(loading);
    type(loading, c, false);
    EXPECT_TRUE(loading.isLoading()) << "typed before the rows arrived";
    ASSERT_TRUE(loading.waitForLoad());
    QCoreApplication::processEvents();

    GridView whole;
    whole.setQuery(reader, kTrees);
    ASSERT_TRUE(whole.waitForLoad());
    if (c.sortColumn >= 0) {
        whole.sortByColumn(c.sortColumn, c.order);
        ASSERT_TRUE(whole.waitForLoad());
    }
    filter(whole);
    type(whole, c, true);

    EXPECT_EQ(loading.activeRow(), whole.activeRow()) << c.what;
    if (whole.activeRow() >= 0) {
        EXPECT_EQ(loading.cellText(loading.activeRow(), 0), whole.cellText(whole.activeRow(), 0))
            << c.what;
        EXPECT_EQ(loading.rowMark(loading.activeRow()).isValid(),
                  whole.rowMark(whole.activeRow()).isValid())
            << c.what;
    }
    // A sort chosen while the rows arrived orders them as a sort of the whole list does, rows
    // of equal keys in the order they came.
    ASSERT_EQ(loading.totalRowCount(), whole.totalRowCount());
    if (c.sortColumn >= 0 || c.resortColumn >= 0 || c.filter) {
        ASSERT_EQ(loading.rowCount(), whole.rowCount());
        for (int row = 0; row < whole.rowCount(); ++row)
            ASSERT_EQ(loading.cellText(row, 1), whole.cellText(row, 1)) << c.what << ", " << row;
    }
    expectConnectionFree();
}

INSTANTIATE_TEST_SUITE_P(Table, TypeAheadWhileLoading, ::testing::ValuesIn(kWhileLoading),
                         [](const ::testing::TestParamInfo<WhileLoading> &param) {
                             return "Case" + std::to_string(param.index);
                         });
