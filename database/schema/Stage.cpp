#include "database/schema/Stage.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <algorithm>

namespace quiv::schema {

Stage::Stage(PgConnection &conn, const QString &schema, Catalog &target, const Catalog &reference)
    : m_conn(conn), m_schema(schema), m_target(target), m_reference(reference)
{}

qint64 Stage::exec(const QString &sql, const QList<Variant> &params)
{
    return m_conn.execute(sql, params);
}

Recordset Stage::query(const QString &sql, const QList<Variant> &params)
{
    return m_conn.query(sql, params);
}

bool Stage::tolerate(const QString &sql, const QString &what)
{
    const QString sp = QStringLiteral("quiv_step_%1").arg(++m_savepoints);
    m_conn.execute(QStringLiteral("SAVEPOINT ") + sp);
    try {
        m_conn.execute(sql);
        m_conn.execute(QStringLiteral("RELEASE SAVEPOINT ") + sp);
        return true;
    } catch (const DataServerError &e) {
        m_conn.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp);
        m_warnings << QStringLiteral("%1: %2").arg(what, e.description());
        return false;
    }
}

void Stage::fail(const QString &statement, const QString &error)
{
    throw StageFailure(statement, error);
}

const TableDef &Stage::referenceTable(const QString &table) const
{
    const TableDef *t = m_reference.table(table);
    if (!t)
        throw StageFailure(table,
                           QStringLiteral("The table definitions have no table %1.").arg(table));
    return *t;
}

const ColumnDef &Stage::referenceColumn(const QString &table, const QString &column) const
{
    const ColumnDef *c = referenceTable(table).column(column);
    if (!c)
        throw StageFailure(
            table + QLatin1Char('.') + column,
            QStringLiteral("The table definitions have no column %1.%2.").arg(table, column));
    return *c;
}

void Stage::createTable(const QString &table, const QSet<QString> &skipColumns,
                        const QSet<QString> &skipConstraints)
{
    if (m_target.hasTable(table))
        return;
    const TableDef &ref = referenceTable(table);
    QString sql = ddl::createTable(m_schema, ref, skipColumns, skipConstraints);
    TableDef made = ref;
    made.columns.removeIf(
        [&](const ColumnDef &c) { return skipColumns.contains(c.name.toLower()); });
    made.constraints.removeIf([&](const ConstraintDef &c) {
        return skipConstraints.contains(c.name.toLower()) || !made.hasColumns(c.columns);
    });
    made.indexes.clear();
    for (const IndexDef &i : ref.indexes) {
        if (skipConstraints.contains(i.name.toLower()) || m_target.hasIndex(i.name) ||
            !made.hasColumns(i.columns))
            continue;
        sql += QStringLiteral(";\n") + ddl::createIndex(m_schema, ref.name, i);
        made.indexes << i;
    }
    exec(sql);
    m_target.putTable(made);
}

void Stage::addColumn(const QString &table, const QString &column, const QString &defaultExpr,
                      bool withKeys)
{
    if (m_target.hasColumn(table, column))
        return;
    ColumnDef c = referenceColumn(table, column);
    if (!defaultExpr.isEmpty())
        c.defaultExpr = defaultExpr;
    exec(ddl::addColumn(m_schema, referenceTable(table).name, c));
    m_target.putColumn(table, c);
    if (withKeys)
        addKeys(table);
}

void Stage::addKeys(const QString &table, const QSet<QString> &skip)
{
    const TableDef &ref = referenceTable(table);
    for (const ConstraintDef &c : ref.constraints) {
        const TableDef *t = m_target.table(table);
        if (skip.contains(c.name.toLower()) || t->constraint(c.name) || !t->hasColumns(c.columns))
            continue;
        const bool makesIndex = c.type == QLatin1Char('p') || c.type == QLatin1Char('u');
        if (makesIndex && m_target.hasIndex(c.name))
            continue;
        // The same key under another name (an older table's own primary key) stands.
        const bool present =
            std::any_of(t->constraints.begin(), t->constraints.end(), [&](const ConstraintDef &k) {
                return k.type == c.type
                       && (c.type == QLatin1Char('p') || k.definition == c.definition);
            });
        if (present)
            continue;
        if (tolerate(ddl::addConstraint(m_schema, ref.name, c),
                     QStringLiteral("key %1 of %2").arg(c.name, ref.name)))
            m_target.putConstraint(table, c);
    }
    for (const IndexDef &i : ref.indexes) {
        const TableDef *t = m_target.table(table);
        if (skip.contains(i.name.toLower()) || m_target.hasIndex(i.name) ||
            !t->hasColumns(i.columns))
            continue;
        if (tolerate(ddl::createIndex(m_schema, ref.name, i),
                     QStringLiteral("index %1 of %2").arg(i.name, ref.name)))
            m_target.putIndex(table, i);
    }
}

void Stage::dropColumn(const QString &table, const QString &column)
{
    if (!m_target.hasColumn(table, column))
        return;
    // Views over it go too; the routine creators make them again.
    exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2 CASCADE")
             .arg(name(m_target.table(table)->name), sql::identifier(column.toLower())));
    m_target.dropColumn(table, column);
}

void Stage::renameTable(const QString &from, const QString &to)
{
    const TableDef *t = m_target.table(from);
    if (!t)
        return;
    TableDef renamed = *t;
    renamed.name = to.toLower();
    exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
             .arg(name(t->name), sql::identifier(renamed.name)));
    m_target.dropTable(from);
    m_target.putTable(renamed);
}

void Stage::dropTable(const QString &table, bool cascade)
{
    const TableDef *t = m_target.table(table);
    if (!t)
        return;
    exec(QStringLiteral("DROP TABLE %1%2")
             .arg(name(t->name), cascade ? QStringLiteral(" CASCADE") : QString()));
    m_target.dropTable(table);
}

StageRunner::StageRunner(PgConnection &conn, const UpgradeOptions &options, UpgradeReport &report,
                         QString schema, Catalog &target, const Catalog &reference)
    : m_conn(conn), m_options(options), m_report(report), m_schema(std::move(schema)),
      m_target(target), m_reference(reference)
{}

bool StageRunner::run(const QString &name, const std::function<void(Stage &)> &body)
{
    if (!m_report.ok)
        return false;
    if (m_options.beforeStage)
        m_options.beforeStage(name);
    Catalog working = m_target;
    Stage stage(m_conn, m_schema, working, m_reference);
    try {
        Transaction t(m_conn);
        body(stage);
        if (m_options.stageHook)
            m_options.stageHook(name);
        t.commit();
    } catch (const StageFailure &f) {
        failOutside(name, f.statement, f.error);
        return false;
    } catch (const DataServerError &e) {
        failOutside(name, e.statement(), e.description());
        return false;
    } catch (const std::exception &e) {
        failOutside(name, QString(), QString::fromUtf8(e.what()));
        return false;
    }
    m_target = working;
    m_report.conversions += stage.takeConversions();
    m_report.warnings += stage.takeWarnings();
    return true;
}

void StageRunner::failOutside(const QString &stage, const QString &statement, const QString &error)
{
    m_report.ok = false;
    m_report.stage = stage;
    m_report.statement = statement;
    m_report.error = error;
}

void syncTables(Stage &stage, const Owned &owned)
{
    const Catalog &ref = stage.reference();
    Catalog &target = stage.target();
    for (const QString &name : ref.tableNames()) {
        const QString key = name.toLower();
        if (owned.tables.contains(key))
            continue;
        const TableDef &t = *ref.table(name);
        if (!target.hasTable(name)) {
            QSet<QString> skipColumns;
            for (const ColumnDef &c : t.columns)
                if (owned.columns.contains(key + QLatin1Char('.') + c.name.toLower()))
                    skipColumns << c.name.toLower();
            stage.createTable(name, skipColumns, owned.keys);
            continue;
        }
        for (const ColumnDef &c : t.columns)
            if (!owned.columns.contains(key + QLatin1Char('.') + c.name.toLower()))
                stage.addColumn(name, c.name, QString(), false);
        stage.addKeys(name, owned.keys);
    }
}

QString currentSchema(PgConnection &conn)
{
    return conn.query(QStringLiteral("SELECT current_schema()")).Fields(0).toString();
}

} // namespace quiv::schema
