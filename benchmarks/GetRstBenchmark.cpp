// Reads 100,000 rows x 10 columns through GetRst_Static and through raw libpq, in turn, in the
// same rounds.
// Run with scripts/bench.sh, which starts a throwaway cluster.
#include "benchmarks/BenchMain.h"
#include "benchmarks/Pairs.h"
#include "benchmarks/RawRead.h"
#include "dataserver/facade/clsDataServer.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QCoreApplication>

#include <memory>

namespace {

const char *kQuery = "SELECT * FROM tblBench";

struct Fixture
{
    Fixture()
    {
        quiv::test::createCoreTables(db);
        db.data_db().execute(QStringLiteral(
            "CREATE TABLE tblBench AS SELECT g AS BenchID, g % 97 AS ProductID, "
            "'Product ' || g AS Name, (g % 13) * 1.25::numeric(19,4) AS Price, "
            "g * 0.5::double precision AS Weight, LOCALTIMESTAMP(3) AS Created, "
            "(g % 2)::smallint AS Flag, 'AB' || (g % 1000) AS Ref, g % 7 AS WarehouseID, "
            "md5(g::text) AS Memo FROM generate_series(1, 100000) g; ANALYZE tblBench"));
        db.setRegistry(db.sysConnect());
        ds.OpenCon_Data();
    }
    quiv::test::TestSchemas db;
    quiv::clsDataServer ds;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Both reads in every round, in turn first (see Pairs): the ratio is the median of the rounds'
// own, so that a change of the machine's pace during the run does not show as one of the code.
void BM_GetRstStatic(benchmark::State &state)
{
    auto &f = fixture();
    // Field names as the code writes them: literals.
    const QString columns[] = {QStringLiteral("BenchID"),     QStringLiteral("ProductID"),
                               QStringLiteral("Name"),        QStringLiteral("Price"),
                               QStringLiteral("Weight"),      QStringLiteral("Created"),
                               QStringLiteral("Flag"),        QStringLiteral("Ref"),
                               QStringLiteral("WarehouseID"), QStringLiteral("Memo")};
    const QByteArray conninfo = "options='-c search_path=" + f.db.data().toUtf8() + ",public'";
    PGconn *conn = PQconnectdb(conninfo.constData());
    quiv::bench::Pairs pairs;
    for (auto _ : state) {
        const double ms = pairs.round(
            [&] {
                quiv::Recordset r;
                f.ds.GetRst_Static(QString::fromLatin1(kQuery), r);
                double sum = 0;
                qsizetype chars = 0;
                for (; !r.eof(); r.MoveNext()) {
                    for (const QString &c : columns) {
                        const quiv::Variant v = r.Fields(c);
                        if (v.type() == quiv::Variant::Type::String)
                            chars += v.toString().size();
                        else
                            sum += v.toDouble();
                    }
                }
                benchmark::DoNotOptimize(sum);
                benchmark::DoNotOptimize(chars);
            },
            [&] { quiv::bench::readWholeRaw(conn, kQuery); });
        state.SetIterationTime(ms / 1000.0);
    }
    PQfinish(conn);
    pairs.report(state, "getrst_ms", "raw_libpq_ms", "x_raw_libpq");
    state.SetItemsProcessed(state.iterations() * 100000);
}

} // namespace

BENCHMARK(BM_GetRstStatic)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

int main(int argc, char **argv) { return quiv::bench::runBenchmarks(argc, argv); }
