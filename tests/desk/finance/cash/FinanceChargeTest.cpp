#include "desk/finance/cash/FinanceChargeLogic.h"
#include "tests/desk/finance/cash/CashFixture.h"

using namespace quiv;
using namespace quiv::desk::finance::cash;

namespace {

class FinanceCharge : public test::CashFixture
{
protected:
    FinanceChargeServices services() { return {&ds, &shown, QStringLiteral("ann"), warehouse}; }
};

TEST_F(FinanceCharge, ChargesTheRateOrTheMinimumOncePerAgencyAndDay)
{
    const QDate asOf(2026, 6, 30);
    order(QStringLiteral("OLD"), 823, QStringLiteral("2026-05-01")); // 823 x 0.015 = 12.345
    order(QStringLiteral("NEW"), 500, QStringLiteral("2026-06-20")); // too young
    exec(QStringLiteral("UPDATE tblAgency SET LateCharge = 1 WHERE AgencyID = %1").arg(other));
    order(QStringLiteral("SMALL"), 100, QStringLiteral("2026-05-31"), other); // exactly 30 days
    FinanceChargeLogic fc(services());
    fc.Get_FCMiscCharge();
    ASSERT_TRUE(fc.calculate(asOf, QStringLiteral("0.015"), QStringLiteral("5"),
                             QStringLiteral("30"), false, false));
    QStringList calculated;
    for (Recordset r = fc.calculated(); !r.eof(); r.MoveNext())
        calculated << r.Fields(QStringLiteral("AgencyRef")).toString() + QLatin1Char(':')
                          + QString::number(r.Fields(QStringLiteral("FinChg")).toDouble());
    EXPECT_EQ(calculated, (QStringList{"A1:12.345", "B1:5"}));

    EXPECT_EQ(fc.Generate_FinanceCharges(asOf), 2) << shown.texts().join(";").toStdString();
    const Recordset o = db.data_db().query(QStringLiteral(
        "SELECT o.OrderRef, o.Balance, o.SumMiscCost, m.MiscCost, m.NetForFC, o.PickedUp FROM "
        "tblOrder o JOIN tblOrderMisc m USING (OrderID) WHERE o.OrderRef LIKE '%FC' ORDER BY "
        "o.OrderRef"));
    ASSERT_EQ(o.RecordCount(), 2);
    EXPECT_EQ(o.Fields(0).toString(), QStringLiteral("501FC")); // from the order counter
    EXPECT_EQ(o.Fields(1).toDouble(), 12.35);
    EXPECT_EQ(o.Fields(2).toDouble(), 12.35);
    EXPECT_EQ(o.Fields(3).toDouble(), 12.345);
    EXPECT_EQ(o.Fields(4).toDouble(), 823);

    // A second generation of the same day charges nobody twice.
    EXPECT_EQ(fc.Generate_FinanceCharges(asOf), 0);
    EXPECT_EQ(fc.generated(asOf).RecordCount(), 2);
}

// At a rate of 0.02 and a minimum of 5.00 each agency is a case: the charge is Net x rate, the
// minimum when that is below it, and the order carries it rounded to the cent (halves away from
// zero) while its line keeps it whole.
TEST_F(FinanceCharge, EachAgencyIsChargedTheRateOrTheMinimumRoundedToTheCent)
{
    struct Case
    {
        const char *agency;
        double net;
        double charge;  // as calculated
        double balance; // of the order written
    };
    const Case cases[] = {
        {"F1", 617.25, 12.345, 12.35}, // rounded up at the half cent
        {"F2", 100, 5, 5},             // 2.00 is below the minimum
        {"F3", 250, 5, 5},             // exactly the minimum: Net x rate
        {"F4", 250.50, 5.01, 5.01},    // just above it
    };
    const QDate asOf(2026, 6, 30);
    for (const Case &c : cases) {
        const long a = key(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, "
                                          "LateCharge) VALUES ('%1', 'Agency %1', 1) RETURNING "
                                          "AgencyID")
                               .arg(QLatin1String(c.agency)));
        order(QStringLiteral("O-") + QLatin1String(c.agency), c.net, QStringLiteral("2026-05-01"),
              a);
    }
    FinanceChargeLogic fc(services());
    ASSERT_TRUE(fc.calculate(asOf, QStringLiteral("0.02"), QStringLiteral("5"),
                             QStringLiteral("30"), false, false));
    EXPECT_EQ(fc.Generate_FinanceCharges(asOf), 4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.agency);
        const Recordset r = db.data_db().query(
            QStringLiteral("SELECT o.Balance::float8, o.SumMiscCost::float8, m.MiscRate::float8, "
                           "m.MiscCost::float8, m.NetForFC::float8 FROM tblOrder o JOIN "
                           "tblOrderMisc m USING (OrderID) JOIN tblAgency a USING (AgencyID) "
                           "WHERE a.AgencyRef = $1 AND o.OrderRef LIKE '%FC'"),
            {QString::fromLatin1(c.agency)});
        ASSERT_EQ(r.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(r.Fields(0).toDouble(), c.balance);
        EXPECT_DOUBLE_EQ(r.Fields(1).toDouble(), c.balance);
        EXPECT_DOUBLE_EQ(r.Fields(2).toDouble(), c.charge);
        EXPECT_DOUBLE_EQ(r.Fields(3).toDouble(), c.charge);
        EXPECT_DOUBLE_EQ(r.Fields(4).toDouble(), c.net);
    }
}

// Every calculated row draws an order number, also one that writes nothing; with references
// typed by hand the numbers go on after the greatest finance-charge one taken as a number.
TEST_F(FinanceCharge, EveryRowDrawsANumberAlsoOneThatWritesNothing)
{
    const QDate asOf(2026, 6, 30);
    exec(QStringLiteral("UPDATE tblAgency SET LateCharge = 1"));
    order(QStringLiteral("A"), 100, QStringLiteral("2026-05-01"), agency);
    order(QStringLiteral("B"), 100, QStringLiteral("2026-05-01"), other);
    FinanceChargeLogic fc(services());
    // Rate 0 and minimum 0: both rows charge 0 and write nothing, yet take their numbers.
    ASSERT_TRUE(fc.calculate(asOf, QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("30"), false, false));
    EXPECT_EQ(fc.calculated().RecordCount(), 2);
    EXPECT_EQ(fc.Generate_FinanceCharges(asOf), 0);
    EXPECT_EQ(number("SELECT OrderRef FROM tblFoodBank"), 502);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE OrderRef LIKE '%FC'"), 0);
    EXPECT_EQ(fc.skipped(), (QStringList{"A1 Pantry: the charge is 0", "B1 Kitchen: the charge is 0"}));

    // Typed by hand: after 9FC and 10FC the run goes on at 11; the row of the child agency, whose
    // balance is a credit, is not there at all.
    exec("UPDATE tblFoodBank SET OrderRefBegin = -1; INSERT INTO tblOrder (OrderRef, AgencyID, "
         "PickupDate) VALUES ('9FC', 0, '2026-01-01'), ('10FC', 0, '2026-01-01')");
    order(QStringLiteral("CREDIT"), -20, QStringLiteral("2026-05-01"), child);
    ASSERT_TRUE(fc.calculate(asOf, QStringLiteral("0.1"), QStringLiteral("0"),
                             QStringLiteral("30"), false, false));
    EXPECT_EQ(fc.Generate_FinanceCharges(asOf), 2);
    EXPECT_EQ(value("SELECT string_agg(OrderRef, ' ' ORDER BY OrderID) FROM tblOrder WHERE "
                    "PickupDate = '2026-06-30'")
                  .toString(),
              QStringLiteral("11FC 12FC"));
}

// The guard against charging an agency twice for one as-of date stays, and the clerk is told
// who was passed over and why.
TEST_F(FinanceCharge, AnAgencyChargedForTheDayIsPassedOverAndTheClerkToldSo)
{
    const QDate asOf(2026, 6, 30);
    exec(QStringLiteral("UPDATE tblAgency SET LateCharge = 1 WHERE AgencyID = %1").arg(other));
    order(QStringLiteral("A"), 400, QStringLiteral("2026-05-01"), agency);
    order(QStringLiteral("B"), 300, QStringLiteral("2026-05-01"), other);
    FinanceChargeLogic fc(services());
    ASSERT_TRUE(fc.calculate(asOf, QStringLiteral("0.01"), QStringLiteral("0"),
                             QStringLiteral("30"), false, false));
    EXPECT_EQ(fc.Generate_FinanceCharges(asOf), 2);
    EXPECT_TRUE(fc.skipped().isEmpty());
    EXPECT_FALSE(shown.wasShown(QStringLiteral("No finance charge was written for:")));

    // The same calculation generated again, as on a second workstation.
    shown.clear();
    EXPECT_EQ(fc.Generate_FinanceCharges(asOf), 0);
    EXPECT_EQ(shown.texts().last(),
              QStringLiteral("No finance charge was written for:\n"
                             "- A1 Pantry: already charged for 06/30/2026 (order 501FC)\n"
                             "- B1 Kitchen: already charged for 06/30/2026 (order 502FC)"));
    EXPECT_EQ(shown.shown().last().title, QStringLiteral("Generate Finance Charges"));
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE OrderRef LIKE '%FC'"), 2);
}

TEST_F(FinanceCharge, TheDueDateCountsInsteadOfThePickupWhenAskedFallingBackToThePickup)
{
    const QDate asOf(2026, 6, 30);
    // Picked up long ago but due only recently; and one without a due date.
    const long late = order(QStringLiteral("LATE"), 200, QStringLiteral("2026-01-01"));
    exec(QStringLiteral("UPDATE tblOrder SET InvoiceDue = '2026-06-20' WHERE OrderID = %1")
             .arg(late));
    order(QStringLiteral("NODUE"), 100, QStringLiteral("2026-01-01"));
    FinanceChargeLogic fc(services());
    for (const bool byDue : {false, true}) {
        ASSERT_TRUE(fc.calculate(asOf, QStringLiteral("0.1"), QStringLiteral("0"),
                                 QStringLiteral("30"), false, byDue));
        EXPECT_EQ(fc.calculated().Fields(QStringLiteral("Net")).toDouble(), byDue ? 100 : 300)
            << byDue;
    }
}

TEST_F(FinanceCharge, NothingDueOrNoNumberIsSaidSo)
{
    FinanceChargeLogic fc(services());
    EXPECT_FALSE(fc.calculate(QDate(2026, 6, 30), QStringLiteral("1.5%"), QStringLiteral("5"),
                              QStringLiteral("30"), false, false));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Please enter the percentage as a number!")));
    // Never NaN, infinity or an exponent, which would charge every agency NaN.
    order(QStringLiteral("OLD"), 100, QStringLiteral("2026-01-01"));
    const struct
    {
        const char *rate, *minimum, *days, *message;
    } refused[] = {
        {"nan", "5", "30", "Please enter the percentage as a number!"},
        {"inf", "5", "30", "Please enter the percentage as a number!"},
        {"1e-2", "5", "30", "Please enter the percentage as a number!"},
        {"0.015", "-inf", "30", "Please enter the minimum charge as a number!"},
        {"0.015", "5", "1e999", "Please enter the days as a number!"},
    };
    for (const auto &r : refused) {
        shown.clear();
        EXPECT_FALSE(fc.calculate(QDate(2026, 6, 30), QLatin1String(r.rate),
                                  QLatin1String(r.minimum), QLatin1String(r.days), false, false))
            << r.rate << " " << r.minimum << " " << r.days;
        EXPECT_EQ(shown.texts(), QStringList{QLatin1String(r.message)});
    }
    exec("DELETE FROM tblOrder WHERE OrderRef = 'OLD'");
    order(QStringLiteral("CREDIT"), -50, QStringLiteral("2026-01-01"));
    EXPECT_FALSE(fc.calculate(QDate(2026, 6, 30), QStringLiteral("0.015"), QStringLiteral("5"),
                              QStringLiteral("30"), false, false));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("There are no Finance Charges to be made.")));
}

} // namespace
