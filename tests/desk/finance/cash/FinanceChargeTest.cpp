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
    order(QStringLiteral("CREDIT"), -50, QStringLiteral("2026-01-01"));
    EXPECT_FALSE(fc.calculate(QDate(2026, 6, 30), QStringLiteral("0.015"), QStringLiteral("5"),
                              QStringLiteral("30"), false, false));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("There are no Finance Charges to be made.")));
}

} // namespace
