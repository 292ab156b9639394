// Captions and value formats of the grids: one home every list uses.
#include "grid/ColumnCaptions.h"
#include "grid/ColumnLook.h"
#include "grid/EditableTreeModel.h"
#include "grid/GridView.h"
#include "grid/RecordsetModel.h"
#include "grid/Spelling.h"
#include "dataserver/PgConnection.h"
#include "tests/fixtures/TestDatabase.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::grid;

namespace {

// Each row goes through shownCaption by itself, with no database. The rows pair up on purpose:
// CoversServiceFees and coversservicefees must both give "Covers Service Fees", the first split at
// its capitals, the second by known words, since it has no capitals to split at.
TEST(ColumnLook, ANameInOneWordIsShownWithItsBlanks)
{
    const struct
    {
        const char *caption;
        const char *shown;
    } cases[] = {
        {"CoversServiceFees", "Covers Service Fees"},
        {"PickedCompleteDate", "Picked Complete Date"},
        {"AgencyID", "Agency ID"},           // a closing abbreviation is a word
        {"OOLViewOnly", "OOL View Only"},    // and so is one that opens the name
        {"Addr1", "Addr1"},                  // digits stay with their word
        {"A2HProdCatName", "A2H Prod Cat Name"},
        {"Detail_Comments", "Detail Comments"},
        {"UPC", "UPC"},                      // capitals only: an abbreviation
        {"productref", "Product Ref"},       // folded by the server: as the tables spell it
        {"onhandweight", "On Hand Weight"},  // an alias no table has: the tables' words
        {"coversservicefees", "Covers Service Fees"},
        {"zzqx", "Zzqx"},                    // no words known: a capital
        {"Qty Per Pallet", "Qty Per Pallet"}, // a caption with blanks is a caption
        {"# of Labels", "# of Labels"},
        {"Deliver/Pick Up Date", "Deliver/Pick Up Date"},
        {"", ""},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong row. The
    // streamed caption tells which row failed.
    for (const auto &c : cases)
        EXPECT_EQ(shownCaption(QString::fromLatin1(c.caption)), QString::fromLatin1(c.shown))
            << c.caption;
}

// The lookup ignores case: "inactive" is found as a flag though it is all lower case. A name that
// no table declares gives Unknown and not a guess such as Text, so a caller can tell "not
// declared" from "declared as text".
TEST(ColumnLook, WhatTheTablesMakeAColumnOfAName)
{
    EXPECT_EQ(declaredKind(QStringLiteral("CoversServiceFees")), DeclaredKind::Flag);
    EXPECT_EQ(declaredKind(QStringLiteral("inactive")), DeclaredKind::Flag);
    EXPECT_EQ(declaredKind(QStringLiteral("InitialGrant")), DeclaredKind::Money);
    EXPECT_EQ(declaredKind(QStringLiteral("ProductName")), DeclaredKind::Text);
    EXPECT_EQ(declaredKind(QStringLiteral("NoSuchColumnAnywhere")), DeclaredKind::Unknown);
}

// The format asks for a look, but the value's own type decides whether it can have it. The number
// 7 under Currency becomes "$7.00", while true under Count stays "True" and "n/a" under Weight
// stays "n/a". Null gives empty text under both Flag and Count.
TEST(ColumnLook, ValuesByFormat)
{
    // The ties use 0.125 and 1234567.125 because binary floating point holds both exactly. They
    // are true halves at two decimals, and rounding half to even would give 0.12 and 1,234,567.12
    // instead of the 0.13 and 1,234,567.13 expected here.
    const struct
    {
        Variant value;
        DisplayFormat format;
        const char *text;
    } cases[] = {
        {Variant::currency(100), DisplayFormat::Currency, "$100.00"},
        {Variant::currency(40.6), DisplayFormat::Currency, "$40.60"},
        {Variant::currency(5000), DisplayFormat::Currency, "$5,000.00"},
        {Variant::currency(1234567.895), DisplayFormat::Currency, "$1,234,567.90"},
        {Variant::currency(0.125), DisplayFormat::Currency, "$0.13"}, // half away from zero
        {Variant::currency(-0.125), DisplayFormat::Currency, "-$0.13"},
        {Variant::currency(-1234.5), DisplayFormat::Currency, "-$1,234.50"},
        {Variant(40.6), DisplayFormat::Currency, "$40.60"}, // a sum of amounts
        {Variant(qint64(7)), DisplayFormat::Currency, "$7.00"},
        {Variant(qint64(1)), DisplayFormat::Flag, "Yes"},
        {Variant(qint64(0)), DisplayFormat::Flag, "No"},
        {Variant(true), DisplayFormat::Flag, "Yes"},
        {Variant(false), DisplayFormat::Flag, "No"},
        {Variant(qint64(2)), DisplayFormat::Flag, "2"}, // no flag: as it is
        {Variant::null(), DisplayFormat::Flag, ""},
        {Variant(qint64(12)), DisplayFormat::Plain, "12"},
        {Variant(12.0), DisplayFormat::Plain, "12"}, // a count without decimals
        {Variant(40.6), DisplayFormat::Weight, "40.60"},
        {Variant(qint64(5000)), DisplayFormat::Weight, "5,000.00"},
        {Variant(1234567.125), DisplayFormat::Weight, "1,234,567.13"}, // half away from zero
        {Variant(-0.125), DisplayFormat::Weight, "-0.13"},
        {Variant(0.004), DisplayFormat::Weight, "0.00"},
        {Variant::currency(12.3456), DisplayFormat::Weight, "12.35"},
        {Variant(QStringLiteral("n/a")), DisplayFormat::Weight, "n/a"}, // no number: as it is
        {Variant(qint64(5000)), DisplayFormat::Count, "5,000"},
        {Variant(1234567.0), DisplayFormat::Count, "1,234,567"},
        {Variant(qint64(-1200)), DisplayFormat::Count, "-1,200"},
        {Variant(qint64(0)), DisplayFormat::Count, "0"},
        {Variant(2.5), DisplayFormat::Count, "2.5"}, // half a case keeps its half
        {Variant(1000.125), DisplayFormat::Count, "1,000.125"},
        {Variant(true), DisplayFormat::Count, "True"}, // no count: as it is
        {Variant::null(), DisplayFormat::Count, ""},
    };
    // The message is the expected text, and some texts, such as "Yes" and "$40.60", belong to two
    // rows. The value and format then have to be looked up in the table above.
    for (const auto &c : cases)
        EXPECT_EQ(formatValue(c.value, c.format), QString::fromLatin1(c.text)) << c.text;
    // The second argument is the number of decimals, and it pads as well as rounds: 100 gets three
    // zeros.
    EXPECT_EQ(moneyText(Variant::currency(100), 3), QStringLiteral("$100.000"));
    // Three places cannot hold 0.1255, so the last digit has to round up. Cutting it off would
    // give $0.125.
    EXPECT_EQ(moneyText(Variant::currency(0.1255), 3), QStringLiteral("$0.126"));
}

// Neither the field's kind nor its name is enough alone. "Quantity" is a Count as Long but Plain
// as String, and a Long is Flag, Count, Weight or Plain depending on its name. A new naming rule
// therefore needs rows for names that merely contain its word, as "Account" contains "count".
TEST(ColumnLook, ColumnsShowByTheirKindAndName)
{
    using K = Recordset::FieldKind;
    const struct
    {
        K kind;
        const char *name;
        DisplayFormat format;
    } cases[] = {
        {K::Currency, "Balance", DisplayFormat::Currency},
        {K::Double, "balance", DisplayFormat::Currency}, // SUM(Balance): numeric, not money
        {K::Double, "UnitWeight", DisplayFormat::Weight},
        {K::Double, "onhandweight", DisplayFormat::Weight},
        {K::Long, "TotalPounds", DisplayFormat::Weight},
        {K::Double, "LBS", DisplayFormat::Weight},
        {K::Long, "Received Qty", DisplayFormat::Count},
        {K::Long, "QtyToReceive", DisplayFormat::Count},
        {K::Double, "sumonhand", DisplayFormat::Count},
        {K::Long, "On Hold", DisplayFormat::Count},
        {K::Long, "Cases", DisplayFormat::Count},
        {K::Long, "CaseCount", DisplayFormat::Count},
        {K::Long, "Pallets", DisplayFormat::Count},
        {K::Long, "Cans", DisplayFormat::Count},
        {K::Long, "QtyID", DisplayFormat::Plain},      // a key counts nothing
        {K::Long, "CountSheetNo", DisplayFormat::Plain}, // nor does a reference
        {K::Long, "AccountID", DisplayFormat::Plain},  // "count" inside a word is no count
        {K::Long, "Account", DisplayFormat::Plain},
        {K::Long, "WeightTypeID", DisplayFormat::Plain},
        {K::Long, "OrderID", DisplayFormat::Plain},
        {K::String, "Quantity", DisplayFormat::Plain}, // text keeps its text
        {K::Long, "coversservicefees", DisplayFormat::Flag}, // a flag is a smallint
        {K::Long, "Quantity", DisplayFormat::Count},
        {K::Long, "Active", DisplayFormat::Flag},
        {K::Boolean, "Picked", DisplayFormat::Flag},
        {K::Date, "LogDate", DisplayFormat::Date},
        {K::String, "Active", DisplayFormat::Plain}, // 'Y'/'N' text keeps its text
    };
    // "Quantity" and "Active" each stand in the table twice with different kinds, so for those two
    // the printed name does not settle which row failed; the expected format does.
    for (const auto &c : cases)
        EXPECT_EQ(defaultFormat(c.kind, QString::fromLatin1(c.name)), c.format) << c.name;
}

// The result maps an alias to the column behind it, so that a renamed column can still be judged
// by its declared name. Only an alias standing directly for a column gets an entry.
TEST(ColumnLook, ColumnsShownUnderOtherNames)
{
    // The statement is only text to be parsed, so its tables need not exist. It mixes a quoted, a
    // bare and a bracketed alias, with and without a table prefix, and puts an AS inside CAST
    // where it names a type and not a column.
    const QHash<QString, QString> sources = aliasSources(QStringLiteral(
        "SELECT l.LogRef, l.RP AS \"Retail Pickup\", LogConfirmed AS Confirmed, "
        "SUM(l.TotalFreight) AS Freight, CASE WHEN x THEN 1 END AS Done, "
        "CAST(n AS integer), d.FoodDrive AS [Food Drive] FROM tblLog l"));
    // The key is the alias in lower case without its quotes. The value keeps the column's own
    // spelling and loses the prefix: l.RP AS "Retail Pickup" is stored as "retail pickup" to "RP".
    EXPECT_EQ(sources.value(QStringLiteral("retail pickup")), QStringLiteral("RP"));
    EXPECT_EQ(sources.value(QStringLiteral("confirmed")), QStringLiteral("LogConfirmed"));
    EXPECT_EQ(sources.value(QStringLiteral("food drive")), QStringLiteral("FoodDrive"));
    // contains() is asked here because value() would return an empty string for a missing key,
    // which looks the same as an entry with an empty source.
    EXPECT_FALSE(sources.contains(QStringLiteral("freight"))); // an expression's name
    EXPECT_FALSE(sources.contains(QStringLiteral("done")));
}

// The models of the lists and of the editable grids show the headers and values so.
class ColumnLookDb : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so each one starts from its own db.
    // The row counts of 1 below rely on tblGrant and tblProduct being empty after this call.
    void SetUp() override { db.useTemplate(test::templates::Kind::Full); }
    test::TestSchemas db;
};

TEST_F(ColumnLookDb, ListsAndGridsShowSpacedHeadersFlagsAndMoney)
{
    // AgencyPooled is not among the inserted columns, yet it is expected to read "No" further
    // down. That holds only if the table fills it with 0 by itself, as a null would show as empty
    // text.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblGrant (GrantRef, GrantName, Balance, CoversServiceFees, InitialGrant) "
        "VALUES ('G1', 'County', 5000, 1, 100)"));
    // The checks below address columns by position, so the order here matters: 2 is the flag, 3
    // and 4 are money, 5 and 6 are names no table column has. The window SUM keeps the single row
    // instead of grouping it.
    const QString sql = QStringLiteral(
        "SELECT GrantID, GrantRef, CoversServiceFees, Balance, InitialGrant, "
        "SUM(Balance) OVER () AS SumBalance, 12 AS onhandweight FROM tblGrant");

    RecordsetModel list;
    list.setRecordset(db.data_db().query(sql));
    // ASSERT stops the test here if the row is missing, since the cell checks below all read row
    // 0.
    ASSERT_EQ(list.rowCount(), 1);
    const auto header = [&](int c) { return list.headerData(c, Qt::Horizontal).toString(); };
    const auto cell = [&](int c) { return list.data(list.index(0, c)).toString(); };
    EXPECT_EQ(header(0), QStringLiteral("Grant ID"));
    EXPECT_EQ(list.caption(0), QStringLiteral("GrantID")); // the key stays for the program
    EXPECT_EQ(header(2), QStringLiteral("Covers Service Fees"));
    EXPECT_EQ(cell(2), QStringLiteral("Yes"));
    // Alignment follows the format too: a flag is centred, while the amount in the next check
    // stands at the right.
    EXPECT_EQ(list.data(list.index(0, 2), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_EQ(list.data(list.index(0, 3), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(cell(3), QStringLiteral("$5,000.00"));
    EXPECT_EQ(cell(4), QStringLiteral("$100.00"));
    EXPECT_EQ(header(5), QStringLiteral("Sum Balance"));
    EXPECT_EQ(header(6), QStringLiteral("On Hand Weight"));
    // The literal 12 is an integer, so its two decimals come from the word "weight" in the alias.
    EXPECT_EQ(cell(6), QStringLiteral("12.00"));

    // Read as a list reads it: a flag under another name is still a flag.
    RecordsetModel loaded;
    // Unlike setRecordset, load is handed the SQL text, and with it the way back from an alias to
    // its column. "Covers Fees" is no declared name; it shows "Yes" and not "1" because
    // CoversServiceFees stands behind it.
    loaded.load(PgConnection::connect(db.dataConnect()),
                QStringLiteral("SELECT GrantRef, CoversServiceFees AS \"Covers Fees\", "
                               "AgencyPooled AS Pooled FROM tblGrant"));
    // The load has to be finished before any cell is read, so the wait comes first and a failed
    // load ends the test.
    ASSERT_TRUE(loaded.waitForLoad());
    EXPECT_EQ(loaded.data(loaded.index(0, 1)).toString(), QStringLiteral("Yes"));
    EXPECT_EQ(loaded.data(loaded.index(0, 2)).toString(), QStringLiteral("No"));

    EditableTreeModel grid;
    // The connection is set before bind, which gets only the SQL. The grid is given a pointer to
    // the fixture's connection, and as a local it is gone before the fixture is.
    grid.setConnection(&db.data_db());
    grid.bind(QStringLiteral("SELECT GrantID, GrantRef, InitialGrant FROM tblGrant"));
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Initial Grant"));
    EXPECT_EQ(grid.data(grid.index(0, 2)).toString(), QStringLiteral("$100.00"));
    // This is called after bind and the next check expects three decimals without binding again,
    // so the setting must also reach rows already in the grid.
    grid.setMoneyDecimals(3); // the setup windows' rates per pound
    EXPECT_EQ(grid.data(grid.index(0, 2)).toString(), QStringLiteral("$100.000"));
}

// A weight and a count show alike on screen, on the printed list and in the editable grids,
// whatever the workstation's region.
TEST_F(ColumnLookDb, ListsPrintsAndGridsShowWeightsAndCountsAlike)
{
    const QLocale before;
    // German writes 5.000 and 40,60, so any text formatted through the default locale would fail
    // the checks below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The default locale belongs to the whole process. The guard puts it back even when an ASSERT
    // leaves the test early, so later tests do not run in German.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblProduct (ProductRef, ProductName, UnitWeight, QtyPerPallet) "
        "VALUES ('P1', 'Canned corn', 40.6, 5000)"));
    // The last column is computed as 40.6 * 5000 = 203000. It has no declared column behind it, so
    // it shows as "203,000.00" by the word Weight in its alias.
    const QString sql = QStringLiteral(
        "SELECT ProductID, ProductRef, UnitWeight, QtyPerPallet, "
        "UnitWeight * QtyPerPallet AS \"Pallet Weight\" FROM tblProduct");

    GridView list;
    list.setRecordset(db.data_db().query(sql));
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.cellText(0, 2), QStringLiteral("40.60"));
    EXPECT_EQ(list.cellText(0, 3), QStringLiteral("5,000"));
    EXPECT_EQ(list.cellText(0, 4), QStringLiteral("203,000.00"));
    // The server assigns the key, so the expected text is built from the cell's own value.
    // QString::number adds no grouping, which is what a key must show.
    EXPECT_EQ(list.cellText(0, 0), QString::number(list.cellValue(0, 0).toLong())); // a key
    const PrintedList printed = list.printedList();
    // mid(2, 2) takes two entries from position 2, here UnitWeight and QtyPerPallet. The same cut
    // is used on captions, rows and alignment, so the three lists must run parallel to the query's
    // columns.
    EXPECT_EQ(printed.captions.mid(2, 2),
              QStringList({QStringLiteral("Unit Weight"), QStringLiteral("Qty Per Pallet")}));
    ASSERT_EQ(printed.rows.size(), 1);
    EXPECT_EQ(printed.rows[0].mid(2, 2),
              QStringList({QStringLiteral("40.60"), QStringLiteral("5,000")}));
    EXPECT_EQ(printed.rightAligned.mid(2, 2), QList<bool>({true, true}));

    EditableTreeModel grid;
    grid.setConnection(&db.data_db());
    grid.bind(QStringLiteral("SELECT ProductID, ProductRef, UnitWeight, QtyPerPallet "
                             "FROM tblProduct"));
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.data(grid.index(0, 2)).toString(), QStringLiteral("40.60"));
    // The display text is grouped, while the same cell under EditRole gives "5000". Both roles
    // have to stay apart, or an editor would open with a comma in the number.
    EXPECT_EQ(grid.data(grid.index(0, 3)).toString(), QStringLiteral("5,000"));
    // The editor gets the value itself, not its grouping.
    EXPECT_EQ(grid.data(grid.index(0, 3), Qt::EditRole).toString(), QStringLiteral("5000"));
}

} // namespace
