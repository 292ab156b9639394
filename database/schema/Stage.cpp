/*
 * Runs upgrade stages, each in one transaction, and keeps an in-memory catalog in step with what
 * the server holds. StageRunner::run gives the stage's body a Stage over a copy of the target
 * catalog; the Stage methods compare that copy with the reference catalog, execute the DDL for
 * what differs and then note the change in the copy. After the commit the copy replaces the target
 * and the stage's notes join the report. A failure marks the report instead, and later stages do
 * not start. UpgradeCatalogs::read supplies both catalogs, and syncTables does the general work of
 * bringing the tables up to the reference.
 */
#include "database/schema/Stage.h"

#include "database/schema/Definitions.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <QMap>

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

// For steps the upgrade can do without. PostgreSQL refuses every further statement in a
// transaction after an error until it is rolled back, so catching the exception without the nested
// transaction would not be enough. Callers note a change in the catalog only when this returns
// true.
bool Stage::tolerate(const QString &sql, const QString &what)
{
    try {
        // Nested in the stage's transaction: a failure undoes only this statement.
        Transaction step(m_conn);
        m_conn.execute(sql);
        step.commit();
        return true;
    } catch (const DataServerError &e) {
        m_warnings << QStringLiteral("%1: %2").arg(what, e.description());
        return false;
    }
}

// Ends the stage from inside its body: the exception leaves through the transaction in
// StageRunner::run, which puts both texts into the report.
void Stage::fail(const QString &statement, const QString &error)
{
    throw StageFailure(statement, error);
}

// Throws instead of returning null, so callers use the result unchecked.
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

// Both skip sets must hold lower-case names, since the names are lowered before they are looked
// up. The table and its indexes go to the server as one text.
void Stage::createTable(const QString &table, const QSet<QString> &skipColumns,
                        const QSet<QString> &skipConstraints)
{
    if (m_target.hasTable(table))
        return;
    const TableDef &ref = referenceTable(table);
    QString sql = ddl::createTable(m_schema, ref, skipColumns, skipConstraints);
    // Records what is really made, not the whole reference, so that a later addColumn or addKeys
    // still sees the skipped parts as missing.
    TableDef made = ref;
    made.columns.removeIf(
        [&](const ColumnDef &c) { return skipColumns.contains(c.name.toLower()); });
    // A constraint also falls away when one of its columns was skipped. The text from
    // ddl::createTable has to leave out the same ones, or the catalog and the server would differ.
    made.constraints.removeIf([&](const ConstraintDef &c) {
        return skipConstraints.contains(c.name.toLower()) || !made.hasColumns(c.columns);
    });
    made.indexes.clear();
    // The name is looked up in the whole catalog, not just in this table, because index names are
    // unique within a PostgreSQL schema.
    for (const IndexDef &i : ref.indexes) {
        if (skipConstraints.contains(i.name.toLower()) || m_target.hasIndex(i.name)
            || !made.hasColumns(i.columns))
            continue;
        sql += QStringLiteral(";\n") + ddl::createIndex(m_schema, ref.name, i);
        made.indexes << i;
    }
    exec(sql);
    m_target.putTable(made);
}

void Stage::addFilledColumn(const QString &table, const QString &column, const QStringList &fill,
                            const QString &conversion)
{
    if (m_target.hasColumn(table, column))
        return;
    addColumn(table, column);
    // Reached only when the column is new, so a repeated upgrade does not overwrite values entered
    // since.
    for (const QString &statement : fill)
        exec(statement);
    this->conversion(conversion);
}

void Stage::addColumn(const QString &table, const QString &column, const QString &defaultExpr,
                      bool withKeys)
{
    if (m_target.hasColumn(table, column))
        return;
    // A copy, so that another default reaches both the DDL and the noted column while the
    // reference stays as it is.
    ColumnDef c = referenceColumn(table, column);
    if (!defaultExpr.isEmpty())
        c.defaultExpr = defaultExpr;
    exec(ddl::addColumn(m_schema, referenceTable(table).name, c));
    m_target.putColumn(table, c);
    if (withKeys)
        addKeys(table);
}

bool Stage::addNewColumns(const QList<QPair<QString, QString>> &columns)
{
    // The first pair speaks for the whole list: when its column exists, nothing is added. The
    // columns of a list must therefore have come in together.
    if (columns.isEmpty() || m_target.hasColumn(columns.first().first, columns.first().second))
        return false;
    for (const auto &[table, column] : columns)
        addColumn(table, column);
    return true;
}

// The table must already be in the target catalog. Keys are tolerated because existing rows may
// violate them; the upgrade then goes on with a warning.
void Stage::addKeys(const QString &table, const QSet<QString> &skip)
{
    const TableDef &ref = referenceTable(table);
    for (const ConstraintDef &c : ref.constraints) {
        // Looked up anew in each pass, since putConstraint may have changed the catalog in the one
        // before.
        const TableDef *t = m_target.table(table);
        if (skip.contains(c.name.toLower()) || t->constraint(c.name) || !t->hasColumns(c.columns))
            continue;
        // The server backs a primary or unique key with an index of the key's own name, so an
        // index already called that would make it refuse the key.
        const bool makesIndex = c.type == QLatin1Char('p') || c.type == QLatin1Char('u');
        if (makesIndex && m_target.hasIndex(c.name))
            continue;
        // The same key under another name (an older table's own primary key) stands.
        const bool present =
            std::any_of(t->constraints.begin(), t->constraints.end(), [&](const ConstraintDef &k) {
                // A table can have only one primary key, so any existing one counts, whatever its
                // columns; other kinds must have the same definition.
                return k.type == c.type
                       && (c.type == QLatin1Char('p') || k.definition == c.definition);
            });
        if (present)
            continue;
        // A refused key is not noted and so stays missing in the catalog.
        if (tolerate(ddl::addConstraint(m_schema, ref.name, c),
                     QStringLiteral("key %1 of %2").arg(c.name, ref.name)))
            m_target.putConstraint(table, c);
    }
    for (const IndexDef &i : ref.indexes) {
        const TableDef *t = m_target.table(table);
        if (skip.contains(i.name.toLower()) || m_target.hasIndex(i.name)
            || !t->hasColumns(i.columns))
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

void Stage::createFlagDomain()
{
    // CREATE DOMAIN has no IF NOT EXISTS, so the server is asked first.
    const Recordset r = query(QStringLiteral("SELECT 1 FROM pg_type t JOIN pg_namespace n "
                                             "ON n.oid = t.typnamespace "
                                             "WHERE n.nspname = $1 AND t.typname = $2"),
                              {m_schema, sql::kFlagDomain});
    if (r.eof())
        exec(ddl::createFlagDomain(m_schema));
}

// Gives the columns the flag domain: 0 stays 0, any other number becomes 1 and null stays null.
// The tables and columns must be in the target catalog.
void Stage::convertToFlags(const QList<QPair<QString, QString>> &columns)
{
    if (columns.isEmpty())
        return;
    QMap<QString, QStringList> byTable; // table -> columns, as the catalog names them
    // Grouped so that one ALTER TABLE changes all of a table's columns and the server rewrites the
    // table once.
    for (const auto &[table, column] : columns)
        byTable[m_target.table(table)->name] << column.toLower();
    QStringList tables;
    for (const QString &t : byTable.keys())
        tables << name(t);

    // A column under a view cannot change its type: the views over these tables (and the views
    // over those) are kept as text, dropped and made again afterwards, the deepest last.
    const QString views = QStringLiteral(R"(
WITH RECURSIVE over(view, level) AS (
    SELECT r.ev_class, 1
    FROM pg_depend d JOIN pg_rewrite r ON r.oid = d.objid
    WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass
      AND d.refobjid = ANY (string_to_array($1, ',')::regclass[]) AND r.ev_class <> d.refobjid
    UNION
    SELECT r.ev_class, o.level + 1
    FROM over o
    JOIN pg_depend d ON d.refobjid = o.view AND d.refclassid = 'pg_class'::regclass
                    AND d.classid = 'pg_rewrite'::regclass
    JOIN pg_rewrite r ON r.oid = d.objid AND r.ev_class <> o.view
    WHERE o.level < 50
)
SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname) AS name,
       pg_get_viewdef(c.oid) AS definition,
       COALESCE(array_to_string(c.reloptions, ', '), '') AS options,
       COALESCE((SELECT string_agg(format('GRANT %s ON %s TO %s', a.privilege_type,
                                          c.oid::regclass,
                                          CASE WHEN a.grantee = 0 THEN 'PUBLIC'
                                               ELSE a.grantee::regrole::text END), '; ')
                 FROM aclexplode(c.relacl) a WHERE a.grantee <> c.relowner), '') AS grants,
       max(o.level) AS level
FROM over o JOIN pg_class c ON c.oid = o.view JOIN pg_namespace n ON n.oid = c.relnamespace
WHERE c.relkind = 'v'
GROUP BY c.oid, n.nspname, c.relname
ORDER BY level, name)");
    // Read before the drop, since the server can only describe views that exist. A view reached by
    // several paths takes its greatest level: one over both a table and a level 1 view gets 2 and
    // is made after that view.
    Recordset saved = query(views, {tables.join(QLatin1Char(','))});
    QStringList names;
    for (saved.MoveFirst(); !saved.eof(); saved.MoveNext())
        names << saved.Fields(QStringLiteral("name")).toString();
    // One statement drops them all, so views that depend on each other need no order. Without
    // CASCADE the server refuses if something not saved here depends on them, and the stage fails
    // instead of losing it.
    if (!names.isEmpty())
        exec(QStringLiteral("DROP VIEW ") + names.join(QStringLiteral(", ")));

    const QString domain = ddl::qualified(m_schema, sql::kFlagDomain);
    for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
        QStringList changes;
        // The step through int is needed because PostgreSQL has no direct cast from boolean to
        // smallint.
        for (const QString &column : it.value())
            changes << QStringLiteral("ALTER COLUMN %1 TYPE %2 USING (%1 <> 0)::int::smallint")
                           .arg(sql::identifier(column), domain);
        exec(QStringLiteral("ALTER TABLE %1 ").arg(name(it.key()))
             + changes.join(QStringLiteral(", ")));
        for (const QString &column : it.value()) {
            ColumnDef c = *m_target.table(it.key())->column(column);
            c.type = referenceColumn(it.key(), column).type;
            m_target.putColumn(it.key(), c);
        }
    }

    // The saved order puts lower levels first, so the views that a definition reads exist again by
    // then.
    for (saved.MoveFirst(); !saved.eof(); saved.MoveNext()) {
        const QString options = saved.Fields(QStringLiteral("options")).toString();
        QString view =
            QStringLiteral("CREATE VIEW %1%2 AS %3")
                .arg(saved.Fields(QStringLiteral("name")).toString(),
                     options.isEmpty() ? QString() : QStringLiteral(" WITH (%1)").arg(options),
                     saved.Fields(QStringLiteral("definition")).toString());
        const QString grants = saved.Fields(QStringLiteral("grants")).toString();
        // Privileges vanish with the dropped view, so the new one needs them granted again.
        if (!grants.isEmpty())
            view += QStringLiteral("; ") + grants;
        exec(view);
    }
    conversion(QStringLiteral("flag columns: %1 of %2 tables hold 0 or 1")
                   .arg(columns.size())
                   .arg(byTable.size()));
}

void Stage::renameTable(const QString &from, const QString &to)
{
    const TableDef *t = m_target.table(from);
    if (!t)
        return;
    // t points into the catalog, so the copy has to be taken before dropTable removes the entry.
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
    // Without cascade, a view or foreign key that still refers to the table makes the server
    // refuse, and the stage fails.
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
    // After one failed stage each later call ends here, before its hooks or body run.
    if (!m_report.ok)
        return false;
    // Runs outside the transaction and the try block, so an exception from it goes to the caller
    // and not into the report.
    if (m_options.beforeStage)
        m_options.beforeStage(name);
    // The body changes only this copy. After a failure m_target still describes the tables as they
    // stand on the server once the stage is undone.
    Catalog working = m_target;
    Stage stage(m_conn, m_schema, working, m_reference);
    try {
        Transaction t(m_conn);
        body(stage);
        // Still inside the transaction: an exception from this hook undoes the stage like one from
        // the body.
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
    // A failed stage has returned above, so its notes never reach the report.
    m_report.conversions += stage.takeConversions();
    m_report.warnings += stage.takeWarnings();
    m_report.changes += stage.takeChanges();
    return true;
}

void StageRunner::failOutside(const QString &stage, const QString &statement, const QString &error)
{
    m_report.ok = false;
    m_report.stage = stage;
    m_report.statement = statement;
    m_report.error = error;
}

// Adds what the target lacks, and drops no table or column that the reference does not know.
// `owned` names, in lower case, the tables, columns (as table.column) and keys to leave out of
// that adding.
void syncTables(Stage &stage, const Owned &owned)
{
    const Catalog &ref = stage.reference();
    Catalog &target = stage.target();
    // Comes first because the tables and columns made below may already use the domain as their
    // type.
    stage.createFlagDomain();
    QList<QPair<QString, QString>> flags;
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
        // Keys wait until all columns are in, since a key over two new columns can only be made
        // once both exist.
        for (const ColumnDef &c : t.columns)
            if (!owned.columns.contains(key + QLatin1Char('.') + c.name.toLower()))
                stage.addColumn(name, c.name, QString(), false);
        stage.addKeys(name, owned.keys);
        // An older schema kept its flags in plain smallint columns.
        for (const ColumnDef &c : t.columns) {
            // Looked up in the target after the adding: a column just added already has the
            // reference's type and is not listed, and an owned one may still be missing, hence the
            // null check.
            const ColumnDef *had = target.table(name)->column(c.name);
            if (c.type == sql::kFlagDomain && had && had->type == QLatin1String("smallint"))
                flags << qMakePair(name, c.name);
        }
    }
    // One call after the loop, so that a view over several of these tables is dropped and made
    // again once.
    stage.convertToFlags(flags);
}

QString currentSchema(PgConnection &conn)
{
    return conn.query(QStringLiteral("SELECT current_schema()")).Fields(0).toString();
}

bool UpgradeCatalogs::read(PgConnection &conn, const QString &folder, UpgradeReport &report,
                           const std::function<void()> &first)
{
    try {
        // Runs inside the try block, so its server errors are reported like those of the reading.
        // It comes before the schema is read and so may still change which one is current.
        if (first)
            first();
        schema = currentSchema(conn);
        reference = referenceCatalog(conn, folder);
        target = Catalog::read(conn, schema);
        return true;
    } catch (const DataServerError &e) {
        report.ok = false;
        report.stage = QStringLiteral("table definitions");
        report.statement = e.statement();
        report.error = e.description();
        return false;
    }
}

} // namespace quiv::schema
