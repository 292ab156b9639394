/*
 * Exercises the grid from the model up: batched fetching, value formatting, layout files, then the
 * view's columns, copying, row marks and type-ahead search. Most view tests build a small
 * recordset in memory, hand it to a GridView, act on it and read the outcome back through the
 * view's own accessors. The recordset has to go in before any layout, hiding or sorting, because a
 * new one resets column order and sort. The type-ahead tests share a fixture with a grid, a
 * temporary settings folder and a clock that moves only when a key is typed.
 */
#include "grid/GridLayout.h"
#include "grid/GridView.h"
#include "grid/RecordsetModel.h"
#include "grid/clsExtendedMatching.h"
#include "platform/settings/Settings.h"

#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::grid;

namespace {

// The rows are not in name order, so sorting by AgencyName visibly moves Alder Kitchen ahead of
// Bethel Pantry. The balances cover a positive, a negative, a zero and a null value.
Recordset agencies()
{
    return Recordset::fromRows({QStringLiteral("AgencyID"), QStringLiteral("AgencyName"),
                                QStringLiteral("City"), QStringLiteral("Balance")},
                               {{1, "Bethel Pantry", "Avon", Variant::currency(12.5)},
                                {2, "Alder Kitchen", "Brill", Variant::currency(-3)},
                                {3, "Bethany House", "Cole", Variant::currency(0)},
                                {4, "Cedar Shelter", "Avon", Variant::null()}});
}

} // namespace

// rowCount is what has been fetched so far, totalRows the whole recordset. Ten rows in batches of
// 4 give 4, 8 and then 10, the last batch being cut to the two rows left.
TEST(RecordsetModel, FetchesRowsInBatches)
{
    QList<QList<Variant>> rows;
    for (int i = 0; i < 10; ++i)
        rows.append(QList<Variant>{Variant(i)});
    RecordsetModel m;
    // Set before the recordset goes in, because setRecordset already fetches the first batch: the
    // count is 4 before any fetchMore.
    m.setBatchSize(4);
    m.setRecordset(Recordset::fromRows({QStringLiteral("N")}, rows));
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.totalRows(), 10);
    ASSERT_TRUE(m.canFetchMore());
    m.fetchMore();
    EXPECT_EQ(m.rowCount(), 8);
    m.fetchMore();
    EXPECT_EQ(m.rowCount(), 10);
    EXPECT_FALSE(m.canFetchMore());
    // An empty recordset must also drop the rows and columns of the one before it.
    m.setRecordset(Recordset());
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 0);
}

TEST(RecordsetModel, FormatsValues)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Date shows no seconds and leaves out a midnight time, DateTime keeps seconds but also leaves
    // out midnight, and DateOnly drops the time altogether. Text is reformatted when it reads as a
    // date and otherwise passes through unchanged, as "$5" does under Currency. A null gives an
    // empty string.
    struct Row
    {
        Variant value;
        DisplayFormat format;
        QString text;
    } rows[] = {
        {Variant::currency(1234.5), DisplayFormat::Currency, QStringLiteral("$1,234.50")},
        {Variant(3), DisplayFormat::Currency, QStringLiteral("$3.00")},
        {Variant(QDate(2024, 3, 7)), DisplayFormat::Date, QStringLiteral("03/07/2024")},
        {Variant(naiveDateTime(QDate(2024, 12, 31), QTime(13, 5))), DisplayFormat::Date,
         QStringLiteral("12/31/2024 1:05 PM")},
        {Variant(naiveDateTime(QDate(2024, 12, 31), QTime(0, 0))), DisplayFormat::Date,
         QStringLiteral("12/31/2024")},
        {Variant(naiveDateTime(QDate(2024, 12, 31), QTime(13, 5))), DisplayFormat::DateOnly,
         QStringLiteral("12/31/2024")},
        {Variant(naiveDateTime(QDate(2024, 12, 31), QTime(13, 5, 9))), DisplayFormat::DateTime,
         QStringLiteral("12/31/2024 1:05:09 PM")},
        {Variant(naiveDateTime(QDate(2024, 12, 31), QTime(0, 0))), DisplayFormat::DateTime,
         QStringLiteral("12/31/2024")},
        {Variant("2023-01-02"), DisplayFormat::Date, QStringLiteral("01/02/2023")},
        {Variant("not a date"), DisplayFormat::Date, QStringLiteral("not a date")},
        {Variant("$5"), DisplayFormat::Currency, QStringLiteral("$5")},
        {Variant::null(), DisplayFormat::Currency, QString()},
        {Variant(true), DisplayFormat::Plain, QStringLiteral("True")},
    };
    for (const Row &r : rows)
        EXPECT_EQ(formatValue(r.value, r.format), r.text) << r.text.toStdString();
    // The default locale belongs to the whole process, so the US one must not stay on for later
    // tests. The loop uses EXPECT, not ASSERT, so this line is reached even after a mismatch.
    QLocale::setDefault(QLocale::c());
}

// Loading reports no error: a missing or malformed file gives an empty layout, and a bad field
// inside good JSON costs only that field.
TEST(GridLayout, ReadsWhatItCanAndSkipsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("List0.ugd"));
    EXPECT_TRUE(GridLayout::load(path).isEmpty()); // missing

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    // Closing flushes the buffered bytes, so that load reads the broken text and not an empty
    // file.
    f.close();
    EXPECT_TRUE(GridLayout::load(path).isEmpty());

    // Widths of -4 and 1e9 are both out of range and become -1, the value for no width. The text
    // "yes" is not a boolean, so hidden stays false.
    const GridLayout layout = GridLayout::fromJson(R"({"bands":[{"columns":[
        {"key":"City","width":90,"hidden":false,"caption":"Town"},
        {"width":50},
        {"key":"AgencyName","width":-4,"hidden":"yes"},
        {"key":"Balance","width":1e9,"hidden":true}],
        "sortColumn":"City","sortOrder":"descending"}]})");
    ASSERT_EQ(layout.bands.size(), 1);
    // The indexes count only the entries kept: 0 is City, 1 AgencyName, 2 Balance.
    const auto &cols = layout.bands[0].columns;
    ASSERT_EQ(cols.size(), 3); // the entry without a key is dropped
    EXPECT_EQ(cols[0].caption, QStringLiteral("Town"));
    EXPECT_EQ(cols[0].width, 90);
    EXPECT_EQ(cols[1].width, -1);
    EXPECT_FALSE(cols[1].hidden);
    EXPECT_EQ(cols[2].width, -1);
    EXPECT_TRUE(cols[2].hidden);
    EXPECT_TRUE(layout.bands[0].sortDescending);

    // Overwrites the malformed file from above. Comparing the JSON of both layouts then covers
    // every field that is written out.
    ASSERT_TRUE(layout.save(path));
    const GridLayout again = GridLayout::load(path);
    EXPECT_EQ(again.toJson(), layout.toJson());
}

TEST(GridView, AppliesAndCapturesLayouts)
{
    GridView grid;
    grid.setRecordset(agencies());
    GridLayout layout;
    GridLayout::Band band;
    // Keys match without regard to case and an unknown key is skipped. Listed columns come first
    // in the layout's order and unlisted ones follow: City, AgencyName, Balance (hidden),
    // AgencyID, which leaves 2, 1, 0 visible.
    band.columns = {{QStringLiteral("Nonesuch"), 70, false, {}},
                    {QStringLiteral("city"), 77, false, QStringLiteral("Town")},
                    {QStringLiteral("AgencyName"), 150, false, {}},
                    {QStringLiteral("Balance"), 60, true, {}}};
    band.sortColumn = QStringLiteral("AgencyName");
    layout.bands = {band};
    grid.applyLayout(layout);

    EXPECT_EQ(grid.visibleColumnsInDisplayOrder(), (QList<int>{2, 1, 0}));
    // Sections are addressed by logical index, so 2 is City wherever it is displayed.
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(2), 77);
    EXPECT_EQ(grid.caption(2), QStringLiteral("Town"));
    EXPECT_TRUE(grid.isColumnHidden(3));
    EXPECT_EQ(grid.firstSortColumn(), 1);
    // Row numbers follow the sorted view: row 0 is now the first name in ascending order, not the
    // first row of the recordset.
    EXPECT_EQ(grid.cellText(0, 1), QStringLiteral("Alder Kitchen"));

    const GridLayout captured = grid.captureLayout();
    // The capture describes the grid, not the layout applied: Nonesuch is gone, AgencyID has been
    // added, and "city" comes back in the recordset's spelling.
    ASSERT_EQ(captured.bands[0].columns.size(), 4);
    EXPECT_EQ(captured.bands[0].columns[0].key, QStringLiteral("City"));
    EXPECT_EQ(captured.bands[0].columns[0].width, 77);
    EXPECT_TRUE(captured.bands[0].columns[2].hidden); // Balance
    EXPECT_EQ(captured.bands[0].sortColumn, QStringLiteral("AgencyName"));

    // New rows start from the columns' own order, unsorted.
    grid.setRecordset(agencies());
    EXPECT_EQ(grid.visibleColumnsInDisplayOrder(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(grid.firstSortColumn(), -1);
}

TEST(GridView, ReportsOnlyTheUsersLayoutChanges)
{
    GridView grid;
    int changes = 0;
    // Connected before the recordset goes in, so that a signal sent while loading, hiding or
    // applying would be counted too.
    QObject::connect(&grid, &GridView::userLayoutChanged, [&] { ++changes; });
    grid.setRecordset(agencies());
    grid.hideIdColumns();
    GridLayout layout = grid.captureLayout();
    grid.applyLayout(layout);
    EXPECT_EQ(changes, 0);
    // Moving a section directly on the header goes past the view's own methods and therefore
    // counts as the user's doing, as does sortByColumn below.
    grid.horizontalHeader()->moveSection(2, 1);
    EXPECT_EQ(changes, 1);
    grid.sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(changes, 2);
}

// The test is on the last two letters, ignoring case: "Paid" is hidden as well, while "IDs" stays
// because it ends in "Ds".
TEST(GridView, HidesColumnsWhoseCaptionEndsInId)
{
    GridView grid;
    grid.setRecordset(Recordset::fromRows({QStringLiteral("SysID"), QStringLiteral("Paid"),
                                           QStringLiteral("Name"), QStringLiteral("userid"),
                                           QStringLiteral("IDs")},
                                          {{1, 2, "x", 3, 4}}));
    grid.hideIdColumns();
    const bool hidden[] = {true, true, false, true, false};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid.isColumnHidden(c), hidden[c]) << c;
}

// The copy has a caption line and then the selected rows in view order, whatever order they were
// selected in: row 2 is picked first, yet row 0 comes out first. Each visible cell is followed by
// a tab, the last one included.
TEST(GridView, CopyLeavesOutHiddenColumns)
{
    GridView grid;
    grid.setRecordset(agencies());
    grid.hideIdColumns();
    grid.setColumnHidden(3, true);
    EXPECT_EQ(grid.copyText(), QString()); // nothing selected
    grid.selectRow(2);
    // Adds row 0 to the selection instead of replacing row 2. The index must come from the proxy,
    // since a selection model accepts only indexes of the model it works on.
    grid.selectionModel()->select(grid.proxyModel()->index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grid.copyText(), QStringLiteral("AgencyName\tCity\t\r\n"
                                              "Bethel Pantry\tAvon\t\r\n"
                                              "Bethany House\tCole\t\r\n"));
}

// A mark lasts only while its row is active; an invalid colour means that the row has none.
TEST(GridView, MarkGoesWhenAnotherRowBecomesActive)
{
    GridView grid;
    grid.setRecordset(agencies());
    grid.setActiveRow(1);
    grid.markRow(1);
    EXPECT_EQ(grid.rowMark(1), GridView::kMarkColour);
    grid.setActiveRow(2);
    EXPECT_FALSE(grid.rowMark(1).isValid());
}

// Each test makes its own matcher and gives it a clock that returns now, so pauses are simulated
// without waiting.
class TypeAhead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before a matcher is constructed, since its Threshold is taken from the
        // settings at that point.
        settings::setConfigRoot(m_dir.path());
        // The name first: an unsorted grid searches its first column.
        grid.setRecordset(Recordset::fromRows(
            {QStringLiteral("AgencyName"), QStringLiteral("AgencyID"), QStringLiteral("City")},
            {{"Bethel Pantry", 1, "Avon"},
             {"Alder Kitchen", 2, "Brill"},
             {"Bethany House", 3, "Cole"},
             {"Cedar Shelter", 4, "Avon"}}));
        grid.hideIdColumns();
    }
    // The gap passes before each character, the first included, so it also separates this call
    // from the previous one.
    void type(clsExtendedMatching &m, const QString &text, qint64 gap = 100)
    {
        for (const QChar c : text) {
            now += gap;
            m.ProcessKeypress(grid, c.unicode());
        }
    }
    QString active() const
    {
        return grid.activeRow() < 0 ? QString() : grid.cellText(grid.activeRow(), 0);
    }

    QTemporaryDir m_dir;
    GridView grid;
    qint64 now = 0;
};

TEST_F(TypeAhead, CollectsQuickKeysAndStartsOverAfterAPause)
{
    clsExtendedMatching m(QStringLiteral("quivtest"));
    m.setClock([this] { return now; });
    EXPECT_EQ(m.Threshold, 750);

    // "b" stops at the first match, Bethel Pantry. The next letters still fit that name up to
    // "bETH", and only the final "A" moves on to Bethany House. Case is ignored in matching but
    // kept in searchText.
    type(m, QStringLiteral("b"));
    EXPECT_EQ(active(), QStringLiteral("Bethel Pantry"));
    EXPECT_EQ(grid.rowMark(0), GridView::kMarkColour);
    type(m, QStringLiteral("ETHA"));
    EXPECT_EQ(active(), QStringLiteral("Bethany House"));
    EXPECT_EQ(m.searchText(), QStringLiteral("bETHA"));

    type(m, QStringLiteral("a"), 800); // after the threshold: a new search from the top
    EXPECT_EQ(active(), QStringLiteral("Alder Kitchen"));
    EXPECT_EQ(m.searchText(), QStringLiteral("a"));

    type(m, QStringLiteral("z"), 800); // no match: the active row stays
    EXPECT_EQ(active(), QStringLiteral("Alder Kitchen"));
}

TEST_F(TypeAhead, NavigationKeysClearTheText)
{
    clsExtendedMatching m(QStringLiteral("quivtest"));
    m.setClock([this] { return now; });
    // The text must be empty again before each round: keys are only 100 apart, so anything left
    // over would turn the next "ce" into "cece" and stop the test at the ASSERT.
    for (int key : {38, 40, 37, 39, 9, 27, 8, 34, 33}) {
        type(m, QStringLiteral("ce"));
        ASSERT_EQ(m.searchText(), QStringLiteral("ce"));
        m.ProcessKeycode(key);
        EXPECT_TRUE(m.searchText().isEmpty()) << key;
    }
    type(m, QStringLiteral("ce"));
    m.ProcessKeycode(65);
    EXPECT_EQ(m.searchText(), QStringLiteral("ce"));
    // Characters and key codes arrive through separate methods, and either one can clear the text.
    m.ProcessKeypress(grid, 8);
    EXPECT_TRUE(m.searchText().isEmpty());
}

TEST_F(TypeAhead, SearchesTheSortColumnAndReadsKeyDelay)
{
    settings::saveSetting(QStringLiteral("quivtest"), QStringLiteral("Settings"),
                          QStringLiteral("KeyDelay"), QStringLiteral("2000"));
    clsExtendedMatching m(QStringLiteral("quivtest"));
    m.setClock([this] { return now; });
    EXPECT_EQ(m.Threshold, 2000);
    // With a sort in place the search uses the sorted column: "c" finds Cole in City, not Cedar
    // Shelter in the first column.
    grid.sortByColumn(2, Qt::AscendingOrder); // City
    type(m, QStringLiteral("c"));
    EXPECT_EQ(grid.cellText(grid.activeRow(), 2), QStringLiteral("Cole"));
    // A gap of 1500 is under 2000 but over the default 750, at which "b" would have started a new
    // search and found Brill.
    type(m, QStringLiteral("b"), 1500); // within the longer threshold: "cb" matches nothing
    EXPECT_EQ(grid.cellText(grid.activeRow(), 2), QStringLiteral("Cole"));

    settings::saveSetting(QStringLiteral("quivtest"), QStringLiteral("Settings"),
                          QStringLiteral("KeyDelay"), QStringLiteral("soon"));
    // A setting that is not a number falls back to the default. A new matcher is needed to see it.
    EXPECT_EQ(clsExtendedMatching(QStringLiteral("quivtest")).Threshold, 750);
}

TEST(GridView, SpellsFoldedNamesAsTheStatementDoes)
{
    GridView grid;
    grid.setRecordset(
        Recordset::fromRows({QStringLiteral("connectionname"), QStringLiteral("sysid"),
                             QStringLiteral("Quoted"), QStringLiteral("other")},
                            {{"Main", 1, "x", "y"}}));
    // Result columns are matched to the statement's names without regard to case, and only the
    // captions take its spelling. The keys stay as the recordset has them.
    grid.spellCaptions(QStringLiteral("SELECT ConnectionName, SysID, \"Quoted\", other "
                                      "FROM tblSystem1"));
    EXPECT_EQ(grid.caption(0), QStringLiteral("ConnectionName"));
    EXPECT_EQ(grid.caption(1), QStringLiteral("SysID"));
    EXPECT_EQ(grid.caption(2), QStringLiteral("Quoted"));
    EXPECT_EQ(grid.caption(3), QStringLiteral("other"));
    EXPECT_EQ(grid.columnKey(0), QStringLiteral("connectionname"));
}
