#include "grid/GridView.h"
#include "grid/TypeAheadRows.h"
#include "grid/clsExtendedMatching.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

using namespace quiv;
using namespace quiv::grid;

namespace {

// Names in both cases, repeated, accented and missing, beyond the first batch the view takes; the
// name is the first column, the hidden key the second.
Recordset names()
{
    const QList<QList<Variant>> few{
        {"Bethel Pantry", 1, 40},      {"alder Kitchen", 2, 7}, {"Bethany House", 3, 12},
        {"Cedar Shelter", 4, 105},     {Variant::null(), 5, 3}, {"bethany annex", 6, 1},
        {"Émile's Table", 7, 19},      {"Zeta Mission", 8, 10}, {"Alder Kitchen", 9, 250},
        {"beta", 10, Variant::null()},
    };
    QList<QList<Variant>> rows = few;
    for (int i = 1; i <= 3000; ++i)
        rows.append({QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0')), 10 + i, i % 13});
    return Recordset::fromRows(
        {QStringLiteral("AgencyName"), QStringLiteral("AgencyID"), QStringLiteral("Amount")}, rows);
}

// What the grid shows in view order, every row: the search of the old walker.
int walked(const Recordset &rs, int sortColumn, Qt::SortOrder order, const QString &filter,
           int column, const QString &text, Qt::CaseSensitivity cs, int from)
{
    GridView all;
    all.setRecordset(rs);
    if (!filter.isEmpty())
        all.setColumnFilter(0, filter);
    if (sortColumn >= 0)
        all.sortByColumn(sortColumn, order);
    all.waitForLoad();
    all.fetchAll();
    for (int row = qMax(from, 0); row < all.rowCount(); ++row)
        if (all.cellText(row, column).startsWith(text, cs))
            return row;
    return -1;
}

struct Case
{
    const char *what;
    int sortColumn; // -1: as the rows came, 0 the name, 2 the amount
    Qt::SortOrder order;
    const char *filter; // on the name, "" for none
    const char *typed;  // keys in quick succession
    bool caseSensitive;
    const char *found; // the active row's name afterwards; "" when no row is active
};

const Case kCases[] = {
    {"a prefix", -1, Qt::AscendingOrder, "", "bet", false, "Bethel Pantry"},
    {"letter case ignored", -1, Qt::AscendingOrder, "", "BETHA", false, "Bethany House"},
    {"a longer prefix moves on from the row", -1, Qt::AscendingOrder, "", "bethany a", false,
     "bethany annex"},
    {"no match", -1, Qt::AscendingOrder, "", "qq", false, ""},
    {"no match after a match keeps the row", -1, Qt::AscendingOrder, "", "zx", false,
     "Zeta Mission"},
    {"an accented letter", -1, Qt::AscendingOrder, "", "é", false, "Émile's Table"},
    {"a row the view has not taken yet", -1, Qt::AscendingOrder, "", "item 2650", false,
     "Item 2650"},
    {"letter case kept", -1, Qt::AscendingOrder, "", "be", true, "bethany annex"},
    {"letter case kept, no match", -1, Qt::AscendingOrder, "", "BE", true, "Bethel Pantry"},
    {"sorted on the name", 0, Qt::AscendingOrder, "", "bet", false, "beta"},
    {"sorted on the name, upper case", 0, Qt::AscendingOrder, "", "BETHE", false, "Bethel Pantry"},
    {"sorted on the name, descending", 0, Qt::DescendingOrder, "", "bet", false, "Bethel Pantry"},
    {"sorted, descending, missing names first", 0, Qt::DescendingOrder, "", "a", false,
     "alder Kitchen"},
    {"sorted, no match between two names", 0, Qt::AscendingOrder, "", "bf", false, "beta"},
    {"sorted, past the last name", 0, Qt::AscendingOrder, "", "zz", false, "Zeta Mission"},
    {"sorted, descending, past the first name", 0, Qt::DescendingOrder, "", "zz", false,
     "Zeta Mission"},
    {"sorted, nothing begins so", 0, Qt::AscendingOrder, "", "q", false, ""},
    {"sorted, the last rows", 0, Qt::DescendingOrder, "", "alder k", false, "alder Kitchen"},
    {"sorted, letter case kept", 0, Qt::AscendingOrder, "", "Be", true, "Bethany House"},
    {"sorted on a number: its text", 2, Qt::AscendingOrder, "", "1", false, "bethany annex"},
    {"sorted on a number, descending", 2, Qt::DescendingOrder, "", "10", false, "Cedar Shelter"},
    {"filtered", -1, Qt::AscendingOrder, "house", "b", false, "Bethany House"},
    {"filtered and sorted", 0, Qt::DescendingOrder, "an", "b", false, "Bethel Pantry"},
    {"filtered, the row filtered out", -1, Qt::AscendingOrder, "item", "b", false, ""},
};

class TypeAheadCases : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override { settings::setConfigRoot(m_dir.path()); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_P(TypeAheadCases, FindTheRowTheWalkOfEveryRowFinds)
{
    const Case &c = GetParam();
    const Recordset rs = names();
    GridView grid;
    grid.setRecordset(rs);
    grid.hideIdColumns();
    if (*c.filter)
        grid.setColumnFilter(0, QString::fromUtf8(c.filter));
    if (c.sortColumn >= 0)
        grid.sortByColumn(c.sortColumn, c.order);
    ASSERT_TRUE(grid.waitForLoad());

    clsExtendedMatching m(QStringLiteral("quivtest"));
    m.CaseSensitive = c.caseSensitive;
    qint64 now = 0;
    m.setClock([&now] { return now; });
    const QString typed = QString::fromUtf8(c.typed);
    const int column = c.sortColumn >= 0 ? c.sortColumn : 0;
    const Qt::CaseSensitivity cs = c.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Key after key, each search starting where the walk of the old matcher started: at the top
    // for the first key, at the active row for the keys that extend it.
    int active = -1;
    for (qsizetype k = 0; k < typed.size(); ++k) {
        now += 100;
        const int from = k == 0 ? -1 : active;
        const int expected = walked(rs, c.sortColumn, c.order, QString::fromUtf8(c.filter), column,
                                    typed.left(k + 1), cs, from);
        m.ProcessKeypress(grid, typed.at(k).unicode());
        if (expected >= 0)
            active = expected;
        ASSERT_EQ(grid.activeRow(), active) << c.what << ", key " << k;
    }
    EXPECT_EQ(active < 0 ? QString() : grid.cellText(active, 0), QString::fromUtf8(c.found))
        << c.what;
    if (active >= 0) {
        EXPECT_EQ(grid.rowMark(active), GridView::kMarkColour) << c.what;
    }
    if (c.sortColumn < 0 && !*c.filter) {
        EXPECT_LT(grid.rowCount(), rs.RecordCount()) << c.what << ": every row was fetched";
    }
}

namespace {

std::string caseName(const ::testing::TestParamInfo<Case> &c)
{
    std::string name = std::to_string(c.index) + "_";
    for (const char *p = c.param.what; *p; ++p)
        name += std::isalnum(uchar(*p)) ? *p : '_';
    return name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Table, TypeAheadCases, ::testing::ValuesIn(kCases), caseName);

namespace {

// The rows of a plain list of names, for the type-ahead of the grids that lay out their own.
class NameRows final : public TypeAheadRows
{
public:
    explicit NameRows(QStringList names) : m_names(std::move(names)) {}
    int activeRow() const override { return m_active; }
    int rowCount() const override { return int(m_names.size()); }
    int searchColumn() const override { return 0; }
    QString cellText(int row, int) const override { return m_names.value(row); }
    void activateAndMark(int row) override { m_active = row; }

private:
    QStringList m_names;
    int m_active = -1;
};

} // namespace

// Style 0: a new search starts after the active row, the same key again steps to the next row
// that begins with it whatever the pause, and a single key wraps to the top. Style 1 starts
// every new search at the top and extends the text with a repeated key.
TEST(TypeAhead, SearchStylesStepAndWrapAsTheyShould)
{
    QTemporaryDir dir;
    settings::setConfigRoot(dir.path());
    const QStringList names{QStringLiteral("Bethel Pantry"), QStringLiteral("Alder Kitchen"),
                            QStringLiteral("Bethany House"), QStringLiteral("Cedar Shelter"),
                            QStringLiteral("bravo"),         QStringLiteral("Birch")};
    const struct Step
    {
        int style;
        int gap; // milliseconds since the previous key
        char key;
        const char *found; // the active row afterwards
    } steps[] = {
        {0, 100, 'b', "Bethel Pantry"},  {0, 100, 'b', "Bethany House"},
        {0, 1000, 'b', "bravo"},         {0, 100, 'b', "Birch"},
        {0, 100, 'b', "Bethel Pantry"}, // after the last row: the first
        {0, 100, 'e', "Bethel Pantry"},  {0, 100, 't', "Bethel Pantry"},
        {0, 100, 'h', "Bethel Pantry"},  {0, 100, 'a', "Bethany House"},
        {0, 1000, 'c', "Cedar Shelter"}, // a new search after the active row
        {0, 1000, 'a', "Alder Kitchen"}, // none below: wraps to the top
        {0, 1000, 'z', "Alder Kitchen"}, {0, 1000, 'b', "Bethany House"},
        {1, 1000, 'b', "Bethel Pantry"}, {1, 100, 'b', "Bethel Pantry"}, // "bb" matches nothing
        {1, 1000, 'b', "Bethel Pantry"}, {1, 1000, 'c', "Cedar Shelter"},
        {1, 1000, 'b', "Bethel Pantry"},
    };
    QList<QList<Variant>> rows;
    for (const QString &name : names)
        rows.append({name});
    GridView grid;
    grid.setRecordset(Recordset::fromRows({QStringLiteral("AgencyName")}, rows));
    ASSERT_TRUE(grid.waitForLoad());
    NameRows list(names);
    for (const bool onGrid : {true, false}) {
        clsExtendedMatching m(QStringLiteral("quivtest"));
        qint64 now = 0;
        m.setClock([&now] { return now; });
        int n = 0;
        for (const Step &step : steps) {
            now += step.gap;
            m.SearchStyle = step.style;
            if (onGrid)
                m.ProcessKeypress(grid, step.key);
            else
                m.ProcessKeypress(list, step.key);
            const int active = onGrid ? grid.activeRow() : list.activeRow();
            EXPECT_EQ(names.value(active), QString::fromLatin1(step.found))
                << (onGrid ? "grid" : "list") << ", step " << n;
            ++n;
        }
    }
}

// Unsorted, the grid's first column is searched even when it is hidden; sorted, the column sorted
// on.
TEST(TypeAhead, AnUnsortedGridSearchesItsFirstColumnHiddenOrNot)
{
    QTemporaryDir dir;
    settings::setConfigRoot(dir.path());
    GridView grid;
    grid.setRecordset(
        Recordset::fromRows({QStringLiteral("AgencyID"), QStringLiteral("AgencyName")},
                            {{31, "Bethel Pantry"}, {7, "Alder Kitchen"}, {12, "Bethany House"}}));
    grid.hideIdColumns();
    ASSERT_TRUE(grid.isColumnHidden(0));
    ASSERT_TRUE(grid.waitForLoad());
    clsExtendedMatching m(QStringLiteral("quivtest"));
    qint64 now = 0;
    m.setClock([&now] { return now; });
    EXPECT_EQ(grid.typeAheadColumn(), 0);
    m.ProcessKeypress(grid, '1');
    ASSERT_GE(grid.activeRow(), 0);
    EXPECT_EQ(grid.cellText(grid.activeRow(), 1), QStringLiteral("Bethany House"));
    now += 1000;
    m.ProcessKeypress(grid, 'a'); // no key begins with a letter
    EXPECT_EQ(grid.cellText(grid.activeRow(), 1), QStringLiteral("Bethany House"));
    grid.sortByColumn(1, Qt::AscendingOrder);
    ASSERT_TRUE(grid.waitForLoad());
    EXPECT_EQ(grid.typeAheadColumn(), 1);
    now += 1000;
    m.ProcessKeypress(grid, 'a');
    EXPECT_EQ(grid.cellText(grid.activeRow(), 1), QStringLiteral("Alder Kitchen"));
}

TEST(TypeAhead, AnEmptyGridOrTextFindsNothing)
{
    QTemporaryDir dir;
    settings::setConfigRoot(dir.path());
    GridView grid;
    grid.setRecordset(Recordset::fromRows({QStringLiteral("AgencyName")}, {}));
    clsExtendedMatching m(QStringLiteral("quivtest"));
    m.ProcessKeypress(grid, 'a');
    EXPECT_EQ(grid.activeRow(), -1);
    grid.setRecordset(names());
    EXPECT_EQ(grid.findRowBeginning(1, QString(), Qt::CaseInsensitive, 0), -1);
    EXPECT_EQ(grid.findRowBeginning(-1, QStringLiteral("b"), Qt::CaseInsensitive, 0), -1);
    EXPECT_EQ(grid.findRowBeginning(1, QStringLiteral("b"), Qt::CaseInsensitive, 5000), -1);
}

TEST(TypeAhead, AChangedCellIsFoundByItsNewText)
{
    QTemporaryDir dir;
    settings::setConfigRoot(dir.path());
    for (const int sort : {-1, 0}) {
        GridView grid;
        grid.setRecordset(names());
        const int name = 0;
        grid.recordsetModel()->setColumnEditable(name, true);
        if (sort >= 0)
            grid.sortByColumn(sort, Qt::AscendingOrder);
        EXPECT_EQ(grid.findRowBeginning(name, QStringLiteral("yak"), Qt::CaseInsensitive, 0), -1);
        const int row = grid.findRowBeginning(name, QStringLiteral("zeta"), Qt::CaseInsensitive, 0);
        ASSERT_GE(row, 0);
        grid.setCellValue(row, name, Variant(QStringLiteral("Yak Farm")));
        const int moved =
            grid.findRowBeginning(name, QStringLiteral("yak"), Qt::CaseInsensitive, 0);
        ASSERT_GE(moved, 0) << sort;
        EXPECT_EQ(grid.cellText(moved, name), QStringLiteral("Yak Farm"));
        EXPECT_EQ(grid.findRowBeginning(name, QStringLiteral("zeta"), Qt::CaseInsensitive, 0), -1);
    }
}

// Lets events run until the worker making a column's match keys has ended.
void waitForMatchKeys(GridView &grid, int column)
{
    while (grid.recordsetModel()->isMakingMatchKeys(column))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Many rows: their keys are made on a worker before the first key is typed; a cell or a format
// changed while it works makes its keys void, they are made again, and type-ahead finds what the
// cells show.
TEST(TypeAhead, KeysMadeAheadFollowCellsAndFormatsChangedMeanwhile)
{
    QList<QList<Variant>> rows;
    const int many = RecordsetModel::kMatchKeysHere * 3;
    for (int i = 0; i < many; ++i)
        rows.append({1000 + i, QStringLiteral("Item %1").arg(i)});
    const Recordset rs =
        Recordset::fromRows({QStringLiteral("ItemNo"), QStringLiteral("ItemName")}, rows);
    const int number = 0, last = many - 1;
    const struct
    {
        const char *what;
        std::function<void(GridView &)> meanwhile;
        const char *typed;
        int found;
        const char *lastTyped; // the last row's text
    } changes[] = {
        {"nothing", [](GridView &) {}, "1000", 0, "15999"},
        {"a cell set", [](GridView &g) { g.setCellValue(7, 0, Variant(77)); }, "77", 7, "15999"},
        {"the format changed",
         [](GridView &g) { g.recordsetModel()->setDisplayFormat(0, DisplayFormat::Currency); },
         "$1,005.00", 5, "$15,999.00"},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.what);
        GridView grid;
        grid.setRecordset(rs);
        ASSERT_EQ(grid.typeAheadColumn(), number);
        RecordsetModel &model = *grid.recordsetModel();
        model.prepareMatchKeys(number);
        EXPECT_TRUE(model.isMakingMatchKeys(number));
        change.meanwhile(grid);
        waitForMatchKeys(grid, number);
        EXPECT_EQ(model.matchKeysMade(number), many);
        EXPECT_EQ(grid.findRowBeginning(number, QString::fromLatin1(change.typed),
                                        Qt::CaseInsensitive, 0),
                  change.found);
        // The last row's keys are there too.
        EXPECT_EQ(grid.findRowBeginning(number, QString::fromLatin1(change.lastTyped),
                                        Qt::CaseInsensitive, 0),
                  last);
    }
}

// The grid makes the keys of the column type-ahead will search once rows are bound, and again
// when a sort makes another one that column; a moved column leaves the first one searched.
TEST(TypeAhead, TheGridMakesTheKeysOfItsTypeAheadColumnAhead)
{
    QList<QList<Variant>> rows;
    const int many = RecordsetModel::kMatchKeysHere * 2;
    for (int i = 0; i < many; ++i)
        rows.append({i, QStringLiteral("Name %1").arg(many - i), i % 9});
    GridView grid;
    grid.setRecordset(Recordset::fromRows(
        {QStringLiteral("RowID"), QStringLiteral("AgencyName"), QStringLiteral("Cases")}, rows));
    RecordsetModel &model = *grid.recordsetModel();
    const auto settle = [&](int column) {
        QCoreApplication::processEvents();
        waitForMatchKeys(grid, column);
        return model.matchKeysMade(column);
    };
    EXPECT_EQ(settle(0), many);
    grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(2), 0);
    EXPECT_EQ(grid.typeAheadColumn(), 0);
    EXPECT_EQ(settle(0), many);
    grid.sortByColumn(1, Qt::DescendingOrder);
    grid.waitForLoad();
    EXPECT_EQ(settle(1), many);
    int walkedTo = -1;
    for (int row = 0; row < grid.rowCount() && walkedTo < 0; ++row)
        if (grid.cellText(row, 1).startsWith(QStringLiteral("name 1"), Qt::CaseInsensitive))
            walkedTo = row;
    EXPECT_EQ(grid.findRowBeginning(1, QStringLiteral("name 1"), Qt::CaseInsensitive, 0), walkedTo);
}
