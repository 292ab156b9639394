/*
 * Checks the record locks that workstations take on a table name and up to two key parts, kept as
 * rows of tblRecordLocks. RecordLockAdd either adds a row or refuses and writes the holder's name
 * into the caller's user variable; RecordLockRemove deletes by whichever of table, user and key
 * are given. The later tests cover what goes wrong: several stations asking at once, a holder
 * whose session has died, and a release that fails and has to be made up for.
 */
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/DataServerTest.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

using namespace quiv;

namespace {

class RecordLocks : public quiv::test::CoreDataServerTest
{
protected:
    // The user is taken by value because RecordLockAdd may overwrite it with the holder's name.
    // That copy is handed out through holder when the caller wants it.
    bool lock(QString user, const QString &k1, const QString &k2 = {}, QString *holder = nullptr)
    {
        const bool ok = ds.RecordLockAdd(QStringLiteral("tblOrder"), user, k1, k2).toBool();
        if (holder)
            *holder = user;
        return ok;
    }
    qint64 locks()
    {
        return db.data_db()
            .query(QStringLiteral("SELECT count(*) FROM tblRecordLocks"))
            .Fields(0)
            .toLong();
    }
};

} // namespace

TEST_F(RecordLocks, TakingAndReportingTheHolder)
{
    EXPECT_TRUE(lock(QStringLiteral("ann"), QStringLiteral("12")));
    Recordset r = db.data_db().query(QStringLiteral("SELECT * FROM tblRecordLocks"));
    EXPECT_EQ(r.Fields(QStringLiteral("TableName")).toString(), QStringLiteral("tblOrder"));
    EXPECT_EQ(r.Fields(QStringLiteral("UserName")).toString(), QStringLiteral("ann"));
    // A key part that was not given reads back as empty text.
    EXPECT_EQ(r.Fields(QStringLiteral("KeyField2")).toString(), QString());
    EXPECT_EQ(r.Fields(QStringLiteral("DateLocked")).type(), Variant::Type::Date);

    QString holder;
    EXPECT_FALSE(lock(QStringLiteral("bob"), QStringLiteral("12"), {}, &holder));
    EXPECT_EQ(holder, QStringLiteral("ann"));
    // The holder's own second request is refused as well and names the holder.
    EXPECT_FALSE(lock(QStringLiteral("ann"), QStringLiteral("12"), {}, &holder));
    EXPECT_EQ(holder, QStringLiteral("ann"));
}

TEST_F(RecordLocks, EmptyKeyPartsWidenTheLookUp)
{
    EXPECT_TRUE(lock(QStringLiteral("ann"), QStringLiteral("5"), QStringLiteral("A")));
    // Without a second part the request covers all of key 5, so ann's lock on 5/A stands in its
    // way.
    EXPECT_FALSE(lock(QStringLiteral("bob"), QStringLiteral("5")));
    // With both parts given, 5/B and 5/A are different records and can be locked side by side.
    EXPECT_TRUE(lock(QStringLiteral("bob"), QStringLiteral("5"), QStringLiteral("B")));
}

TEST_F(RecordLocks, RemovalScopes)
{
    // Quotes and a colon in the user and the key must be handled as plain data, both when locking
    // and when removing.
    QString o = QStringLiteral("O'Brien");
    ASSERT_TRUE(ds.RecordLockAdd(QStringLiteral("tblLog"), o, QStringLiteral("it's:1")).toBool());
    // The user e stays empty on purpose, to give the removal without a user a row to find.
    QString a = QStringLiteral("ann"), b = QStringLiteral("bob"), e;
    ds.RecordLockAdd(QStringLiteral("tblOrder"), a, QStringLiteral("1"));
    ds.RecordLockAdd(QStringLiteral("tblOrder"), b, QStringLiteral("2"));
    ds.RecordLockAdd(QStringLiteral("tblDonor"), a, QStringLiteral("3"));
    ds.RecordLockAdd(QStringLiteral("tblDonor"), e, QStringLiteral("4"));
    ASSERT_EQ(locks(), 5);

    // Succeeds although no row matches: having nothing to remove is not a failure.
    EXPECT_TRUE(
        ds.RecordLockRemove(QStringLiteral("tblOrder"), QStringLiteral("zed"), QStringLiteral("1"))
            .toBool());
    EXPECT_EQ(locks(), 5);                     // not zed's
    ds.RecordLockRemove(QString(), QString()); // only rows whose user is empty
    EXPECT_EQ(locks(), 4);
    // Here an empty table name means all tables: ann's locks in tblOrder and tblDonor both go,
    // which takes the count from 4 to 2.
    ds.RecordLockRemove(QString(), QStringLiteral("ann")); // every lock of ann
    EXPECT_EQ(locks(), 2);
    ds.RecordLockRemove(QStringLiteral("tblLog"), QStringLiteral("O'Brien"),
                        QStringLiteral("it's:1"));
    EXPECT_EQ(locks(), 1);
    // No user is given but a table is, so the lock left by bob goes too.
    ds.RecordLockRemove(QStringLiteral("tblOrder")); // whoever holds them
    EXPECT_EQ(locks(), 0);
}

TEST_F(RecordLocks, ExactlyOneOfConcurrentWorkstationsGetsTheLock)
{
    constexpr int kStations = 8;
    for (int round = 0; round < 5; ++round) {
        std::vector<std::unique_ptr<clsDataServer>> stations;
        for (int i = 0; i < kStations; ++i) {
            // Each station has its own connection, opened before the threads start. Connecting
            // inside the threads would spread the requests out and weaken the race.
            stations.push_back(std::make_unique<clsDataServer>());
            ASSERT_TRUE(stations.back()->OpenCon_Data());
        }
        std::atomic<int> winners{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < kStations; ++i)
            threads.emplace_back([&, i] {
                // The threads spin here until go is set, so that their requests reach the server
                // as close together as possible.
                while (!go.load()) {}
                QString user = QStringLiteral("user%1").arg(i);
                if (stations[i]
                        ->RecordLockAdd(QStringLiteral("tblLog"), user, QString::number(round))
                        .toBool())
                    ++winners;
            });
        go = true;
        // Joining first makes the count final and keeps the stations alive until no thread uses
        // them.
        for (auto &t : threads)
            t.join();
        // Exactly one: two would mean a lock held twice, none that the stations had blocked each
        // other.
        EXPECT_EQ(winners.load(), 1) << "round " << round;
    }
    // Each round locks a key of its own, so five rounds leave five rows.
    EXPECT_EQ(locks(), 5);
}

// A lock whose holder's session is gone (a killed client) is taken over by the next one who
// asks, who is told whose lock was cleared; a live holder's lock stays.
TEST_F(RecordLocks, AKilledClientsLockIsTakenOver)
{
    // Declared before the servers that point to them, so they are destroyed after them. One per
    // user shows who was told what.
    ScriptedDialogs annShown, bobShown;
    clsDataServer ann, bob;
    ann.setDialogs(&annShown);
    bob.setDialogs(&bobShown);
    ASSERT_TRUE(ann.OpenCon_Data());
    ASSERT_TRUE(bob.OpenCon_Data());
    QString a = QStringLiteral("ann"), b = QStringLiteral("bob");
    ASSERT_TRUE(ann.RecordLockAdd(QStringLiteral("tblOrder"), a, QStringLiteral("7")).toBool());
    EXPECT_FALSE(bob.RecordLockAdd(QStringLiteral("tblOrder"), b, QStringLiteral("7")).toBool());
    EXPECT_EQ(b, QStringLiteral("ann"));
    EXPECT_EQ(bobShown.texts(), QStringList());

    // Asked on ann's own connection, while it still lives, because the lock belongs to that
    // session.
    const qint64 pid =
        ann.connection().query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLong();
    // This only signals the backend, which may take a moment to end. The loop below waits until it
    // has left pg_stat_activity, for at most 200 times 10 ms, or about 2 seconds; before that, ann
    // would still count as connected.
    db.data_db().query(QStringLiteral("SELECT pg_terminate_backend($1::integer)"), {pid});
    for (int i = 0; i < 200
                    && db.data_db()
                               .query(QStringLiteral("SELECT 1 FROM pg_stat_activity "
                                                     "WHERE pid = $1::integer"),
                                      {pid})
                               .RecordCount()
                           > 0;
         ++i)
        QThread::msleep(10);

    // The refusal above left "ann" in this variable, so it must be set again or the lock would be
    // asked for in her name.
    b = QStringLiteral("bob");
    EXPECT_TRUE(bob.RecordLockAdd(QStringLiteral("tblOrder"), b, QStringLiteral("7")).toBool());
    EXPECT_EQ(bobShown.texts(),
              QStringList{QStringLiteral("The lock of ann on this record was cleared: that "
                                         "workstation is no longer connected.")});
    EXPECT_EQ(
        db.data_db()
            .query(QStringLiteral("SELECT UserName FROM tblRecordLocks WHERE KeyField1 = '7'"))
            .Fields(0)
            .toString(),
        QStringLiteral("bob"));
    // The old row was replaced, not joined by a second one.
    EXPECT_EQ(locks(), 1);
}

// Giving a lock back is tried again once, and a failure is told instead of swallowed.
TEST_F(RecordLocks, AFailedReleaseIsReported)
{
    ScriptedDialogs shown;
    ds.setDialogs(&shown);
    ASSERT_TRUE(lock(QStringLiteral("ann"), QStringLiteral("9")));
    // Renaming the table makes the release fail while the lock's row survives, so the same release
    // can succeed once the name is back.
    db.data_db().execute(QStringLiteral("ALTER TABLE tblRecordLocks RENAME TO tblRecordLocksAway"));
    EXPECT_FALSE(
        ds.RecordLockRemove(QStringLiteral("tblOrder"), QStringLiteral("ann"), QStringLiteral("9"))
            .toBool());
    // One message for the whole call, although the release is tried twice.
    ASSERT_EQ(shown.texts().size(), 1);
    EXPECT_TRUE(shown.texts().first().startsWith(QStringLiteral("The record lock could not be "
                                                                "released")));
    db.data_db().execute(QStringLiteral("ALTER TABLE tblRecordLocksAway RENAME TO tblRecordLocks"));
    EXPECT_TRUE(
        ds.RecordLockRemove(QStringLiteral("tblOrder"), QStringLiteral("ann"), QStringLiteral("9"))
            .toBool());
    EXPECT_EQ(locks(), 0);
}

// A release that failed (the server restarting under it) is not left until its holder signs in
// again: the data server gives it back with its next lock call, once the server answers.
TEST_F(RecordLocks, AFailedReleaseIsGivenBackAtTheNextLockCall)
{
    ScriptedDialogs shown;
    ds.setDialogs(&shown);
    ASSERT_TRUE(lock(QStringLiteral("ann"), QStringLiteral("9")));
    db.data_db().execute(QStringLiteral("ALTER TABLE tblRecordLocks RENAME TO tblRecordLocksAway"));
    EXPECT_FALSE(
        ds.RecordLockRemove(QStringLiteral("tblOrder"), QStringLiteral("ann"), QStringLiteral("9"))
            .toBool());
    ASSERT_EQ(shown.texts().size(), 1);
    // Signing in again is not asked of the user, since the next lock call makes up for the failed
    // release.
    EXPECT_FALSE(shown.texts().first().contains(QStringLiteral("sign in again")));
    db.data_db().execute(QStringLiteral("ALTER TABLE tblRecordLocksAway RENAME TO tblRecordLocks"));
    // The lock on 9 is still there at this point, so its absence below is the work of the lock
    // call in between.
    ASSERT_EQ(locks(), 1);
    EXPECT_TRUE(lock(QStringLiteral("ann"), QStringLiteral("10")));
    // Without the delayed release both keys would be listed here.
    EXPECT_EQ(db.data_db()
                  .query(QStringLiteral("SELECT string_agg(KeyField1, ',') FROM tblRecordLocks"))
                  .Fields(0)
                  .toString(),
              QStringLiteral("10"));
    // Once given back it is not tried again.
    EXPECT_TRUE(lock(QStringLiteral("bob"), QStringLiteral("9")));
    EXPECT_TRUE(
        ds.RecordLockRemove(QStringLiteral("tblOrder"), QStringLiteral("ann"), QStringLiteral("10"))
            .toBool());
    // What remains is bob's lock on 9, which these further lock calls must not remove.
    EXPECT_EQ(locks(), 1);
    // Still the single message of the failed release: giving the lock back later is silent.
    EXPECT_EQ(shown.texts().size(), 1);
}
