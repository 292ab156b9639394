// The small writers of stock rows that the windows call beside the stock members.
#include "dataserver/stock/AvailabilityRefresh.h"
#include "dataserver/stock/OrderLineStock.h"
#include "dataserver/stock/PalletRows.h"
#include "tests/dataserver/stock/StockTest.h"

#include <atomic>

using namespace quiv;
using namespace quiv::test;

namespace {

// Adds nothing to the fixture and only gives these tests a suite name of their own.
class StockRows : public StockTest
{};

TEST_F(StockRows, RecomputesAndRefreshesFollowThePlacements)
{
    const long p = rows.product(QStringLiteral("P1"), cat, 2.0);
    line(r1, p, 7);
    // The two placements add up to the 7 that every sum below must return to.
    place(r1, p, 4, 2.0);
    place(r1, p, 3, 2.0);
    sumAll();
    // Wrong sums are planted on purpose, so a function that did nothing would leave 99 behind.
    exec(QStringLiteral("UPDATE tblLogDet SET SumAvailable = 99, SumOnHand = 99"));
    exec(QStringLiteral("UPDATE tblProductXWH2 SET OnHand = 99, QtyAvailable = 99"));

    stock::recomputeReceiptLines(ds, r1);
    EXPECT_EQ(text(QStringLiteral("SELECT SumOnHand || '/' || SumAvailable FROM tblLogDet")),
              QStringLiteral("7/7"));
    stock::refreshAvailability(c(), wh, p);
    EXPECT_EQ(text(QStringLiteral("SELECT OnHand || '/' || QtyAvailable FROM tblProductXWH2 "
                                  "WHERE ProductID = %1")
                       .arg(p)),
              QStringLiteral("7/7"));
    // Spoiled again, or the second refresh would pass on the work of the first.
    exec(QStringLiteral("UPDATE tblProductXWH2 SET OnHand = 99, QtyAvailable = 99"));
    stock::refreshAvailabilityOf(c(), Variant(qint64(wh)), {qint64(p)});
    EXPECT_EQ(text(QStringLiteral("SELECT OnHand || '/' || QtyAvailable FROM tblProductXWH2 "
                                  "WHERE ProductID = %1")
                       .arg(p)),
              QStringLiteral("7/7"));
}

TEST_F(StockRows, APieceIsTakenOnlyWhileFreeAndReleasedOnlyByItsLine)
{
    const long p = rows.product(QStringLiteral("P1"), cat, 1.0);
    line(r1, p, 5);
    // Keeps the key of the placement row, which is what the lock and release functions work on.
    const long piece = place(r1, p, 5);
    // The piece holds 5, so 6 is refused and exactly 5 is allowed.
    EXPECT_FALSE(stock::lockPieceToApply(c(), wh, p, piece, 6)); // more than it holds
    EXPECT_TRUE(stock::lockPieceToApply(c(), wh, p, piece, 5));
    exec(QStringLiteral("UPDATE tblLogDetDet SET OnHold = 1"));
    EXPECT_FALSE(stock::lockPieceToApply(c(), wh, p, piece, 1));
    EXPECT_TRUE(stock::lockFreePiece(c(), piece, 5)); // a hold does not stop a scan
    exec(QStringLiteral("UPDATE tblLogDetDet SET OnHold = 0, OrderDetID = 41, PickedQty = 5"));
    EXPECT_FALSE(stock::lockFreePiece(c(), piece, 1));
    EXPECT_TRUE(stock::releasePiece(c(), piece, 42).eof());
    // The rightful release returns the freed row, its quantity untouched.
    EXPECT_EQ(stock::releasePiece(c(), piece, 41).Fields(QStringLiteral("Quantity")).toLong(), 5);
    EXPECT_EQ(text(row(piece, "OrderDetID || '/' || PickedQty")), QStringLiteral("0/0"));
}

TEST_F(StockRows, OfWorkstationsTakingOnePieceAtOnceOnlyOneGetsIt)
{
    const long p = rows.product(QStringLiteral("P1"), cat, 1.0);
    line(r1, p, 5);
    const long piece = place(r1, p, 5);
    std::atomic<int> took{0};
    const auto failures = atOnce(4, [&](clsDataServer &station, int i) {
        PgConnection &sc = station.connection();
        // The check and the update belong in one perform call, since another station could
        // otherwise take the piece between them.
        perform(sc, [&] {
            // Losing the race is no error: the station leaves quietly and its failure text stays
            // empty.
            if (!stock::lockPieceToApply(sc, wh, p, piece, 5))
                return;
            // What a commitment of the piece then does to it.
            sc.execute(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = $2 WHERE "
                                      "LogDetDetID = $1"),
                       {Variant(qint64(piece)), Variant(qint64(i + 1))});
            ++took;
        });
    });
    for (const std::string &failure : failures)
        EXPECT_EQ(failure, "");
    // atOnce joins its threads before it returns, so the count is final here.
    EXPECT_EQ(took.load(), 1);
    // Stations write i + 1 because 0 marks a free piece; station 0 would otherwise seem to have
    // taken nothing.
    EXPECT_NE(number(row(piece, "OrderDetID")), 0);
}

TEST_F(StockRows, OnlyTheListedOrderPalletsAreMarkedPrinted)
{
    exec(QStringLiteral("INSERT INTO tblOBPallet (OBPalletID, EntityType, EntityID) VALUES "
                        "(11, 'O', 5), (12, 'O', 5), (13, 'O', 5), (14, 'O', 6)"));
    // Both the order and the list must match: 12 belongs to order 5 but is not listed, and 14 is
    // listed but belongs to order 6.
    stock::markOrderPalletsPrinted(c(), 5, {11, 13, 14});
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(OBPalletID || ':' || Printed, ',' "
                                  "ORDER BY OBPalletID) FROM tblOBPallet")),
              QStringLiteral("11:1,12:0,13:1,14:0"));
}

} // namespace
