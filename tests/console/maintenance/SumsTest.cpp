#include "console/maintenance/MaintenanceRun.h"
#include "console/maintenance/sums/UpdateDataLogic.h"
#include "console/maintenance/sums/UpdateSums.h"
#include "console/maintenance/sums/frmUpdateData.h"
#include "dataserver/stock/StockSql.h"
#include "tests/console/maintenance/RunsFixture.h"
#include "tests/fixtures/GrantTotals.h"
#include "tests/fixtures/PlainMessages.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace quiv;
using namespace quiv::console;
using namespace quiv::console::sums;
using namespace quiv::test;

namespace {

class Sums : public RunsDb
{
protected:
    // One routine on a worker, `slice` rows per transaction; the status texts it showed are
    // kept. Fails the test when the routine does not end.
    void run(const std::function<void(MaintenanceRun &)> &routine)
    {
        statuses.clear();
        const ui::RunOutcome outcome =
            runOnWorker(*data, QStringLiteral("Update Data"), QStringLiteral("Update Data ..."),
                        routine, [this](const QString &text) { statuses << text; });
        ASSERT_TRUE(outcome.done());
    }

    UpdateDataLogic::Services services(qsizetype slice = 0)
    {
        return {data.get(), &dialogs, slice};
    }

    // The window's Process with the Order row alone ticked, from `start`, `slice` rows a slice:
    // whether the window closes.
    bool processOrders(qsizetype slice, const QDate &start)
    {
        UpdateDataLogic logic(services(slice));
        logic.Form_Load();
        logic.setAllTicked(false);
        logic.setTicked(UpdateDataLogic::kOrder, true);
        logic.setStartDate(UpdateDataLogic::kOrder, start);
        return logic.cmdAction_Click();
    }

    QStringList statuses;
};

// The user cancels the run on the progress dialog once it waits on another session's lock.
class CancelOnLockWait
{
public:
    explicit CancelOnLockWait(PgConnection &watcher)
        : m_wait(watcher, [this](qint64) { m_waiting = true; })
    {
        m_user.setInterval(20);
        QObject::connect(&m_user, &QTimer::timeout, [this] {
            if (m_waiting && cancelRun())
                m_user.stop();
        });
        m_user.start();
    }
    bool fired() const { return m_wait.fired(); }

private:
    bool m_waiting = false;
    OnLockWait m_wait;
    QTimer m_user;
};

// Slices of a fixed number of rows, or of rows that weigh a budget together (one row at least).
TEST(SliceEnds, FixedOrByWeight)
{
    const struct
    {
        qsizetype rows;
        qsizetype slice;
        QList<qint64> weights;
        qint64 budget;
        QList<qsizetype> ends;
    } cases[] = {
        {0, 3, {}, 0, {}},
        {7, 3, {}, 0, {3, 6, 7}},
        {6, 3, {}, 0, {3, 6}},
        {4, 3, {5, 5, 5, 5}, 10, {3, 4}}, // a fixed slice wins over the weights
        {5, 0, {4, 4, 4, 1, 1}, 10, {2, 5}},
        {4, 0, {20, 1, 0, 30}, 10, {1, 3, 4}}, // a heavy row alone; an empty one weighs 1
        {3, 0, {0, 0, 0}, 2, {2, 3}},
        {0, 0, {}, 10, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sliceEnds(c.rows, c.slice, c.weights, c.budget), c.ends)
            << c.rows << " rows, slice " << c.slice << ", budget " << c.budget;
}

// "changed of visited", as the closing message words a routine's counts.
std::string counts(const Changed &c)
{
    return std::to_string(c.changed) + " of " + std::to_string(c.visited);
}

const QDate kStart(2024, 1, 1);

TEST_F(Sums, AgenciesTakeTheirOrdersDatesAndBalancesAndKeepWhatNoOrderGives)
{
    exec(QStringLiteral(R"(
INSERT INTO tblAgency (AgencyID, AgencyRef, LastSold, LastPickUp, Balance, ParentAgencyID) VALUES
  (1, 'A1', NULL, NULL, 5, 3), (2, 'A2', '2020-01-02', '2020-01-03 08:00', 99, NULL),
  (3, 'A3', NULL, NULL, 0, NULL);
INSERT INTO tblOrder (OrderID, AgencyID, EnteredDate, PickedUp, PickUpDate, Balance) VALUES
  (1, 1, '2024-03-05 14:00', 0, NULL, 7),
  (2, 1, '2024-06-07 09:30', 0, '2024-08-01 10:00', 8),
  (3, 1, '2024-02-01 08:00', 1, '2024-05-01 10:00', 12.5),
  (4, 1, '2019-01-01', 1, '2019-04-01', 2.5);
)"));
    Changed changed;
    run([&](MaintenanceRun &r) { changed = UpdateAgencySums(r, 2); });
    EXPECT_EQ(counts(changed), "3 of 3");
    EXPECT_EQ(
        text(QStringLiteral("SELECT string_agg(AgencyID || ' ' || COALESCE(to_char(LastSold, "
                            "'YYYY-MM-DD HH24:MI'), '-') || ' ' || COALESCE(to_char(LastPickUp, "
                            "'YYYY-MM-DD HH24:MI'), '-') || ' ' || Balance::numeric(9,2), ', ' "
                            "ORDER BY AgencyID) FROM tblAgency")),
        QStringLiteral("1 2024-06-07 00:00 2024-05-01 00:00 15.00, "
                       "2 2020-01-02 00:00 2020-01-03 08:00 0.00, "
                       // the parent's balance is its family's
                       "3 - - 15.00"));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Agency 1"), QStringLiteral("Agency 0")}));
    run([&](MaintenanceRun &r) { changed = UpdateAgencySums(r, 2); });
    EXPECT_EQ(counts(changed), "0 of 3");
}

TEST_F(Sums, OrdersSinceTheStartDateTakeTheirSumsAndPickedUpOrdersTheirStepDates)
{
    exec(QStringLiteral(R"(
INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (1, 'Dry');
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight) VALUES (1, 'P1', 1, 1);
INSERT INTO tblAgency (AgencyID, AgencyRef) VALUES (1, 'A1'), (2, 'A2');
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, EnteredDate, PickedUp,
  PickUpDate, SumMiscCost, SumPCostGrant, SumSFeeGrant, SumMiscCostGrant, SumPayments) VALUES
  (1, 1, 1, 'Order', '2024-02-01 10:00', 1, '2024-02-03 15:00', 0, 0, 0, 0, 0),
  (2, 1, 1, 'Order', '2024-03-01', 0, NULL, 7, 6, 5, 4, 9),
  (3, 1, 1, 'Order', '2023-12-01 09:00', 1, '2023-12-02 11:00', 50, 0, 0, 0, 0),
  (4, 2, 1, 'Order', '2023-11-01', 1, '2023-11-02', 0, 0, 0, 0, 0),
  (5, NULL, 1, 'Order', '2024-04-01', 0, NULL, 0, 0, 0, 0, 0);
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity) VALUES
  (1, 1, 1, 1, 1, 2), (2, 2, 1, 1, 1, 1), (3, 3, 1, 1, 1, 1);
INSERT INTO tblOrderMisc (OrderMiscID, OrderID, LineID, MiscCost) VALUES
  (1, 1, 2, 2), (2, 1, 3, 3), (3, 3, 2, 1);
INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied) VALUES
  (1, 1, 'Purchase Cost', 4), (1, 1, 'Purchase Cost', -1), (1, 1, 'Service Fee', 2);
INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied) VALUES (1, 1, 1);
INSERT INTO tblOrderPayments (OrderID, Amount, Discount, PayDate, Comment) VALUES
  (1, 8, 1, '2024-03-10 16:00', ''), (1, 5, -5, '2024-04-01', '');
INSERT INTO tblLog (LogID, LogType, WarehouseID) VALUES (1, 'Receipt', 1);
INSERT INTO tblLogDetDet (LogDetDetID, LogID, ProductID, ProductCatID, WarehouseID, Quantity,
  Weight, PurchCost, ServiceFee, OrderDetID, PickedUp) VALUES
  (1, 1, 1, 1, 1, 1, 1, 6, 0, 1, '2024-02-03'), (2, 1, 1, 1, 1, 1, 1, 6, 0, 1, NULL);
)"));
    const QString orders = QStringLiteral(
        "SELECT string_agg(OrderID || ' ' || concat_ws('/', SumMiscCost::numeric(9,2), "
        "SumPCostGrant::numeric(9,2), SumSFeeGrant::numeric(9,2), "
        "SumMiscCostGrant::numeric(9,2), SumPayments::numeric(9,2)) || ' ' "
        "|| COALESCE(to_char(LastPayment, 'YYYY-MM-DD HH24:MI'), '-') || ' ' "
        "|| concat_ws('/', to_char(ConfirmedDate, 'MM-DD HH24:MI'), "
        "to_char(PickedCompleteDate, 'MM-DD HH24:MI'), to_char(ReleasedDate, 'MM-DD HH24:MI'), "
        "to_char(ReviewedDate, 'MM-DD HH24:MI')), ', ' ORDER BY OrderID) FROM tblOrder");
    for (int pass = 1; pass <= 2; ++pass) {
        Changed changed;
        run([&](MaintenanceRun &r) { changed = UpdateOrderSums(r, kStart, 1); });
        // Orders 1 and 2, and order 3 for its step dates; the second pass changes none.
        EXPECT_EQ(counts(changed), pass == 1 ? "3 of 3" : "0 of 2") << "pass " << pass;
        EXPECT_EQ(text(orders),
                  QStringLiteral(
                      // payments of amount + discount 0 count for neither sum nor date
                      "1 5.00/3.00/2.00/1.00/9.00 2024-03-10 00:00 "
                      "02-03 15:00/02-03 15:00/02-01 10:00/02-01 10:00, "
                      // nothing to sum: 0, not what was stored
                      "2 0.00/0.00/0.00/0.00/0.00 - , "
                      // entered before the start: only the step dates
                      "3 50.00/0.00/0.00/0.00/0.00 - "
                      "12-02 11:00/12-02 11:00/12-01 09:00/12-01 09:00, "
                      // its agency has no order since the start: not visited
                      "4 0.00/0.00/0.00/0.00/0.00 - , "
                      // no agency: passed over
                      "5 0.00/0.00/0.00/0.00/0.00 - "))
            << "pass " << pass;
        EXPECT_EQ(text(QStringLiteral("SELECT SumPCost::numeric(9,2) || ' ' || "
                                      "Balance::numeric(9,2) FROM tblOrder WHERE OrderID = 1")),
                  QStringLiteral("12.00 2.00"));
        EXPECT_EQ(text(QStringLiteral("SELECT Balance::numeric(9,2)::text FROM tblAgency "
                                      "WHERE AgencyID = 1")),
                  QStringLiteral("2.00"));
        // Stock already stamped keeps the day it went out; the rest is stamped now.
        EXPECT_EQ(text(QStringLiteral("SELECT string_agg(to_char(PickedUp, 'YYYY-MM-DD'), ',' "
                                      "ORDER BY LogDetDetID) FROM tblLogDetDet")),
                  QStringLiteral("2024-02-03,") + QDate::currentDate().toString(Qt::ISODate));
        // The orders of one agency: its count goes down once all of them are done.
        EXPECT_EQ(statuses, (QStringList{QStringLiteral("Order 1"), QStringLiteral("Order 0")}));
    }
}

// A picked-up order without a pick-up or an entry date takes the step dates its other date gives
// and is not written again by the next run, whose count leaves it out.
TEST_F(Sums, APickedUpOrderWithoutItsDatesIsWrittenForItsStepDatesOnce)
{
    exec(QStringLiteral(R"(
INSERT INTO tblAgency (AgencyID, AgencyRef) VALUES (1, 'A1');
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, EnteredDate, PickedUp,
  PickUpDate, ConfirmedDate) VALUES
  (1, 1, 1, 'Order', '2024-02-01', 1, NULL, NULL),
  (2, 1, 1, 'Order', '2024-02-02', 1, NULL, '2024-02-05'),
  (3, 1, 1, 'Order', NULL, 1, '2024-02-04', NULL);
)"));
    const QString dates = QStringLiteral(
        "SELECT string_agg(OrderID || ' ' || concat_ws('/', to_char(ConfirmedDate, 'MM-DD'), "
        "to_char(PickedCompleteDate, 'MM-DD'), to_char(ReleasedDate, 'MM-DD'), "
        "to_char(ReviewedDate, 'MM-DD')), ', ' ORDER BY OrderID) FROM tblOrder");
    const QString versions =
        QStringLiteral("SELECT string_agg(xmin::text, ',' ORDER BY OrderID) FROM tblOrder");
    Changed changed;
    run([&](MaintenanceRun &r) { changed = UpdateOrderSums(r, kStart, 1); });
    // Order 3, entered on no day, is not listed but takes its step dates with its agency's.
    EXPECT_EQ(counts(changed), "3 of 3");
    EXPECT_EQ(text(dates), QStringLiteral("1 02-01/02-01, 2 02-05/02-02/02-02, 3 02-04/02-04"));
    const QString written = text(versions);
    run([&](MaintenanceRun &r) { changed = UpdateOrderSums(r, kStart, 1); });
    EXPECT_EQ(counts(changed), "0 of 2");
    EXPECT_EQ(text(versions), written);
}

TEST_F(Sums, DonorsWithoutTypeTakeTheirReceiptsTypeOrTheFirstNotBeginningWithAStar)
{
    exec(QStringLiteral(R"(
INSERT INTO tblReceiptType (ReceiptTypeID, ReceiptTypeName) VALUES
  (1, '**System'), (2, '*Hidden'), (3, 'Retail'), (4, 'Grocery');
INSERT INTO tblDonor (DonorID, DonorRef, ReceiptTypeID) VALUES
  (1, 'D1', NULL), (2, 'D2', 0), (3, 'D3', NULL), (4, 'D4', 3);
INSERT INTO tblLog (LogID, DonorID, ReceiptTypeID) VALUES (1, 1, NULL), (2, 1, 3), (3, 2, NULL),
  (4, 4, 4);
)"));
    Changed changed;
    run([&](MaintenanceRun &r) { changed = UpdateDonorReceiptTypes(r, 2); });
    EXPECT_EQ(counts(changed), "3 of 3");
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(DonorID || ':' || ReceiptTypeID, ' ' "
                                  "ORDER BY DonorID) FROM tblDonor")),
              QStringLiteral("1:3 2:4 3:4 4:3"));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Donor: 1"), QStringLiteral("Donor: 0")}));
}

TEST_F(Sums, ReceiptsSinceTheStartDateAreRecomputed)
{
    exec(QStringLiteral(R"(
INSERT INTO tblDonor (DonorID, DonorRef) VALUES (1, 'D1');
INSERT INTO tblLog (LogID, LogType, WarehouseID, DonorID, LogDate) VALUES
  (1, 'Receipt', 1, 1, '2024-02-01'), (2, 'Receipt', 1, 1, '2023-06-01'),
  (3, 'Receipt', 1, NULL, '2024-02-01');
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, SumOnHand) VALUES
  (1, 1, 1, 99), (2, 1, 1, 99), (3, 1, 1, 99);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, Quantity) VALUES
  (1, 1, 1, 1, 4), (2, 1, 1, 1, 4), (3, 1, 1, 1, 4);
)"));
    Changed changed;
    run([&](MaintenanceRun &r) { changed = UpdateReceiptSums(r, kStart); });
    EXPECT_EQ(counts(changed), "1 of 1");
    // Before the start, or without a donor: not touched.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(LogID || ':' || SumOnHand, ' ' "
                                  "ORDER BY LogID) FROM tblLogDet")),
              QStringLiteral("1:4 2:99 3:99"));
    EXPECT_EQ(statuses, QStringList{QStringLiteral("Receipt 0")});
    run([&](MaintenanceRun &r) { changed = UpdateReceiptSums(r, kStart); });
    EXPECT_EQ(counts(changed), "0 of 1");
}

// All the receipts of a slice at once give each the figures its own recompute gives it: lines
// of several products and locations, a pre-receipt, a mixed product, stock held, committed and
// shipped, a receipt without lines; then the availability of their products from the shelves.
TEST_F(Sums, ReceiptsRecomputedTogetherAreWhatEachOnItsOwnGives)
{
    exec(QStringLiteral(R"(
INSERT INTO tblDonor (DonorID, DonorRef) VALUES (1, 'D1'), (2, 'D2');
INSERT INTO tblProduct (ProductID, ProductRef, MixedProduct) VALUES (1, 'P1', 0), (2, 'P2', 0),
  (3, 'MIX', 1);
INSERT INTO tblLocation (LocationID, WarehouseID, LocationType, OnHold) VALUES
  (1, 1, 'RECV', 0), (2, 1, 'BULK', 0), (3, 1, 'PICK', 1), (4, 2, 'BULK', 0);
INSERT INTO tblLog (LogID, LogType, WarehouseID, DonorID, LogDate) VALUES
  (1, 'Receipt', 1, 1, '2024-02-01'), (2, 'PreReceipt', 1, 1, '2024-02-02'),
  (3, 'Receipt', 2, 2, '2024-02-03'), (4, 'Receipt', 1, 2, '2024-02-04'),
  (5, 'Receipt', 1, 1, '2024-02-05');
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityRequested, QuantityReceived, Weight,
  ReceivedWeight, OriginalWeight, DVPerPound, OnHold) VALUES
  (1, 1, 1, 10, 10, 1.5, 1, 1, 0, 0), (1, 2, 1, 4, 4, 2.25, 1, 1, 0, 1),
  (1, 3, 1, 2, 2, 0, 7.5, 7.5, 0.8, 0), (2, 1, 1, 5, 5, 1.5, 1, 1, 0, 0),
  (2, 3, 1, 1, 1, 0, 3, 3, 1.2, 0), (3, 2, 1, 6, 6, 2.25, 1, 1, 0, 0),
  (5, 1, 1, 3, 3, 1.5, 1, 1, 0, 0);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, Quantity,
  Weight, OrderDetID, OnHold, PickedUp) VALUES
  (1, 1, 1, 1, 1, 4, 1.5, 0, 0, NULL), (1, 1, 1, 1, 2, 3, 1.5, 7, 0, NULL),
  (1, 1, 1, 1, 3, 2, 1.5, 0, 0, NULL), (1, 1, 1, 1, 2, 1, 1.5, 8, 0, '2024-03-01'),
  (1, 2, 1, 1, 2, 4, 2.25, 0, 1, NULL), (1, 3, 1, 1, 1, 2, 3.75, 0, 0, NULL),
  (2, 1, 1, 1, 1, 7, 1.5, 0, 0, NULL), (2, 3, 1, 1, 2, 2, 1.5, 0, 0, NULL),
  (3, 2, 1, 2, 4, 6, 2.25, 9, 0, NULL);
UPDATE tblLog SET TotalPounds = 50;
)"));
    const QString scramble = QStringLiteral(
        "UPDATE tblLogDet SET SumOnHand = 99, SumInRecv = 99, SumInBulk = 99, SumInPick = 99, "
        "SumOnHold = 99, SumCommitted = 99, SumAvailable = 99, SumWeight = 999; "
        "UPDATE tblLogDet SET ReceivedWeight = 999 WHERE ProductID <> 3; "
        "UPDATE tblLog SET TotalPounds = 999; DELETE FROM tblProductXWH2");
    const QString figures = QStringLiteral(
        "SELECT (SELECT string_agg(ROW(d.*)::text, '|' ORDER BY d.LogID, d.ProductID) "
        "FROM tblLogDet d) || '#' || (SELECT string_agg(l.LogID || ':' || l.TotalPounds, ' ' "
        "ORDER BY l.LogID) FROM tblLog l)");
    exec(scramble);
    exec(QStringLiteral("DO $$ DECLARE k integer; BEGIN FOR k IN SELECT LogID FROM tblLog "
                        "ORDER BY LogID LOOP CALL procUpdateSumLogDet(k); END LOOP; END $$"));
    const QString own = text(figures);
    ASSERT_FALSE(own.contains(QStringLiteral("99"))) << own.toStdString();
    // Slices by lines, and two receipts a slice.
    for (const qsizetype slice : {qsizetype(0), qsizetype(2)}) {
        SCOPED_TRACE(slice);
        exec(scramble);
        Changed changed;
        run([&](MaintenanceRun &r) { changed = UpdateReceiptSums(r, kStart, slice); });
        EXPECT_EQ(counts(changed), "5 of 5");
        EXPECT_EQ(text(figures), own);
        EXPECT_EQ(text(QStringLiteral(
                      "SELECT string_agg(WarehouseID || '/' || ProductID || ':' || OnHand || ',' "
                      "|| OnHold || ',' || Committed, ' ' ORDER BY WarehouseID, ProductID) "
                      "FROM tblProductXWH2")),
                  QStringLiteral("1/1:9,2,3 1/2:4,4,0 1/3:2,0,0 2/2:6,0,6"));
    }
}

TEST_F(Sums, GrantsAreTheirAmountLessEveryApplicationReversalsWithTheirSign)
{
    exec(QStringLiteral(R"(
INSERT INTO tblAgency (AgencyID, AgencyRef) VALUES (1, 'A1'), (2, 'A2');
INSERT INTO tblGrant (GrantID, InitialGrant, AccumInterest, Balance) VALUES
  (1, 100, 7, 0), (2, 50, 2.5, 0);
INSERT INTO tblGrantXAgency (GrantID, AgencyID, InitialGrant, AccumInterest, Balance) VALUES
  (1, 1, 60, 1, 0), (1, 2, 40, 0, 0);
INSERT INTO tblOrder (OrderID, AgencyID) VALUES (1, 1);
INSERT INTO tblOrderDet (OrderDetID, OrderID) VALUES (1, 1);
INSERT INTO tblOrderMisc (OrderMiscID, OrderID) VALUES (1, 1);
INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied) VALUES
  (1, 1, 'Purchase Cost', 10), (1, 1, 'Service Fee', 5), (1, 1, 'Purchase Cost', -3);
INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied) VALUES (1, 1, 2);
)"));
    Changed changed;
    run([&](MaintenanceRun &r) { changed = UpdateGrantSums(r, 1); });
    EXPECT_EQ(counts(changed), "2 of 2");
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(GrantID || ':' || Balance::numeric(9,2), ' ' "
                                  "ORDER BY GrantID) FROM tblGrant")),
              QStringLiteral("1:93.00 2:52.50"));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(AgencyID || ':' || Balance::numeric(9,2), "
                                  "' ' ORDER BY AgencyID) FROM tblGrantXAgency")),
              QStringLiteral("1:47.00 2:40.00"));
    EXPECT_EQ(text(test::kGrantTotalsOffRows), QString());
    EXPECT_TRUE(statuses.isEmpty());
    run([&](MaintenanceRun &r) { changed = UpdateGrantSums(r, 1); });
    EXPECT_EQ(counts(changed), "0 of 2");
}

TEST_F(Sums, ProductsShippedSinceTheStartDateTakeTheirLatestPickUpOfAllDates)
{
    exec(QStringLiteral(R"(
INSERT INTO tblProduct (ProductID, ProductRef, LastShipped) VALUES
  (1, 'P1', NULL), (2, 'P2', '2025-01-01'), (3, 'P3', NULL), (4, 'P4', NULL);
INSERT INTO tblOrder (OrderID, PickedUp, PickUpDate) VALUES
  (1, 1, '2024-05-01 13:00'), (2, 1, '2023-02-01'), (3, 1, '2024-03-01'),
  (4, 1, '2023-05-01'), (5, 0, '2024-06-01');
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID) VALUES
  (1, 1, 1), (2, 2, 1), (3, 3, 2), (4, 4, 3), (5, 5, 4), (6, 1, NULL);
)"));
    Changed changed;
    run([&](MaintenanceRun &r) { changed = UpdateProductSums(r, kStart, 1); });
    EXPECT_EQ(counts(changed), "2 of 2");
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(ProductID || ':' || COALESCE(to_char("
                                  "LastShipped, 'YYYY-MM-DD HH24:MI'), '-'), ' ' "
                                  "ORDER BY ProductID) FROM tblProduct")),
              QStringLiteral("1:2024-05-01 00:00 2:2024-03-01 00:00 3:- 4:-"));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Product 1"), QStringLiteral("Product 0")}));
    run([&](MaintenanceRun &r) { changed = UpdateProductSums(r, kStart, 1); });
    EXPECT_EQ(counts(changed), "0 of 2");
}

// A converted site whose every stored figure is wrong: after the Agency and Order rows, in
// slices that cut through an agency's orders, each figure is what its rows say.
TEST_F(Sums, EveryFigureTheRunFixesIsItsRowsAfterwards)
{
    exec(QStringLiteral(R"(
INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (1, 'Dry');
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight) VALUES
  (1, 'P1', 1, 1.5), (2, 'P2', 1, 2);
INSERT INTO tblAgency (AgencyID, AgencyRef, ParentAgencyID, Balance, LastPaid, LastSold,
  LastPickUp) VALUES (1, 'HEAD', NULL, 999, '2001-01-01', '2001-01-01', '2001-01-01'),
  (2, 'C2', 1, 999, NULL, NULL, NULL), (3, 'C3', 1, 999, NULL, NULL, NULL),
  (4, 'L4', NULL, 999, NULL, NULL, NULL);
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, EnteredDate, PickedUp,
  PickUpDate) SELECT g, 1 + g % 4, 1, 'Order', DATE '2024-02-01' + g, sign(g % 3),
  DATE '2024-03-01' + g FROM generate_series(1, 14) g;
UPDATE tblOrder SET SumWeight = 999, SumPCost = 999, SumSFee = 999, SumMiscCost = 999,
  SumPCostGrant = 999, SumSFeeGrant = 999, SumMiscCostGrant = 999, SumPayments = 999,
  Balance = 999, LastPayment = '2001-01-01';
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity, SellPrice,
  ChangedSellPrice, SumWeight, SumPCost, SumSFee)
  SELECT o * 10 + k, o, k, k, 1, o + k, 1.25, 1, 999, 999, 999
  FROM generate_series(1, 14) o, generate_series(1, 2) k WHERE o <> 7;
INSERT INTO tblOrderMisc (OrderMiscID, OrderID, LineID, MiscCost)
  SELECT g, g, 5, g * 0.5 FROM generate_series(1, 14, 2) g;
INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied)
  SELECT d.OrderDetID, 1, CASE WHEN d.LineID = 1 THEN 'Purchase Cost' ELSE 'Service Fee' END, 0.75
  FROM tblOrderDet d WHERE d.OrderID % 3 = 1;
INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied) VALUES (1, 1, 0.25), (5, 1, 1);
INSERT INTO tblOrderPayments (OrderID, Amount, Discount, PayDate, Comment)
  SELECT g, g, 0.5, DATE '2024-04-01' + g, '' FROM generate_series(2, 14, 3) g
  UNION ALL SELECT 2, 3, -3, '2024-09-01', '';
INSERT INTO tblLog (LogID, LogType, WarehouseID) VALUES (1, 'Receipt', 1);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, Quantity, Weight,
  PurchCost, ServiceFee, OrderDetID)
  SELECT 1, d.ProductID, 1, 1, d.Quantity, 1.5, 0.8, 0.02, d.OrderDetID
  FROM tblOrderDet d WHERE d.OrderID % 2 = 0;
INSERT INTO tblProductXWH2 (ProductID, WarehouseID, OnHand, OnHold, OnOrderNC, Committed, OnAlloc,
  QtyAvailable) VALUES (1, 1, 999, 0, 0, 999, 0, 0);
)"));
    run([&](MaintenanceRun &r) { UpdateAgencySums(r, 2); });
    run([&](MaintenanceRun &r) { UpdateOrderSums(r, kStart, 3); });
    const char *const payments = "FROM tblOrderPayments p WHERE p.OrderID = o.OrderID "
                                 "AND COALESCE(p.Amount, 0) + COALESCE(p.Discount, 0) <> 0";
    const struct
    {
        const char *what;
        QString wrong; // rows whose stored figure is not their rows'
    } rules[] = {
        {"a line's sums are not its stock's or its price's",
         QStringLiteral("SELECT count(*) FROM tblOrderDet d JOIN tblProduct p ON p.ProductID = "
                        "d.ProductID LEFT JOIN (SELECT OrderDetID, SUM(Quantity * Weight) AS w, "
                        "SUM(Quantity * PurchCost) AS c, SUM(Quantity * Weight * ServiceFee) AS f "
                        "FROM tblLogDetDet GROUP BY OrderDetID) s ON s.OrderDetID = d.OrderDetID "
                        "WHERE CASE WHEN s.OrderDetID IS NOT NULL THEN d.SumWeight <> s.w OR "
                        "abs(d.SumPCost - s.c) > 0.005 OR abs(d.SumSFee - s.f) > 0.005 ELSE "
                        "d.SumWeight <> d.Quantity * p.UnitWeight OR d.SumPCost <> d.Quantity * "
                        "d.SellPrice END")},
        {"an order's totals are not its lines'",
         QStringLiteral(
             "SELECT count(*) FROM tblOrder o CROSS JOIN LATERAL (SELECT COALESCE(SUM("
             "SumWeight), 0) AS w, COALESCE(SUM(SumPCost), 0) AS c, COALESCE(SUM("
             "SumSFee), 0) AS f FROM tblOrderDet d WHERE d.OrderID = o.OrderID) s "
             "WHERE (o.SumWeight, o.SumPCost, o.SumSFee) IS DISTINCT FROM (s.w, s.c, s.f)")},
        {"an order's misc and grant sums are not its rows'",
         QStringLiteral("SELECT count(*) FROM tblOrder o WHERE (o.SumMiscCost, o.SumPCostGrant, "
                        "o.SumSFeeGrant, o.SumMiscCostGrant) IS DISTINCT FROM ("
                        "COALESCE((SELECT SUM(MiscCost) FROM tblOrderMisc m WHERE m.OrderID = "
                        "o.OrderID), 0), COALESCE((SELECT SUM(g.Applied) FROM tblOrderDetGrant g "
                        "JOIN tblOrderDet d ON d.OrderDetID = g.OrderDetID WHERE d.OrderID = "
                        "o.OrderID AND g.CostType = 'Purchase Cost'), 0), COALESCE((SELECT "
                        "SUM(g.Applied) FROM tblOrderDetGrant g JOIN tblOrderDet d ON "
                        "d.OrderDetID = g.OrderDetID WHERE d.OrderID = o.OrderID AND g.CostType = "
                        "'Service Fee'), 0), COALESCE((SELECT SUM(g.Applied) FROM "
                        "tblOrderMiscGrant g JOIN tblOrderMisc m ON m.OrderMiscID = g.OrderMiscID "
                        "WHERE m.OrderID = o.OrderID), 0))")},
        {"an order's payments are not its rows'",
         QStringLiteral("SELECT count(*) FROM tblOrder o CROSS JOIN LATERAL (SELECT COALESCE(SUM("
                        "p.Amount + p.Discount), 0) AS s, date_trunc('day', MAX(p.PayDate)) AS d "
                        "%1) p WHERE (o.SumPayments, o.LastPayment) IS DISTINCT FROM (p.s, p.d)")
             .arg(QLatin1String(payments))},
        {"an order's balance is not its formula",
         QStringLiteral("SELECT count(*) FROM tblOrder o WHERE o.Balance <> ROUND(o.SumPCost + "
                        "o.SumSFee + o.SumMiscCost - o.SumPCostGrant - o.SumSFeeGrant - "
                        "o.SumMiscCostGrant - o.SumPayments, 2)")},
        {"an agency's balance is not its orders' (a head's its family's)",
         QStringLiteral("SELECT count(*) FROM tblAgency a WHERE a.Balance <> (SELECT "
                        "COALESCE(SUM(o.Balance), 0) FROM tblOrder o WHERE o.PickedUp <> 0 AND "
                        "(o.AgencyID = a.AgencyID OR (a.AgencyID = 1 AND o.AgencyID IN (2, 3))))")},
        {"an agency's last payment is not its family's",
         QStringLiteral("SELECT count(*) FROM tblAgency a WHERE a.LastPaid IS DISTINCT FROM "
                        "(SELECT date_trunc('day', MAX(p.PayDate)) FROM tblOrder o JOIN "
                        "tblOrderPayments p ON p.OrderID = o.OrderID WHERE p.Amount + p.Discount "
                        "<> 0 AND (o.AgencyID = a.AgencyID OR (a.AgencyID <> 4 AND o.AgencyID IN "
                        "(2, 3))))")},
        {"an agency's last order or pick-up is not its orders'",
         QStringLiteral(
             "SELECT count(*) FROM tblAgency a CROSS JOIN LATERAL (SELECT date_trunc('day', "
             "MAX(o.EnteredDate)) AS s, date_trunc('day', MAX(o.PickUpDate) FILTER "
             "(WHERE o.PickedUp <> 0)) AS p FROM tblOrder o WHERE o.AgencyID = "
             "a.AgencyID) o WHERE (a.LastSold, a.LastPickUp) IS DISTINCT FROM (o.s, o.p)")},
        {"stock of a picked-up order still on hand",
         QStringLiteral("SELECT count(*) FROM tblLogDetDet s JOIN tblOrderDet d ON d.OrderDetID = "
                        "s.OrderDetID JOIN tblOrder o ON o.OrderID = d.OrderID WHERE "
                        "(o.PickedUp <> 0) <> (s.PickedUp IS NOT NULL)")},
        {"a product's availability is not its stock on the shelves",
         QStringLiteral("SELECT count(*) FROM (SELECT ProductID, WarehouseID, SUM(Quantity) "
                        "FILTER (WHERE PickedUp IS NULL) AS q FROM tblLogDetDet GROUP BY "
                        "ProductID, WarehouseID) s LEFT JOIN tblProductXWH2 x ON x.ProductID = "
                        "s.ProductID AND x.WarehouseID = s.WarehouseID WHERE (x.OnHand, "
                        "x.Committed) IS DISTINCT FROM (COALESCE(s.q, 0), COALESCE(s.q, 0))")},
    };
    for (const auto &r : rules)
        EXPECT_EQ(number(r.wrong), 0) << r.what;
    // Not vacuous: the figures were recomputed, not left at 999.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblOrder WHERE 999 IN (SumPCost, "
                                    "SumMiscCost, SumPayments, Balance)")),
              0);
}

// A run over rows some of which are right already: the wrong ones take their figures, the right
// ones are not written at all (their row versions stay), an order whose line alone was wrong
// included.
TEST_F(Sums, ARunWritesTheWrongRowsOnlyAndLeavesTheRightOnesAsTheyAre)
{
    exec(QStringLiteral(R"(
INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (1, 'Dry');
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight) VALUES
  (1, 'P1', 1, 1.5), (2, 'P2', 1, 2);
INSERT INTO tblAgency (AgencyID, AgencyRef) VALUES (1, 'A1'), (2, 'A2');
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, EnteredDate, PickedUp,
  PickUpDate) VALUES
  (1, 1, 1, 'Order', '2024-02-01', 1, '2024-02-02'), (2, 1, 1, 'Order', '2024-02-03', 0, NULL),
  (3, 2, 1, 'CreditMemo', '2024-02-04', 0, NULL), (4, 2, 1, 'Order', '2024-02-05', 0, NULL);
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity, SellPrice,
  ChangedSellPrice, ServiceFee, ChangedSFee)
  SELECT o * 10 + k, o, k, k, 1, o + k, 1.25, 1, 0.1, 1
  FROM generate_series(1, 4) o, generate_series(1, 2) k;
INSERT INTO tblOrderMisc (OrderMiscID, OrderID, LineID, MiscCost) VALUES (1, 2, 3, 0.5),
  (2, 4, 3, 1.5);
INSERT INTO tblGrant (GrantID, InitialGrant, AccumInterest, Balance) VALUES
  (1, 100, 7, 0), (2, 50, 2.5, 0);
INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied) VALUES
  (21, 1, 'Purchase Cost', 0.75), (41, 2, 'Service Fee', 0.25);
INSERT INTO tblOrderPayments (OrderID, Amount, Discount, PayDate, Comment) VALUES
  (2, 3, 0.5, '2024-04-01 10:00', ''), (4, 1, 0, '2024-04-02', '');
INSERT INTO tblLog (LogID, LogType, WarehouseID) VALUES (1, 'Receipt', 1);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, Quantity, Weight,
  PurchCost, ServiceFee, OrderDetID)
  SELECT 1, ProductID, 1, 1, Quantity, 1.5, 0.8, 0.02, OrderDetID FROM tblOrderDet
   WHERE OrderID = 1;
)"));
    const auto recompute = [&] {
        Changed orders;
        run([&](MaintenanceRun &r) { orders = UpdateOrderSums(r, kStart, 2); });
        run([&](MaintenanceRun &r) { UpdateGrantSums(r, 1); });
        return orders;
    };
    // Every figure the routines write, and each row's version, by table and key.
    const QString figures = QStringLiteral(
        "SELECT concat_ws(' ', (SELECT string_agg(concat_ws('/', OrderDetID, SumWeight, SumPCost, "
        "SellPrice, SumSFee, ServiceFee), ' ' ORDER BY OrderDetID) FROM tblOrderDet), "
        "(SELECT string_agg(concat_ws('/', OrderID, SumWeight, SumPCost, SumSFee, SumMiscCost, "
        "SumPCostGrant, SumSFeeGrant, SumMiscCostGrant, SumPayments, Balance, LastPayment), ' ' "
        "ORDER BY OrderID) FROM tblOrder), (SELECT string_agg(concat_ws('/', GrantID, SumApplied, "
        "Balance), ' ' ORDER BY GrantID) FROM tblGrant))");
    const QString versions = QStringLiteral(
        "SELECT string_agg(k || '=' || v, ',') FROM (SELECT 'line ' || OrderDetID AS k, "
        "xmin::text AS v FROM tblOrderDet UNION ALL SELECT 'order ' || OrderID, xmin::text "
        "FROM tblOrder UNION ALL SELECT 'grant ' || GrantID, xmin::text FROM tblGrant) r");
    const auto versionsNow = [&] {
        QMap<QString, QString> v;
        for (const QString &row : text(versions).split(QLatin1Char(',')))
            v.insert(row.section(QLatin1Char('='), 0, 0), row.section(QLatin1Char('='), 1));
        return v;
    };
    recompute();
    const QString right = text(figures);
    exec(QStringLiteral(R"(
UPDATE tblOrderDet SET SumWeight = 999 WHERE OrderDetID = 21;
UPDATE tblOrderDet SET SumPCost = 999 WHERE OrderDetID = 31;
UPDATE tblOrderDet SET SumPCost = 99 WHERE OrderDetID = 12;
UPDATE tblOrder SET SumPayments = 999 WHERE OrderID = 4;
UPDATE tblGrant SET Balance = 999 WHERE GrantID = 2;
)"));
    const QMap<QString, QString> before = versionsNow();
    EXPECT_EQ(counts(recompute()), "4 of 4");
    QStringList written;
    const QMap<QString, QString> after = versionsNow();
    for (auto i = after.cbegin(); i != after.cend(); ++i)
        if (before.value(i.key()) != i.value())
            written.append(i.key());
    EXPECT_EQ(written, (QStringList{QStringLiteral("grant 2"), QStringLiteral("line 12"),
                                    QStringLiteral("line 21"), QStringLiteral("line 31"),
                                    QStringLiteral("order 4")}));
    EXPECT_EQ(text(figures), right);
}

TEST_F(Sums, TheRunSaysHowManyRowsEachRoutineChangedAndASecondRunChangesNone)
{
    exec(QStringLiteral(R"(
INSERT INTO tblReceiptType (ReceiptTypeID, ReceiptTypeName) VALUES (1, 'Retail');
INSERT INTO tblDonor (DonorID, DonorRef, ReceiptTypeID) VALUES (1, 'D1', NULL), (2, 'D2', 1);
INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (1, 'Dry');
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight, LastShipped) VALUES
  (1, 'P1', 1, 1, '2020-01-01'), (2, 'P2', 1, 1, NULL);
INSERT INTO tblAgency (AgencyID, AgencyRef, Balance) VALUES (1, 'A1', 99), (2, 'A2', 0);
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, EnteredDate, PickedUp,
  PickUpDate, SumMiscCost) VALUES (1, 1, 1, 'Order', '2024-02-01', 1, '2024-02-03', 0);
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity) VALUES
  (1, 1, 1, 1, 1, 2);
INSERT INTO tblOrderMisc (OrderMiscID, OrderID, LineID, MiscCost) VALUES (1, 1, 2, 4);
INSERT INTO tblLog (LogID, LogType, WarehouseID, DonorID, LogDate) VALUES
  (1, 'Receipt', 1, 2, '2024-01-10');
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, SumOnHand) VALUES (1, 1, 1, 99);
INSERT INTO tblLogDetDet (LogDetDetID, LogID, ProductID, ProductCatID, WarehouseID, Quantity,
  Weight, PurchCost, ServiceFee, OrderDetID, PickedUp) VALUES
  (1, 1, 1, 1, 1, 2, 2, 0, 0, 1, '2024-02-03'), (2, 1, 1, 1, 1, 3, 3, 0, 0, 0, NULL);
INSERT INTO tblGrant (GrantID, InitialGrant, AccumInterest, Balance) VALUES
  (1, 100, 0, 0), (2, 10, 0, 10);
)"));
    UpdateDataLogic logic(services());
    logic.Form_Load();
    EXPECT_TRUE(logic.cmdAction_Click());
    // The agency without orders, the donor with a type, the grant and the product that were
    // right: unchanged.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Update Data Complete!\r\n\r\n"
                                                          "Agencies changed: 1 of 2\r\n"
                                                          "Orders changed: 1 of 1\r\n"
                                                          "Donors given a receipt type: 1 of 1\r\n"
                                                          "Receipts changed: 1 of 1\r\n"
                                                          "Grants changed: 1 of 2\r\n"
                                                          "Products changed: 1 of 1")});
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws(' ', (SELECT SumMiscCost::numeric(9,2) FROM "
                                  "tblOrder), (SELECT SumOnHand FROM tblLogDet), (SELECT "
                                  "Balance::numeric(9,2) FROM tblGrant WHERE GrantID = 1), "
                                  "(SELECT to_char(LastShipped, 'YYYY-MM-DD') FROM tblProduct "
                                  "WHERE ProductID = 1))")),
              QStringLiteral("4.00 3 100.00 2024-02-03"));

    dialogs.clear();
    EXPECT_TRUE(logic.cmdAction_Click());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Update Data Complete!\r\n\r\n"
                                                          "Agencies changed: 0 of 2\r\n"
                                                          "Orders changed: 0 of 1\r\n"
                                                          "Donors given a receipt type: 0 of 0\r\n"
                                                          "Receipts changed: 0 of 1\r\n"
                                                          "Grants changed: 0 of 2\r\n"
                                                          "Products changed: 0 of 1")});
}

TEST_F(Sums, AFailingRowStopsTheRunWithItsMessageAndNothingAfterItRuns)
{
    exec(QStringLiteral(R"(
INSERT INTO tblReceiptType (ReceiptTypeID, ReceiptTypeName) VALUES (1, '**System'), (4, 'Retail');
INSERT INTO tblDonor (DonorID, DonorRef, ReceiptTypeID) VALUES (1, 'D1', NULL), (2, 'D2', NULL);
INSERT INTO tblLog (LogID, DonorID, ReceiptTypeID) VALUES (1, 1, 3);
INSERT INTO tblProduct (ProductID, ProductRef) VALUES (1, 'P1');
INSERT INTO tblOrder (OrderID, PickedUp, PickUpDate) VALUES (1, 1, '2024-05-01');
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID) VALUES (1, 1, 1);
ALTER TABLE tblDonor ADD CONSTRAINT refused CHECK (ReceiptTypeID IS NULL OR DonorRef <> 'D2');
)"));
    UpdateDataLogic logic(services());
    logic.Form_Load();
    logic.setAllTicked(false);
    logic.setTicked(UpdateDataLogic::kDonor, true);
    logic.setTicked(UpdateDataLogic::kProduct, true);
    EXPECT_TRUE(logic.cmdAction_Click()); // the window closes
    ASSERT_EQ(dialogs.texts().size(), 1);
    const QStringList message = dialogs.texts().constFirst().split(QStringLiteral("\r\n"));
    ASSERT_EQ(message.size(), 2) << dialogs.texts().constFirst().toStdString();
    EXPECT_EQ(message[0], QStringLiteral("Donor did not update correctly!"));
    EXPECT_EQ(message[1], QStringLiteral("Update Summary Fields stopped at the donors: a value is "
                                         "outside what its field allows; nothing was saved."));
    EXPECT_FALSE(showsInternals(dialogs.texts().constFirst()));
    // The statement and the server's words are in the journal.
    ASSERT_FALSE(journalLines().isEmpty());
    EXPECT_TRUE(journalLines().last().contains(QStringLiteral("UPDATE tblDonor")))
        << journalLines().last().toStdString();
    // The donors' own types went in before the failure; the products were not run.
    EXPECT_EQ(
        text(QStringLiteral("SELECT string_agg(DonorID || ':' || COALESCE(ReceiptTypeID::text, "
                            "'-'), ' ' ORDER BY DonorID) FROM tblDonor")),
        QStringLiteral("1:3 2:-"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblProduct WHERE LastShipped IS NULL")),
              1);

    // Nothing ticked: complete at once.
    dialogs.clear();
    logic.setAllTicked(false);
    EXPECT_TRUE(logic.cmdAction_Click());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Update Data Complete!")});
}

// A new site's donors without a type, and no type to give them: the donors are left as they
// are and said to be, and the routines after them run.
TEST_F(Sums, WithNoReceiptTypeToGiveTheDonorsAreLeftAndTheRunGoesOn)
{
    exec(QStringLiteral(R"(
INSERT INTO tblReceiptType (ReceiptTypeID, ReceiptTypeName) VALUES (1, '**System'), (2, '*Hidden');
INSERT INTO tblDonor (DonorID, DonorRef, ReceiptTypeID) VALUES (1, 'D1', NULL), (2, 'D2', NULL);
INSERT INTO tblLog (LogID, DonorID, ReceiptTypeID) VALUES (1, 1, 3);
INSERT INTO tblProduct (ProductID, ProductRef) VALUES (1, 'P1');
INSERT INTO tblOrder (OrderID, PickedUp, PickUpDate) VALUES (1, 1, '2024-05-01');
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID) VALUES (1, 1, 1);
)"));
    UpdateDataLogic logic(services());
    logic.Form_Load();
    logic.setAllTicked(false);
    logic.setTicked(UpdateDataLogic::kDonor, true);
    logic.setTicked(UpdateDataLogic::kProduct, true);
    EXPECT_TRUE(logic.cmdAction_Click());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Update Data Complete!\r\n\r\n"
                  "Donors given a receipt type: 1 of 2; 1 left without one: there is no "
                  "receipt type to give them (names beginning with \"*\" are passed over). Add "
                  "one in Setup, Receipt Type (Originated), and run Donor again.\r\n"
                  "Products changed: 1 of 1")});
    EXPECT_EQ(
        text(QStringLiteral("SELECT string_agg(DonorID || ':' || COALESCE(ReceiptTypeID::text, "
                            "'-'), ' ' ORDER BY DonorID) FROM tblDonor")),
        QStringLiteral("1:3 2:-"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblProduct WHERE LastShipped IS NULL")),
              0);
}

TEST_F(Sums, CancelRollsBackTheSliceInHandAndASecondRunFinishes)
{
    exec(QStringLiteral(R"(
INSERT INTO tblProduct (ProductID, ProductRef) VALUES (1, 'P1'), (2, 'P2'), (3, 'P3');
INSERT INTO tblOrder (OrderID, PickedUp, PickUpDate) VALUES (1, 1, '2024-05-01');
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID) VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3);
)"));
    const QString shipped =
        QStringLiteral("SELECT string_agg(ProductID::text, ',' ORDER BY ProductID) FROM tblProduct "
                       "WHERE LastShipped IS NOT NULL");
    // A clerk holds the second product: the run writes the first slice, then waits on it while
    // the user cancels.
    auto clerk = otherSession();
    Transaction hold(*clerk);
    clerk->execute(QStringLiteral("SELECT 1 FROM tblProduct WHERE ProductID = 2 FOR UPDATE"));
    const CancelOnLockWait wait(db.data_db());

    UpdateDataLogic logic(services(1));
    logic.Form_Load();
    logic.setAllTicked(false);
    logic.setTicked(UpdateDataLogic::kProduct, true);
    EXPECT_FALSE(logic.cmdAction_Click()); // the window stays
    hold.rollback();
    EXPECT_TRUE(wait.fired());
    EXPECT_EQ(text(shipped), QStringLiteral("1"));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(
        dialogs.texts().constFirst().startsWith(QStringLiteral("Update Data was cancelled.")));

    dialogs.clear();
    EXPECT_TRUE(logic.cmdAction_Click());
    EXPECT_EQ(text(shipped), QStringLiteral("1,2,3"));
    // The first product was written before the cancel.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Update Data Complete!\r\n\r\n"
                                                          "Products changed: 2 of 3")});
}

// An agency's figures are written once, after its last order; a run stopped between its orders,
// by a cancel or a failure, still leaves the agency and its family's head with the orders as the
// run left them.
TEST_F(Sums, AnOrderRunStoppedBetweenAnAgencysOrdersLeavesItsBalanceItsOrders)
{
    exec(QStringLiteral(R"(
INSERT INTO tblAgency (AgencyID, AgencyRef, ParentAgencyID) VALUES (1, 'A1', 3), (2, 'A2', NULL),
  (3, 'HEAD', NULL);
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, EnteredDate, PickedUp,
  ConfirmedDate, PickedCompleteDate, ReleasedDate, ReviewedDate)
  SELECT g, CASE WHEN g <= 6 THEN 1 ELSE 2 END, 1, 'Order', DATE '2024-02-01' + g,
    CASE WHEN g = 2 THEN 0 ELSE 1 END, d, d, d, d
  FROM generate_series(1, 8) g, LATERAL (SELECT DATE '2024-03-01' + g AS d) s;
INSERT INTO tblOrderMisc (OrderMiscID, OrderID, LineID, MiscCost)
  SELECT g, g, 1, g FROM generate_series(1, 8) g;
INSERT INTO tblLog (LogID, LogType, WarehouseID) VALUES (1, 'Receipt', 1);
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity)
  SELECT g, g, 2, g, 1, 1 FROM generate_series(1, 8) g;
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, Quantity, Weight,
  PurchCost, ServiceFee, OrderDetID) SELECT 1, g, 1, 1, 1, 0, 0, 0, g FROM generate_series(1, 8) g;
)"));
    // Each product's stock on hand as its availability has it (a product of order g is g).
    const QString onHand = QStringLiteral("SELECT string_agg(ProductID || ':' || OnHand, ' ' "
                                          "ORDER BY ProductID) FROM tblProductXWH2");
    // The agencies whose balance is not their picked-up orders' (a head's: its family's).
    const QString wrong = QStringLiteral(
        "SELECT string_agg(a.AgencyID::text, ',' ORDER BY a.AgencyID) FROM tblAgency a "
        "WHERE a.Balance <> (SELECT COALESCE(SUM(o.Balance), 0) FROM tblOrder o "
        "WHERE o.PickedUp <> 0 AND (o.AgencyID = a.AgencyID OR o.AgencyID IN "
        "(SELECT c.AgencyID FROM tblAgency c WHERE c.ParentAgencyID = a.AgencyID)))");
    // On one connection, so that no slice after the one that stops has run.
    const auto orders = [&] {
        return runOnWorker(*data, QStringLiteral("Update Data"), QStringLiteral("Update Data ..."),
                           [&](MaintenanceRun &r) { UpdateOrderSums(r, kStart, 2, 1); });
    };
    // Two a slice: orders 1 to 4 are written, then the fifth's slice stops.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "failed");
        exec(
            QStringLiteral("UPDATE tblOrder SET Balance = 999; UPDATE tblAgency SET Balance = 999; "
                           "UPDATE tblLogDetDet SET PickedUp = NULL; DELETE FROM tblProductXWH2"));
        ui::RunOutcome stopped;
        if (cancel) {
            // A clerk holds the fifth order; the user cancels while the run waits on it.
            auto clerk = otherSession();
            Transaction hold(*clerk);
            clerk->execute(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = 5 FOR UPDATE"));
            const CancelOnLockWait wait(db.data_db());
            stopped = orders();
            hold.rollback();
            EXPECT_TRUE(wait.fired());
        } else {
            exec(QStringLiteral("ALTER TABLE tblOrder ADD CONSTRAINT refused "
                                "CHECK (OrderID <> 5 OR Balance = 999)"));
            stopped = orders();
            exec(QStringLiteral("ALTER TABLE tblOrder DROP CONSTRAINT refused"));
        }
        EXPECT_EQ(stopped.status,
                  cancel ? ui::RunOutcome::Status::Cancelled : ui::RunOutcome::Status::Failed);
        EXPECT_EQ(text(QStringLiteral("SELECT string_agg(OrderID::text, ',' ORDER BY OrderID) "
                                      "FROM tblOrder WHERE Balance <> 999")),
                  QStringLiteral("1,2,3,4"));
        // The first agency's picked-up orders: 1, 3 and 4 as recomputed, 5 and 6 as they were;
        // its head's the same.
        EXPECT_EQ(number(QStringLiteral("SELECT Balance FROM tblAgency WHERE AgencyID = 1")), 2006);
        EXPECT_EQ(text(wrong), QStringLiteral("2")); // its orders not reached yet
        // The stock the orders written shipped has left the shelves (the second is open).
        EXPECT_EQ(text(onHand), QStringLiteral("1:0 2:1 3:0 4:0"));
    }

    run([&](MaintenanceRun &r) { UpdateOrderSums(r, kStart, 2); });
    EXPECT_EQ(text(wrong), QString());
    EXPECT_EQ(text(onHand), QStringLiteral("1:0 2:1 3:0 4:0 5:0 6:0 7:0 8:0"));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(AgencyID || ':' || Balance::integer, ' ' "
                                  "ORDER BY AgencyID) FROM tblAgency")),
              QStringLiteral("1:19 2:15 3:19"));
}

// The figures of the agency a failed slice left half done, and the availability of the products
// of the orders written, are written after the stop; when those writes fail too, the journal
// says so, and the user still reads only the stop, in plain words.
TEST_F(Sums, AFailedWriteOfTheFiguresLeftAtAStopIsJournalled)
{
    exec(QStringLiteral(R"(
INSERT INTO tblAgency (AgencyID, AgencyRef, Balance) VALUES (1, 'A1', 999);
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, EnteredDate, PickedUp, Balance)
  SELECT g, 1, 1, 'Order', DATE '2024-02-01' + g, 1, 999 FROM generate_series(1, 4) g;
INSERT INTO tblOrderMisc (OrderMiscID, OrderID, LineID, MiscCost)
  SELECT g, g, 1, g FROM generate_series(1, 4) g;
INSERT INTO tblLog (LogID, LogType, WarehouseID) VALUES (1, 'Receipt', 1);
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity)
  SELECT g, g, 2, g, 1, 1 FROM generate_series(1, 4) g;
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, Quantity, Weight,
  PurchCost, ServiceFee, OrderDetID) SELECT 1, g, 1, 1, 1, 0, 0, 0, g FROM generate_series(1, 4) g;
ALTER TABLE tblOrder ADD CONSTRAINT refused CHECK (OrderID <> 3 OR Balance = 999);
ALTER TABLE tblAgency ADD CONSTRAINT kept CHECK (Balance = 999);
ALTER TABLE tblProductXWH2 ADD CONSTRAINT stale CHECK (OnHand = 999);
)"));
    // Two orders a slice: the second slice fails, between the agency's orders.
    EXPECT_TRUE(processOrders(2, kStart));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().constFirst(),
              QStringLiteral("Order did not update correctly!\r\nUpdate Summary Fields stopped at "
                             "the orders: a value is outside what its field allows; nothing was "
                             "saved."));
    EXPECT_FALSE(showsInternals(dialogs.texts().constFirst()));
    const QStringList lines = journalLines();
    const auto left = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.startsWith(
            QStringLiteral("Update Summary Fields left the figures of agency 1 to the next run: "));
    });
    ASSERT_NE(left, lines.cend()) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(left->contains(QStringLiteral("UPDATE tblAgency"))) << left->toStdString();
    EXPECT_EQ(number(QStringLiteral("SELECT Balance FROM tblAgency")), 999);
    // So is the availability of the products of the orders written before the stop.
    const auto stale = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.startsWith(QStringLiteral("Update Summary Fields left the availability of "
                                              "the products of 2 orders to the next run: "));
    });
    ASSERT_NE(stale, lines.cend()) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(stale->contains(QStringLiteral("procUpdateAvailableSet"))) << stale->toStdString();
}

// A clerk's save takes its order, then its products' stock. The run fills the step dates of
// every picked-up order of an agency in the slice of its first order, also of orders no slice
// of it holds (entered before the start) or a later one does: it takes those orders with the
// slice's, by key, before any stock lock, so a clerk holding one keeps the run waiting without
// it holding the stock the clerk asks for next.
TEST_F(Sums, AClerkHoldingAnOrderAnotherSliceWritesHoldsTheRunBeforeItsStockLocks)
{
    exec(QStringLiteral(R"(
INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (1, 'Dry');
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight) VALUES (1, 'P1', 1, 1);
INSERT INTO tblAgency (AgencyID, AgencyRef) VALUES (1, 'A1');
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, EnteredDate, PickedUp,
  PickUpDate) VALUES (1, 1, 1, 'Order', '2023-12-01', 1, '2023-12-02'),
  (2, 1, 1, 'Order', '2024-02-01', 1, '2024-02-03'),
  (3, 1, 1, 'Order', '2024-03-01', 1, '2024-03-02');
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity) VALUES
  (1, 1, 1, 1, 1, 1), (2, 2, 1, 1, 1, 2), (3, 3, 1, 1, 1, 3);
)"));
    const QString stepDates = QStringLiteral(
        "SELECT string_agg(OrderID || ' ' || concat_ws('/', to_char(ConfirmedDate, 'MM-DD'), "
        "to_char(PickedCompleteDate, 'MM-DD'), to_char(ReleasedDate, 'MM-DD'), "
        "to_char(ReviewedDate, 'MM-DD')), ', ' ORDER BY OrderID) FROM tblOrder");
    // One order a slice: the agency's first listed order is 2, whose slice writes all three.
    for (const int held : {1, 3}) {
        SCOPED_TRACE(held == 1 ? "entered before the start" : "in a later slice");
        exec(QStringLiteral("UPDATE tblOrder SET ConfirmedDate = NULL, PickedCompleteDate = NULL, "
                            "ReleasedDate = NULL, ReviewedDate = NULL"));
        auto clerk = otherSession();
        Transaction hold(*clerk);
        clerk->execute(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
                       {qint64(held)});
        qint64 runStockLocks = -1;
        bool clerkFailed = false;
        const OnLockWait wait(db.data_db(), [&](qint64 pid) {
            runStockLocks = number(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = $1 "
                                                  "AND locktype = 'advisory' AND granted"),
                                   {pid});
            // The clerk's save goes on to its product's stock, then commits.
            try {
                clerk->query(stock::lockStock(1, 1));
                hold.commit();
            } catch (const std::exception &) {
                clerkFailed = true;
            }
        });
        run([&](MaintenanceRun &r) { UpdateOrderSums(r, kStart, 1); });
        EXPECT_TRUE(wait.fired());
        EXPECT_EQ(runStockLocks, 0);
        EXPECT_FALSE(clerkFailed);
        EXPECT_EQ(text(stepDates),
                  QStringLiteral("1 12-02/12-02/12-01/12-01, 2 02-03/02-03/02-01/02-01, "
                                 "3 03-02/03-02/03-01/03-01"));
        EXPECT_EQ(text(QStringLiteral("SELECT string_agg(SumWeight::integer::text, ',' "
                                      "ORDER BY OrderID) FROM tblOrder")),
                  QStringLiteral("0,2,3"));
    }
}

// Forty orders of seven agencies (two families), stock on every second, a product on every line;
// every stored figure wrong. Several connections take their slices at once.
class ParallelSums : public Sums
{
protected:
    void fill()
    {
        exec(QStringLiteral(R"(
DELETE FROM tblLogDetDet; DELETE FROM tblLog; DELETE FROM tblOrderPayments;
DELETE FROM tblOrderMiscGrant; DELETE FROM tblOrderDetGrant; DELETE FROM tblOrderMisc;
DELETE FROM tblOrderDet; DELETE FROM tblOrder; DELETE FROM tblAgency; DELETE FROM tblProduct;
DELETE FROM tblProductCat; DELETE FROM tblProductXWH2;
INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (1, 'Dry');
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight)
  SELECT g, 'P' || g, 1, 1 + g % 3 FROM generate_series(1, 6) g;
INSERT INTO tblAgency (AgencyID, AgencyRef, ParentAgencyID, Balance) VALUES
  (1, 'HEAD1', NULL, 999), (2, 'C2', 1, 999), (3, 'C3', 1, 999), (4, 'L4', NULL, 999),
  (5, 'HEAD5', NULL, 999), (6, 'C6', 5, 999), (7, 'L7', NULL, 999);
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, EnteredDate, PickedUp,
  PickUpDate) SELECT g, 1 + g % 7, 1, 'Order', DATE '2024-02-01' + g, sign(g % 3),
  DATE '2024-03-01' + g FROM generate_series(1, 40) g;
UPDATE tblOrder SET SumWeight = 999, SumPCost = 999, SumSFee = 999, SumMiscCost = 999,
  SumPayments = 999, Balance = 999;
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity, SellPrice,
  ChangedSellPrice, SumWeight, SumPCost, SumSFee)
  SELECT o * 10 + k, o, k, 1 + (o + k) % 6, 1, o + k, 1.25, 1, 999, 999, 999
  FROM generate_series(1, 40) o, generate_series(1, 3) k;
INSERT INTO tblOrderMisc (OrderMiscID, OrderID, LineID, MiscCost)
  SELECT g, g, 5, g * 0.5 FROM generate_series(1, 40, 2) g;
INSERT INTO tblOrderPayments (OrderID, Amount, Discount, PayDate, Comment)
  SELECT g, g, 0.5, DATE '2024-04-01' + g, '' FROM generate_series(2, 40, 3) g;
INSERT INTO tblLog (LogID, LogType, WarehouseID) VALUES (1, 'Receipt', 1);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, Quantity, Weight,
  PurchCost, ServiceFee, OrderDetID)
  SELECT 1, d.ProductID, 1, 1, d.Quantity, 1.5, 0.8, 0.02, d.OrderDetID
  FROM tblOrderDet d WHERE d.OrderID % 2 = 0;
)"));
    }

    // Every figure the order run writes: orders, lines, agencies, placements, availability.
    QString figures()
    {
        return text(QStringLiteral(R"(
SELECT concat_ws(E'\n',
  (SELECT string_agg(ROW(o.*)::text, E'\n' ORDER BY o.OrderID) FROM tblOrder o),
  (SELECT string_agg(ROW(d.*)::text, E'\n' ORDER BY d.OrderDetID) FROM tblOrderDet d),
  (SELECT string_agg(ROW(a.*)::text, E'\n' ORDER BY a.AgencyID) FROM tblAgency a),
  (SELECT string_agg(concat_ws(' ', s.OrderDetID, s.PickedUp, s.PickedQty), E'\n'
                     ORDER BY s.OrderDetID) FROM tblLogDetDet s),
  (SELECT string_agg(concat_ws(' ', x.ProductID, x.WarehouseID, x.OnHand, x.Committed,
                               x.QtyAvailable), E'\n' ORDER BY x.ProductID, x.WarehouseID)
     FROM tblProductXWH2 x)))"));
    }

    // The orders the run wrote.
    QString written()
    {
        return text(QStringLiteral("SELECT string_agg(OrderID::text, ',' ORDER BY OrderID) "
                                   "FROM tblOrder WHERE Balance <> 999"));
    }

    ui::RunOutcome orders(qsizetype slice, int workers)
    {
        return runOnWorker(*data, QStringLiteral("Update Data"), QStringLiteral("Update Data ..."),
                           [&](MaintenanceRun &r) { UpdateOrderSums(r, kStart, slice, workers); });
    }
};

// Slices of two orders, of one agency's orders in turn and of different agencies' at once, on
// four connections give every figure one connection gives, and say the same.
TEST_F(ParallelSums, SeveralConnectionsGiveWhatOneGives)
{
    fill();
    Changed one;
    run([&](MaintenanceRun &r) { one = UpdateOrderSums(r, kStart, 2, 1); });
    const QString expected = figures();
    ASSERT_EQ(written().count(QLatin1Char(',')), 39);
    for (const qsizetype slice : {qsizetype(2), qsizetype(1), qsizetype(0)}) {
        SCOPED_TRACE(slice);
        fill();
        Changed several;
        run([&](MaintenanceRun &r) { several = UpdateOrderSums(r, kStart, slice, 4); });
        EXPECT_EQ(figures(), expected);
        EXPECT_EQ(counts(several), counts(one));
        // The count-down ends at no agency left.
        ASSERT_FALSE(statuses.isEmpty());
        EXPECT_EQ(statuses.constLast(), QStringLiteral("Order 0"));
    }
}

// A slice that fails stops the run with its message; the slices the other connections had in
// hand end as they end, and what committed stays: each agency's figures are its orders' as the
// run left them, or none of its picked-up orders was reached. A second run finishes the work.
TEST_F(ParallelSums, AFailingSliceStopsEveryConnectionAndWhatCommittedStays)
{
    fill();
    exec(QStringLiteral("ALTER TABLE tblOrder ADD CONSTRAINT refused "
                        "CHECK (OrderID <> 20 OR Balance = 999)"));
    EXPECT_TRUE(processOrders(2, kStart));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Order did not update correctly!\r\nUpdate Summary Fields stopped at the "
                  "orders: a value is outside what its field allows; nothing was saved.")});
    const QString done = written();
    EXPECT_FALSE(done.split(QLatin1Char(',')).contains(QStringLiteral("20"))) << done.toStdString();
    // Order 20's agency (7) takes the slices of its orders in turn: none after the one of order
    // 20 has run.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblOrder WHERE AgencyID = 7 "
                                    "AND OrderID > 20 AND Balance <> 999")),
              0);
    EXPECT_EQ(text(QStringLiteral(
                  "SELECT string_agg(a.AgencyID || ':' || a.Balance, ',') FROM tblAgency a WHERE "
                  "a.Balance <> (SELECT COALESCE(SUM("
                  "o.Balance), 0) FROM tblOrder o WHERE o.PickedUp <> 0 AND (o.AgencyID = "
                  "a.AgencyID OR o.AgencyID IN (SELECT c.AgencyID FROM tblAgency c WHERE "
                  "c.ParentAgencyID = a.AgencyID))) AND EXISTS (SELECT 1 FROM tblOrder o WHERE "
                  "o.AgencyID = a.AgencyID AND o.PickedUp <> 0 AND o.Balance <> 999)")),
              QString());
    // The stock the orders written shipped has left the shelves.
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT count(*) FROM tblOrder o JOIN tblOrderDet d ON d.OrderID = o.OrderID "
                  "JOIN tblLogDetDet s ON s.OrderDetID = d.OrderDetID LEFT JOIN tblProductXWH2 x "
                  "ON x.ProductID = s.ProductID AND x.WarehouseID = 1 WHERE o.Balance <> 999 "
                  "AND o.PickedUp <> 0 AND (x.OnHand IS DISTINCT FROM (SELECT COALESCE(SUM("
                  "Quantity), 0) FROM tblLogDetDet u WHERE u.ProductID = s.ProductID AND "
                  "u.PickedUp IS NULL))")),
              0);

    exec(QStringLiteral("ALTER TABLE tblOrder DROP CONSTRAINT refused"));
    run([&](MaintenanceRun &r) { UpdateOrderSums(r, kStart, 2, 4); });
    const QString finished = figures();
    fill();
    run([&](MaintenanceRun &r) { UpdateOrderSums(r, kStart, 2, 1); });
    EXPECT_EQ(finished, figures());
}

// A clerk holds the stock of a product on every order: each connection waits on it, and the
// user's cancel stops all of them at once; nothing was written, and no session of the run is
// left waiting.
TEST_F(ParallelSums, CancelStopsEveryConnection)
{
    fill();
    exec(QStringLiteral("UPDATE tblOrderDet SET ProductID = 1 WHERE LineID = 1"));
    auto clerk = otherSession();
    Transaction hold(*clerk);
    clerk->query(stock::lockStock(1, 1));
    ui::RunOutcome stopped;
    {
        const CancelOnLockWait wait(db.data_db());
        stopped = orders(1, 4);
        EXPECT_TRUE(wait.fired());
    }
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                    "current_database() AND wait_event_type = 'Lock'")),
              0);
    hold.rollback();
    EXPECT_EQ(stopped.status, ui::RunOutcome::Status::Cancelled);
    EXPECT_EQ(written(), QString());
}

// Clerks save order lines of the run's orders while it goes, each taking the agency, the order
// and then the product's stock as every writer does: neither side waits on the other in a
// circle, and the run ends with every clerk's save in.
TEST_F(ParallelSums, ClerksSavingLinesWhileTheRunGoesNeverDeadlockWithIt)
{
    fill();
    const QString deadlocks =
        QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()");
    const qint64 deadlocksBefore = number(deadlocks);
    std::atomic<bool> running{true};
    std::atomic<int> saves{0};
    QStringList failures;
    std::mutex failuresLock;
    std::vector<std::thread> clerks;
    for (int n = 0; n < 2; ++n)
        clerks.emplace_back([&, n] {
            auto clerk = otherSession();
            for (int i = 0; running || i < 10; ++i) {
                const qint64 order = 1 + (i * 7 + n * 13) % 40;
                try {
                    perform(
                        *clerk,
                        [&] {
                            clerk->query(
                                QStringLiteral(
                                    "SELECT 1 FROM tblAgency WHERE AgencyID IN (SELECT "
                                    "AgencyID FROM tblOrder WHERE OrderID = $1 UNION SELECT "
                                    "a.ParentAgencyID FROM tblAgency a JOIN tblOrder o ON "
                                    "o.AgencyID = a.AgencyID WHERE o.OrderID = $1) ORDER BY "
                                    "AgencyID FOR NO KEY UPDATE"),
                                {order});
                            clerk->query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 "
                                                        "FOR UPDATE"),
                                         {order});
                            for (Recordset r = clerk->query(
                                     QStringLiteral("SELECT DISTINCT ProductID FROM tblOrderDet "
                                                    "WHERE OrderID = $1 ORDER BY ProductID"),
                                     {order});
                                 !r.eof(); r.MoveNext())
                                clerk->query(stock::lockStock(1, r.Fields(0).toLong()));
                            clerk->execute(
                                QStringLiteral("UPDATE tblOrderDet SET Quantity = Quantity "
                                               "+ 1 WHERE OrderID = $1 AND LineID = 1"),
                                {order});
                        },
                        1);
                    ++saves;
                } catch (const std::exception &e) {
                    const std::lock_guard lock(failuresLock);
                    failures << QString::fromUtf8(e.what());
                }
            }
        });
    run([&](MaintenanceRun &r) { UpdateOrderSums(r, kStart, 1, 4); });
    running = false;
    for (std::thread &clerk : clerks)
        clerk.join();
    EXPECT_EQ(failures, QStringList());
    EXPECT_GE(saves.load(), 20);
    // The sessions that ended have handed in their counts.
    QTest::qWait(1500);
    EXPECT_EQ(number(deadlocks), deadlocksBefore);
}

class DateShift : public Sums
{
protected:
    void SetUp() override
    {
        Sums::SetUp();
        exec(QStringLiteral(R"(
INSERT INTO tblOrder (OrderID, EnteredDate, PickUpDate, PickedCompleteDate) VALUES
  (1, '2024-01-31 13:45:10.123', NULL, '2024-02-29 23:59:59');
INSERT INTO tblLog (LogID, LogDate) VALUES (1, '2024-03-01 00:00');
CREATE TABLE tblShiftTest (d date, t timestamp(3));
INSERT INTO tblShiftTest VALUES ('2024-03-01', '2024-03-01 06:00');
CREATE TABLE otherdates (t timestamp(3));
INSERT INTO otherdates VALUES ('2024-03-01 06:00');
)"));
        logic = std::make_unique<UpdateDataLogic>(services());
    }

    // Two Yes and the number of days.
    bool shift(const QString &days)
    {
        dialogs.queueYes();
        dialogs.queueYes();
        dialogs.queueInput(days);
        return logic->Form_DblClick();
    }

    QString dates()
    {
        return text(QStringLiteral(
            "SELECT concat_ws(' | ', (SELECT concat_ws(', ', EnteredDate, "
            "COALESCE(PickUpDate::text, 'null'), PickedCompleteDate) FROM tblOrder), "
            "(SELECT LogDate FROM tblLog), (SELECT d || ', ' || t FROM tblShiftTest), "
            "(SELECT t FROM otherdates))"));
    }

    std::unique_ptr<UpdateDataLogic> logic;
};

TEST_F(DateShift, MovesEveryDateOfTheBusinessTablesWithItsTime)
{
    const QString before = dates();
    EXPECT_EQ(before, QStringLiteral("2024-01-31 13:45:10.123, null, 2024-02-29 23:59:59 | "
                                     "2024-03-01 00:00:00 | 2024-03-01, 2024-03-01 06:00:00 | "
                                     "2024-03-01 06:00:00"));
    // Anything but Yes at either warning, no number of days, or 0: nothing, and the window stays.
    const struct
    {
        int yes;
        const char *days;
        const char *why;
    } refusals[] = {{0, "", "No at the first warning"},
                    {1, "", "No at the second warning"},
                    {2, "", "no answer"},
                    {2, "0", "zero days"},
                    {2, "3 weeks", "not a number"},
                    {2, "40000", "beyond the range"}};
    for (const auto &r : refusals) {
        for (int i = 0; i < r.yes; ++i)
            dialogs.queueYes();
        if (r.yes == 2)
            dialogs.queueInput(QString::fromLatin1(r.days));
        EXPECT_FALSE(logic->Form_DblClick()) << r.why;
        EXPECT_EQ(dialogs.pendingAnswers(), 0) << r.why;
        EXPECT_EQ(dates(), before) << r.why;
    }
    EXPECT_EQ(dialogs.shown().constFirst().kind, ScriptedDialogs::Shown::YesNoDefaultNo);

    dialogs.clear();
    EXPECT_TRUE(shift(QStringLiteral("30")));
    EXPECT_EQ(dates(), QStringLiteral("2024-03-01 13:45:10.123, null, 2024-03-30 23:59:59 | "
                                      "2024-03-31 00:00:00 | 2024-03-01, 2024-03-31 06:00:00 | "
                                      "2024-03-01 06:00:00"));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Date fields have been update! If this was "
                                                     "your live data, it is now corrupted!"));
    EXPECT_TRUE(shift(QStringLiteral("-30")));
    EXPECT_EQ(dates(), before);
}

TEST_F(DateShift, AColumnThatCannotMoveLeavesEveryColumnAsItWas)
{
    exec(QStringLiteral("CREATE TABLE tblZZShiftCheck (t timestamp(3) CHECK (t < '2024-03-15')); "
                        "INSERT INTO tblZZShiftCheck VALUES ('2024-03-01')"));
    const QString before = dates();
    EXPECT_FALSE(shift(QStringLiteral("30")));
    EXPECT_EQ(dates(), before);
    EXPECT_TRUE(dialogs.texts().last().endsWith(QStringLiteral("No date was changed.")))
        << dialogs.texts().last().toStdString();
}

TEST_F(Sums, TheWindowOpensWithEveryRowTickedAndItsSurfaceStartsTheDateShift)
{
    frmUpdateData window(services());
    window.show();
    for (int i = 0; i < UpdateDataLogic::kRows; ++i) {
        EXPECT_TRUE(window.chkFields[i]->isChecked()) << i;
        EXPECT_EQ(window.dtpFields[i]->date(), QDate(1991, 1, 1)) << i;
    }
    // A double-click on a control starts nothing; on the surface, the first warning (No).
    QTest::mouseDClick(window.Label1, Qt::LeftButton);
    QTest::mouseDClick(window.chkFields[0], Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(280, 100));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.texts().constFirst().startsWith(
        QStringLiteral("This procedure changes all of the dates in the database.")));
    EXPECT_TRUE(window.isVisible());

    // Process with nothing ticked: complete, and the window closes.
    dialogs.clear();
    for (QCheckBox *box : window.chkFields)
        box->setChecked(false);
    window.dtpFields[UpdateDataLogic::kOrder]->setDate(QDate(2024, 3, 5));
    QTest::mouseClick(window.cmdAction, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Update Data Complete!")});
    // The run took the window's ticks and dates.
    const UpdateDataLogic::Fields &taken = window.logic().fields();
    EXPECT_EQ(std::count(taken.chkFields.cbegin(), taken.chkFields.cend(), true), 0);
    EXPECT_EQ(taken.dtpFields[UpdateDataLogic::kOrder], QDate(2024, 3, 5));
    EXPECT_EQ(taken.dtpFields[UpdateDataLogic::kReceipt], QDate(1991, 1, 1));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

} // namespace
