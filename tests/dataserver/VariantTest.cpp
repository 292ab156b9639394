/*
 * Checks value conversion and connection string parsing through their results alone, with no
 * database opened. The Variant tests cover number parsing, the split between empty and null, and
 * reading dates from text; the ConnectionString tests cover the parameters handed to libpq and the
 * masking of passwords. The tests share no state, so each can run alone and in any order.
 */
#include "dataserver/Variant.h"
#include "dataserver/ConnectionString.h"

#include <gtest/gtest.h>

using namespace quiv;

TEST(Variant, ValReadsTheLeadingNumber)
{
    // Reading stops at the first character that cannot continue the number, so "1,250" gives 1,
    // but blanks are skipped even between digits, so "1 2 3" gives 123. &H and &O switch to base
    // 16 and 8: 1F is 16 + 15 = 31.
    const struct
    {
        const char *text;
        double expected;
    } rows[] = {
        {"12abc", 12}, {"1,250", 1},      {"  7  ", 7},   {"abc", 0},    {"", 0},
        {"3.5", 3.5},  {"-2.25x", -2.25}, {"1 2 3", 123}, {"1e3", 1000}, {"&H1F", 31},
        {"&O17", 15},  {".5", 0.5},       {"+4", 4},      {"\t9\n", 9},  {"12.", 12},
    };
    for (const auto &r : rows)
        EXPECT_DOUBLE_EQ(valOf(QString::fromUtf8(r.text)), r.expected) << r.text;
}

TEST(Variant, NullAndEmptyDiffer)
{
    const Variant empty;
    const Variant null = Variant::null();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isEmpty());
    EXPECT_NE(empty, null);
    EXPECT_EQ(empty.toString(), QString());
    // QString compares a null string equal to an empty one, so the line above would also pass for
    // ""; only isNull() tells them apart.
    EXPECT_TRUE(empty.toString().isNull());
    EXPECT_TRUE(null.toString().isNull());
    EXPECT_EQ(empty.toLong(), 0);
}

TEST(Variant, DateOrNullIsNullForABlankDate)
{
    EXPECT_TRUE(Variant::dateOrNull(QDateTime()).isNull());
    EXPECT_TRUE(Variant::dateOrNull(QDate()).isNull());
    const QDateTime at = naiveDateTime(QDate(2026, 3, 7), QTime(14, 30));
    EXPECT_EQ(Variant::dateOrNull(at), Variant(at));
    EXPECT_EQ(Variant::dateOrNull(QDate(2026, 3, 7)), Variant(QDate(2026, 3, 7)));
    // A plain day must keep its own type and not become a timestamp at midnight.
    EXPECT_EQ(Variant::dateOrNull(QDate(2026, 3, 7)).type(), Variant::Type::Date);
}

TEST(Variant, ConversionsFollowTheOriginal)
{
    EXPECT_EQ(Variant(true).toLong(), -1);
    EXPECT_EQ(Variant(true).toString(), QStringLiteral("True"));
    EXPECT_EQ(Variant(2.5).toLong(), 2); // half to even, as CLng
    // With 2.5 giving 2, this rules out both truncation (3.5 to 3) and rounding halves up (2.5 to
    // 3).
    EXPECT_EQ(Variant(3.5).toLong(), 4);
    EXPECT_EQ(Variant::currency(2.125).toString(), QStringLiteral("2.125"));
    // The scaled integer counts ten-thousandths: -15000 / 10000 = -1.5.
    EXPECT_EQ(Variant::currencyFromScaled(-15000).toString(), QStringLiteral("-1.5"));
    EXPECT_EQ(Variant(QStringLiteral("2017-09-08")).toDate().date(), QDate(2017, 9, 8));
    EXPECT_EQ(Variant(0.1).toSqlText().toDouble(), 0.1);
}

TEST(Variant, DateTextReadsItsFractionOfASecond)
{
    // Digits past the millisecond are cut, not rounded: .999999 stays at 999 ms and does not carry
    // into the next second. The last two rows hold dots and digits yet must not pass as dates.
    const struct
    {
        const char *text;
        QDateTime expected; // invalid: not a date
    } rows[] = {
        {"2024-02-29 10:00:00.5", QDateTime(QDate(2024, 2, 29), QTime(10, 0, 0, 500), Qt::UTC)},
        {"2024-02-29 10:00:00.12", QDateTime(QDate(2024, 2, 29), QTime(10, 0, 0, 120), Qt::UTC)},
        {"2024-02-29 10:00:00.123", QDateTime(QDate(2024, 2, 29), QTime(10, 0, 0, 123), Qt::UTC)},
        {"2024-02-29 10:00:00.999999",
         QDateTime(QDate(2024, 2, 29), QTime(10, 0, 0, 999), Qt::UTC)},
        {"2024-02-29 10:00:00", QDateTime(QDate(2024, 2, 29), QTime(10, 0), Qt::UTC)},
        {"1.2.2024", {}},
        {"10.5 kg", {}},
    };
    for (const auto &r : rows) {
        const QDateTime d = Variant(QString::fromLatin1(r.text)).toDate();
        EXPECT_EQ(d.isValid(), r.expected.isValid()) << r.text;
        // Invalid dates give empty text on both sides, so those rows pass here too.
        EXPECT_EQ(d.toString(Qt::ISODateWithMs).toStdString(),
                  r.expected.toString(Qt::ISODateWithMs).toStdString());
    }
}

TEST(ConnectionString, MapsTheOriginalKeysToLibpq)
{
    const ConnectionString cs(QStringLiteral(
        "Data Source=db1,5433;Initial Catalog=QUIVData;User ID=clerk;Password=s3cret;"
        "Provider=SQLOLEDB.1;Persist Security Info=False;sslmode=require"));
    EXPECT_EQ(cs.schema(), QStringLiteral("quivdata"));
    const auto params = cs.libpqParams(5);
    auto get = [&](const char *k) {
        for (const auto &p : params)
            if (p.first == k)
                return QString::fromUtf8(p.second);
        // A marker no parameter here holds, so an absent key shows up as such.
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(get("host"), QStringLiteral("db1"));
    EXPECT_EQ(get("port"), QStringLiteral("5433"));
    EXPECT_EQ(get("user"), QStringLiteral("clerk"));
    EXPECT_EQ(get("password"), QStringLiteral("s3cret"));
    EXPECT_EQ(get("sslmode"), QStringLiteral("require"));
    EXPECT_EQ(get("connect_timeout"), QStringLiteral("5"));
    // libpq refuses a connection option it does not know, so provider keys must be dropped, not
    // passed through.
    EXPECT_EQ(get("provider"), QStringLiteral("<none>"));
}

TEST(ConnectionString, MasksEveryPassword)
{
    // Both spellings of the key are masked; the blank before the equals sign stays, while the one
    // after it goes with the value.
    EXPECT_EQ(ConnectionString::masked(
                  QStringLiteral("Data Source=x;PWD=a;User ID=u;password = b;Initial Catalog=c")),
              QStringLiteral("Data Source=x;PWD=****;User ID=u;password =****;Initial Catalog=c"));
}
