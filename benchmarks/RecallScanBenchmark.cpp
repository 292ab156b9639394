// The recall scan (is this UPC recalled, and is stock of it on hand) against 1,000 and 100,000
// recalls and 50,000 products with their stock rows. Besides the time it reports the statements
// each scan sends and the index look-ups and whole reads of the two large tables per scan: the
// statements must not grow with the recalls, each table must be read through one index look-up,
// and there must be no whole read.
// Run with scripts/bench.sh, which starts a throwaway cluster.
#include "benchmarks/BenchMain.h"
#include "dataserver/PgConnection.h"
#include "desk/products/recall/RecallQueries.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <map>
#include <memory>

namespace {

namespace rc = quiv::desk::products::recall;

// Recalls of UPCs U0 … U(n-1), every fifth inactive, on production days spread over 2 years;
// products of UPCs U0 … U49999, each with a stock row, every third with stock on hand.
const char *const kRows = R"(
INSERT INTO tblWarehouse (WarehouseID, WarehouseName) VALUES (1, 'Main');
INSERT INTO tblProduct (ProductID, ProductRef, ProductName, UPC)
  SELECT g, 'P' || g, 'Product ' || g, 'U' || g FROM generate_series(1, 50000) g;
INSERT INTO tblProductXWH2 (ProductID, WarehouseID, OnHand)
  SELECT g, 1, CASE WHEN g % 3 = 0 THEN 10 ELSE 0 END FROM generate_series(1, 50000) g;
INSERT INTO tblRecallList (UPCCode, ManufacturerName, ManufacturerPhone, ManufacturerEmail,
  ProductDescription, ProductionDate, Inactive)
  SELECT 'U' || g, 'Maker', '', '', 'Recalled ' || g, DATE '2024-01-01' + g % 730,
    CASE WHEN g % 5 = 0 THEN 1 ELSE 0 END
  FROM generate_series(1, %1) g;
)";

struct Fixture
{
    explicit Fixture(int recalls)
    {
        quiv::test::createBusinessSchema(db);
        quiv::PgConnection &c = db.data_db();
        c.execute(QString::fromLatin1(kRows).arg(recalls));
        c.execute(QStringLiteral("VACUUM ANALYZE"));
    }
    quiv::test::TestSchemas db;
};

Fixture &fixture(int recalls)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &f = fixtures[recalls];
    if (!f)
        f = std::make_unique<Fixture>(recalls);
    return *f;
}

// Index look-ups and whole reads so far of the recall and product tables.
struct Reads
{
    qint64 recallIndex = 0, productIndex = 0, whole = 0;
};

Reads reads(quiv::PgConnection &c)
{
    c.execute(QStringLiteral("SELECT pg_stat_force_next_flush()"));
    const quiv::Recordset r = c.query(QStringLiteral(
        "SELECT COALESCE(SUM(idx_scan) FILTER (WHERE relname = 'tblrecalllist'), 0), "
        "COALESCE(SUM(idx_scan) FILTER (WHERE relname = 'tblproduct'), 0), "
        "COALESCE(SUM(seq_scan), 0) FROM pg_stat_user_tables "
        "WHERE relname IN ('tblrecalllist', 'tblproduct', 'tblproductxwh2')"));
    return {r.Fields(0).toLong(), r.Fields(1).toLong(), r.Fields(2).toLong()};
}

// Arguments: recalls on file.
void BM_RecallScan(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    quiv::PgConnection &c = f.db.data_db();
    int i = 0;
    qint64 sent = 0;
    const Reads before = reads(c);
    for (auto _ : state) {
        // Every third UPC is recalled and in stock, so both look-ups run.
        const QString upc = QStringLiteral("U") + QString::number(3 * (1 + i++ % 10000));
        const qint64 s = c.statementCount();
        if (rc::activeRecallOfUPC(c, upc))
            benchmark::DoNotOptimize(rc::stockOnHandOfUPC(c, upc));
        sent = c.statementCount() - s;
    }
    const Reads after = reads(c);
    const double n = double(state.iterations());
    state.counters["statements"] = double(sent);
    state.counters["recallIndexReads"] = double(after.recallIndex - before.recallIndex) / n;
    state.counters["productIndexReads"] = double(after.productIndex - before.productIndex) / n;
    state.counters["wholeReads"] = double(after.whole - before.whole);
}

} // namespace

BENCHMARK(BM_RecallScan)
    ->ArgName("recalls")
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

int main(int argc, char **argv) { return quiv::bench::runBenchmarks(argc, argv); }
