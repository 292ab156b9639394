#pragma once

#include "database/schema/Upgrade.h"
#include "tests/fixtures/TestDatabase.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

namespace quiv::test {

// A schema's tables, columns, defaults, keys and indexes, and the row count of every table.
struct SchemaSnapshot
{
    QStringList catalog;
    QMap<QString, qint64> rows;
    bool operator==(const SchemaSnapshot &o) const
    {
        return catalog == o.catalog && rows == o.rows;
    }
};
SchemaSnapshot snapshot(PgConnection &conn, const QString &schema);

// Options for upgrading the test's schemas: a program folder of the test's own holding the two
// donor lists (empty unless given).
schema::UpgradeOptions upgradeOptions(TestSchemas &db, const QByteArray &donorIds = {},
                                      const QByteArray &donorChanges = {});

// The system schema the business routines read (its users), made by its upgrade.
void prepareSystemSchema(TestSchemas &db);

// Fails the test with the report's text when the upgrade did not complete.
void expectCompleted(const schema::UpgradeReport &report);

QStringList tablesOf(PgConnection &conn, const QString &schema);
Variant value(PgConnection &conn, const QString &sql, const QList<Variant> &params = {});

// A business schema that each test brings up through the upgrade, as often as it likes, over the
// system schema its routines read.
class BusinessUpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareSystemSchema(db); }
    schema::UpgradeReport upgrade()
    {
        return schema::UpgradeBusinessDatabase(conn(), upgradeOptions(db));
    }
    PgConnection &conn() { return db.data_db(); }
    Variant get(const QString &sql, const QList<Variant> &params = {})
    {
        return value(conn(), sql, params);
    }

    TestSchemas db;
};

} // namespace quiv::test
