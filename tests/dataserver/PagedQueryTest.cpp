/*
 * Runs paged reads and statement cancels against a live PostgreSQL session. The paging tests share
 * a table of 25 rows and one reader connection, both set up before each test. They check what a
 * read leaves behind as well as its rows: transaction depth 0, and a connection that still
 * answers. The canceller tests open their own schemas and connection, because they interrupt or
 * abort the session and then ask it for a plain 7.
 */
#include "dataserver/PagedQuery.h"
#include "dataserver/DataServerError.h"
#include "tests/fixtures/TestDatabase.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace quiv;

namespace {

class PagedQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.data_db().execute(
            QStringLiteral("CREATE TABLE tblRows AS SELECT g AS RowID, 'Row ' || g AS Name "
                           "FROM generate_series(1, 25) g"));
        reader = PgConnection::connect(db.dataConnect());
    }

    test::TestSchemas db;
    std::shared_ptr<PgConnection> reader;
};

} // namespace

TEST_F(PagedQueries, ReadsEveryRowOnceInPagesAndFreesTheConnection)
{
    QList<int> sizes;
    QList<qint64> ids;
    {
        // The inner block bounds the query's life, so the checks below it run after its
        // destructor.
        PagedQuery q(*reader, QStringLiteral("SELECT RowID, Name FROM tblRows ORDER BY RowID"));
        // 25 rows in tens give 10, 10 and 5. The short page must already set atEnd(), or a fourth
        // size of 0 would be added.
        while (!q.atEnd()) {
            const Recordset page = q.fetch(10);
            sizes.append(page.RecordCount());
            ASSERT_EQ(page.FieldCount(), 2);
            // PostgreSQL folds the unquoted alias Name to lower case.
            EXPECT_EQ(page.FieldName(1), QStringLiteral("name"));
            for (int i = 0; i < page.RecordCount(); ++i)
                ids.append(page.value(i, 0).toLong());
        }
        EXPECT_EQ(q.fetch(10).RecordCount(), 0);
    }
    EXPECT_EQ(sizes, (QList<int>{10, 10, 5}));
    ASSERT_EQ(ids.size(), 25);
    EXPECT_EQ(ids.first(), 1);
    EXPECT_EQ(ids.last(), 25);
    // Cursor closed, transaction ended: the connection takes any statement again.
    EXPECT_EQ(reader->transactionDepth(), 0);
    EXPECT_EQ(reader->query(QStringLiteral("SELECT count(*) FROM pg_cursors")).Fields(0).toLong(),
              0);
}

TEST_F(PagedQueries, AStatementNoCursorCanHoldRunsWholeAndAFaultyOneRaises)
{
    // Several statements: the last one's rows are the one page.
    PagedQuery several(*reader,
                       QStringLiteral("SELECT 1; SELECT RowID FROM tblRows WHERE RowID < 4"));
    // The page size of 2 does not apply here: all 3 rows come at once.
    EXPECT_EQ(several.fetch(2).RecordCount(), 3);
    EXPECT_TRUE(several.atEnd());

    // The constructor itself raises. No destructor runs for such an object, so the constructor
    // must also end the transaction it began.
    EXPECT_THROW(PagedQuery(*reader, QStringLiteral("SELECT * FROM tblNowhere")), DataServerError);
    EXPECT_EQ(reader->transactionDepth(), 0);
    EXPECT_EQ(reader->query(QStringLiteral("SELECT count(*) FROM tblRows")).Fields(0).toLong(), 25);
}

TEST_F(PagedQueries, AClosedReadLeavesNoCursorBehind)
{
    {
        PagedQuery q(*reader, QStringLiteral("SELECT * FROM tblRows"));
        EXPECT_EQ(q.fetch(5).RecordCount(), 5);
    } // ends early
    EXPECT_EQ(reader->transactionDepth(), 0);
    PagedQuery again(*reader, QStringLiteral("SELECT * FROM tblRows"));
    EXPECT_EQ(again.fetch(100).RecordCount(), 25);
}

TEST(Canceller, StopsTheRunningStatementFromAnotherThread)
{
    test::TestSchemas db;
    auto c = PgConnection::connect(db.dataConnect());
    // Taken before the thread starts and copied into it, so the thread never touches the
    // connection object.
    const auto cancel = c->canceller();
    std::unique_ptr<QThread> canceller(QThread::create([cancel] {
        // The pause lets pg_sleep get under way before the cancel is sent.
        QThread::msleep(200);
        cancel();
    }));
    canceller->start();
    QElapsedTimer clock;
    clock.start();
    try {
        c->execute(QStringLiteral("SELECT pg_sleep(30)"));
        ADD_FAILURE() << "the statement ran to its end";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("57014"));
    }
    // A QThread must have finished before it is destroyed.
    canceller->wait();
    EXPECT_LT(clock.elapsed(), 10000);
    // The session goes on.
    EXPECT_EQ(c->query(QStringLiteral("SELECT 7")).Fields(0).toLong(), 7);
}

TEST(Canceller, SettlingEndsTheTransactionACancelLeftAborted)
{
    test::TestSchemas db;
    auto c = PgConnection::connect(db.dataConnect());
    // As when the cancel lands on the clean-up's ROLLBACK: no transaction of ours is open, yet
    // the session's one is aborted.
    c->execute(QStringLiteral("BEGIN"));
    EXPECT_THROW(c->execute(QStringLiteral("SELECT 1/0")), DataServerError);
    ASSERT_EQ(c->transactionDepth(), 0);
    c->settleAfterCancel();
    EXPECT_EQ(c->query(QStringLiteral("SELECT 7")).Fields(0).toLong(), 7);
    // A settled session that was idle stays as it was.
    c->settleAfterCancel();
    EXPECT_EQ(c->query(QStringLiteral("SELECT count(*) FROM pg_cursors")).Fields(0).toLong(), 0);
}
