// This program is linked as the desktop programs are: libpq through
// dataserver/ClientLibraryOnDemand.cpp, loaded with the first session.
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "tests/fixtures/CoreTables.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <thread>

using namespace quiv;

namespace {

bool clientLibraryLoaded()
{
    void *handle = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Taken before main(), whatever the order the cases run in.
const bool g_loadedAtStart = clientLibraryLoaded();

} // namespace

TEST(ClientLibraryOnDemand, LoadsWithTheFirstSessionsOpenedFromTwoThreadsAtOnce)
{
    EXPECT_FALSE(g_loadedAtStart);
    // The sessions opened ahead and the window thread may be first at the same time.
    const QString connect = test::databaseConnectString(QStringLiteral("postgres"));
    std::shared_ptr<PgConnection> a, b;
    std::thread worker([&] { a = PgConnection::connect(connect); });
    b = PgConnection::connect(connect);
    worker.join();
    ASSERT_TRUE(a && a->isOpen());
    ASSERT_TRUE(b && b->isOpen());
    EXPECT_TRUE(clientLibraryLoaded());
    EXPECT_EQ(a->query(QStringLiteral("SELECT 6 * 7")).Fields(0).toLong(), 42);
    EXPECT_EQ(b->query(QStringLiteral("SELECT 'b'")).Fields(0).toString(), QStringLiteral("b"));
}

TEST(ClientLibraryOnDemand, EveryKindOfStatementReachesTheServer)
{
    test::TestSchemas db;
    test::createCoreTables(db);
    PgConnection &c = db.data_db();

    c.execute(QStringLiteral("CREATE TABLE tblOnDemand (ID integer PRIMARY KEY, Name text)"));
    EXPECT_EQ(c.execute(QStringLiteral("INSERT INTO tblOnDemand VALUES ($1, $2), ($3, $4)"),
                        {Variant(1), Variant(QStringLiteral("one")), Variant(2),
                         Variant(QStringLiteral("two"))}),
              2);
    EXPECT_EQ(
        c.queryPrepared(QStringLiteral("SELECT Name FROM tblOnDemand WHERE ID = $1"), {Variant(2)})
            .Fields(0)
            .toString(),
        QStringLiteral("two"));
    EXPECT_EQ(c.copyIn(QStringLiteral("COPY tblOnDemand (ID, Name) FROM STDIN"),
                       {{Variant(3), Variant(QStringLiteral("three"))}, {Variant(4), Variant()}}),
              2);

    // Several prepared statements in one round trip.
    const QList<Recordset> each = c.queryPreparedEach(
        {{QStringLiteral("SELECT count(*) FROM tblOnDemand"), {}},
         {QStringLiteral("SELECT Name FROM tblOnDemand WHERE ID = $1"), {Variant(3)}}});
    ASSERT_EQ(each.size(), 2);
    EXPECT_EQ(each[0].Fields(0).toLong(), 4);
    EXPECT_EQ(each[1].Fields(0).toString(), QStringLiteral("three"));

    // Where each column comes from.
    QList<ColumnInfo> columns;
    const Recordset described = c.queryDescribed(
        QStringLiteral("SELECT ID, Name, 1 AS Computed FROM tblOnDemand ORDER BY ID"), {}, columns);
    EXPECT_EQ(described.RecordCount(), 4);
    ASSERT_EQ(columns.size(), 3);
    EXPECT_NE(columns[1].tableOid, 0u);
    EXPECT_EQ(columns[1].tableColumn, 2);
    EXPECT_EQ(columns[2].tableOid, 0u);

    // The server's refusal, and the session goes on.
    EXPECT_THROW(c.execute(QStringLiteral("INSERT INTO tblOnDemand VALUES (1, 'again')")),
                 DataServerError);
    EXPECT_EQ(c.query(QStringLiteral("SELECT count(*) FROM tblOnDemand")).Fields(0).toLong(), 4);

    // A cancel with nothing running, and a role password made by the library.
    c.canceller()();
    c.settleAfterCancel();
    EXPECT_TRUE(c.encryptRolePassword(QStringLiteral("clerk"), QStringLiteral("secret"))
                    .startsWith(QStringLiteral("SCRAM-SHA-256$")));
    EXPECT_EQ(c.query(QStringLiteral("SELECT 1")).Fields(0).toLong(), 1);
}
