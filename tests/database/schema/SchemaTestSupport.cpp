/*
 * Builds what the schema upgrade tests share: the options an upgrade runs with, checks of its
 * report, and small queries on the result. A snapshot joins the catalog's description to the row
 * counts of the tables tablesOf lists, so two snapshots taken around an upgrade compare with ==.
 * The system schema has to be prepared before a business schema is upgraded, since the options
 * name it for the routines.
 */
#include "tests/database/schema/SchemaTestSupport.h"

#include "database/schema/Catalog.h"
#include "dataserver/SqlLiteral.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quiv::test {

SchemaSnapshot snapshot(PgConnection &conn, const QString &schema)
{
    SchemaSnapshot s;
    s.catalog = schema::Catalog::read(conn, schema).describe();
    QStringList counts;
    for (const QString &t : tablesOf(conn, schema))
        counts << QStringLiteral("SELECT %1, count(*) FROM %2.%3")
                      .arg(sql::text(t), sql::identifier(schema), sql::identifier(t));
    // With no tables the joined text would be an empty statement, so the catalog alone is the
    // snapshot.
    if (counts.isEmpty())
        return s;
    Recordset r = conn.query(counts.join(QStringLiteral(" UNION ALL ")));
    for (; !r.eof(); r.MoveNext())
        s.rows.insert(r.Fields(0).toString(), r.Fields(1).toLong());
    return s;
}

schema::UpgradeOptions upgradeOptions(TestSchemas &db, const QByteArray &donorIds,
                                      const QByteArray &donorChanges)
{
    const QString dir = db.configDir() + QStringLiteral("/program");
    QDir().mkpath(dir);
    const QList<QPair<const char *, QByteArray>> files = {{"FADonorIDs.txt", donorIds},
                                                          {"FADonorChanges.txt", donorChanges}};
    for (const auto &[name, text] : files) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        // WriteOnly truncates, so each call replaces the lists of the call before; a call without
        // lists empties them.
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }
    schema::UpgradeOptions options;
    options.programDir = dir;
    options.routines.systemSchema = db.sys();
    return options;
}

void prepareSystemSchema(TestSchemas &db)
{
    const schema::UpgradeReport report =
        schema::UpgradeSystemDatabase(db.sys_db(), upgradeOptions(db));
    // ASSERT leaves only this function, but a fatal failure raised during SetUp keeps gtest from
    // running the test body.
    ASSERT_TRUE(report.ok) << report.describe().toStdString();
}

void expectCompleted(const schema::UpgradeReport &report)
{
    EXPECT_TRUE(report.ok) << report.describe().toStdString();
    EXPECT_TRUE(report.stage.isEmpty()) << report.describe().toStdString();
}

QStringList tablesOf(PgConnection &conn, const QString &schema)
{
    QStringList names;
    Recordset r = conn.query(QStringLiteral("SELECT tablename::text FROM pg_tables "
                                            "WHERE schemaname = $1 ORDER BY 1"),
                             {schema});
    for (; !r.eof(); r.MoveNext())
        names << r.Fields(0).toString();
    return names;
}

Variant value(PgConnection &conn, const QString &sql, const QList<Variant> &params)
{
    Recordset r = conn.query(sql, params);
    return r.eof() ? Variant::null() : r.Fields(0);
}

} // namespace quiv::test
