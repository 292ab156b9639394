// The MealConnect import of a large file: 300 and 2,000 pickups (QUIV_BENCH_PICKUPS sets another
// size) of 20 agencies from 20 donors, three products each, each pickup becoming a receipt and a
// confirmed order. Reports the seconds of the import, the milliseconds per pickup and, from a
// second workstation that takes a new order number every 100 ms while the import runs, the
// longest it waited for one (`number_wait_ms`): the import must never hold the counter. Where
// the cluster keeps statement statistics, the statements sent per pickup
// (`statements_per_pickup`, the second workstation's few included).
// Run with scripts/bench.sh, which starts a throwaway cluster.
#include "dataserver/DataServerError.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/receiving/import/MealConnect.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include "benchmarks/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

using namespace quiv;

// Also the number of donors: the seed script fills both tables with this count, and the file pairs
// agency n with donor n.
constexpr int kAgencies = 20;
constexpr int kProducts = 60;

// %1 is the number of agencies and donors, %2 the number of products. The rows carry explicit
// keys, which do not advance the sequences, so the setval calls move these on: with 20 agencies
// the next generated key is 21 instead of 1, which is taken.
const char *const kSite = R"(
INSERT INTO tblWarehouse (WarehouseID, WarehouseRef, WarehouseName) VALUES (1, 'W1', 'W1');
INSERT INTO tblLocation (LocationID, WarehouseID, LocationRef, LocationType)
  VALUES (1, 1, 'DOCK', 'Recv');
UPDATE tblWarehouse SET DefaultLocationID = 1;
INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('OrdShipVia', 'PU', 'Pickup')
  ON CONFLICT DO NOTHING;
INSERT INTO tblProductCat (ProductCatID, ProductCatRef, ProductCatName) VALUES (1, 'Dry', 'Dry');
INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID, UnitWeight)
  SELECT g, 'P' || g, 'Product ' || g, 1, 1 + g % 7 FROM generate_series(1, %2) g;
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName, DefShipViaID)
  SELECT g, 'A' || g, 'Agency ' || g, 'PU' FROM generate_series(1, %1) g;
INSERT INTO tblDonor (DonorID, DonorRef, DonorName, City, DefDeliveryMethodID, ReceiptTypeID,
  DefRecDonationType)
  SELECT g, 'D' || g, 'Donor ' || g, 'Oakton', 'Truck', 1, 'Retail' FROM generate_series(1, %1) g;
SELECT setval(pg_get_serial_sequence('tblagency', 'agencyid'), %1);
SELECT setval(pg_get_serial_sequence('tbldonor', 'donorid'), %1);
SELECT setval(pg_get_serial_sequence('tblproduct', 'productid'), %2);
UPDATE tblFoodBank SET TransCloseDate = NULL, UsePickLocations = 0, UsePickingOrders = 0;
)";

// When the variable is set it replaces each registered size, so both runs then import the same
// number of pickups. Unset, non-numeric, zero or negative values give the fallback.
int pickupCount(int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QUIV_BENCH_PICKUPS", &ok);
    return ok && n > 0 ? n : fallback;
}

// The content depends only on the two arguments. In run 1, pickup 25 gets agency A6 and donor D6
// (25 % 20 = 5), the date 2030-01-26, products P17, P18 and P19 (76 % 60 = 16) and quantities 8, 9
// and 1. The modulo keeps each reference within the seeded rows, so a change to the seed's
// numbering must be matched here.
QByteArray mealConnectFile(int pickups, int run)
{
    QByteArray f = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Orders>\r\n";
    for (int i = 0; i < pickups; ++i) {
        const QByteArray agency = QByteArray::number(1 + i % kAgencies);
        f += "  <Order>\r\n    <AgencyNo>A" + agency + "</AgencyNo>\r\n    <DonorNo>D" + agency
             + "</DonorNo>\r\n    <PostingDate>"
             + QDate(2030, 1, 1).addDays(i % 300).toString(Qt::ISODate).toLatin1()
             + "</PostingDate>\r\n";
        // Consecutive numbers modulo 60 keep the three products of a pickup distinct; `run` shifts
        // them by one from file to file.
        for (int k = 0; k < 3; ++k)
            f += "    <Item><ItemNo>P" + QByteArray::number(1 + (i * 3 + k + run) % kProducts)
                 + "</ItemNo>\r\n    <Quantity>" + QByteArray::number(1 + (i + k) % 9)
                 + "</Quantity></Item>\r\n";
        f += "  </Order>\r\n";
    }
    return f + "</Orders>\r\n";
}

void BM_MealConnectImport(benchmark::State &state)
{
    const int pickups = pickupCount(int(state.range(0)));
    test::TestSchemas db;
    test::createBusinessSchema(db);
    test::createConnectionRecord(db);
    db.data_db().execute(QString::fromLatin1(kSite).arg(kAgencies).arg(kProducts));
    db.setRegistry(db.sysConnect());
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // Declared before `data`, which is given its address, so that it is destroyed after it.
    ScriptedDialogs shown;
    clsDataServer data;
    data.setDialogs(&shown);
    data.OpenCon_Data();
    clsSYSServer sys;
    sys.OpenCon_SYS();

    desk::receiving::MealConnectServices ms;
    // A reference into `ms`, so what is set through `rs` below reaches the import.
    desk::receiving::ReceiptServices &rs = ms.receipt;
    rs.common.data = &data;
    rs.common.sys = &sys;
    rs.common.dialogs = &shown;
    rs.common.userName = QStringLiteral("ann");
    rs.common.sysID = 1;
    rs.common.warehouseID = 1;
    // The confirmation works on the services the import passes in, not on `rs.common`, so it uses
    // whichever connection the caller chose.
    rs.confirmOrderOn = [](const desk::common::Services &on, long agencyID, long orderID,
                           const QDateTime &date) {
        desk::orders::OrderWorkflow::Services w;
        w.common = on;
        return desk::orders::OrderWorkflow(w).ConfirmAnOrder(agencyID, orderID, date.date());
    };
    ms.processedFolder = home.path() + QStringLiteral("/done");
    ms.errorFile = home.path() + QStringLiteral("/FAOMErrors.txt");

    // Statements counted by the server, when it keeps the statistics.
    bool counting = true;
    // A server that refuses the extension only loses the statement figure; the timings are still
    // taken.
    try {
        db.data_db().execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_stat_statements"));
    } catch (const DataServerError &) {
        counting = false;
    }
    // Cumulative calls in this database from all sessions, so only the difference of two readings
    // means anything.
    const auto statements = [&]() -> qint64 {
        if (!counting)
            return 0;
        return db.data_db()
            .query(QStringLiteral("SELECT COALESCE(sum(calls), 0)::bigint FROM pg_stat_statements "
                                  "WHERE dbid = (SELECT oid FROM pg_database WHERE datname = "
                                  "current_database())"))
            .Fields(0)
            .toLong();
    };

    // Overwritten by each iteration, so the counters describe the last one; the registration asks
    // for a single iteration.
    int run = 0;
    double seconds = 0;
    double waited = 0;
    qint64 sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = home.path() + QStringLiteral("/orders%1.xml").arg(++run);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(mealConnectFile(pickups, run));
        file.close();
        // Stands in for the file dialog; the path is captured by value.
        ms.chooseFile = [path](const QString &) { return path; };
        shown.clear();
        // A second workstation numbering new orders all the while.
        std::atomic<bool> running{true};
        std::atomic<qint64> longest{0};
        // The thread uses this iteration's locals by reference, so it must be joined before they
        // go out of scope. It has its own connection and dialogs, which keeps its messages out of
        // `shown`.
        std::thread other([&] {
            clsDataServer station;
            ScriptedDialogs quiet;
            station.setDialogs(&quiet);
            station.OpenCon_Data();
            while (running) {
                QElapsedTimer t;
                t.start();
                Variant ref;
                station.Get_NewRef(QStringLiteral("ORDER"), ref);
                // Load and store are separate steps, which is enough because only this thread
                // writes the value. Waits count in whole milliseconds, so one under 1 ms reads as
                // 0.
                longest = std::max<qint64>(longest, t.elapsed());
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        const qint64 before = statements();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const bool imported = desk::receiving::ImportMealConnect(ms);
        seconds = double(timer.elapsed()) / 1000.0;
        state.PauseTiming();
        sent = statements() - before;
        // Cleared before the join, or the loop would never end. The thread may still be sleeping,
        // so the join can take about 100 ms, which falls in paused time.
        running = false;
        other.join();
        waited = double(longest);
        if (!imported)
            state.SkipWithError(shown.texts().join(QLatin1Char('|')).toUtf8().constData());
        state.ResumeTiming();
    }
    state.counters["pickups"] = pickups;
    state.counters["seconds"] = seconds;
    // For example, 300 pickups imported in 4.5 s give 15 ms each.
    state.counters["ms_per_pickup"] = 1000.0 * seconds / pickups;
    state.counters["number_wait_ms"] = waited;
    if (counting)
        state.counters["statements_per_pickup"] = double(sent) / pickups;
}
BENCHMARK(BM_MealConnectImport)
    ->Arg(300)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->Apply(quiv::bench::spread);

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object is built, since Qt picks its platform plugin there; no
    // display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
