#include "desk/finance/cash/FinanceChargeLogic.h"
#include "tests/desk/common/PublishedTables.h"
#include "tests/desk/finance/cash/CashFixture.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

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

TEST_F(FinanceCharge, TheOrdersAndBalancesOfARunAreToldToTheOpenLists)
{
    // The order lists and the agencies' receivables lists read the new charges at once; a run
    // that writes nothing tells nothing.
    test::PublishedTables told;
    const QDate asOf(2026, 6, 30);
    order(QStringLiteral("OLD"), 823, QStringLiteral("2026-05-01"));
    FinanceChargeLogic fc(services());
    fc.Get_FCMiscCharge();
    ASSERT_TRUE(fc.calculate(asOf, QStringLiteral("0.015"), QStringLiteral("5"),
                             QStringLiteral("30"), false, false));
    told.take();
    ASSERT_EQ(fc.Generate_FinanceCharges(asOf), 1) << shown.texts().join(";").toStdString();
    const QSet<QString> run = told.take();
    EXPECT_TRUE(run.contains(QStringLiteral("tblorder")));
    EXPECT_TRUE(run.contains(QStringLiteral("tblagency")));
    EXPECT_EQ(fc.Generate_FinanceCharges(asOf), 0); // charged already
    EXPECT_TRUE(told.take().isEmpty());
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

namespace {

// A site of agencies each owing what its case says, at a rate of 0.02, a minimum of 5.00 and
// 30 days, as of 30 June.
class FinanceChargeSite : public FinanceCharge
{
protected:
    const QDate asOf{2026, 6, 30};

    struct Agency
    {
        const char *ref;
        const char *parent; // nullptr: none
        int lateCharge;
        QList<QPair<double, const char *>> orders; // balance, pickup
    };

    void fill(const QList<Agency> &agencies)
    {
        for (const Agency &a : agencies) {
            const long id = key(QStringLiteral(
                                    "INSERT INTO tblAgency (AgencyRef, AgencyName, LateCharge, "
                                    "ParentAgencyID) VALUES ('%1', 'Agency %1', %2, COALESCE("
                                    "(SELECT AgencyID FROM tblAgency WHERE AgencyRef = %3), 0)) "
                                    "RETURNING AgencyID")
                                    .arg(QLatin1String(a.ref))
                                    .arg(a.lateCharge)
                                    .arg(a.parent ? QStringLiteral("'%1'").arg(QLatin1String(a.parent))
                                                  : QStringLiteral("NULL")));
            int n = 0;
            for (const auto &[balance, pickup] : a.orders)
                order(QStringLiteral("%1-%2").arg(QLatin1String(a.ref)).arg(++n), balance,
                      QLatin1String(pickup), id);
        }
    }

    // Calculates and generates with `perSlice` agencies a transaction; the orders written.
    int generate(int perSlice)
    {
        FinanceChargeServices s = services();
        s.agenciesPerSlice = perSlice;
        FinanceChargeLogic fc(s);
        fc.Get_FCMiscCharge();
        if (!fc.calculate(asOf, QStringLiteral("0.02"), QStringLiteral("5"), QStringLiteral("30"),
                          false, false))
            return -1;
        return fc.Generate_FinanceCharges(asOf);
    }

    // What a generation stored: its orders and their lines (without their keys), every
    // agency's row, the order counter, and what the clerk was told last.
    QString stored()
    {
        return value(QStringLiteral(
                         "SELECT concat_ws(E'\\n', (SELECT string_agg((to_jsonb(o) - 'orderid')"
                         "::text, E'\\n' ORDER BY o.OrderRef) FROM tblOrder o WHERE "
                         "o.PickupDate = '%1'), (SELECT string_agg((to_jsonb(m) - 'ordermiscid' "
                         "- 'orderid')::text, E'\\n' ORDER BY m.OrderMiscRef) FROM tblOrderMisc m "
                         "JOIN tblOrder o USING (OrderID) WHERE o.PickupDate = '%1'), (SELECT "
                         "string_agg(to_jsonb(a)::text, E'\\n' ORDER BY a.AgencyID) FROM "
                         "tblAgency a), (SELECT OrderRef::text FROM tblFoodBank))")
                         .arg(asOf.toString(Qt::ISODate)))
                   .toString()
               + QLatin1Char('\n') + shown.texts().value(shown.texts().size() - 1);
    }

    // The run's orders gone again, the counter back: as before it.
    void undo(const QStringList &kept)
    {
        const QString keep = QStringLiteral("'") + kept.join(QStringLiteral("','")) + QLatin1Char('\'');
        exec(QStringLiteral("DELETE FROM tblOrderMisc WHERE OrderID IN (SELECT OrderID FROM "
                            "tblOrder WHERE PickupDate = '%1' AND OrderRef NOT IN (%2)); DELETE "
                            "FROM tblOrder WHERE PickupDate = '%1' AND OrderRef NOT IN (%2); "
                            "UPDATE tblFoodBank SET OrderRef = 500")
                 .arg(asOf.toString(Qt::ISODate), keep));
        shown.clear();
    }
};

// Agencies charged a slice at a time store exactly what charging them one after the other
// stores: their orders and lines, every agency's balance and last payment (a family's head with
// its children's), the numbers drawn and what the clerk is told.
TEST_F(FinanceChargeSite, ASliceOfAgenciesStoresWhatAgencyByAgencyStores)
{
    fill({
        {"D1", nullptr, 1, {{400, "2026-05-01"}, {-20, "2026-04-01"}}},
        {"D2", nullptr, 1, {{100, "2026-05-01"}}},            // below the minimum
        {"N1", nullptr, 1, {{0, "2026-05-01"}}},              // nothing owed
        {"Y1", nullptr, 1, {{300, "2026-06-20"}}},            // too young
        {"P1", nullptr, 1, {{300, "2026-05-01"}}},            // a family's head
        {"C1", "P1", 1, {{250, "2026-05-15"}}},               // its child, charged too
        {"C2", "P1", 0, {{100, "2026-05-15"}}},               // a child never charged
        {"R1", nullptr, 1, {{50, "2026-05-01"}, {-80, "2026-05-02"}}}, // a credit
        {"R2", nullptr, 1, {{200, "2026-05-01"}, {-150, "2026-05-02"}}},
        {"Z1", nullptr, 1, {{500, "2026-05-01"}}},            // charged already today
        {"X1", nullptr, 0, {{900, "2026-05-01"}}},            // not charged late fees
        {"D3", nullptr, 1, {{1000, "2026-01-31"}}},
    });
    exec(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, PickedUp, PickupDate, Balance) "
                        "SELECT '77FC', AgencyID, 1, '2026-06-30', 0 FROM tblAgency WHERE "
                        "AgencyRef = 'Z1'"));
    exec("INSERT INTO tblOrderPayments (OrderID, Amount, PayDate) SELECT OrderID, 10, "
         "'2026-06-01' FROM tblOrder WHERE OrderRef IN ('D1-1', 'C1-1')");

    ASSERT_EQ(generate(3), 6) << shown.texts().join('|').toStdString();
    const QString together = stored();
    EXPECT_TRUE(together.endsWith(QStringLiteral(
        "No finance charge was written for:\n- Z1 Agency Z1: already charged for 06/30/2026 "
        "(order 77FC)")))
        << together.toStdString();
    EXPECT_EQ(value("SELECT string_agg(a.AgencyRef || '=' || o.Balance::numeric(19,2), ' ' ORDER "
                    "BY o.OrderRef) FROM tblOrder o JOIN tblAgency a USING (AgencyID) WHERE "
                    "o.OrderRef LIKE '5%FC'")
                  .toString(),
              QStringLiteral("C1=5.00 D1=7.60 D2=5.00 D3=20.00 P1=6.00 R2=5.00"));
    // The head owes its family's orders and charges.
    EXPECT_EQ(number("SELECT Balance FROM tblAgency WHERE AgencyRef = 'P1'"),
              300 + 250 + 100 + 6 + 5);

    undo({QStringLiteral("77FC")});
    ASSERT_EQ(generate(1), 6) << shown.texts().join('|').toStdString();
    EXPECT_EQ(stored(), together);
}

// Two workstations generating the same calculation at once charge each agency once: the
// run's lock on the agencies and the check under it leave the later run nothing to write.
TEST_F(FinanceChargeSite, TwoWorkstationsAtOnceChargeEachAgencyOnce)
{
    QList<Agency> agencies;
    QList<QByteArray> refs;
    for (int i = 0; i < 40; ++i)
        refs << "M" + QByteArray::number(i);
    for (const QByteArray &ref : refs)
        agencies.append({ref.constData(), nullptr, 1, {{100.0 + refs.indexOf(ref), "2026-05-01"}}});
    fill(agencies);

    constexpr int kDesks = 2;
    std::vector<std::unique_ptr<clsDataServer>> servers;
    std::vector<std::unique_ptr<ScriptedDialogs>> said;
    std::vector<std::unique_ptr<FinanceChargeLogic>> runs;
    for (int i = 0; i < kDesks; ++i) {
        servers.push_back(std::make_unique<clsDataServer>());
        ASSERT_TRUE(servers.back()->OpenCon_Data());
        said.push_back(std::make_unique<ScriptedDialogs>());
        servers.back()->setDialogs(said.back().get());
        FinanceChargeServices s{servers.back().get(), said.back().get(), QStringLiteral("ann"),
                                warehouse};
        s.agenciesPerSlice = 7;
        runs.push_back(std::make_unique<FinanceChargeLogic>(s));
        runs.back()->Get_FCMiscCharge();
        ASSERT_TRUE(runs.back()->calculate(asOf, QStringLiteral("0.02"), QStringLiteral("5"),
                                           QStringLiteral("30"), false, false));
    }
    std::atomic<bool> go{false};
    std::vector<int> written(kDesks, 0);
    std::vector<std::thread> desks;
    for (int i = 0; i < kDesks; ++i)
        desks.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            written[size_t(i)] = runs[size_t(i)]->Generate_FinanceCharges(asOf);
        });
    go = true;
    for (std::thread &t : desks)
        t.join();
    EXPECT_EQ(written[0] + written[1], 40);
    EXPECT_EQ(runs[0]->skipped().size() + runs[1]->skipped().size(), 40);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE OrderRef LIKE '%FC'"), 40);
    EXPECT_EQ(number("SELECT count(DISTINCT AgencyID) FROM tblOrder WHERE OrderRef LIKE '%FC'"),
              40);
    // Each agency's balance holds its one charge.
    EXPECT_EQ(number("SELECT count(*) FROM tblAgency a WHERE a.AgencyRef LIKE 'M%' AND a.Balance "
                     "<> (SELECT SUM(o.Balance) FROM tblOrder o WHERE o.AgencyID = a.AgencyID)"),
              0);
    // Each owes less than the minimum a charge, so each is charged the minimum.
    EXPECT_EQ(number("SELECT SUM(Balance) FROM tblOrder WHERE OrderRef LIKE '%FC'"), 40 * 5);
}

} // namespace
