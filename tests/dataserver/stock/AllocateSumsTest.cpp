// The receipt-line sums and the availability a commitment leaves are those a recompute of every
// line from its placement rows gives, whatever the commitment took, also with many workstations
// committing the same product at once.
#include "tests/dataserver/stock/StockTest.h"

#include <functional>
#include <vector>

using namespace quiv;
using quiv::test::StockRows;

namespace {

class AllocateSums : public quiv::test::StockTest
{
public:
    // For the cases below, which set up their stock on the fixture.
    using StockTest::agency;
    using StockTest::cat;
    using StockTest::donor;
    using StockTest::ds;
    using StockTest::exec;
    using StockTest::line;
    using StockTest::number;
    using StockTest::place;
    using StockTest::r1;
    using StockTest::rows;
    using StockTest::sumAll;
    using StockTest::wh;

protected:
    void SetUp() override
    {
        StockTest::SetUp();
        r2 = rows.receipt(wh, QStringLiteral("R2"), QStringLiteral("Receipt"), donor);
        pick = rows.location(wh, QStringLiteral("P1"), QStringLiteral("PICK"));
        dock = rows.location(wh, QStringLiteral("D1"), QStringLiteral("RECV"));
        held = rows.location(wh, QStringLiteral("H1"), QStringLiteral("BULK"), true);
    }

    // Every stored figure a commitment may move: the receipt lines' sums and weights, the
    // receipts' total pounds and the products' availability.
    QString stored()
    {
        return text(QStringLiteral(
            "SELECT (SELECT COALESCE(string_agg(concat_ws(':', LogID, ProductID, ProductCatID, "
            "SumOnHand, SumInRecv, SumInBulk, SumInPick, SumOnHold, SumCommitted, SumAvailable, "
            "QuantityRequested, QuantityReceived, ReceivedWeight, OriginalWeight, DonorValue, "
            "SumWeight, LastShipDate), ',' ORDER BY LogID, ProductID, ProductCatID), '') "
            "FROM tblLogDet) || '|' || (SELECT COALESCE(string_agg(concat_ws(':', LogID, "
            "TotalPounds), ',' ORDER BY LogID), '') FROM tblLog) || '|' || (SELECT "
            "COALESCE(string_agg(concat_ws(':', ProductID, WarehouseID, OnHand, OnHold, "
            "Committed, QtyAvailable), ',' ORDER BY ProductID, WarehouseID), '') "
            "FROM tblProductXWH2)"));
    }
    // The same figures worked out again from the rows: every line, and the placement part of
    // every product's availability (what a commitment refreshes).
    QString recomputed()
    {
        exec(
            QStringLiteral("SELECT procUpdateSumLogDetSet(array_agg(LogID), array_agg(ProductID), "
                           "false) FROM tblLogDet; SELECT procUpdateAvailableSet("
                           "array_agg(WarehouseID), array_agg(ProductID), 1) FROM tblProductXWH2"));
        return stored();
    }

public:
    // A receipt line of product p with placement rows of these quantities (the line received
    // their total unless `received` says otherwise).
    void lineOf(long log, long p, const QList<int> &quantities, double weight, long location = 0,
                const QString &expires = {}, int received = 0)
    {
        int total = 0;
        for (int q : quantities)
            total += q;
        line(log, p, received ? received : total, expires);
        for (int q : quantities)
            place(log, p, q, weight, location);
    }
    long committedTo(long line) { return rows.units(QStringLiteral("OrderDetID = %1").arg(line)); }

public:
    long r2 = 0, pick = 0, dock = 0, held = 0;
};

struct Case
{
    const char *name;
    // The stock of product p, as receiving leaves it.
    std::function<void(AllocateSums &, long p)> stock;
    // What is committed (or released) of it for a line on the order.
    std::function<void(AllocateSums &, long p, long order)> commit;
};

TEST_F(AllocateSums, EveryCommitmentLeavesWhatARecomputeGives)
{
    // A line of `quantity` on the order, committed.
    const auto commit = [](AllocateSums &t, long order, long p, int quantity, long piece = 0) {
        const long l = t.rows.orderLine(order, p, t.cat, quantity);
        EXPECT_TRUE(t.ds.Allocate(l, 0, 0, false, false, piece, piece ? quantity : 0));
        return l;
    };
    const auto piece = [](AllocateSums &t, long log, long p) {
        return t.number(QStringLiteral("SELECT max(LogDetDetID) FROM tblLogDetDet "
                                       "WHERE LogID = %1 AND ProductID = %2")
                            .arg(log)
                            .arg(p));
    };
    const std::vector<Case> cases{
        {"whole rows, then the last one split",
         [](AllocateSums &t, long p) {
             t.lineOf(t.r1, p, {6, 8, 10}, 1.5);
         },
         [&](AllocateSums &t, long p, long order) { commit(t, order, p, 10); }},
        {"committed again with a new quantity",
         [](AllocateSums &t, long p) {
             t.lineOf(t.r1, p, {7, 13}, 1.5);
         },
         [&](AllocateSums &t, long p, long order) {
             const long l = commit(t, order, p, 9);
             t.ds.UnAllocate(QStringLiteral("ann"), l, 0);
             t.exec(QStringLiteral("UPDATE tblOrderDet SET Quantity = 16 WHERE OrderDetID = %1")
                        .arg(l));
             EXPECT_TRUE(t.ds.Allocate(l, 0, 0));
         }},
        {"released", [](AllocateSums &t, long p) { t.lineOf(t.r1, p, {12}, 2); },
         [&](AllocateSums &t, long p, long order) {
             t.ds.UnAllocate(QStringLiteral("ann"), commit(t, order, p, 5), 0);
         }},
        {"short of stock",
         [](AllocateSums &t, long p) {
             t.lineOf(t.r1, p, {3, 4}, 1.25);
         },
         [&](AllocateSums &t, long p, long order) { commit(t, order, p, 50); }},
        {"two receipts, held stock left alone",
         [](AllocateSums &t, long p) {
             t.lineOf(t.r1, p, {4}, 0.75, t.pick, QStringLiteral("2031-01-01"), 9);
             t.place(t.r1, p, 5, 0.75, t.dock);
             t.lineOf(t.r2, p, {6}, 0.75, t.dock, QStringLiteral("2030-01-01"), 14);
             t.place(t.r2, p, 3, 0.75, t.held);
             StockRows::Placement onHold{t.r2, p, t.cat, t.wh, t.pick, 0, 5, 0.75};
             onHold.onHold = true;
             t.rows.placement(onHold);
         },
         [&](AllocateSums &t, long p, long order) { commit(t, order, p, 8); }},
        {"a scanned piece, part of its row",
         [](AllocateSums &t, long p) {
             t.lineOf(t.r1, p, {2}, 1.1, 0, {}, 10);
             t.place(t.r1, p, 8, 1.1, t.pick);
         },
         [&](AllocateSums &t, long p, long order) { commit(t, order, p, 3, piece(t, t.r1, p)); }},
        {"a scanned piece of a line on hold",
         [](AllocateSums &t, long p) {
             StockRows::Line l{t.r1, p, t.cat, 6, 6};
             l.onHold = true;
             t.rows.line(l);
             t.place(t.r1, p, 6, 1);
         },
         [&](AllocateSums &t, long p, long order) { commit(t, order, p, 2, piece(t, t.r1, p)); }},
        {"a scanned piece of a pre-receipt",
         [](AllocateSums &t, long p) {
             t.lineOf(t.rows.receipt(t.wh, QStringLiteral("PR%1").arg(p),
                                     QStringLiteral("PreReceipt"), t.donor),
                      p, {10}, 2);
         },
         [&](AllocateSums &t, long p, long order) {
             commit(t, order, p, 4,
                    t.number(QStringLiteral("SELECT max(LogDetDetID) FROM tblLogDetDet "
                                            "WHERE ProductID = %1")
                                 .arg(p)));
         }},
        {"a mixed product weighed again as it is committed",
         [](AllocateSums &t, long p) {
             t.exec(QStringLiteral("UPDATE tblProduct SET MixedProduct = 1 WHERE ProductID = %1")
                        .arg(p));
             t.lineOf(t.r1, p, {4, 6}, 2.5);
         },
         [](AllocateSums &t, long p, long order) {
             EXPECT_TRUE(t.ds.Allocate(t.rows.orderLine(order, p, t.cat, 7, 19.6), 0, 0, false,
                                       false, 0, 7, 19.6));
         }},
        {"a confirmed order: the stock goes out",
         [](AllocateSums &t, long p) {
             t.lineOf(t.r1, p, {3}, 1, t.pick, {}, 10);
             t.place(t.r1, p, 7, 1, t.dock);
         },
         [&](AllocateSums &t, long p, long) {
             commit(t, t.rows.order(t.agency, t.wh, true, QStringLiteral("2024-05-06 14:30:00")), p,
                    5);
         }},
    };

    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const long p = rows.product(QStringLiteral("C%1").arg(++n), cat, 1.5);
        c.stock(*this, p);
        sumAll();
        c.commit(*this, p, rows.order(agency, wh));
        const QString after = stored();
        EXPECT_EQ(recomputed().toStdString(), after.toStdString());
    }
    EXPECT_TRUE(balanced());
}

// Eight workstations save lines of one product at once, each committing its line, then
// committing it again with a new quantity, in its own transaction: no unit is lost or taken
// twice, and the stored sums are those of the rows.
TEST_F(AllocateSums, ManyWorkstationsOnOneProduct)
{
    const long p = rows.product(QStringLiteral("P"), cat, 1.5);
    line(r1, p, 60);
    line(r2, p, 60, QStringLiteral("2030-06-01"));
    for (int q : {7, 13, 9, 21, 10})
        place(r1, p, q, 1.5);
    for (int q : {11, 5, 17, 3, 24})
        place(r2, p, q, 1.5, pick);
    sumAll();
    ASSERT_EQ(rows.units(QStringLiteral("TRUE")), 120);

    constexpr int kStations = 8;
    std::vector<long> lines;
    for (int i = 0; i < kStations; ++i)
        lines.push_back(rows.orderLine(rows.order(agency, wh), p, cat, 9 + i));
    const auto failures = atOnce(kStations, [&](clsDataServer &station, int i) {
        const long l = lines[size_t(i)];
        for (int round = 0; round < 4; ++round)
            perform(station.connection(), [&] {
                if (round > 0) {
                    station.UnAllocate(QStringLiteral("ann"), l, 0);
                    station.connection().execute(
                        QStringLiteral("UPDATE tblOrderDet SET Quantity = %1 WHERE OrderDetID = %2")
                            .arg(6 + (i + round) % 9)
                            .arg(l));
                }
                station.Allocate(l, 0, 0);
            });
    });
    for (int i = 0; i < kStations; ++i)
        EXPECT_EQ(failures[size_t(i)], std::string()) << "station " << i;

    EXPECT_EQ(rows.units(QStringLiteral("TRUE")), 120);
    long committed = 0;
    for (long l : lines) {
        const long taken = committedTo(l);
        EXPECT_LE(taken, number(QStringLiteral("SELECT Quantity FROM tblOrderDet "
                                               "WHERE OrderDetID = %1")
                                    .arg(l)));
        committed += taken;
    }
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID <> 0")), committed);
    EXPECT_EQ(
        number(
            QStringLiteral("SELECT SUM(SumCommitted) FROM tblLogDet WHERE ProductID = %1").arg(p)),
        committed);
    const QString after = stored();
    EXPECT_EQ(recomputed().toStdString(), after.toStdString());
    EXPECT_TRUE(balanced());
}

} // namespace
