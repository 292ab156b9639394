#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quiv {
class PgConnection;
}

namespace quiv::schema {

// What the database's catalogs say about the tables of one schema: enough to compare a schema
// with the reference built from the table definitions and to re-create what it lacks. Names are
// as the catalogs keep them (folded to lower case); look-ups ignore letter case.
struct ColumnDef
{
    QString name;
    QString type;        // format_type()
    QString defaultExpr; // pg_get_expr() of the default, empty when none
    bool notNull = false;
    QChar identity; // 'd' by default, 'a' always, null when none
};

struct ConstraintDef
{
    QString name;
    QChar type;          // p, u, c, x
    QString definition;  // pg_get_constraintdef()
    QStringList columns; // the columns it names
};

struct IndexDef
{
    QString name;
    QString definition;  // pg_get_indexdef()
    QStringList columns; // the columns it names, INCLUDE columns too
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QList<ConstraintDef> constraints;
    QList<IndexDef> indexes; // those that back no constraint

    const ColumnDef *column(const QString &name) const;
    const ConstraintDef *constraint(const QString &name) const;
    const IndexDef *index(const QString &name) const;
    QStringList columnNames() const;
    // Whether every column of the list is in the table.
    bool hasColumns(const QStringList &names) const;
};

class Catalog
{
public:
    // Reads the tables of `schema` in one statement.
    static Catalog read(PgConnection &conn, const QString &schema);

    bool hasTable(const QString &table) const;
    bool hasColumn(const QString &table, const QString &column) const;
    bool hasConstraint(const QString &table, const QString &constraint) const;
    // An index (or a constraint's index) of that name anywhere in the schema.
    bool hasIndex(const QString &name) const;

    const TableDef *table(const QString &name) const;
    QStringList tableNames() const; // sorted

    // Changes made by the upgrade, so the model stays true without reading the catalogs again.
    void putTable(const TableDef &table);
    void dropTable(const QString &name);
    void putColumn(const QString &table, const ColumnDef &column);
    void dropColumn(const QString &table, const QString &column);
    void putConstraint(const QString &table, const ConstraintDef &constraint);
    void dropConstraint(const QString &table, const QString &constraint);
    void putIndex(const QString &table, const IndexDef &index);
    void dropIndex(const QString &table, const QString &index);

    // Every table, column, default, constraint and index as text lines, for comparing two
    // states of a schema.
    QStringList describe() const;

private:
    QHash<QString, TableDef> m_tables; // by lower-case name
    QSet<QString> m_indexNames;        // lower case, indexes and key constraints
};

// Statements that create what a reference table has in the schema `schema` (quoted names).
namespace ddl {
QString qualified(const QString &schema, const QString &name);
QString columnDefinition(const ColumnDef &column, bool withNotNull = true);
// CREATE TABLE with the columns and constraints that are not left out.
QString createTable(const QString &schema, const TableDef &table,
                    const QSet<QString> &skipColumns = {},
                    const QSet<QString> &skipConstraints = {});
// ADD COLUMN; a NOT NULL column without default becomes NOT NULL only when the table is empty.
QString addColumn(const QString &schema, const QString &table, const ColumnDef &column);
QString addConstraint(const QString &schema, const QString &table, const ConstraintDef &c);
QString createIndex(const QString &schema, const QString &table, const IndexDef &index);
// The domain of the flag columns (the original's bit) in the schema: smallint holding 0 or 1.
// The table definitions of both databases give every such column this type.
QString createFlagDomain(const QString &schema);
} // namespace ddl

} // namespace quiv::schema
