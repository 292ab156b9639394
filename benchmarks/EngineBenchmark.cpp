// Round trips of GetRst_Static, 1 to 10,000 rows, over the session bus to quivengine and,
// in turn, against the data server in this process. Run with scripts/bench.sh, which gives it a
// cluster and a session bus with the engine registered.
#include "benchmarks/BenchMain.h"
#include "benchmarks/Pairs.h"
#include "dataserver/facade/clsDataServer.h"
#include "engine/Wire.h"
#include "platform/settings/Settings.h"
#include "tests/engine/EngineClient.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

QString query(long rows)
{
    return QStringLiteral("SELECT * FROM tblBench WHERE BenchID <= %1").arg(rows);
}

struct Fixture
{
    Fixture()
    {
        quiv::test::createCoreTables(db);
        db.data_db().execute(
            QStringLiteral("CREATE TABLE tblBench AS SELECT g AS BenchID, g % 97 AS ProductID, "
                           "'Product ' || g AS Name, (g % 13) * 1.25::numeric(19,4) AS Price, "
                           "g * 0.5::double precision AS Weight, LOCALTIMESTAMP(3) AS Created, "
                           "(g % 2)::smallint AS Flag, 'AB' || (g % 1000) AS Ref "
                           "FROM generate_series(1, 10000) g; ANALYZE tblBench"));
        // The engine has its own environment: the record names the database.
        db.sys_db().execute(
            QStringLiteral("UPDATE tblSystem1 SET FileDSNPath = FileDSNPath || ';dbname=%1'")
                .arg(db.database()));
        quiv::settings::setConfigRoot(qEnvironmentVariable("XDG_CONFIG_HOME")
                                      + QStringLiteral("/quiv"));
        db.setRegistry(db.sysConnect());
        local.OpenCon_Data();
        path = bus.create(QStringLiteral("clsDataServer"));
        bus.call(path, QStringLiteral("Set_SysID"), {QVariant::fromValue(qint32(1))});
        if (bus.call(path, QStringLiteral("OpenCon_Data")).type() != QDBusMessage::ReplyMessage)
            qFatal("the engine cannot open the data server: %s",
                   qPrintable(bus.last().errorMessage()));
    }
    quiv::test::TestSchemas db;
    quiv::clsDataServer local;
    quiv::test::EngineClient bus;
    QString path;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// One GetRst_Static over the bus and one in this process in every round, in turn first (see
// Pairs); the ratio is the median of the rounds' own.
void BM_GetRstStatic_OverTheBus(benchmark::State &state)
{
    auto &f = fixture();
    const QString sql = query(state.range(0));
    const QVariant none = quiv::test::arg(quiv::test::BusTable{});
    quiv::bench::Pairs pairs;
    for (auto _ : state) {
        const double ms = pairs.round(
            [&] {
                const QDBusMessage reply =
                    f.bus.call(f.path, QStringLiteral("GetRst_Static"), {sql, none});
                // Read as a client reads it: into a Recordset.
                const quiv::Recordset rows =
                    quiv::engine::readRecordset(reply.arguments().value(1).value<QDBusArgument>());
                if (rows.RecordCount() != state.range(0))
                    state.SkipWithError("the engine gave another number of rows");
            },
            [&] {
                quiv::Recordset r;
                f.local.GetRst_Static(sql, r);
                benchmark::DoNotOptimize(r.RecordCount());
            });
        state.SetIterationTime(ms / 1000.0);
    }
    pairs.report(state, "bus_ms", "in_process_ms", "x_in_process");
}

} // namespace

BENCHMARK(BM_GetRstStatic_OverTheBus)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

int main(int argc, char **argv) { return quiv::bench::runBenchmarks(argc, argv); }
