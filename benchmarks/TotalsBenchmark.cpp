// Recomputes the totals of orders of 20 and of 200 lines and reports, besides the time, the
// statements each recompute sends: the count must not grow with the lines.
// Run with scripts/bench.sh, which starts a throwaway cluster.
#include "dataserver/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <map>
#include <memory>

namespace {

// One order of `lines` lines, each of its own product: every other line has stock committed to
// it, the others are priced from free stock. The order has a payment, a grant application and an
// agency percent charge, and its agency has a parent.
struct Fixture
{
    explicit Fixture(int lines)
    {
        quiv::test::createBusinessSchema(db);
        quiv::test::createConnectionRecord(db);
        quiv::PgConnection &c = db.data_db();
        // The availability routine comes with the routine creators; until they are in the
        // schema a stand-in that does nothing keeps the count of statements honest.
        if (!c.query(QStringLiteral("SELECT to_regproc('procupdateavailable') IS NOT NULL"))
                 .Fields(0)
                 .toBool()) {
            c.execute(QStringLiteral("CREATE FUNCTION procUpdateAvailable(integer, integer, "
                                     "integer) RETURNS integer LANGUAGE sql AS 'SELECT 0'"));
            label = "stand-in procUpdateAvailable";
        }
        c.execute(QStringLiteral(R"(
INSERT INTO tblServiceFee (ServiceFeeID, DefaultAmount) VALUES (1, 0.05);
INSERT INTO tblMarkup (MarkupID, Percent, UseProductMarkup) VALUES (1, 10, 0);
INSERT INTO tblMiscCharge (MiscChargeID, CalcMethod, Rate) VALUES (1, 'Percent', 5);
INSERT INTO tblProductCat (ProductCatID, ProductCatName, ChargePurchaseCost, ChargeMarkup,
  ChargeServiceFee) VALUES (1, 'Dry', 1, 1, 1);
INSERT INTO tblAgency (AgencyID, AgencyRef) VALUES (1, 'PARENT');
INSERT INTO tblAgency (AgencyID, AgencyRef, ParentAgencyID, MarkupID, ServiceFeeID)
  VALUES (2, 'CHILD', 1, 1, 1);
INSERT INTO tblAgencyXMiscCharge (AgencyID, MiscChargeID) VALUES (2, 1);
INSERT INTO tblLocation (LocationID, WarehouseID, LocationType) VALUES (1, 1, 'BULK');
INSERT INTO tblLog (LogID, LogType, WarehouseID) VALUES (1, 'Donation', 1);
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, PickedUp)
  VALUES (1, 2, 1, 'Order', 1);
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight)
  SELECT g, 'P' || g, 1, 1 + g % 7 FROM generate_series(1, $1) g;
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, UnitCost, ExpireDate, SumAvailable)
  SELECT 1, g, 1, 0.5 + g % 11, '2030-01-01', 100 FROM generate_series(1, $1) g;
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity)
  SELECT g, 1, g, g, 1, 1 + g % 5 FROM generate_series(1, $1) g;
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, Quantity,
  Weight, PurchCost, ServiceFee, OrderDetID)
  SELECT 1, g, 1, 1, 1, 100, 1 + g % 7, 0.75, 0.05, 0 FROM generate_series(1, $1) g
  UNION ALL
  SELECT 1, g, 1, 1, 1, 1 + g % 5, 1 + g % 7, 0.75, 0.05, g FROM generate_series(1, $1) g
  WHERE g % 2 = 0;
INSERT INTO tblOrderPayments (OrderID, Amount, Discount, PayDate)
  VALUES (1, 25, 1, '2024-05-01');
INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied)
  VALUES (1, 1, 'Purchase Cost', 2);
ANALYZE;
)").replace(QStringLiteral("$1"), QString::number(lines)));
        db.setRegistry(db.sysConnect());
        ds.OpenCon_Data();
        ds.setDialogs(&shown);
    }

    quiv::test::TestSchemas db;
    quiv::clsDataServer ds;
    quiv::ScriptedDialogs shown;
    std::string label;
};

Fixture &fixture(int lines)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &f = fixtures[lines];
    if (!f)
        f = std::make_unique<Fixture>(lines);
    return *f;
}

// `recompute` returns false after a failure it has reported.
template<typename Recompute>
void measure(benchmark::State &state, Recompute recompute)
{
    Fixture &f = fixture(int(state.range(0)));
    qint64 sent = 0;
    for (auto _ : state) {
        const qint64 before = f.ds.connection().statementCount();
        if (!recompute(f.ds)) {
            state.SkipWithError(f.shown.texts().join(QLatin1Char('\n')).toStdString().c_str());
            return;
        }
        sent = f.ds.connection().statementCount() - before;
    }
    state.counters["lines"] = double(state.range(0));
    state.counters["statements"] = double(sent);
    state.SetLabel(f.label);
}

// Line totals, order totals, balance and the agency family's balances.
void BM_Update_Sum_OrderDet(benchmark::State &state)
{
    measure(state, [](quiv::clsDataServer &ds) { return ds.Update_Sum_OrderDet(1); });
}

// What the order line form runs after a save, then the grant and payment totals.
void BM_RecomputeOrder(benchmark::State &state)
{
    measure(state, [](quiv::clsDataServer &ds) {
        if (!ds.Update_Sum_OrderDet(1))
            return false;
        ds.Update_MiscCostsByPercent(1, 1);
        ds.Update_MiscCostsByPercent2(1);
        return ds.Update_Sum_OrderGrant(1) && ds.Update_Sum_Payment(1);
    });
}

} // namespace

BENCHMARK(BM_Update_Sum_OrderDet)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecomputeOrder)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
