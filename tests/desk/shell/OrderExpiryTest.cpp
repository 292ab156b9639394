// The job that voids expired web-portal orders, against the real database.
#include "dataserver/facade/clsDataServer.h"
#include "desk/shell/OrderExpiryLogic.h"
#include "desk/shell/OrderExpiryQueries.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/DataServerTest.h"
#include "tests/fixtures/StockRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace quiv;
using namespace quiv::desk;
using quiv::test::StockRows;

namespace {

class OrderExpiry : public test::DataServerTest
{
protected:
    void SetUp() override
    {
        DataServerTest::SetUp();
        wh = rows.warehouse();
        const long bulk = rows.location(wh, QStringLiteral("B1"));
        rows.defaultLocation(wh, bulk);
        cat = rows.category();
        product = rows.product(QStringLiteral("P1"), cat, 2);
        agency = rows.agency();
        receipt = rows.receipt(wh, QStringLiteral("R1"), QStringLiteral("Receipt"), rows.donor());
        StockRows::Line l;
        l.logID = receipt;
        l.productID = product;
        l.categoryID = cat;
        l.requested = l.received = 20;
        rows.line(l);
        exec(QStringLiteral("INSERT INTO tblFoodbankPortal (OrderLetLive) VALUES (1)"));
        grant = number(QStringLiteral("INSERT INTO tblGrant (GrantRef, InitialGrant, Balance) "
                                      "VALUES ('G1', 100, 65) RETURNING GrantID"));
        exec(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, InitialGrant, "
                            "Balance) VALUES (%1, %2, 100, 65)")
                 .arg(grant)
                 .arg(agency));
    }

    OrderExpiryLogic::Services services(clsDataServer &data)
    {
        OrderExpiryLogic::Services s;
        s.data = &data;
        s.dialogs = &shown;
        s.userName = QStringLiteral("clerk");
        s.grantPostDate = [] { return QStringLiteral("PickupDate"); };
        s.setRunning = [this](bool r) { running.push_back(r); };
        return s;
    }

    // A portal order entered `minutesAgo` on the server's clock, with one line of 5 units
    // committed from stock, a misc charge, grants of 30 on the line and 5 on the charge, a
    // shipping row and a booking.
    long portalOrder(int minutesAgo, const QString &notes = {}, bool entryComplete = false)
    {
        const long order = number(
            QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, OrderType, "
                           "EnteredBy, EnteredDate, EntryComplete, Notes) VALUES ($1, $2, $3, "
                           "'Order', 'OOL ORDER', LOCALTIMESTAMP - make_interval(mins => $4), "
                           "$5, $6) RETURNING OrderID"),
            {QStringLiteral("W'%1").arg(minutesAgo), qint64(agency), qint64(wh), qint64(minutesAgo),
             entryComplete ? 1 : 0, notes.isNull() ? Variant::null() : Variant(notes)});
        const long line = rows.orderLine(order, product, cat, 5, 10);
        StockRows::Placement p;
        p.logID = receipt;
        p.productID = product;
        p.categoryID = cat;
        p.warehouseID = wh;
        p.quantity = 5;
        p.weight = 2;
        p.orderDetID = line;
        rows.placement(p);
        exec(QStringLiteral("INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, "
                            "Applied, PostedApplied, OrderID) VALUES (%1, %2, 'Purchase Cost', "
                            "30, 0, %3)")
                 .arg(line)
                 .arg(grant)
                 .arg(order));
        const long misc = number(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID, "
                                                "MiscCost) VALUES (%1, 2, 5) "
                                                "RETURNING OrderMiscID")
                                     .arg(order));
        exec(QStringLiteral("INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied, "
                            "PostedApplied, OrderID) VALUES (%1, %2, 5, 0, %3)")
                 .arg(misc)
                 .arg(grant)
                 .arg(order));
        // Rows written here, not by a writer: the grant's totals are summed from them.
        EXPECT_TRUE(ds.recomputeGrantTotals(grant));
        exec(QStringLiteral("INSERT INTO tblOrderDetShip (OrderDetID, OrderDetShipID) "
                            "VALUES (%1, 1)")
                 .arg(line));
        exec(QStringLiteral("INSERT INTO tblSchedule (AgencyID, OrderID, EnteredDate) "
                            "VALUES (%1, %2, LOCALTIMESTAMP)")
                 .arg(agency)
                 .arg(order));
        return order;
    }

    // The job counts minute boundaries: a test that sets up rows just before a minute ends
    // would see the exact-lifetime rows a minute older. Start in a fresh minute instead.
    void awayFromMinuteEnd()
    {
        const double second =
            db.data_db()
                .query(QStringLiteral("SELECT EXTRACT(SECOND FROM LOCALTIMESTAMP)"))
                .Fields(0)
                .toDouble();
        if (second >= 50.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(int((60.5 - second) * 1000)));
    }

    long count(const QString &table, const QString &where)
    {
        return number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where));
    }
    bool isVoid(long order)
    {
        return number(QStringLiteral("SELECT Void FROM tblOrder WHERE OrderID = %1").arg(order))
               != 0;
    }
    void setClaim(int flag, const QString &started)
    {
        exec(QStringLiteral("UPDATE tblFoodBank SET DoingAutoVoidOWW = %1, AutoVoidOWWStarted = %2")
                 .arg(flag)
                 .arg(started));
    }

    long number(const QString &sql, const QList<Variant> &params = {})
    {
        return long(db.data_db().query(sql, params).Fields(0).toLong());
    }
    QString text(const QString &sql) { return db.data_db().query(sql).Fields(0).toString(); }

    StockRows rows{db};
    std::vector<bool> running;
    long wh = 0, cat = 0, product = 0, agency = 0, receipt = 0, grant = 0;
};

TEST_F(OrderExpiry, VoidsAnOrderPastItsLifetimeOnce)
{
    awayFromMinuteEnd();
    const long expired = portalOrder(61, QStringLiteral("Don't ship"));
    const long young = portalOrder(60);
    const long finished = portalOrder(90, {}, true);
    exec(QStringLiteral("INSERT INTO tblSchedule (AgencyID, OrderID, EnteredDate) VALUES "
                        "(%1, 0, LOCALTIMESTAMP - interval '61 minutes'), "
                        "(%1, 0, LOCALTIMESTAMP - interval '60 minutes'), "
                        "(%1, 0, NULL), (0, 0, LOCALTIMESTAMP - interval '2 days')")
             .arg(agency));

    OrderExpiryLogic job(services(ds));
    // The finished order awaits review: the picture says so.
    EXPECT_TRUE(job.Timer1());
    EXPECT_TRUE(job.Timer1());
    EXPECT_TRUE(shown.texts().isEmpty()) << shown.texts().join(QLatin1Char('\n')).toStdString();

    EXPECT_TRUE(isVoid(expired));
    EXPECT_FALSE(isVoid(young));
    EXPECT_FALSE(isVoid(finished));
    const QString e = QStringLiteral("OrderID = %1").arg(expired);
    EXPECT_EQ(text(QStringLiteral("SELECT Notes FROM tblOrder WHERE ") + e),
              QStringLiteral("Don't ship") + OrderExpiryQueries::kMarker);
    EXPECT_EQ(text(QStringLiteral("SELECT EnteredBy FROM tblOrder WHERE ") + e),
              QStringLiteral("OWW-SYSTEM"));
    EXPECT_EQ(
        count(QStringLiteral("tblOrderAudit"), e
                                                   + QStringLiteral(" AND EditMode = 'Voided' "
                                                                    "AND OrderRef = 'W''61'")),
        1);
    EXPECT_EQ(count(QStringLiteral("tblOrderAudit"), QStringLiteral("TRUE")), 1);
    EXPECT_EQ(count(QStringLiteral("tblOrderDet"), e), 0);
    EXPECT_EQ(count(QStringLiteral("tblOrderMisc"), e), 0);
    EXPECT_EQ(count(QStringLiteral("tblSchedule"), e), 0);
    EXPECT_EQ(count(QStringLiteral("tblOrderDetShip"), QStringLiteral("TRUE")), 2);
    // Its 5 units are free again; the other orders keep theirs.
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID = 0")), 5);
    // One reversal each, dated for the ledger; the grant has its money back.
    EXPECT_EQ(
        count(QStringLiteral("tblOrderDetGrant"), e
                                                      + QStringLiteral(" AND Applied = -30 "
                                                                       "AND GLDate IS NOT NULL")),
        1);
    EXPECT_EQ(count(QStringLiteral("tblOrderMiscGrant"), e + QStringLiteral(" AND Applied = -5")),
              1);
    EXPECT_EQ(count(QStringLiteral("tblOrderDetGrant"), QStringLiteral("Applied < 0")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT Balance FROM tblGrant WHERE GrantID = %1").arg(grant)),
              30); // 100 less the two orders that stay: 2 x 35
    // The stale booking without an order goes; the others stay.
    EXPECT_EQ(count(QStringLiteral("tblSchedule"), QStringLiteral("OrderID = 0")), 3);
    // The claim was held and given back.
    EXPECT_EQ(running, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(count(QStringLiteral("tblFoodBank"), QStringLiteral("DoingAutoVoidOWW = 0 AND "
                                                                  "AutoVoidOWWStarted IS NULL")),
              1);
}

TEST_F(OrderExpiry, LifetimeZeroVoidsNothing)
{
    exec(QStringLiteral("UPDATE tblFoodbankPortal SET OrderLetLive = 0"));
    const long order = portalOrder(600);
    OrderExpiryLogic job(services(ds));
    EXPECT_FALSE(job.Timer1());
    EXPECT_FALSE(isVoid(order));
    EXPECT_TRUE(running.empty());
    EXPECT_EQ(count(QStringLiteral("tblOrderAudit"), QStringLiteral("TRUE")), 0);
}

TEST_F(OrderExpiry, ClaimIsTakenOverOnlyWhenStale)
{
    const struct
    {
        int flag;
        const char *started;
        bool runs;
    } cases[] = {
        {1, "LOCALTIMESTAMP - interval '21 minutes'", true},
        {1, "LOCALTIMESTAMP - interval '20 minutes'", false},
        {1, "NULL", true},
        {0, "NULL", true},
        {0, "LOCALTIMESTAMP - interval '2 days'", false},
    };
    OrderExpiryLogic job(services(ds));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.started);
        awayFromMinuteEnd();
        setClaim(c.flag, QLatin1String(c.started));
        const QString before =
            text(QStringLiteral("SELECT AutoVoidOWWStarted::text FROM tblFoodBank"));
        EXPECT_EQ(job.runExpiry() >= 0, c.runs);
        if (c.runs)
            EXPECT_EQ(count(QStringLiteral("tblFoodBank"), QStringLiteral("DoingAutoVoidOWW = 0 "
                                                                          "AND AutoVoidOWWStarted "
                                                                          "IS NULL")),
                      1);
        else
            EXPECT_EQ(text(QStringLiteral("SELECT AutoVoidOWWStarted::text FROM tblFoodBank")),
                      before);
    }
}

TEST_F(OrderExpiry, AnOrderSomeoneHasOpenIsSkipped)
{
    const long order = portalOrder(61);
    exec(QStringLiteral("INSERT INTO tblRecordLocks (TableName, UserName, KeyField1) VALUES "
                        "('tblOrder', 'ann', '%1')")
             .arg(order));
    OrderExpiryLogic job(services(ds));
    EXPECT_EQ(job.runExpiry(), 0);
    EXPECT_FALSE(isVoid(order));
    EXPECT_EQ(count(QStringLiteral("tblOrderDetGrant"), QStringLiteral("Applied < 0")), 0);
    EXPECT_EQ(count(QStringLiteral("tblRecordLocks"), QStringLiteral("UserName = 'ann'")), 1);

    exec(QStringLiteral("DELETE FROM tblRecordLocks"));
    EXPECT_EQ(job.runExpiry(), 1);
    EXPECT_TRUE(isVoid(order));
    EXPECT_EQ(count(QStringLiteral("tblRecordLocks"), QStringLiteral("TRUE")), 0);
}

TEST_F(OrderExpiry, TwoClientsVoidEachOrderOnce)
{
    QList<long> orders;
    for (int i = 0; i < 4; ++i)
        orders << portalOrder(61 + i);
    clsDataServer other;
    ASSERT_TRUE(other.OpenCon_Data());
    ScriptedDialogs otherShown;
    other.setDialogs(&otherShown);

    // Both ticks at once, then both voiding the same order at once (as after a takeover).
    const auto together = [](const std::function<void()> &a, const std::function<void()> &b) {
        std::atomic<int> ready{0};
        const auto run = [&ready](const std::function<void()> &work) {
            ++ready;
            while (ready < 2) {}
            work();
        };
        std::thread t1(run, a), t2(run, b);
        t1.join();
        t2.join();
    };
    OrderExpiryLogic::Services s1 = services(ds), s2 = services(other);
    s1.setRunning = s2.setRunning = {};
    s2.dialogs = &otherShown;
    OrderExpiryLogic one(s1), two(s2);
    const long last = orders.takeLast();
    exec(QStringLiteral("UPDATE tblOrder SET EnteredDate = LOCALTIMESTAMP WHERE OrderID = %1")
             .arg(last));
    int voided1 = 0, voided2 = 0;
    together([&] { voided1 = one.runExpiry(); }, [&] { voided2 = two.runExpiry(); });
    EXPECT_EQ(std::max(voided1, voided2), 3);
    EXPECT_EQ(std::min(voided1, voided2), -1);

    exec(QStringLiteral("UPDATE tblOrder SET EnteredDate = LOCALTIMESTAMP - interval '2 hours' "
                        "WHERE OrderID = %1")
             .arg(last));
    OrderExpiryLogic::VoidResult r1{}, r2{};
    together([&] { r1 = one.voidOrder(last); }, [&] { r2 = two.voidOrder(last); });
    EXPECT_EQ(int(r1) + int(r2), int(OrderExpiryLogic::VoidResult::NotDue));
    orders << last;

    for (long order : orders) {
        const QString o = QStringLiteral("OrderID = %1").arg(order);
        EXPECT_TRUE(isVoid(order));
        EXPECT_EQ(count(QStringLiteral("tblOrderAudit"), o), 1);
        EXPECT_EQ(count(QStringLiteral("tblOrderDetGrant"), o + QStringLiteral(" AND Applied < 0")),
                  1);
    }
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID = 0")), 20);
    EXPECT_TRUE(shown.texts().isEmpty()) << shown.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(otherShown.texts().isEmpty());
}

} // namespace
