#include "dataserver/AgencyLock.h"
#include "dataserver/PgConnection.h"
#include "tests/dataserver/stock/StockTest.h"
#include "tests/fixtures/SqlState.h"

#include <thread>

namespace quiv::test {
namespace {

class OrderLock : public StockTest
{
protected:
    // Whether a second workstation could take the agency's row for an update of its figures
    // at once, while this one holds the order's locks.
    bool agencyFree()
    {
        try {
            Transaction tx(c());
            c().execute(QStringLiteral("SELECT 1 FROM tblAgency WHERE AgencyID = %1 FOR NO KEY "
                                       "UPDATE NOWAIT")
                            .arg(agency));
            tx.commit();
            return true;
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("55P03")) << e.description().toStdString();
            return false;
        }
    }
};

// A write of an open order's lines holds its agency only when it must: when the order is
// confirmed (its figures move the agency's balance) or the agency, or the parent whose limits
// govern it, has a limit to check. A write of the order as a whole always holds it.
TEST_F(OrderLock, LineWritesHoldTheAgencyOnlyWhenItsFiguresOrLimitsAreConcerned)
{
    const long parent = rows.agency(QStringLiteral("P1"));
    const struct
    {
        const char *what;
        bool pickedUp;
        const char *limits;       // on the order's agency
        const char *parentLimits; // on its parent (the agency a child then)
        bool wholeOrder;
        bool agencyHeld;
    } cases[] = {
        {"open order, no limits", false, "", "", false, false},
        {"confirmed order", true, "", "", false, true},
        {"credit limit", false, "CreditLimit = 100", "", false, true},
        {"monthly credit limit", false, "MonthlyCreditLimit = 50", "", false, true},
        {"monthly weight limit", false, "MonthlyWeightLimit = 500", "", false, true},
        {"a child whose parent has a limit", false, "", "CreditLimit = 100", false, true},
        {"a child of a parent without limits", false, "", "MonthlyCreditLimit = 0", false, false},
        {"the order as a whole", false, "", "", true, true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        exec(QStringLiteral("UPDATE tblAgency SET CreditLimit = 0, MonthlyCreditLimit = 0, "
                            "MonthlyWeightLimit = 0, ParentAgencyID = NULL"));
        if (*k.limits)
            exec(QStringLiteral("UPDATE tblAgency SET %1 WHERE AgencyID = %2")
                     .arg(QLatin1String(k.limits))
                     .arg(agency));
        if (*k.parentLimits)
            exec(QStringLiteral("UPDATE tblAgency SET ParentAgencyID = %1 WHERE AgencyID = %2; "
                                "UPDATE tblAgency SET %3 WHERE AgencyID = %1")
                     .arg(parent)
                     .arg(agency)
                     .arg(QLatin1String(k.parentLimits)));
        const long order = rows.order(agency, wh, k.pickedUp);
        Transaction tx(ds.connection());
        QList<Recordset> none;
        const Recordset locked = k.wholeOrder ? ds.LockOrderForWrite(order, {}, none)
                                              : ds.LockOrderLinesForWrite(order, {}, none);
        ASSERT_FALSE(locked.eof());
        EXPECT_EQ(long(locked.Fields(QStringLiteral("AgencyID")).toLong()), agency);
        EXPECT_EQ(agencyFree(), !k.agencyHeld);
        tx.rollback();
    }
}

// A write that took the order alone and then finds, under the order's lock, that the order was
// confirmed or its agency's limits set meanwhile gives up with a serialization failure, so the
// operation runs again and then takes the agency first.
TEST_F(OrderLock, AWriteThatFindsTheOrderConfirmedUnderItsLockStartsAgain)
{
    const long order = rows.order(agency, wh);
    ASSERT_EQ(agencyHoldFor(ds.connection(), order, true), AgencyHold::None);
    const struct
    {
        const char *what;
        const char *change;
        bool limits;
        bool again;
    } cases[] = {
        {"nothing changed", "", true, false},
        {"confirmed meanwhile", "UPDATE tblOrder SET PickedUp = 1", false, true},
        {"a limit set meanwhile", "UPDATE tblAgency SET CreditLimit = 10", true, true},
        {"a limit set, the write checks none", "UPDATE tblAgency SET CreditLimit = 10", false,
         false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        exec(QStringLiteral("UPDATE tblOrder SET PickedUp = 0; UPDATE tblAgency SET "
                            "CreditLimit = 0"));
        if (*k.change)
            exec(QLatin1String(k.change));
        Transaction tx(ds.connection());
        const QList<Recordset> locked = ds.connection().queryPreparedEach(
            agencyAndOrderLocks(order, AgencyHold::None, k.limits));
        ASSERT_EQ(locked.size(), 2);
        if (k.again) {
            try {
                checkNoHold(locked.at(1));
                ADD_FAILURE() << "went on without the agency";
            } catch (const DataServerError &e) {
                EXPECT_EQ(classifySqlState(e.sqlState()), ErrorKind::Retryable);
            }
        } else {
            EXPECT_NO_THROW(checkNoHold(locked.at(1)));
        }
        tx.rollback();
        EXPECT_EQ(agencyHoldFor(ds.connection(), order, k.limits),
                  k.again ? AgencyHold::Update : AgencyHold::None);
    }
}

// A write of an order whose agency, or whose agency's family, another workstation changes while
// the write waits for its locks runs again and then holds every agency the order's figures end
// in now; an order whose agency row is gone is written at once, with no agency to hold.
TEST_F(OrderLock, AWriteHoldsTheAgenciesTheOrderHasOnceItHoldsTheOrder)
{
    const long p1 = rows.agency(QStringLiteral("P1"));
    const long p2 = rows.agency(QStringLiteral("P2"));
    const long b = rows.agency(QStringLiteral("B"));
    const long order = rows.order(agency, wh, true);
    clsDataServer watcher;
    ASSERT_TRUE(watcher.OpenCon_Data());
    const auto parent = [&](const QString &p) {
        return QStringLiteral("UPDATE tblAgency SET ParentAgencyID = %1 WHERE AgencyID = %2")
            .arg(p)
            .arg(agency);
    };
    const auto orderTo = [&](long a) {
        return QStringLiteral("UPDATE tblOrder SET AgencyID = %1 WHERE OrderID = %2")
            .arg(a)
            .arg(order);
    };
    const QString toP1 = parent(QString::number(p1)), toP2 = parent(QString::number(p2));
    const struct
    {
        const char *what;
        QString before;   // committed first
        QString meantime; // held by another workstation while the write asks for its locks
        long mustHold;    // an agency the write holds in the end (0: none to check)
        int runs;
    } cases[] = {
        {"nothing changed", toP1, {}, p1, 1},
        {"the agency given a parent", {}, toP2, p2, 2},
        {"the agency moved to another parent", toP1, toP2, p2, 2},
        {"the agency's parent let go", toP1, parent(QStringLiteral("NULL")), agency, 1},
        {"the order moved to another agency", {}, orderTo(b), b, 2},
        {"the order's agency row gone", orderTo(b + 1000), {}, 0, 1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        exec(parent(QStringLiteral("NULL")));
        exec(orderTo(agency));
        if (!k.before.isEmpty())
            exec(k.before);
        int runs = 0;
        bool held = false;
        std::string failure;
        Transaction mover(c());
        if (!k.meantime.isEmpty())
            exec(k.meantime);
        std::thread station([&] {
            try {
                perform(ds.connection(), [&] {
                    ++runs;
                    EXPECT_FALSE(ds.LockOrderForWrite(order).eof());
                    held = k.mustHold == 0
                           || agencyTakenElsewhere(watcher.connection(), k.mustHold);
                });
            } catch (const DataServerError &e) {
                failure = e.description().toStdString();
            }
        });
        if (!k.meantime.isEmpty())
            db.awaitLockWaiters();
        mover.commit();
        station.join();
        EXPECT_EQ(failure, "");
        EXPECT_EQ(runs, k.runs);
        EXPECT_TRUE(held);
    }
}

} // namespace
} // namespace quiv::test
