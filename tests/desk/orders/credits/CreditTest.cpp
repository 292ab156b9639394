// Credits of an agency applied to an order's balance due, automatically and as the user
// chooses, under a lock that two users cannot pass with one credit; and the payment discount.
#include "dataserver/PgConnection.h"
#include "desk/common/Numbers.h"
#include "desk/orders/credits/CreditLogic.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/SqlState.h"
#include "tests/fixtures/StockRows.h"

#include <QElapsedTimer>

#include <memory>
#include <thread>

using namespace quiv;
using namespace quiv::desk::orders;

namespace {

class CreditTest : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        test::StockRows rows(db);
        wh = rows.warehouse();
        db.data_db().execute(
            QStringLiteral("UPDATE tblWarehouse SET GLCashAcct = '1000' WHERE WarehouseID = $1"),
            {qint64(wh)});
        agency = rows.agency();
        mode(QStringLiteral("Auto"));
    }

    void mode(const QString &m)
    {
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET CreditApplyPrompt = $1"), {m});
    }

    // An order of the agency with this balance; a negative one is a confirmed credit memo.
    long order(const QString &ref, double balance, const QString &type = {}, int pickedUp = -1,
               int voided = 0)
    {
        const QString t =
            type.isEmpty() ? (balance < 0 ? QStringLiteral("CreditMemo") : QStringLiteral("Order"))
                           : type;
        return long(insert(QStringLiteral("INSERT INTO tblOrder (AgencyID, WarehouseID, OrderRef, "
                                          "OrderType, SumPCost, Balance, PickedUp, Void, "
                                          "EnteredDate) VALUES ($1, $2, $3, $4, $5, $5, $6, $7, "
                                          "'2026-01-02') RETURNING OrderID"),
                           {qint64(agency), qint64(wh), ref, t, balance,
                            pickedUp < 0 ? (balance < 0 ? 1 : 0) : pickedUp, voided}));
    }

    // The payments of an order as "CheckNo Amount Posted".
    QStringList payments(long orderID)
    {
        Recordset r = db.data_db().query(
            QStringLiteral("SELECT CheckNo, Amount, PostedAmount, GLAcctID, UserName FROM "
                           "tblOrderPayments WHERE OrderID = $1 ORDER BY PaymentID"),
            {qint64(orderID)});
        QStringList out;
        for (; !r.eof(); r.MoveNext())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(r.Fields(0).toString())
                       .arg(r.Fields(1).toDouble())
                       .arg(r.Fields(2).toDouble())
                       .arg(r.Fields(3).toString(), r.Fields(4).toString());
        return out;
    }

    double balance(long orderID)
    {
        return dataValue(QStringLiteral("SELECT Balance FROM tblOrder WHERE OrderID = $1"),
                         {qint64(orderID)})
            .toDouble();
    }

    // Until `sessions` sessions of the database wait for a lock, for a minute at most.
    static void awaitLockWaits(PgConnection &watcher, qint64 sessions)
    {
        QElapsedTimer waited;
        waited.start();
        while (watcher.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                            "wait_event_type = 'Lock' AND datname = "
                                            "current_database()"))
                       .Fields(0)
                       .toLong()
                   < sessions
               && waited.elapsed() < 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // A user's client of its own, with a connection of its own.
    struct Clerk
    {
        ScriptedDialogs dialogs;
        clsDataServer data;
    };
    std::unique_ptr<Clerk> clerk()
    {
        auto k = std::make_unique<Clerk>();
        k->data.setDialogs(&k->dialogs);
        k->data.Set_SysID(1);
        EXPECT_TRUE(k->data.OpenCon_Data());
        return k;
    }
    desk::common::Services servicesOf(Clerk &k)
    {
        desk::common::Services out = services(QStringLiteral("ann"));
        out.data = &k.data;
        out.dialogs = &k.dialogs;
        out.pointer = nullptr;
        return out;
    }

    long wh = 0, agency = 0;
};

TEST_F(CreditTest, AutomaticallyCreditsAreUsedInTurnUntilNothingIsDue)
{
    const long due = order(QStringLiteral("INV-1"), 100);
    const long c30 = order(QStringLiteral("CM-30"), -30);
    const long c100 = order(QStringLiteral("CM-100"), -100);
    order(QStringLiteral("CM-OPEN"), -50, {}, 0);    // not confirmed yet
    order(QStringLiteral("CM-VOID"), -50, {}, 1, 1); // void
    CreditLogic logic(services());
    EXPECT_TRUE(logic.ApplyCredits(due)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(payments(c30), QStringList{"CR to INV-1 -30 -30 1000 ann"});
    EXPECT_EQ(payments(c100), QStringList{"CR to INV-1 -70 -70 1000 ann"});
    EXPECT_EQ(payments(due),
              (QStringList{"CR From CM-30 30 30 1000 ann", "CR From CM-100 70 70 1000 ann"}));
    EXPECT_EQ(balance(due), 0);
    EXPECT_EQ(balance(c30), 0);
    EXPECT_EQ(balance(c100), -30);
    // Nothing due any more: nothing written, no message.
    EXPECT_TRUE(logic.ApplyCredits(due));
    EXPECT_EQ(payments(due).size(), 2);
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // With the ledger interface in use the rows are not posted.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ZARNGLInUse = 1"));
    const long next = order(QStringLiteral("INV-2"), 10);
    EXPECT_TRUE(logic.ApplyCredits(next));
    EXPECT_EQ(payments(next), QStringList{"CR From CM-100 10 0 1000 ann"});
}

TEST_F(CreditTest, TheUserChoosesCreditAndAmountAndIsRefusedMoreThanIsDueOrAvailable)
{
    mode(QStringLiteral("Prompt"));
    const long due = order(QStringLiteral("INV-1"), 100);
    const long credit = order(QStringLiteral("CM-50"), -50);
    for (const char *answer : {"0", "1", "120", "1", "80", "1", "40", "n"})
        dialogs.queueInput(QLatin1String(answer));
    CreditLogic logic(services());
    EXPECT_FALSE(logic.ApplyCredits(due));
    EXPECT_EQ(dialogs.texts().filter(QStringLiteral("!")),
              (QStringList{"Not a valid Entry!", "You cannot over apply a credit!",
                           "You cannot apply more than is available!"}));
    EXPECT_EQ(payments(credit), QStringList{"CR to INV-1 -40 -40 1000 ann"});
    // The list again, with the new balance due in its title and the credit's new amount.
    const ScriptedDialogs::Shown &last = dialogs.shown().last();
    EXPECT_EQ(last.title, QStringLiteral("Apply Credits to INV-1 Balance = $60.00"));
    EXPECT_TRUE(last.text.contains(QStringLiteral("1)\tCM-50\t1/2/2026\t$10.00\n")));

    // No balance due: the notice and true; no credit: false quietly; not a number: the error.
    dialogs.clear();
    const long paid = order(QStringLiteral("INV-0"), 0);
    EXPECT_TRUE(logic.ApplyCredits(paid));
    EXPECT_EQ(dialogs.texts(), QStringList{"There is no Balance Due. You cannot apply Credits!"});
    dialogs.clear();
    dialogs.queueInput(QStringLiteral("x"));
    EXPECT_FALSE(logic.ApplyCredits(due));
    EXPECT_EQ(dialogs.texts().last(), desk::common::kNotANumber);
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET Void = 1 WHERE OrderID = $1"),
                         {qint64(credit)});
    dialogs.clear();
    EXPECT_FALSE(logic.ApplyCredits(due));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(CreditTest, TwoUsersApplyingOneCreditAtOnceApplyItOnce)
{
    const long first = order(QStringLiteral("INV-A"), 30);
    const long second = order(QStringLiteral("INV-B"), 30);
    const long credit = order(QStringLiteral("CM-30"), -30);

    // Each user has a client of their own.
    ScriptedDialogs d1, d2;
    auto client = [&](ScriptedDialogs &d) {
        auto server = std::make_unique<clsDataServer>();
        server->setDialogs(&d);
        server->Set_SysID(1);
        server->OpenCon_Data();
        return server;
    };
    auto s1 = client(d1), s2 = client(d2);
    auto servicesOf = [&](clsDataServer *s, ScriptedDialogs &d, const QString &user) {
        desk::common::Services out = services(user);
        out.data = s;
        out.dialogs = &d;
        out.pointer = nullptr;
        return out;
    };

    // The credit is held while both users start, so both find it available; whichever gets it
    // first uses it, and the other then finds it used.
    PgConnection &held = db.data_db();
    {
        Transaction tx(held);
        held.query(QStringLiteral("SELECT OrderID FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
                   {qint64(credit)});
        bool r1 = false, r2 = false;
        std::thread u1(
            [&] { r1 = CreditLogic(servicesOf(s1.get(), d1, "ann")).ApplyCredits(first); });
        std::thread u2(
            [&] { r2 = CreditLogic(servicesOf(s2.get(), d2, "bob")).ApplyCredits(second); });
        awaitLockWaits(held, 2);
        tx.commit();
        u1.join();
        u2.join();
        EXPECT_TRUE(r1);
        EXPECT_TRUE(r2);
    }
    EXPECT_EQ(payments(credit).size(), 1);
    EXPECT_EQ(balance(credit), 0);
    EXPECT_EQ(payments(first).size() + payments(second).size(), 1);
    EXPECT_EQ(balance(first) + balance(second), 30);
    EXPECT_TRUE(d1.texts().isEmpty() && d2.texts().isEmpty());
}

// A writer that holds the agency and then asks for an order of it (an order's save, a run's
// slice), and a credit applied to that order on another workstation: the credit takes the agency
// before the orders, so it waits on the writer instead of holding the order the writer asks for.
TEST_F(CreditTest, ACreditWaitsOnAWriterHoldingTheAgencyInsteadOfDeadlocking)
{
    const long due = order(QStringLiteral("INV-A"), 30);
    const long credit = order(QStringLiteral("CM-30"), -30);
    ScriptedDialogs d;
    clsDataServer user;
    user.setDialogs(&d);
    user.Set_SysID(1);
    ASSERT_TRUE(user.OpenCon_Data());
    // A deadlock, should there be one, fails the writer's statement rather than the credit's
    // (which its own retry would hide).
    user.connection().execute(QStringLiteral("SET deadlock_timeout = '10min'"));
    desk::common::Services s = services(QStringLiteral("ann"));
    s.data = &user;
    s.dialogs = &d;
    s.pointer = nullptr;

    PgConnection &writer = db.data_db();
    QString writerFailure;
    bool applied = false;
    {
        Transaction tx(writer);
        writer.query(QStringLiteral("SELECT 1 FROM tblAgency WHERE AgencyID = $1 FOR NO KEY "
                                    "UPDATE"),
                     {qint64(agency)});
        std::thread u([&] { applied = CreditLogic(s).ApplyCredits(due); });
        awaitLockWaits(writer, 1);
        try {
            writer.query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
                         {qint64(due)});
            tx.commit();
        } catch (const DataServerError &e) {
            writerFailure = e.sqlState();
            tx.rollback();
        }
        u.join();
    }
    EXPECT_EQ(writerFailure, QString());
    EXPECT_TRUE(applied);
    EXPECT_EQ(balance(due), 0);
    EXPECT_EQ(balance(credit), 0);
    EXPECT_TRUE(d.texts().isEmpty()) << d.texts().join('|').toStdString();
}

// The order a credit is applied to moves to another agency with the credit while the credit
// waits for the old agency's lock, and a writer of the new agency then asks for the order (three
// connections): the credit finds under the orders' locks that it holds the wrong agency and takes
// the new one before the orders again, so it waits on the writer instead of holding the order it
// asks for.
TEST_F(CreditTest, ACreditOnAnOrderMovedMeanwhileTakesItsNewAgencyBeforeTheOrders)
{
    const long due = order(QStringLiteral("INV-A"), 30);
    const long credit = order(QStringLiteral("CM-30"), -30);
    const long moved = test::StockRows(db).agency(QStringLiteral("A2"));
    const auto user = clerk();
    user->data.connection().execute(QStringLiteral("SET deadlock_timeout = '10min'"));
    const qint64 userPid =
        user->data.connection().query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLong();
    const desk::common::Services s = servicesOf(*user);
    clsDataServer writerServer;
    ASSERT_TRUE(writerServer.OpenCon_Data());
    PgConnection &writer = writerServer.connection();
    const qint64 writerPid =
        writer.query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLong();

    PgConnection &mover = db.data_db();
    QString writerFailure;
    bool applied = false;
    std::thread u;
    {
        Transaction tx(mover);
        mover.query(
            QStringLiteral("SELECT 1 FROM tblAgency WHERE AgencyID = $1 FOR NO KEY UPDATE"),
            {qint64(agency)});
        u = std::thread([&] { applied = CreditLogic(s).ApplyCredits(due); });
        awaitLockWaits(mover, 1);
        mover.execute(
            QStringLiteral("UPDATE tblOrder SET AgencyID = $1 WHERE OrderID IN ($2, $3)"),
            {qint64(moved), qint64(due), qint64(credit)});
        Transaction w(writer);
        writer.query(
            QStringLiteral("SELECT 1 FROM tblAgency WHERE AgencyID = $1 FOR NO KEY UPDATE"),
            {qint64(moved)});
        tx.commit();
        db.awaitBlockedBy(userPid, writerPid);
        writerFailure = test::commitOrState(w, [&] {
            writer.query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
                         {qint64(due)});
        });
    }
    u.join();
    EXPECT_EQ(writerFailure, QString());
    EXPECT_TRUE(applied);
    EXPECT_EQ(balance(due), 0);
    EXPECT_EQ(balance(credit), 0);
    EXPECT_TRUE(user->dialogs.texts().isEmpty()) << user->dialogs.texts().join('|').toStdString();
}

// A credit or the order it is to go to moves to another agency on another workstation while the
// credit waits for its lock: once both are held they are found of two agencies, nothing is
// written, and the user is told after the transaction.
TEST_F(CreditTest, ACreditAndAnOrderFoundOfTwoAgenciesUnderTheirLocksWriteNothing)
{
    const long other = test::StockRows(db).agency(QStringLiteral("A2"));
    for (const bool creditMoves : {true, false}) {
        SCOPED_TRACE(creditMoves ? "the credit moved" : "the order moved");
        db.data_db().execute(QStringLiteral("UPDATE tblOrder SET Void = 1"));
        const long due = order(QStringLiteral("INV-A"), 30);
        const long credit = order(QStringLiteral("CM-30"), -30);
        const auto user = clerk();
        const desk::common::Services s = servicesOf(*user);
        PgConnection &mover = db.data_db();
        bool applied = true;
        {
            Transaction tx(mover);
            mover.execute(QStringLiteral("UPDATE tblOrder SET AgencyID = $1 WHERE OrderID = $2"),
                          {qint64(other), qint64(creditMoves ? credit : due)});
            std::thread u([&] { applied = CreditLogic(s).ApplyCredits(due); });
            awaitLockWaits(mover, 1);
            tx.commit();
            u.join();
        }
        EXPECT_FALSE(applied);
        EXPECT_EQ(user->dialogs.texts(), QStringList{"This order is not for this agency!"});
        EXPECT_TRUE(payments(due).isEmpty());
        EXPECT_TRUE(payments(credit).isEmpty());
        EXPECT_EQ(balance(due), 30);
        EXPECT_EQ(balance(credit), -30);
    }
}

// A credit voided on another workstation while a user's application of it waits for its lock is
// found void once it is held: nothing is written, in either mode, and the user is told after the
// transaction.
TEST_F(CreditTest, ACreditVoidedWhileItWaitsForItsLockWritesNothing)
{
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "chosen");
        db.data_db().execute(QStringLiteral("UPDATE tblOrder SET Void = 1"));
        mode(automatic ? QStringLiteral("Auto") : QStringLiteral("1"));
        const long due = order(QStringLiteral("INV-A"), 30);
        const long credit = order(QStringLiteral("CM-30"), -30);
        const auto user = clerk();
        if (!automatic)
            for (const char *answer : {"1", "30"})
                user->dialogs.queueInput(QLatin1String(answer));
        const desk::common::Services s = servicesOf(*user);
        PgConnection &voider = db.data_db();
        bool applied = true;
        {
            Transaction tx(voider);
            voider.execute(QStringLiteral("UPDATE tblOrder SET Void = 1 WHERE OrderID = $1"),
                           {qint64(credit)});
            std::thread u([&] { applied = CreditLogic(s).ApplyCredits(due); });
            awaitLockWaits(voider, 1);
            tx.commit();
            u.join();
        }
        EXPECT_FALSE(applied);
        EXPECT_TRUE(
            user->dialogs.wasShown(QStringLiteral("You cannot apply more than is available!")))
            << user->dialogs.texts().join('|').toStdString();
        EXPECT_TRUE(payments(due).isEmpty());
        EXPECT_TRUE(payments(credit).isEmpty());
        EXPECT_EQ(balance(due), 30);
        EXPECT_EQ(balance(credit), -30);
    }
}

TEST_F(CreditTest, DiscountIsTheSettingsPercentageUnlessAPaymentCarriesOne)
{
    const long o = order(QStringLiteral("INV-1"), 0);
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET SumSFee = 123.45, SumPCost = 1000, "
                                        "SumMiscCost = 50 WHERE OrderID = $1"),
                         {qint64(o)});
    struct Case
    {
        int fees, product, misc;
        double expected;
    };
    for (const Case &c :
         {Case{1, 0, 0, 2.47}, Case{0, 1, 0, 20}, Case{1, 1, 1, 23.47}, Case{0, 0, 0, 0}}) {
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET DiscountPercent = 2, "
                                            "ServiceFees = $1, PurchasedProduct = $2, "
                                            "MiscCharges = $3"),
                             {c.fees, c.product, c.misc});
        EXPECT_DOUBLE_EQ(CreditLogic(services()).CalcDiscount(o), c.expected);
    }
    db.data_db().execute(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, Amount, Discount) "
                                        "VALUES ($1, 10, 5)"),
                         {qint64(o)});
    EXPECT_DOUBLE_EQ(CreditLogic(services()).CalcDiscount(o), 5);
}

} // namespace
