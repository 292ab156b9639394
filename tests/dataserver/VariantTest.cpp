#include "dataserver/Variant.h"
#include "dataserver/ConnectionString.h"

#include <gtest/gtest.h>

using namespace quiv;

TEST(Variant, ValReadsTheLeadingNumber)
{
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
    EXPECT_EQ(empty.toLong(), 0);
}

TEST(Variant, ConversionsFollowTheOriginal)
{
    EXPECT_EQ(Variant(true).toLong(), -1);
    EXPECT_EQ(Variant(true).toString(), QStringLiteral("True"));
    EXPECT_EQ(Variant(2.5).toLong(), 2); // half to even, as CLng
    EXPECT_EQ(Variant(3.5).toLong(), 4);
    EXPECT_EQ(Variant::currency(2.125).toString(), QStringLiteral("2.125"));
    EXPECT_EQ(Variant::currencyFromScaled(-15000).toString(), QStringLiteral("-1.5"));
    EXPECT_EQ(Variant(QStringLiteral("2017-09-08")).toDate().date(), QDate(2017, 9, 8));
    EXPECT_EQ(Variant(0.1).toSqlText().toDouble(), 0.1);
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
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(get("host"), QStringLiteral("db1"));
    EXPECT_EQ(get("port"), QStringLiteral("5433"));
    EXPECT_EQ(get("user"), QStringLiteral("clerk"));
    EXPECT_EQ(get("password"), QStringLiteral("s3cret"));
    EXPECT_EQ(get("sslmode"), QStringLiteral("require"));
    EXPECT_EQ(get("connect_timeout"), QStringLiteral("5"));
    EXPECT_EQ(get("provider"), QStringLiteral("<none>"));
}

TEST(ConnectionString, MasksEveryPassword)
{
    EXPECT_EQ(ConnectionString::masked(
                  QStringLiteral("Data Source=x;PWD=a;User ID=u;password = b;Initial Catalog=c")),
              QStringLiteral("Data Source=x;PWD=****;User ID=u;password =****;Initial Catalog=c"));
}
