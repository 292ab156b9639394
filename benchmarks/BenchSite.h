#pragma once

// Small pieces every site-filling benchmark needs: a count from the environment, a script of
// statements run one by one, identity counters set past the keys a fill wrote, and the main
// program of a headless benchmark.
#include "benchmarks/BenchMain.h"
#include "dataserver/PgConnection.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include <initializer_list>

namespace quiv::bench {

// A new business database with its connection record and its settings row; its connection.
inline PgConnection &newSite(test::TestSchemas &db)
{
    test::createBusinessSchema(db);
    test::createConnectionRecord(db);
    PgConnection &c = db.data_db();
    c.execute(QStringLiteral("INSERT INTO tblFoodbank (TransCloseDate) SELECT NULL WHERE NOT "
                             "EXISTS (SELECT 1 FROM tblFoodbank)"));
    return c;
}

// The whole number in the environment variable `name`, or `fallback` when it holds none above 0.
inline qint64 envCount(const char *name, qint64 fallback)
{
    bool ok = false;
    const qint64 n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : fallback;
}

// The statements of `script` (separated by ";"), each run with `params`.
inline void runScript(PgConnection &c, const char *script, const QList<Variant> &params)
{
    for (const QString &statement : QString::fromLatin1(script).split(QLatin1Char(';')))
        if (!statement.trimmed().isEmpty())
            c.execute(statement, params);
}

// The identity counters of "table:key" pairs set to the highest key written.
inline void keysInUse(PgConnection &c, std::initializer_list<const char *> tableKeys)
{
    for (const char *tableKey : tableKeys) {
        const QStringList tk = QString::fromLatin1(tableKey).split(QLatin1Char(':'));
        c.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                 "(SELECT max(%2) FROM %1))")
                      .arg(tk[0].toLower(), tk[1].toLower()));
    }
}

} // namespace quiv::bench
