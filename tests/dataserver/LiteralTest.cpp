/*
 * Pins the exact text of the SQL fragments that clsDataServer and the sql helpers build, along
 * with the GUID form and the email check. No test here opens a connection; the results are
 * compared as plain values.
 */
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace quiv;

TEST(Literals, SqlMembersProducePostgresForms)
{
    clsDataServer ds;
    EXPECT_EQ(ds.SQLIif("Qty > 0", "1", "0"),
              QStringLiteral("(CASE WHEN Qty > 0 THEN 1 ELSE 0 END)"));
    // The pieces are put in unchecked, so empty ones leave just the keywords and their blanks.
    EXPECT_EQ(ds.SQLIif("", "", ""), QStringLiteral("(CASE WHEN  THEN  ELSE  END)"));
    EXPECT_EQ(ds.SQLDate(QDate(2017, 9, 8)), QStringLiteral("'2017-09-08'"));
    EXPECT_EQ(ds.SQLDate(naiveDateTime(QDate(2017, 9, 8), QTime(18, 48, 19)), true),
              QStringLiteral("'2017-09-08 18:48:19'"));
    EXPECT_EQ(ds.SQLFormat("SumPCost", "Money"),
              QStringLiteral("ROUND(CAST(SumPCost AS NUMERIC), 2)"));
    // Format and part names are case-sensitive: "money" gives an empty string, not an error, and
    // so does "Minute" below.
    EXPECT_EQ(ds.SQLFormat("SumPCost", "money"), QString());
    EXPECT_EQ(ds.SQLHourMin("EnteredDate", "MINUTE"),
              QStringLiteral("CAST(EXTRACT(MINUTE FROM EnteredDate) AS INTEGER)"));
    EXPECT_EQ(ds.SQLHourMin("EnteredDate", "Minute"), QString());
    EXPECT_EQ(ds.SQLBoolean(true), 1);
    EXPECT_EQ(ds.SQLBoolean(false), 0);
    EXPECT_EQ(ds.SQLBit("Active"), QStringLiteral("Active*-1"));
    EXPECT_EQ(ds.SQLTitle("Total Cost"), QStringLiteral("\"Total Cost\""));
    EXPECT_EQ(ds.SQLText("O'Brien"), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(sql::number(1234.5), QStringLiteral("1234.5"));
}

TEST(Literals, ComposePutsPiecesInOnePass)
{
    struct Row
    {
        const char *pattern;
        QStringList pieces;
        const char *expected;
    };
    // In the last row %10 is read as marker ten, not as marker one followed by a 0, so it takes
    // "j" while %2 takes "b". A %0 or a lone % is left as it stands, and so is $1.
    const Row rows[] = {
        {"SELECT %1 FROM %2", {"a", "t"}, "SELECT a FROM t"},
        {"%1 = %1 + $1", {"n"}, "n = n + $1"},
        // A piece holding a marker is not filled again; a marker without its piece stays.
        {"WHERE %1 AND %2", {"x LIKE '%2%'", "y"}, "WHERE x LIKE '%2%' AND y"},
        {"%1 %3 %0 %", {"a"}, "a %3 %0 %"},
        {"%10,%2", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, "j,b"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(sql::compose(QString::fromLatin1(r.pattern), r.pieces),
                  QString::fromLatin1(r.expected))
            << r.pattern;
    EXPECT_EQ(sql::placeholder(12), QStringLiteral("$12"));
}

TEST(Literals, CreateGuidGivesRegistryForm)
{
    clsDataServer ds;
    const QString a = ds.CreateGUID(), b = ds.CreateGUID();
    static const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    // 32 hex digits, 4 hyphens and 2 braces.
    EXPECT_EQ(a.size(), 38);
    EXPECT_NE(a, b);
}

TEST(Literals, ValidEmail)
{
    clsDataServer ds;
    const struct
    {
        const char *text;
        bool ok;
    } rows[] = {
        {"a@b.c", true},     {"a@b.c.", true},     {".a.@b.c", true},  {"", false},
        {"@b.c", false},     {"a@host", false},    {"a@b.", false},    {"a@.b.c", false},
        {"a..b@c.d", false}, {"a b@c.d", false},   {"a@b@c.d", false}, {"o'b@c.d", false},
        {"a+b@c.d", false},  {"\"a\"@b.c", false}, {"ü@b.c", true},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ds.ValidEmail(QString::fromUtf8(r.text)), r.ok) << r.text;
}
