/*
 * Compares the sums stored in the database with the rows they come from, and starts the test
 * program. Each check counts the rows that break one rule and expects none, going from stock up to
 * lines, orders, money and agencies, then to receipt lines and product figures. The expectations
 * don't stop at a failure, so one run reports every broken rule. The program has two roles: run
 * with a clerk's arguments it does that clerk's work, otherwise it runs the tests, which start the
 * same program again as clerks.
 */
#include "tests/soak/SoakSite.h"

#include <QApplication>

namespace quiv::test::soak {

// Every stored sum equals its rows (the money's included).
void Site::expectEverySumHolds()
{

    // Stock: nothing negative, nothing committed twice, shipped stock off hand.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE Quantity < 0")), 0);
    // The inner joins reach only placements whose line and order exist, so one pointing at a
    // missing line drops out here and is left to the next check. PickedUp on a placement is empty
    // while the stock is on hand, and on an order it is nonzero once the order is confirmed.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblLogDetDet dd JOIN tblOrderDet od ON od.OrderDetID = "
                  "dd.OrderDetID JOIN tblOrder o ON o.OrderID = od.OrderID WHERE o.PickedUp <> 0 "
                  "AND dd.PickedUp IS NULL")),
              0)
        << "stock of a confirmed order still on hand";
    // OrderDetID 0 marks free stock, which belongs to no line and must be left out, or every
    // uncommitted placement would count as an orphan.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogDetDet dd WHERE dd.OrderDetID <> 0 "
                                   "AND NOT EXISTS (SELECT 1 FROM tblOrderDet od WHERE "
                                   "od.OrderDetID = dd.OrderDetID)")),
              0)
        << "stock committed to a line that is gone";
    // Lines: each holds the stock it orders; its sums are its stock's.
    EXPECT_EQ(
        count(QStringLiteral(
            "SELECT count(*) FROM tblOrderDet od WHERE od.Quantity <> COALESCE((SELECT "
            "SUM(dd.Quantity) FROM tblLogDetDet dd WHERE dd.OrderDetID = od.OrderDetID), 0)")),
        0)
        << "a line whose quantity is not its committed stock:\n"
        << dump(QStringLiteral(
               "SELECT od.OrderDetID, od.OrderID, od.Quantity, (SELECT SUM(dd.Quantity) FROM "
               "tblLogDetDet dd WHERE dd.OrderDetID = od.OrderDetID), o.PickedUp, o.Void, "
               "(SELECT string_agg(a.QuantityBefore || '>' || a.QuantityAfter || ' ' || "
               "a.ReasonComment, '; ') FROM tblOrderDetAudit a WHERE a.OrderDetID = "
               "od.OrderDetID) FROM tblOrderDet od JOIN tblOrder o ON o.OrderID = od.OrderID "
               "WHERE od.Quantity <> COALESCE((SELECT SUM(dd.Quantity) FROM tblLogDetDet dd "
               "WHERE dd.OrderDetID = od.OrderDetID), 0)"));
    // Weights are compared within 0.001, while the quantities above must match exactly. A line
    // with 8 units at 1.5 must store 12; a line without stock has no rows to sum, so COALESCE
    // makes its expected weight 0.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblOrderDet od WHERE abs(od.SumWeight - COALESCE((SELECT "
                  "SUM(dd.Quantity * dd.Weight) FROM tblLogDetDet dd WHERE dd.OrderDetID = "
                  "od.OrderDetID), 0)) > 0.001")),
              0)
        << "a line's weight is not its stock's";
    // Orders (voided ones keep the sums they had): their sums are their lines'.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblOrder o WHERE o.Void = 0 AND (abs(o.SumWeight - "
                  "COALESCE((SELECT SUM(SumWeight) FROM tblOrderDet d WHERE d.OrderID = "
                  "o.OrderID), 0)) > 0.001 OR abs(o.SumPCost - COALESCE((SELECT SUM(SumPCost) "
                  "FROM tblOrderDet d WHERE d.OrderID = o.OrderID), 0)) > 0.001 OR "
                  "abs(o.SumSFee - COALESCE((SELECT SUM(SumSFee) FROM tblOrderDet d WHERE "
                  "d.OrderID = o.OrderID), 0)) > 0.001)")),
              0)
        << "an order whose sums are not its lines'";
    // Needs the ledger name that SetUp stores. It also covers the agencies with children, which
    // the next check leaves out because their balance includes their children's orders.
    expectMoneyHolds();
    // Agencies without children: the balance is their confirmed orders'.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblAgency a WHERE NOT EXISTS (SELECT 1 FROM tblAgency c "
                  "WHERE c.ParentAgencyID = a.AgencyID) AND abs(COALESCE(a.Balance, 0) - "
                  "COALESCE((SELECT SUM(o.Balance) FROM tblOrder o WHERE o.AgencyID = "
                  "a.AgencyID AND o.PickedUp <> 0), 0)) > 0.001")),
              0)
        << "an agency whose balance is not its orders'";
    // Receipt lines: their sums are their placements'.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblLogDet ld WHERE ld.SumOnHand <> COALESCE((SELECT "
                  "SUM(dd.Quantity) FROM tblLogDetDet dd WHERE dd.LogID = ld.LogID AND "
                  "dd.ProductID = ld.ProductID AND dd.ProductCatID = ld.ProductCatID AND "
                  "dd.PickedUp IS NULL), 0) OR ld.SumCommitted <> COALESCE((SELECT "
                  "SUM(dd.Quantity) FROM tblLogDetDet dd WHERE dd.LogID = ld.LogID AND "
                  "dd.ProductID = ld.ProductID AND dd.ProductCatID = ld.ProductCatID AND "
                  "dd.PickedUp IS NULL AND dd.OrderDetID <> 0), 0)")),
              0)
        << "a receipt line whose sums are not its placements'";
    // The product figures: on hand and committed as the placements hold them, committed <= on
    // hand.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblProductXWH2 x WHERE x.Committed > x.OnHand OR "
                  "x.OnHand <> COALESCE((SELECT SUM(dd.Quantity) FROM tblLogDetDet dd WHERE "
                  "dd.ProductID = x.ProductID AND dd.WarehouseID = x.WarehouseID AND "
                  "dd.PickedUp IS NULL), 0) OR x.Committed <> COALESCE((SELECT SUM(dd.Quantity) "
                  "FROM tblLogDetDet dd WHERE dd.ProductID = x.ProductID AND dd.WarehouseID = "
                  "x.WarehouseID AND dd.PickedUp IS NULL AND dd.OrderDetID <> 0), 0)")),
              0)
        << "a product's stock figures are not its placements'";
}

} // namespace quiv::test::soak

// A clerk process when started with --clerk, else the test program.
int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, since the platform plugin is chosen there.
    // A value already in the environment is kept, and clerk processes inherit whichever applies.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built before the branch because both roles need it: arguments() below reads from it, and
    // startClerks asks it for the path of this program.
    QApplication app(argc, argv);
    quiv::test::soak::ClerkRun run;
    // Without this branch a clerk process would run the tests itself and start further clerks. The
    // value returned becomes the exit code that collect expects to be 0.
    if (quiv::test::soak::parseClerkArguments(QCoreApplication::arguments(), run))
        return quiv::test::soak::runClerk(run);
    ::testing::InitGoogleTest(&argc, argv);
    // Gives 0 only when no test failed, so a script can go by the exit code.
    return RUN_ALL_TESTS();
}
