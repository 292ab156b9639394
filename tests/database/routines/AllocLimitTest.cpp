/*
 * Tests the database routines that charge order lines against quantity limits, give the charges
 * back and join split limits. In tblAllocBatchDet an open limit has IsComplete 0 and its remaining
 * quantity in GroupLimit, while a charge is a further row that names the order line and holds
 * QtyAccepted. Charging moves quantity from the first kind to the second, and Alloc_Limit_Remove
 * moves it back. The helpers call the routines, and rows() shows both kinds in one string, so a
 * test can compare the whole state at once.
 */
#include "tests/database/routines/RoutinesFixture.h"

#include "dataserver/DataServerError.h"

#include <QThread>

#include <thread>

using namespace quiv;

namespace {

class AllocLimits : public quiv::test::RoutinesTest
{
protected:
    void SetUp() override
    {
        RoutinesTest::SetUp();
        // Agency 1 may order 10 of product 1 from warehouse 1 in October 2024 (batch 1).
        exec(QStringLiteral(
            "INSERT INTO tblAllocBatch (BatchID, WarehouseID, LimitMethod, EffDate, ExpDate) "
            " VALUES (1, 1, 'QtyLimit', '2024-10-01', '2024-10-31 00:00');"
            "INSERT INTO tblAllocBatchDet (BatchDetID, BatchID, AgencyID, ProductID, EffDate, "
            " ExpDate, AllocGroupID, AllocPercent, DeliveriesPerPeriod, CountAsOne, Bonus, "
            " GroupLimit) VALUES (1, 1, 1, 1, '2024-10-01 09:30', '2024-10-31', 3, 25, 2, 1, 1, "
            "10);"
            "INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, PickUpDate) VALUES "
            " (10, 1, 1, '2024-10-15'), (11, 1, 1, '2024-10-15');"
            "INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity) "
            " VALUES (100, 10, 1, 1, 4), (101, 11, 1, 1, 10);"
            // Keys given above stay clear of the ones the routines take.
            "SELECT setval(pg_get_serial_sequence('tblAllocBatchDet', 'batchdetid'), 1000)"));
    }
    void charge(int line, const char *pickup = "2024-10-15")
    {
        exec(QStringLiteral("CALL procUpdateAllocLimit(1, 1, 1, '%1', %2)")
                 .arg(QLatin1String(pickup))
                 .arg(line));
    }
    qint64 limitFor(int line, const char *pickup = "2024-10-15", int agency = 1)
    {
        return value(QStringLiteral("SELECT Get_Alloc_Limit(1, %1, 1, '%2', %3)")
                         .arg(agency)
                         .arg(QLatin1String(pickup))
                         .arg(line))
            .toLong();
    }
    // "open limits | charges of the line" as "GroupLimit,..." and "QtyAccepted,..." in key order.
    QString rows(int line = 100)
    {
        // With no matching rows string_agg gives null, which concat leaves out, so a line without
        // charges shows as "10 | ".
        return value(QStringLiteral(
                         "SELECT concat(string_agg(GroupLimit::text, ',' ORDER BY BatchDetID) "
                         "FILTER (WHERE IsComplete = 0), ' | ', string_agg(QtyAccepted::text, ',' "
                         "ORDER BY BatchDetID) FILTER (WHERE OrderDetID = %1)) "
                         "FROM tblAllocBatchDet")
                         .arg(line))
            .toString();
    }
};

} // namespace

TEST_F(AllocLimits, LimitForAPickupDate)
{
    EXPECT_EQ(limitFor(0), 10);
    // The limit row starts at 09:30 on this day and ends at midnight on 31 October, yet 08:00 on
    // the first and 17:00 on the last day both count.
    EXPECT_EQ(limitFor(0, "2024-10-01 08:00"), 10); // windows hold whole days
    EXPECT_EQ(limitFor(0, "2024-10-31 17:00"), 10);
    EXPECT_EQ(limitFor(0, "2024-11-01"), -1);
    EXPECT_EQ(limitFor(0, "2024-10-15", 2), -1); // no limit for the agency
    charge(100);
    EXPECT_EQ(limitFor(0), 6);
    EXPECT_EQ(limitFor(100), 10); // editing the line may reuse what it holds
    exec(QStringLiteral("UPDATE tblAllocBatchDet SET GroupLimit = 0 WHERE IsComplete = 0"));
    // Callers must keep 0 and -1 apart: 0 allows nothing more, -1 means that nothing limits the
    // order.
    EXPECT_EQ(limitFor(0), 0); // used up is still a limit
}

TEST_F(AllocLimits, ChargingALineAndGivingItBack)
{
    const struct
    {
        int quantity;
        const char *after; // open limits | what line 100 holds
    } cases[] = {
        {4, "6 | 4"},
        {10, "0 | 10"},
        {12, "0 | 10"}, // 2 stay uncharged
        {0, "10 | "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quantity);
        // The transaction is not committed, so a case's changes are not carried into the next one.
        Transaction tx(conn());
        exec(QStringLiteral("UPDATE tblOrderDet SET Quantity = %1 WHERE OrderDetID = 100")
                 .arg(c.quantity));
        charge(100);
        EXPECT_EQ(rows(), QLatin1String(c.after));
        // A repeated charge has to replace the first. If it were added, 4 pieces would leave "2 |
        // 4,4" instead of "6 | 4".
        charge(100); // saving the line again changes nothing
        EXPECT_EQ(rows(), QLatin1String(c.after));
        // What goes back is the quantity accepted, not the quantity ordered: for 12 ordered, 10
        // return and the limit does not grow to 12.
        exec(QStringLiteral("CALL Alloc_Limit_Remove(100)"));
        EXPECT_EQ(rows(), QStringLiteral("10 | "));
    }
}

TEST_F(AllocLimits, UsageRowCopiesItsLimitRow)
{
    charge(100);
    // The order of the columns matters, since the values are joined and compared as one string.
    // The casts to date drop the 09:30 of the limit row.
    const Recordset r = conn().query(QStringLiteral(
        "SELECT BatchID, AgencyID, ProductID, AllocGroupID, AllocPercent, DeliveriesPerPeriod, "
        "CountAsOne, Bonus, QtyLimit, QtyAccepted, IsComplete, OrderID, TransferID, GroupLimit, "
        "EffDate::date::text, PickupDate::date::text FROM tblAllocBatchDet WHERE OrderDetID = "
        "100"));
    ASSERT_EQ(r.RecordCount(), 1);
    QStringList got;
    for (int i = 0; i < r.FieldCount(); ++i)
        got << r.Fields(i).toString();
    // The first eight values come from the limit row. Then follow the 4 pieces as limit and as
    // accepted, the complete mark, order 10, no transfer and a GroupLimit of 0, so the charge
    // cannot count as an open limit.
    EXPECT_EQ(got.join(QLatin1Char(' ')),
              QStringLiteral("1 1 1 3 25 2 1 1 4 4 1 10 0 0 2024-10-01 2024-10-15"));
}

TEST_F(AllocLimits, ALineSpreadOverSmallerLimitsIsGivenBackWhole)
{
    exec(QStringLiteral(
        "INSERT INTO tblAllocBatch (BatchID, WarehouseID, LimitMethod, EffDate, ExpDate) "
        " VALUES (2, 1, 'QtyLimit', '2024-10-10', '2024-10-20');"
        "INSERT INTO tblAllocBatchDet (BatchDetID, BatchID, AgencyID, ProductID, EffDate, "
        " ExpDate, GroupLimit) VALUES (2, 2, 1, 1, '2024-10-10', '2024-10-20', 5);"
        "UPDATE tblOrderDet SET Quantity = 12 WHERE OrderDetID = 100"));
    charge(100);
    // The 12 pieces take all 10 of the first limit and 2 of the second, which keeps 5 - 2 = 3.
    EXPECT_EQ(rows(), QStringLiteral("0,3 | 10,2"));
    exec(QStringLiteral("CALL Alloc_Limit_Remove(100)"));
    // Each part returns to the limit it came from, 10 and 5, not as one sum on either row.
    EXPECT_EQ(rows(), QStringLiteral("10,5 | "));
}

TEST_F(AllocLimits, AMovedOrderReleasesItsChargeAsAnOpenLimit)
{
    // A batch line of another method that the order took up is no usage row.
    exec(QStringLiteral(
        "INSERT INTO tblAllocBatch (BatchID, WarehouseID, LimitMethod) VALUES (3, 1, 'Percent');"
        "INSERT INTO tblAllocBatchDet (BatchDetID, BatchID, AgencyID, ProductID, QtyLimit, "
        " QtyAccepted, IsComplete, OrderID, OrderDetID) VALUES (3, 3, 1, 1, 7, 7, 1, 10, 100)"));
    charge(100);
    exec(QStringLiteral("UPDATE tblOrder SET PickUpDate = '2024-11-15' WHERE OrderID = 10;"
                        "CALL Alloc_Limit_Remove(100)"));
    // The new pickup day lies outside the October window, so the 4 pieces come back as an open row
    // beside the 6. The 7 belongs to the Percent batch and is left untouched.
    EXPECT_EQ(rows(), QStringLiteral("6,4 | 7"));
    // Combining joins the split rows again, 6 + 4 = 10.
    exec(QStringLiteral("CALL procAllocLimitCombine(1, 1)"));
    EXPECT_EQ(rows(), QStringLiteral("10 | 7"));
}

TEST_F(AllocLimits, CombiningOpenLimits)
{
    // The far end date keeps batch 1 current whenever the test runs, while batch 4 ended in 2020.
    exec(QStringLiteral(
        "UPDATE tblAllocBatchDet SET GroupLimit = 5;"
        "UPDATE tblAllocBatch SET ExpDate = '2999-12-31';"
        "INSERT INTO tblAllocBatch (BatchID, WarehouseID, LimitMethod, EffDate, ExpDate) "
        " VALUES (4, 1, 'QtyLimit', '2020-01-01', '2020-01-31');"
        "INSERT INTO tblAllocBatchDet (BatchDetID, BatchID, AgencyID, ProductID, GroupLimit) "
        " VALUES (2, 1, 1, 1, 3), (3, 1, 1, 1, 0), (4, 1, 1, 2, 6), (5, 1, 1, 2, 1),"
        " (6, 4, 1, 1, 2), (7, 4, 1, 1, 2)"));
    const QString limits = QStringLiteral(
        "SELECT string_agg(BatchDetID || ':' || GroupLimit, ' ' ORDER BY BatchDetID) "
        "FROM tblAllocBatchDet");
    exec(QStringLiteral("CALL procAllocLimitCombine()"));
    // Per product; the row at 0 stays; the expired batch 4 is left alone.
    EXPECT_EQ(value(limits).toString(), QStringLiteral("1:8 3:0 4:7 6:2 7:2"));
    // A batch named in the call is combined even though it has expired: rows 6 and 7 become one
    // row of 4.
    exec(QStringLiteral("CALL procAllocLimitCombine(1, 4)"));
    EXPECT_EQ(value(limits).toString(), QStringLiteral("1:8 3:0 4:7 6:4"));
}

TEST_F(AllocLimits, TwoChargesAtOnceTakeTheLimitOnce)
{
    // A second connection is needed because a session does not wait for its own locks.
    PgConnection other;
    other.open(db.dataConnect());
    // Read before the thread starts, since the thread then uses this connection.
    const qint64 otherPid =
        other.query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLong();
    QString otherError;
    {
        Transaction tx(conn());
        exec(QStringLiteral("UPDATE tblOrderDet SET Quantity = 10 WHERE OrderDetID = 100"));
        charge(100); // holds the limit row until the transaction ends
        std::thread second([&] {
            try {
                other.execute(
                    QStringLiteral("CALL procUpdateAllocLimit(1, 1, 1, '2024-10-15', 101)"));
            } catch (const DataServerError &e) {
                // An exception that leaves a thread's function ends the program, so the text is
                // kept and checked after the join.
                otherError = e.description();
            }
        });
        // Let the second charge reach the lock before the first one commits.
        const QString waiting =
            QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND pid = %1")
                .arg(otherPid);
        // Waits at most 500 times 20 ms, about ten seconds, and then goes on, so a charge that
        // does not block cannot hang the test.
        for (int i = 0; i < 500 && value(waiting).toLong() == 0; ++i)
            QThread::msleep(20);
        // The commit must come before the join: the second charge waits for this lock, and joining
        // first would wait forever.
        tx.commit();
        second.join();
    }
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_EQ(rows(100), QStringLiteral("0 | 10"));
    EXPECT_EQ(rows(101), QStringLiteral("0 | "));
}
