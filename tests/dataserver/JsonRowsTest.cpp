/*
 * Passes a set of rows to Postgres as one JSON parameter and checks that a query reads them back
 * unchanged. JsonRows takes its column declarations first and its rows after that; table() then
 * gives the source to select from and json() the parameter behind it. The number given to table()
 * must be the position of json() in the query's parameter list.
 */
#include "dataserver/JsonRows.h"
#include "dataserver/PgConnection.h"
#include "tests/fixtures/CoreTables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quiv;

namespace {

class JsonRowsTest : public ::testing::Test
{
protected:
    quiv::test::TestSchemas db;
};

} // namespace

// What a statement reads back is what was added, value for value, whatever a text holds.
TEST_F(JsonRowsTest, TheStatementReadsBackEveryValueAsAdded)
{
    struct Case
    {
        const char *name;
        qint64 key;
        double amount;
        QString text;
    };
    const QList<Case> cases{
        {"plain", 7, 2.5, QStringLiteral("beans")},
        {"negative and a tenth", -3, -0.1, QStringLiteral("")},
        {"beyond 32 bits, a tiny fraction", 5000000000LL, 1e-7, QStringLiteral("x")},
        {"quotes and a backslash", 0, 1234.5678, QStringLiteral("O'Brien \"Jr\" \\ end")},
        {"a statement's own markers", 1, 0, QStringLiteral("$1 %1 ?; DROP TABLE tblDonor; --")},
        {"line breaks and accents", 2, 19.99, QStringLiteral("Café\nBäckerei\t✓")},
    };
    // The values given to add() follow this column order. Column i carries the row's index,
    // because SQL promises no order without the ORDER BY below; a default QJsonValue is null.
    JsonRows rows({QStringLiteral("i integer"), QStringLiteral("k bigint"),
                   QStringLiteral("a float8"), QStringLiteral("t text"),
                   QStringLiteral("n integer")});
    for (qsizetype i = 0; i < cases.size(); ++i)
        rows.add({qint64(i), cases[i].key, cases[i].amount, cases[i].text, QJsonValue()});
    ASSERT_EQ(rows.size(), cases.size());
    EXPECT_EQ(rows.table(2, QStringLiteral("r")),
              QStringLiteral("json_to_recordset($2::json) AS r(i integer, k bigint, a float8, "
                             "t text, n integer)"));

    PgConnection &c = db.data_db();
    // The JSON is bound as a parameter and not pasted in, so markers such as $1 or %1 inside a
    // text stay plain data.
    Recordset r = c.query(QStringLiteral("SELECT r.i, r.k, r.a, r.t, r.n IS NULL FROM %1 "
                                         "ORDER BY r.i")
                              .arg(rows.table(1, QStringLiteral("r"))),
                          {rows.json()});
    qsizetype read = 0;
    for (; !r.eof(); r.MoveNext(), ++read) {
        // Keeps the index below in range if more rows come back than were added.
        ASSERT_LT(read, cases.size());
        const Case &k = cases[read];
        SCOPED_TRACE(k.name);
        EXPECT_EQ(r.Fields(0).toLong(), read);
        EXPECT_EQ(r.Fields(1).toLong(), k.key);
        EXPECT_EQ(r.Fields(2).toDouble(), k.amount);
        EXPECT_EQ(r.Fields(3).toString(), k.text);
        EXPECT_TRUE(r.Fields(4).toBool()) << "a null value reads as NULL";
    }
    // Catches missing rows: with none returned the loop body would not run at all.
    EXPECT_EQ(read, cases.size());
}

TEST_F(JsonRowsTest, NoRowsAreAnEmptyTable)
{
    const JsonRows none({QStringLiteral("id integer")});
    EXPECT_TRUE(none.isEmpty());
    // json() must be valid JSON even with no rows, since an empty string would fail the ::json
    // cast.
    EXPECT_EQ(db.data_db()
                  .query(QStringLiteral("SELECT count(*) FROM %1")
                             .arg(none.table(1, QStringLiteral("u"))),
                         {none.json()})
                  .Fields(0)
                  .toLong(),
              0);
}
