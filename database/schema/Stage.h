#pragma once

#include "database/schema/Catalog.h"
#include "database/schema/Upgrade.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QSet>
#include <QString>

#include <functional>
#include <stdexcept>

namespace quiv {
class PgConnection;
}

namespace quiv::schema {

// A failure of a stage that is not a statement's own (a file that cannot be read, a missing row).
class StageFailure : public std::runtime_error
{
public:
    StageFailure(QString failedStatement, QString message)
        : std::runtime_error(message.toStdString()), statement(std::move(failedStatement)),
          error(std::move(message))
    {}
    QString statement;
    QString error;
};

// One stage of an upgrade: its statements run in one transaction on the connection. Schema
// changes made through it keep the model of the target schema true once the stage commits.
class Stage
{
public:
    Stage(PgConnection &conn, const QString &schema, Catalog &target, const Catalog &reference);

    PgConnection &connection() { return m_conn; }
    const QString &schema() const { return m_schema; }
    Catalog &target() { return m_target; }
    const Catalog &reference() const { return m_reference; }

    qint64 exec(const QString &sql, const QList<Variant> &params = {});
    Recordset query(const QString &sql, const QList<Variant> &params = {});
    // A statement whose failure does not fail the stage: it is undone alone and reported as a
    // warning.
    bool tolerate(const QString &sql, const QString &what);
    [[noreturn]] void fail(const QString &statement, const QString &error);
    void warn(const QString &text) { m_warnings << text; }

    // Notes that a one-time conversion ran.
    void conversion(const QString &name) { m_conversions << name; }
    // Notes a row that the stage changed so that its key could be made unique.
    void change(const QString &text) { m_changes << text; }

    // Schema objects taken from the reference definitions.
    const TableDef &referenceTable(const QString &table) const;
    const ColumnDef &referenceColumn(const QString &table, const QString &column) const;
    void createTable(const QString &table, const QSet<QString> &skipColumns = {},
                     const QSet<QString> &skipConstraints = {});
    // Adds the column when the table lacks it, then the keys and indexes it completes;
    // `defaultExpr` replaces the reference default.
    void addColumn(const QString &table, const QString &column, const QString &defaultExpr = {},
                   bool withKeys = true);
    // The columns (table, column) that a one-time conversion brings: all added when the first is
    // missing, and true; false, adding none, when the first is there (the conversion ran).
    bool addNewColumns(const QList<QPair<QString, QString>> &columns);
    // A column the table lacks: added, filled by the statements `fill` in order and noted as
    // the one-time conversion `conversion`. Nothing when the table has it.
    void addFilledColumn(const QString &table, const QString &column, const QStringList &fill,
                         const QString &conversion);
    // Creates the reference keys and indexes that the table lacks and whose columns it has.
    // They may fail (rows that break a new unique key): that is a warning.
    void addKeys(const QString &table, const QSet<QString> &skip = {});
    void dropColumn(const QString &table, const QString &column);
    // The flag domain, when the schema lacks it.
    void createFlagDomain();
    // Gives columns (table, column) of existing tables the flag domain; a value other than 0
    // becomes 1, Null stays. The views over those tables are made again around the change, with
    // their grants.
    void convertToFlags(const QList<QPair<QString, QString>> &columns);
    void renameTable(const QString &from, const QString &to);
    // With `cascade`, views over the table go too (the routine creators make them again).
    void dropTable(const QString &table, bool cascade = false);
    // The table's own name, quoted and schema-qualified.
    QString name(const QString &table) const { return ddl::qualified(m_schema, table.toLower()); }

    QStringList takeConversions() { return std::exchange(m_conversions, {}); }
    QStringList takeWarnings() { return std::exchange(m_warnings, {}); }
    QStringList takeChanges() { return std::exchange(m_changes, {}); }

private:
    PgConnection &m_conn;
    QString m_schema;
    Catalog &m_target;
    const Catalog &m_reference;
    QStringList m_conversions;
    QStringList m_warnings;
    QStringList m_changes;
};

// Runs stages one after another, each in its own transaction. A stage that fails is rolled back
// to the state before it, its failure is written to the report and no further stage runs.
class StageRunner
{
public:
    StageRunner(PgConnection &conn, const UpgradeOptions &options, UpgradeReport &report,
                QString schema, Catalog &target, const Catalog &reference);

    bool run(const QString &name, const std::function<void(Stage &)> &body);
    bool failed() const { return !m_report.ok; }
    // Records a failure outside a stage.
    void failOutside(const QString &stage, const QString &statement, const QString &error);

private:
    PgConnection &m_conn;
    const UpgradeOptions &m_options;
    UpgradeReport &m_report;
    QString m_schema;
    Catalog &m_target;
    const Catalog &m_reference;
};

// Objects that the comparison with the reference leaves to the stage that owns them, because
// their creation guards a one-time conversion (lower case: tables, "table.column", and names of
// constraints and indexes).
struct Owned
{
    QSet<QString> tables;
    QSet<QString> columns;
    QSet<QString> keys;
};

// Creates every table, column, constraint and index of the reference that the target lacks and
// that is not owned. Keys and indexes added to existing tables may fail (rows that break a new
// unique key): that is a warning, not a failure.
void syncTables(Stage &stage, const Owned &owned);

// The options with the built-in credentials filled from the upgrade's settings where the caller
// left them empty.
UpgradeOptions resolvedOptions(const UpgradeOptions &options);

// What an upgrade of a database holds: its connection, its options as resolved and the report
// it fills.
class UpgradeRun
{
public:
    UpgradeRun(PgConnection &conn, const UpgradeOptions &options)
        : m_conn(conn), m_options(resolvedOptions(options))
    {}

protected:
    PgConnection &m_conn;
    UpgradeOptions m_options;
    UpgradeReport m_report;
};

// The schema the connection creates its objects in.
QString currentSchema(PgConnection &conn);

// What an upgrade compares: the connection's schema, the catalog the definitions of `folder`
// make of it and the catalog it has.
struct UpgradeCatalogs
{
    QString schema;
    Catalog reference;
    Catalog target;

    // Reads the three after `first` (nothing when empty); false, with the failure in `report`
    // as the stage "table definitions", when one of them fails.
    bool read(PgConnection &conn, const QString &folder, UpgradeReport &report,
              const std::function<void()> &first = {});
};

} // namespace quiv::schema
