// The batch run frame: items on a worker connection of its own, what the user is told of rows
// left alone, failures, stops and cancels, and the row limit.
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "desk/batch/BatchRun.h"
#include "tests/desk/batch/BatchFixture.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <atomic>

using namespace quiv;
using namespace quiv::desk::batch;
using namespace quiv::test;

namespace {

// The tests share the table test_items: items write to it on the run's worker connection, and the
// tests read it back on the fixture's connection, which sees only committed rows. An insert that
// was rolled back therefore shows up as a missing label.
class BatchFrame : public BatchDb
{
protected:
    // Pid records which database session wrote a row, so a test can tell the worker's writes from
    // those of the fixture's own connection.
    void SetUp() override
    {
        BatchDb::SetUp();
        db.data_db().execute(QStringLiteral("CREATE TABLE test_items (Label text, Pid integer)"));
    }

    // Keys start at 1 because item() uses key - 1 as an index into its letters. A count of 3 gives
    // keys 1 to 3 labelled R-1 to R-3.
    static QList<TickedRow> rowsNamed(int count)
    {
        QList<TickedRow> out;
        for (int i = 1; i <= count; ++i)
            out.append({i, {}, QStringLiteral("R-%1").arg(i)});
        return out;
    }

    // Sets neither a failure joiner nor a row limit; a test that needs one sets it on the copy it
    // gets back.
    static BatchRunDef def(bool goOn)
    {
        BatchRunDef s;
        s.title = QStringLiteral("Test Run");
        s.doing = QStringLiteral("Testing");
        s.records = QStringLiteral("Rows");
        s.goOnAfterFailure = goOn;
        return s;
    }

    // An item that writes its row in a transaction of its own and then ends as told by `how`:
    // 'd' done, 's' skipped, 'l' left alone, 'x' stop, 'f' fail after writing.
    std::function<ItemOutcome(BatchWorker &, const TickedRow &)> item(const QString &how)
    {
        // `how` is captured by value because the returned function is called after the argument's
        // scope has ended.
        return [how](BatchWorker &w, const TickedRow &row) {
            // The text needs one letter for each row, which the caller ensures by making
            // how.size() rows. With "dfls", key 3 reads 'l'.
            const QChar c = how.at(int(row.key) - 1);
            // The insert is committed once perform returns, whatever outcome follows. Skipped,
            // left alone and stopped items therefore leave their rows in the table although they
            // do not count as done.
            perform(w.c(), [&] {
                w.c().execute(QStringLiteral("INSERT INTO test_items SELECT $1, pg_backend_pid()"),
                              {row.label});
                // Thrown inside the transaction and after the insert, so the row is missing
                // afterwards only if the failure really rolled the item back.
                if (c == QLatin1Char('f'))
                    throw DataServerError(5, QStringLiteral("test"), QStringLiteral("broken"));
            });
            // 'f' never gets here, because its exception has already left the function; the
            // default branch serves 'd'.
            switch (c.toLatin1()) {
            case 's':
                return ItemOutcome::Skipped;
            case 'l':
                return ItemOutcome::LeftAlone;
            case 'x':
                return ItemOutcome::Stop;
            default:
                return ItemOutcome::Done;
            }
        };
    }

    // string_agg over no rows gives NULL, and SkipEmptyParts then yields an empty list instead of
    // one empty text, which the case "fd" compares with {}.
    QStringList written()
    {
        const Recordset r = db.data_db().query(
            QStringLiteral("SELECT string_agg(Label, ',' ORDER BY Label) FROM test_items"));
        return r.Fields(0).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
};

TEST_F(BatchFrame, ItemsRunOnTheirOwnConnectionAndTheUserIsToldWhatWasNotDone)
{
    struct Case
    {
        const char *name;
        QString how;
        bool goOn;
        BatchResult::End end;
        // Counts only the items that ended Done: "dfls" commits three rows but has one done.
        int done;
        QStringList written; // a failed item's writing is rolled back
        // All the messages in the order shown, so an extra one fails the case as well. The skipped
        // R-4 of "dfls" is named in none of them.
        QStringList shown;
        Joiner joiner = Joiner::Quote; // of the message of a failure that ends the run
    };
    const QString leftAlone = QStringLiteral(
        "These Rows were changed on another workstation since the list was made, or are being "
        "worked on there, and were left as they are: R-3");
    const QList<Case> cases{
        {"all done", "ddd", false, BatchResult::End::Finished, 3, {"R-1", "R-2", "R-3"}, {}},
        {"a failure, going on",
         "dfls",
         true,
         BatchResult::End::Finished,
         1,
         {"R-1", "R-3", "R-4"},
         {leftAlone, "These Rows could not be done and were left as they were:\n\nR-2: broken"}},
        {"a failure ends the run",
         "dfd",
         false,
         BatchResult::End::Failed,
         1,
         {"R-1"},
         {"5 ' broken",
          "The run stopped at R-2. 1 of 3 Rows were done; the others were left as they were."}},
        {"a failure ends a run that joins its number with an underscore",
         "fd",
         false,
         BatchResult::End::Failed,
         0,
         {},
         {"5 _ broken"},
         Joiner::Underscore},
        {"a refusal ends the run",
         "dxd",
         false,
         BatchResult::End::Stopped,
         1,
         {"R-1", "R-2"},
         {"The run stopped at R-2. 1 of 3 Rows were done; the others were left as they were."}},
    };
    // The session of the fixture's connection, which none of the written rows may carry.
    const qint64 windowPid =
        db.data_db().query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLong();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The labels start again at R-1 in each case, so rows kept from the case before would be
        // taken for this one's.
        db.data_db().execute(QStringLiteral("DELETE FROM test_items"));
        dialogs.clear();
        BatchRunDef d = def(c.goOn);
        d.failureJoiner = c.joiner;
        const BatchResult r =
            runBatch(batchServices(), d, rowsNamed(int(c.how.size())), item(c.how));
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.done, c.done);
        EXPECT_EQ(written(), c.written);
        EXPECT_EQ(dialogs.texts(), c.shown);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM test_items WHERE Pid = $1"),
                         {Variant(windowPid)}),
                  0);
    }
}

TEST_F(BatchFrame, MoreRowsThanTheLimitAreRefusedBeforeAnythingIsDone)
{
    struct Case
    {
        // 200 rows still run and 201 do not, which fixes the limit as inclusive. The number to
        // unselect is the excess: 260 - 200 = 60.
        int rows;
        const char *records;
        QString refusal; // empty: run
    };
    const Case cases[] = {
        {200, "Orders", {}},
        {201, "Orders",
         "Cannot process more than 200 Orders at a time!\r\n\r\nPlease unselect 1 Orders"},
        {260, "Receipts",
         "Cannot process more than 200 Receipts at a time!\r\n\r\nPlease unselect 60 Receipts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        BatchRunDef s = def(false);
        s.records = QString::fromLatin1(c.records);
        s.rowLimit = kRowLimit;
        // Atomic so that the count holds even if the items run on a thread other than the test's.
        std::atomic<int> items{0};
        dialogs.clear();
        const BatchResult r = runBatch(batchServices(), s, rowsNamed(c.rows),
                                       [&](BatchWorker &, const TickedRow &) {
                                           ++items;
                                           return ItemOutcome::Done;
                                       });
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(r.finished());
            EXPECT_EQ(items.load(), c.rows);
            EXPECT_TRUE(dialogs.texts().isEmpty());
        } else {
            EXPECT_EQ(r.end, BatchResult::End::Refused);
            // Not even the first 200 rows are taken: a list over the limit is refused as a whole.
            EXPECT_EQ(items.load(), 0);
            EXPECT_EQ(dialogs.texts(), QStringList{c.refusal});
        }
    }
}

TEST_F(BatchFrame, CancelRollsBackTheItemUnderWayAndKeepsTheOnesBefore)
{
    // The user presses Cancel once the progress dialog shows.
    QTimer user;
    user.setInterval(20);
    // This fires only while runBatch lets events through on this thread. It looks for the dialog
    // every 20 ms, while 40 items sleeping 0.1 s each need at least 4 s, so the click comes long
    // before the last item.
    QObject::connect(&user, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible())
                if (auto *cancel = d->findChild<QPushButton *>())
                    cancel->click();
    });
    user.start();
    dialogs.clear();
    const BatchResult r = runBatch(batchServices(), def(false), rowsNamed(40),
                                   [](BatchWorker &w, const TickedRow &row) {
                                       perform(w.c(), [&] {
                                           w.c().execute(QStringLiteral(
                                                             "INSERT INTO test_items VALUES "
                                                             "($1, 0)"),
                                                         {row.label});
                                           // The sleep follows the insert within the same
                                           // transaction, so a cancel during it finds a row
                                           // written but not committed.
                                           w.c().query(QStringLiteral("SELECT pg_sleep(0.1)"));
                                       });
                                       return ItemOutcome::Done;
                                   });
    EXPECT_EQ(r.end, BatchResult::End::Cancelled);
    // The two bounds rule out a run cancelled before its first commit and one that finished in
    // spite of the click.
    EXPECT_GT(r.done, 0);
    EXPECT_LT(r.done, 40);
    // If the interrupted item's insert had survived, the table would hold one row more than the
    // run counts as done.
    EXPECT_EQ(written().size(), r.done);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Test Run was cancelled. %1 of 40 Rows were done; the "
                                         "others were left as they were.")
                              .arg(r.done)});
}

} // namespace
