/*
 * Takes reference numbers from the counters in tblFoodBank and checks both the number given and
 * the counter left behind. Get_NewRef hands out one number and Get_NewRefs several; the fixture's
 * helpers set the counters, take a number and read a counter back. The tests cover start values,
 * numbers already in use, failures, rollbacks and several workstations at once. Where Transaction
 * objects are nested, the inner one is a step that can be rolled back while the outer one goes on.
 */
#include "dataserver/DataServerError.h"
#include "dataserver/facade/clsDataServer.h"
#include "tests/fixtures/DataServerTest.h"

#include <gtest/gtest.h>

#include <QSet>

#include <mutex>
#include <thread>

using namespace quiv;

namespace {

class NewRef : public quiv::test::CoreDataServerTest
{
protected:
    // Pastes the assignments into an UPDATE without a WHERE, so it changes whatever settings rows
    // exist at that moment.
    void settings(const QString &assignments)
    {
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ") + assignments);
    }
    // Returns text, not a number, because a kind may answer "NoRef".
    QString next(const QString &kind)
    {
        Variant ref;
        EXPECT_TRUE(ds.Get_NewRef(kind, ref));
        return ref.toString();
    }
    qint64 counter(const QString &column)
    {
        return db.data_db()
            .query(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM tblFoodBank"))
            .Fields(0)
            .toLong();
    }
};

} // namespace

TEST_F(NewRef, CounterBeginAndUsedNumbers)
{
    // The next number is one above the larger of counter and begin value: 0 with 1000 gives 1001,
    // 1500 with 1000 gives 1501. A begin value of -1, or a pallet counter of -1, gives "NoRef" and
    // leaves the counter alone.
    const struct
    {
        const char *setup;
        const char *kind;
        const char *expected;
        const char *counterColumn;
        qint64 counterAfter;
    } rows[] = {
        {"OrderRef = 5, OrderRefBegin = -1", "ORDER", "NoRef", "OrderRef", 5},
        {"DonorRef = 0, DonorRefBegin = 1000", "DONOR", "1001", "DonorRef", 1001},
        {"ReceiptRef = 1500, ReceiptRefBegin = 1000", "RECEIPT", "1501", "ReceiptRef", 1501},
        {"AgencyRef = 1000, AgencyRefBegin = 1000", "AGENCY", "1001", "AgencyRef", 1001},
        {"PalletID = -1", "PALLETID", "NoRef", "PalletID", -1},
        {"OBPalletID = 200000", "OPALLETID", "200001", "OBPalletID", 200001},
        {"TransferRef = 7", "TRANSFER", "8", "TransferRef", 8},
    };
    for (const auto &r : rows) {
        // The rows set different counters, so what an earlier row leaves behind does not disturb a
        // later one.
        settings(QLatin1String(r.setup));
        EXPECT_EQ(next(QLatin1String(r.kind)), QLatin1String(r.expected)) << r.setup;
        EXPECT_EQ(counter(QLatin1String(r.counterColumn)), r.counterAfter) << r.setup;
    }
}

TEST_F(NewRef, NumbersAlreadyUsedAreSkipped)
{
    settings(QStringLiteral("GrantRef = 1500, GrantRefBegin = 1000"));
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblGrant (GrantRef) VALUES ('1501'), ('1502')"));
    // 1501 and 1502 are in use, so 1503 is given, and the counter moves to that number rather than
    // by one.
    EXPECT_EQ(next(QStringLiteral("GRANT")), QStringLiteral("1503"));
    EXPECT_EQ(counter(QStringLiteral("GrantRef")), 1503);

    settings(QStringLiteral("PalletID = 10"));
    // A used pallet number is found in the log detail rows: 11 is there, so 10 is followed by 12.
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogDetDet (PalletID) VALUES (11)"));
    EXPECT_EQ(next(QStringLiteral("PALLETID")), QStringLiteral("12"));
}

// Several numbers at once are those as many single takes give: used ones skipped, none for a
// kind numbered by hand; inside a step that rolls back they go back while still the last.
TEST_F(NewRef, SeveralAtOnceAreTheNumbersSingleTakesGive)
{
    settings(QStringLiteral("GrantRef = 1500, GrantRefBegin = 1000, OrderRef = 5, "
                            "OrderRefBegin = -1, ReceiptRef = 0, ReceiptRefBegin = 20"));
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblGrant (GrantRef) VALUES ('1502'), ('1503'), ('1506')"));
    // From 1500 on, 1502, 1503 and 1506 are passed over, which leaves 1501, 1504, 1505 and 1507.
    // The counter ends at the last number given, so the next single take yields 1508.
    EXPECT_EQ(ds.Get_NewRefs(QStringLiteral("GRANT"), 4),
              (QStringList{"1501", "1504", "1505", "1507"}));
    EXPECT_EQ(counter(QStringLiteral("GrantRef")), 1507);
    EXPECT_EQ(next(QStringLiteral("GRANT")), QStringLiteral("1508"));
    // Several numbers for a kind numbered by hand are an empty list, not repeated "NoRef" texts.
    EXPECT_EQ(ds.Get_NewRefs(QStringLiteral("ORDER"), 3), QStringList());
    EXPECT_EQ(counter(QStringLiteral("OrderRef")), 5);
    EXPECT_EQ(ds.Get_NewRefs(QStringLiteral("GRANT"), 0), QStringList());

    Transaction work(ds.connection());
    // The begin value 20 is above the counter 0, so the numbers start at 21.
    EXPECT_EQ(ds.Get_NewRefs(QStringLiteral("RECEIPT"), 2), (QStringList{"21", "22"}));
    {
        Transaction step(ds.connection());
        EXPECT_EQ(ds.Get_NewRefs(QStringLiteral("RECEIPT"), 3), (QStringList{"23", "24", "25"}));
        step.rollback();
    }
    // The step's 23 to 25 went back with its rollback, while 21 and 22 stay with the outer
    // transaction.
    EXPECT_EQ(next(QStringLiteral("RECEIPT")), QStringLiteral("23"));
    work.commit();
    EXPECT_EQ(counter(QStringLiteral("ReceiptRef")), 23);
}

TEST_F(NewRef, UnknownKindOrEmptyCounterFails)
{
    // Filled beforehand to show that a failed call leaves the caller's variable as it was.
    Variant ref = Variant(QStringLiteral("unchanged"));
    // Kinds are case-sensitive, so "order" is unknown and throws instead of counting as ORDER.
    EXPECT_THROW(ds.Get_NewRef(QStringLiteral("order"), ref), DataServerError);
    EXPECT_EQ(ref.toString(), QStringLiteral("unchanged"));
    EXPECT_EQ(counter(QStringLiteral("OrderRef")), 0);

    // A NULL counter is an error; it is not taken as zero.
    settings(QStringLiteral("RORef = NULL"));
    try {
        ds.Get_NewRef(QStringLiteral("RO"), ref);
        FAIL();
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), QStringLiteral("QUIVDataServer"));
    }
    EXPECT_EQ(ref.toString(), QStringLiteral("unchanged"));
}

TEST_F(NewRef, ConcurrentWorkstationsNeverShareANumber)
{
    constexpr int kStations = 8, kEach = 500;
    std::vector<std::unique_ptr<clsDataServer>> stations;
    for (int i = 0; i < kStations; ++i) {
        // Each thread gets its own clsDataServer, so no connection is shared between threads. They
        // are opened before the first thread starts, because a failed ASSERT returns from the
        // test, and destroying a running std::thread would end the program.
        stations.push_back(std::make_unique<clsDataServer>());
        ASSERT_TRUE(stations.back()->OpenCon_Data());
    }
    std::mutex m;
    QSet<QString> seen;
    int total = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kStations; ++i)
        threads.emplace_back([&, i] {
            // Numbers are collected locally and merged under the mutex at the end, so that this
            // lock does not put the takes in turn and hide a clash.
            QStringList mine;
            for (int n = 0; n < kEach; ++n) {
                Variant ref;
                stations[i]->Get_NewRef(QStringLiteral("ORDER"), ref);
                mine.append(ref.toString());
            }
            std::lock_guard<std::mutex> g(m);
            total += int(mine.size());
            for (const QString &s : mine)
                seen.insert(s);
        });
    // Both results are read below without the mutex, which is sound once the threads are joined.
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(total, kStations * kEach);
    // The set drops duplicates, so 8 * 500 = 4000 entries mean that no number was given twice.
    EXPECT_EQ(seen.size(), kStations * kEach);
    // Starting from 0, a counter of exactly 4000 also shows that no number was skipped.
    EXPECT_EQ(counter(QStringLiteral("OrderRef")), kStations * kEach);
}

// A number taken inside a long transaction (an import) never holds the counter row: another
// workstation, whose business connection gives up on any lock wait, numbers at once. The
// transaction's own unsaved records are skipped; its numbers go back when it rolls back,
// unless another workstation has numbered since (then they stay gaps).
TEST_F(NewRef, ANumberInsideATransactionDoesNotHoldTheCounter)
{
    settings(QStringLiteral("OrderRef = 100, OrderRefBegin = 0"));
    clsDataServer other;
    ASSERT_TRUE(other.OpenCon_Data());
    // Makes a wait for the counter row fail at once instead of stalling the test.
    other.connection().execute(QStringLiteral("SET lock_timeout = '1ms'"));
    {
        Transaction longWork(ds.connection());
        // Still uncommitted, so 102 counts as used through this transaction's own view of
        // tblOrder.
        ds.connection().execute(QStringLiteral("INSERT INTO tblOrder (OrderRef) VALUES ('102')"));
        EXPECT_EQ(next(QStringLiteral("ORDER")), QStringLiteral("101"));
        EXPECT_EQ(next(QStringLiteral("ORDER")), QStringLiteral("103")); // 102 is this one's
        Variant ref;
        ASSERT_NO_THROW(other.Get_NewRef(QStringLiteral("ORDER"), ref));
        // The counter already stands at 103 for other sessions, although the long transaction is
        // still open.
        EXPECT_EQ(ref.toString(), QStringLiteral("104"));
        {
            // The other workstation inside a transaction of its own numbers as well.
            Transaction step(other.connection());
            ASSERT_NO_THROW(other.Get_NewRef(QStringLiteral("ORDER"), ref));
            EXPECT_EQ(ref.toString(), QStringLiteral("105"));
            step.commit();
        }
        longWork.rollback();
    }
    // 101 and 103 are not given back, because 104 and 105 were taken after them; counting goes on
    // from 105.
    EXPECT_EQ(next(QStringLiteral("ORDER")), QStringLiteral("106"));
    EXPECT_EQ(counter(QStringLiteral("OrderRef")), 106);
    // Nobody numbered in between: the rolled-back numbers are the next ones again, a step's
    // rolled back with the step.
    {
        Transaction work(ds.connection());
        EXPECT_EQ(next(QStringLiteral("ORDER")), QStringLiteral("107"));
        {
            Transaction step(ds.connection());
            EXPECT_EQ(next(QStringLiteral("ORDER")), QStringLiteral("108"));
            step.rollback();
        }
        // The step's 108 is free again, while 107 still belongs to the open transaction.
        EXPECT_EQ(next(QStringLiteral("ORDER")), QStringLiteral("108"));
        work.rollback();
    }
    // Rolling back the outer transaction returns 107 and the second 108, so the counter is where
    // it was before.
    EXPECT_EQ(counter(QStringLiteral("OrderRef")), 106);
    EXPECT_EQ(next(QStringLiteral("ORDER")), QStringLiteral("107"));
}

// A transaction that has written the settings row itself takes its numbers there instead of
// waiting on its own lock, and opens no second session for them.
TEST_F(NewRef, ATransactionHoldingTheSettingsRowNumbersWithoutWaitingOnItself)
{
    settings(QStringLiteral("ReceiptRef = 7, ReceiptRefBegin = 0"));
    Transaction work(ds.connection());
    // This update locks the settings row until the transaction ends. A second session changing the
    // counter would wait for that lock while this transaction waited for its number.
    ds.connection().execute(QStringLiteral("UPDATE tblFoodBank SET DonorRefBegin = 0"));
    const qint64 sessions = PgConnection::sessionsOpened();
    EXPECT_EQ(next(QStringLiteral("RECEIPT")), QStringLiteral("8"));
    EXPECT_EQ(next(QStringLiteral("RECEIPT")), QStringLiteral("9"));
    // The same count as before shows that both numbers were taken without opening another session.
    EXPECT_EQ(PgConnection::sessionsOpened(), sessions);
    work.commit();
    EXPECT_EQ(counter(QStringLiteral("ReceiptRef")), 9);
}

TEST_F(NewRef, ASecondSettingsRowIsRefusedAndNoCounterMoves)
{
    // Must come before the insert below: settings() has no WHERE and would otherwise set both rows
    // to 10.
    settings(QStringLiteral("DonorRef = 10, DonorRefBegin = 0"));
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblFoodBank (DonorRef, DonorRefBegin) VALUES (500, 0)"));
    Variant ref = Variant(QStringLiteral("keep"));
    try {
        ds.Get_NewRef(QStringLiteral("DONOR"), ref);
        FAIL() << "a number was taken with two settings rows";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), QStringLiteral("QUIVDataServer"));
        EXPECT_TRUE(e.description().contains(QStringLiteral("holds 2 settings rows")))
            << e.description().toStdString();
    }
    EXPECT_EQ(ref.toString(), QStringLiteral("keep"));
    // Joins both counters in a fixed order, so one comparison shows that neither row was changed.
    EXPECT_EQ(db.data_db()
                  .query(QStringLiteral(
                      "SELECT string_agg(DonorRef::text, ',' ORDER BY DonorRef) FROM tblFoodBank"))
                  .Fields(0)
                  .toString(),
              QStringLiteral("10,500"));
}
