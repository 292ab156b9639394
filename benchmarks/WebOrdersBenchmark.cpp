// The exchange with the on-line ordering portal at a large site: the outbound data file of 5,000
// stock groups priced for 10 fee codes and 10 markup codes (110,000 lines), and the import of
// 1,000 order files of 10 lines each. Reports, besides the time, the statements sent: the outbound
// file's must not grow with the groups, the import's stay a few per file. The site is filled once
// and kept; every import starts from a fresh copy of it and the same files, so a repetition
// (--benchmark_repetitions) does the same work.
// Run with scripts/bench.sh, which starts a throwaway cluster.
#include "benchmarks/BenchMain.h"
#include "console/maintenance/weborders/OrderFileImport.h"
#include "console/maintenance/weborders/OutboundFile.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kProducts = 2500; // at two warehouses: 5,000 groups
constexpr int kCodes = 10;
constexpr int kFiles = 1000;
constexpr int kLinesPerFile = 10;

// Two warehouses with every product received and placed at each, on the shopping list and
// described; 10 fee and 10 markup codes, each the code of a web agency that has ordered.
const char *const kSite = R"(
INSERT INTO tblWarehouse (WarehouseID, WarehouseRef, WarehouseName) VALUES (1, 'W1', 'W1'),
  (2, 'W2', 'W2');
INSERT INTO tblLocation (LocationID, WarehouseID, LocationType) VALUES (1, 1, 'BULK'),
  (2, 2, 'BULK');
INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('PrStr', 'BDRY', 'Dry'),
  ('PrSecHar', 'BNO', 'None');
INSERT INTO tblUnitMeasure (UnitMeasureID, UnitMeasureRef, UnitMeasureName) VALUES (1, 'CS', 'Case');
INSERT INTO tblProductCat (ProductCatID, ProductCatName, ChargePurchaseCost, ChargeMarkup,
  ChargeServiceFee) VALUES (1, 'Dry', 1, 1, 1);
INSERT INTO tblServiceFee (ServiceFeeID, DefaultAmount)
  SELECT g, 0.01 * g FROM generate_series(1, %1) g;
INSERT INTO tblMarkup (MarkupID, Percent) SELECT g, g FROM generate_series(1, %1) g;
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName, WEBPassword, ServiceFeeID, MarkupID)
  SELECT g, 'A' || g, 'Agency ' || g, 'pw' || g, g, g FROM generate_series(1, %1) g;
INSERT INTO tblOrder (AgencyID, WarehouseID, OrderType, PickUpDate)
  SELECT g, 1 + g % 2, 'Order', DATE '2024-01-01' + g FROM generate_series(1, %1) g;
INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID, StorageID, SecHarvType,
  UnitMeasureID, Packing, UnitWeight, ShoppingList)
  SELECT g, 'P' || g, 'Product ' || g, 1, 'BDRY', 'BNO', 1, '12/1 lb', 1 + g % 7, 1
  FROM generate_series(1, %2) g;
INSERT INTO tblLog (LogID, LogType, WarehouseID, LogDate) VALUES (1, 'Donation', 1, '2024-01-01'),
  (2, 'Donation', 2, '2024-01-01');
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, UnitCost, QuantityReceived, SumAvailable,
  ReceivedDate)
  SELECT w, g, 1, 0.5 + g % 11, 100, 100, '2024-01-01'
  FROM generate_series(1, 2) w, generate_series(1, %2) g;
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, Quantity,
  Weight, OrderDetID)
  SELECT w, g, 1, w, w, 100, 1, 0 FROM generate_series(1, 2) w, generate_series(1, %2) g;
)";

struct Fixture
{
    Fixture()
    {
        quiv::test::createBusinessSchema(db);
        quiv::test::createConnectionRecord(db);
        quiv::PgConnection &c = db.data_db();
        QElapsedTimer timer;
        timer.start();
        c.execute(QString::fromLatin1(kSite).arg(kCodes).arg(kProducts));
        for (const char *table : {"tblAgency:AgencyID", "tblProduct:ProductID", "tblLog:LogID"}) {
            const QStringList tk = QString::fromLatin1(table).split(QLatin1Char(':'));
            c.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                     "(SELECT max(%2) FROM %1))")
                          .arg(tk[0].toLower(), tk[1].toLower()));
        }
        c.execute(QStringLiteral("UPDATE tblFoodBank SET OOLFilesPath = $1"), {folder.path()});
        c.execute(QStringLiteral("VACUUM ANALYZE"));
        kept = db.keepCopy();
        std::fprintf(stderr, "database %s filled in %lld ms\n", qPrintable(db.database()),
                     timer.elapsed());
        db.setRegistry(db.sysConnect());
        open();
    }

    void open()
    {
        ds = std::make_unique<quiv::clsDataServer>();
        ds->OpenCon_Data();
        ds->setDialogs(&shown);
    }

    // The site as it was filled, on a data server opened afresh, and the portal's folder
    // without the files of earlier runs.
    void fresh()
    {
        ds.reset();
        db.useCopy(kept);
        open();
        QDir dir(folder.path());
        for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry.isDir())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }

    quiv::test::TestSchemas db;
    QTemporaryDir folder;
    QString kept; // the site as filled
    std::unique_ptr<quiv::clsDataServer> ds;
    quiv::ScriptedDialogs shown;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_CreateOutboundFile(benchmark::State &state)
{
    Fixture &f = fixture();
    qint64 sent = 0;
    QString path;
    for (auto _ : state) {
        const qint64 before = f.ds->connection().statementCount();
        path = quiv::console::weborders::CreateOutboundFile(*f.ds);
        sent = f.ds->connection().statementCount() - before;
    }
    QFile out(path);
    out.open(QIODevice::ReadOnly);
    state.counters["lines"] = double(out.readAll().count('\n'));
    state.counters["statements"] = double(sent);
}

void BM_ProcessOrderFiles(benchmark::State &state)
{
    Fixture &f = fixture();
    qint64 sent = 0;
    QByteArray order = "A1 PickupDate 12/15/2030 10:30\r\n";
    for (int k = 1; k <= kLinesPerFile; ++k)
        order += "ProductID=" + QByteArray::number(k * 7) + " Quantity=" + QByteArray::number(k)
                 + "\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        f.fresh();
        for (int i = 0; i < kFiles; ++i) {
            QFile file(
                QDir(f.folder.path())
                    .filePath(QStringLiteral("OOLO-%1.txt").arg(i, 4, 10, QLatin1Char('0'))));
            file.open(QIODevice::WriteOnly);
            file.write(order);
        }
        state.ResumeTiming();
        const qint64 before = f.ds->connection().statementCount();
        const auto outcome = quiv::console::weborders::ProcessOrderFiles(*f.ds, QDate(2030, 6, 14));
        sent = f.ds->connection().statementCount() - before;
        if (!outcome.done || outcome.imported != kFiles) {
            state.SkipWithError(outcome.refusal.text.toStdString().c_str());
            return;
        }
    }
    state.counters["files"] = kFiles;
    state.counters["statements per file"] = double(sent) / kFiles;
}

} // namespace

BENCHMARK(BM_CreateOutboundFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ProcessOrderFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv) { return quiv::bench::runBenchmarks(argc, argv); }
