#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "tests/fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

using namespace quiv;

namespace {

class Transactions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c.open(db.dataConnect());
        c.execute(QStringLiteral("CREATE TABLE tblT (ID integer PRIMARY KEY, Qty integer)"));
    }
    qint64 count(const QString &where = QStringLiteral("true"))
    {
        return db.data_db()
            .query(QStringLiteral("SELECT count(*) FROM tblT WHERE ") + where)
            .Fields(0)
            .toLong();
    }
    void put(PgConnection &on, int id)
    {
        on.execute(QStringLiteral("INSERT INTO tblT VALUES (%1, 0)").arg(id));
    }
    // A statement that the server fails with the SQLSTATE given.
    static QString raising(const char *state)
    {
        return QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'refused' USING ERRCODE = '%1'; END $$")
            .arg(QLatin1String(state));
    }

    quiv::test::TestSchemas db;
    PgConnection c;
};

} // namespace

TEST_F(Transactions, NestedStepThatFailsLeavesTheOuterOneUsable)
{
    {
        Transaction outer(c);
        put(c, 1);
        try {
            Transaction step(c);
            EXPECT_FALSE(step.isOutermost());
            put(c, 2);
            put(c, 1); // duplicate key
            step.commit();
            FAIL() << "the duplicate key was taken";
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::UniqueViolation);
        }
        // The caller decided to go on: the outer unit still works and keeps its own rows.
        put(c, 3);
        {
            Transaction kept(c);
            put(c, 4);
            kept.commit();
        }
        {
            Transaction dropped(c); // left without commit: only its own row goes
            put(c, 5);
        }
        outer.commit();
    }
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(count(QStringLiteral("ID IN (1, 3, 4)")), 3);
    EXPECT_EQ(c.transactionDepth(), 0);
}

// Savepoints ride with the next statement, over every way a statement goes out.
TEST_F(Transactions, SavepointsCostNoStatementOfTheirOwnAndStillUndoTheirStep)
{
    const QString insert = QStringLiteral("INSERT INTO tblT VALUES ($1, 0)");
    {
        Transaction outer(c);
        const qint64 before = c.statementCount();
        perform(c, [&] {
            c.executePrepared(insert, {1});
            perform(c, [&] { c.execute(insert, {2}); });
            perform(c, [] {}); // sends nothing at all
        });
        EXPECT_EQ(c.statementCount() - before, 2);
        try {
            perform(c, [&] {
                c.executePrepared(insert, {5});
                perform(c, [&] { c.executePrepared(insert, {1}); }); // duplicate key
            });
            FAIL() << "the duplicate key was taken";
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::UniqueViolation);
        }
        EXPECT_EQ(c.queryPrepared(QStringLiteral("SELECT count(*) FROM tblT")).Fields(0).toLong(),
                  2);
        try {
            perform(c, [&] {
                perform(c, [] {});
                c.executePrepared(insert, {6});
                throw DataServerError(0, QStringLiteral("test"), QStringLiteral("given up"));
            });
        } catch (const DataServerError &) {}
        // A step whose first statement fails while it is prepared still rolls back to its own
        // savepoint, not the whole transaction.
        EXPECT_THROW(
            perform(c, [&] { c.executePrepared(QStringLiteral("SELECT * FROM tblNone")); }),
            DataServerError);
        {
            Transaction dropped(c); // never sent a statement: nothing to undo
        }
        put(c, 3);
        outer.commit();
    }
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(count(QStringLiteral("ID IN (1, 2, 3)")), 3);
    EXPECT_EQ(c.transactionDepth(), 0);
}

// Work whose rows nobody reads goes with the next statement or with the COMMIT; a step that rolls
// back drops what it queued, and a failure of the work fails its whole operation.
TEST_F(Transactions, WorkSentWithTheNextStatementKeepsItsPlaceAndItsFailure)
{
    const QString insert = QStringLiteral("INSERT INTO tblT VALUES (%1, 0)");
    const auto rows = [&] {
        return c.query(QStringLiteral("SELECT count(*) FROM tblT")).Fields(0).toLong();
    };
    perform(c, [&] { c.executeWithNext(insert.arg(1)); }); // nothing else sent: the COMMIT takes it
    EXPECT_EQ(count(), 1);
    perform(c, [&] {
        c.executeWithNext(insert.arg(2));
        try {
            perform(c, [&] {
                c.executeWithNext(insert.arg(3));
                throw DataServerError(0, QStringLiteral("test"), QStringLiteral("given up"));
            });
        } catch (const DataServerError &) {}
        EXPECT_EQ(rows(), 2); // the next statement sees what went before it
    });
    EXPECT_EQ(count(), 2);
    for (const bool readAfter : {true, false}) {
        try {
            perform(c, [&] {
                put(c, 4);
                c.executeWithNext(insert.arg(1)); // duplicate key
                if (readAfter)
                    rows();
            });
            FAIL() << "the duplicate key was taken";
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::UniqueViolation);
        }
        EXPECT_EQ(c.transactionDepth(), 0);
        EXPECT_EQ(count(), 2);
    }
    c.executeWithNext(insert.arg(5)); // outside a transaction: at once
    EXPECT_EQ(rows(), 3);
}

TEST_F(Transactions, BatchRunsItsStatementsInOrderAndStopsAtTheFirstFailure)
{
    const QString insert = QStringLiteral("INSERT INTO tblT VALUES ($1, $2)");
    const QString total = QStringLiteral("SELECT count(*), sum(Qty) FROM tblT");
    const auto prepared = [&] {
        return c.query(QStringLiteral("SELECT count(*) FROM pg_prepared_statements"))
            .Fields(0)
            .toLong();
    };
    {
        Transaction outer(c);
        // Each statement sees the ones before it; the last one's rows come back.
        Recordset r = c.queryPreparedBatch({{insert, {1, 10}}, {insert, {2, 20}}, {total, {}}});
        EXPECT_EQ(r.Fields(0).toLong(), 2);
        EXPECT_EQ(r.Fields(1).toLong(), 30);
        EXPECT_EQ(prepared(), 2);

        // Inside a step: the failing statement is named, the one after it never runs, and the
        // step's savepoint (sent in the same round trip) undoes the one before it.
        try {
            perform(c, [&] {
                c.queryPreparedBatch({{insert, {3, 30}},
                                      {insert, {1, 0}}, // duplicate key
                                      {QStringLiteral("UPDATE tblT SET Qty = 0"), {}}});
            });
            FAIL() << "the duplicate key was taken";
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::UniqueViolation);
            EXPECT_EQ(e.statement(), insert);
        }
        // A new statement given twice is prepared once.
        const QString above = QStringLiteral("SELECT count(*), sum(Qty) FROM tblT WHERE ID > $1");
        r = c.queryPreparedBatch({{above, {0}}, {above, {0}}});
        EXPECT_EQ(r.Fields(0).toLong(), 2);
        EXPECT_EQ(r.Fields(1).toLong(), 30);

        // A statement the server cannot prepare is not kept as prepared.
        EXPECT_THROW(c.queryPreparedBatch(
                         {{QStringLiteral("SELECT * FROM tblNone"), {}}, {insert, {4, 40}}}),
                     DataServerError);
        EXPECT_EQ(c.transactionDepth(), 1);
        outer.rollback();
    }
    EXPECT_EQ(count(), 0);
    const qint64 kept = prepared();
    c.queryPreparedBatch({{insert, {5, 1}}, {QStringLiteral("SELECT * FROM tblT"), {}}});
    EXPECT_EQ(prepared(), kept + 1);
    EXPECT_EQ(count(), 1);
}

TEST_F(Transactions, AFailurePassedOverInsideCannotBeCommitted)
{
    Transaction tx(c);
    put(c, 1);
    EXPECT_THROW(put(c, 1), DataServerError); // caught here, but the unit is no longer whole
    try {
        tx.commit();
        FAIL() << "a unit with a failed statement committed";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("25P02"));
    }
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(c.transactionDepth(), 0);
    put(c, 2); // the connection goes on
    EXPECT_EQ(count(), 1);
}

TEST_F(Transactions, PerformRetriesASerializationFailureOnceAndSucceeds)
{
    int runs = 0;
    const int result = perform(c, [&] {
        ++runs;
        put(c, 1);
        if (runs == 1)
            c.execute(raising("40001"));
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(count(), 1); // the first run's row went with its rollback
}

TEST_F(Transactions, PerformNeverRetriesInsideAnOuterTransactionNorOtherFailures)
{
    int runs = 0;
    {
        Transaction outer(c);
        put(c, 1);
        try {
            perform(c, [&] {
                ++runs;
                put(c, 2);
                c.execute(raising("40001"));
            });
            FAIL();
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::Retryable);
        }
        EXPECT_EQ(runs, 1);
        put(c, 3); // rolled back to its savepoint only
        outer.commit();
    }
    EXPECT_EQ(count(QStringLiteral("ID IN (1, 3)")), 2);
    EXPECT_EQ(count(), 2);

    runs = 0;
    EXPECT_THROW(perform(c,
                         [&] {
                             ++runs;
                             c.execute(raising("23514"));
                         }),
                 DataServerError);
    EXPECT_EQ(runs, 1);
}

TEST_F(Transactions, PerformRunsADeadlockedOperationAgain)
{
    put(c, 1);
    put(c, 2);
    PgConnection other;
    other.open(db.dataConnect());
    const qint64 otherPid =
        other.query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLong();

    // Each connection takes one row, then the other's: the server breaks the deadlock by failing
    // one of them, which runs its operation again once the other has committed.
    std::atomic<int> runs{0};
    auto operation = [&](PgConnection &on, int first, int second, bool waitForOther) {
        perform(on, [&] {
            ++runs;
            on.execute(QStringLiteral("UPDATE tblT SET Qty = Qty + 1 WHERE ID = %1").arg(first));
            if (std::exchange(waitForOther, false)) {
                // Until the other connection waits for our row.
                for (int i = 0; i < 3000; ++i) {
                    if (on.query(QStringLiteral("SELECT count(*) FROM pg_locks "
                                                "WHERE pid = %1 AND NOT granted")
                                     .arg(otherPid))
                            .Fields(0)
                            .toLong()
                        > 0)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
            on.execute(QStringLiteral("UPDATE tblT SET Qty = Qty + 1 WHERE ID = %1").arg(second));
        });
    };
    std::exception_ptr failure;
    std::thread t([&] {
        try {
            // Takes row 2 once this side holds row 1.
            for (int i = 0; i < 3000; ++i) {
                if (other
                        .query(QStringLiteral("SELECT Qty FROM tblT WHERE ID = 1 FOR UPDATE "
                                              "SKIP LOCKED"))
                        .eof())
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            operation(other, 2, 1, false);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    operation(c, 1, 2, true);
    t.join();
    if (failure)
        std::rethrow_exception(failure);
    // Two operations, at least one run again; the rerun can meet the other once more and be run a
    // third time, but each operation commits exactly once.
    EXPECT_GE(runs.load(), 3);
    EXPECT_EQ(db.data_db().query(QStringLiteral("SELECT sum(Qty) FROM tblT")).Fields(0).toLong(),
              4);
}

// Work queued for after the commit runs once the outermost COMMIT is in, outside the transaction;
// a rollback drops it, a nested step's rollback only what that step queued; a retried operation
// queues it once more, so it runs once.
TEST_F(Transactions, AfterCommitWorkWaitsForTheOutermostCommitAndGoesWithARollback)
{
    QStringList ran;
    auto later = [&](const char *what) {
        c.afterCommit([&, what] {
            EXPECT_EQ(c.transactionDepth(), 0) << what;
            ran << QLatin1String(what);
        });
    };

    later("outside");
    EXPECT_EQ(ran, QStringList{QStringLiteral("outside")}); // at once
    ran.clear();

    {
        Transaction outer(c);
        later("outer");
        {
            Transaction kept(c);
            put(c, 1);
            later("kept step");
            kept.commit();
        }
        {
            Transaction dropped(c);
            later("dropped step");
            dropped.rollback();
        }
        {
            Transaction sent(c);
            put(c, 2);
            later("failed step");
            EXPECT_THROW(put(c, 1), DataServerError);
        } // rolled back to its savepoint
        EXPECT_TRUE(ran.isEmpty());
        outer.commit();
    }
    EXPECT_EQ(ran, (QStringList{QStringLiteral("outer"), QStringLiteral("kept step")}));
    ran.clear();

    {
        Transaction outer(c);
        {
            Transaction step(c);
            later("step of a rolled-back whole");
            step.commit();
        }
    }
    EXPECT_TRUE(ran.isEmpty());

    int runs = 0;
    perform(c, [&] {
        later("retried");
        if (++runs == 1)
            c.execute(raising("40P01"));
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(ran, QStringList{QStringLiteral("retried")});
}

// Work after the commit that fails is raised to the committer once the rest has run, and never
// runs the committed operation again.
TEST_F(Transactions, AfterCommitFailuresAreRaisedButNotRetried)
{
    int runs = 0, second = 0;
    try {
        perform(c, [&] {
            ++runs;
            put(c, 1);
            c.afterCommit([] {
                throw DataServerError(0, QStringLiteral("test"), QStringLiteral("late"),
                                      QStringLiteral("40001"));
            });
            c.afterCommit([&] { ++second; });
        });
        FAIL() << "the late failure was swallowed";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.description(), QStringLiteral("late"));
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(c.transactionDepth(), 0);
}
