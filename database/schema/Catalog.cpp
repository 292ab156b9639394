#include "database/schema/Catalog.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <algorithm>

namespace quiv::schema {

namespace {

// Columns, key and check constraints, and indexes of one schema's tables in one round trip.
const QString kCatalogQuery = QStringLiteral(R"(
SELECT 'c', c.relname::text, a.attname::text, format_type(a.atttypid, a.atttypmod),
       pg_get_expr(d.adbin, d.adrelid), a.attnotnull::int, a.attidentity::text, a.attnum::int
FROM pg_class c
JOIN pg_namespace n ON n.oid = c.relnamespace
JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum
WHERE n.nspname = $1 AND c.relkind IN ('r', 'p')
UNION ALL
SELECT 'k', c.relname::text, k.conname::text, pg_get_constraintdef(k.oid),
       array_to_string(ARRAY(SELECT a.attname FROM pg_attribute a
                             WHERE a.attrelid = k.conrelid AND a.attnum = ANY (k.conkey)), ','),
       0, k.contype::text, 0
FROM pg_constraint k
JOIN pg_class c ON c.oid = k.conrelid
JOIN pg_namespace n ON n.oid = c.relnamespace
WHERE n.nspname = $1 AND k.contype IN ('p', 'u', 'c', 'x')
UNION ALL
SELECT 'i', t.relname::text, i.relname::text, pg_get_indexdef(i.oid),
       array_to_string(ARRAY(SELECT a.attname FROM pg_attribute a WHERE a.attrelid = x.indrelid
                                                         AND a.attnum = ANY (x.indkey::int2[])), ','),
       EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.oid AND k.conrelid = t.oid)::int,
       '', 0
FROM pg_index x
JOIN pg_class i ON i.oid = x.indexrelid
JOIN pg_class t ON t.oid = x.indrelid
JOIN pg_namespace n ON n.oid = t.relnamespace
WHERE n.nspname = $1
ORDER BY 1, 2, 8, 3
)");

template<typename T>
const T *findByName(const QList<T> &list, const QString &name)
{
    for (const T &item : list)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

template<typename T>
void putByName(QList<T> &list, const T &item)
{
    for (T &existing : list)
        if (existing.name.compare(item.name, Qt::CaseInsensitive) == 0) {
            existing = item;
            return;
        }
    list.append(item);
}

template<typename T>
void removeByName(QList<T> &list, const QString &name)
{
    list.removeIf([&](const T &i) { return i.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// The part of an index definition after its table name: method, columns, INCLUDE, WHERE.
QString indexBody(const QString &definition)
{
    const int at = definition.indexOf(QLatin1String(" USING "));
    return at < 0 ? definition : definition.mid(at + 1);
}

} // namespace

const ColumnDef *TableDef::column(const QString &n) const { return findByName(columns, n); }
const ConstraintDef *TableDef::constraint(const QString &n) const
{
    return findByName(constraints, n);
}
const IndexDef *TableDef::index(const QString &n) const { return findByName(indexes, n); }

bool TableDef::hasColumns(const QStringList &names) const
{
    for (const QString &n : names)
        if (!column(n))
            return false;
    return true;
}

QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const ColumnDef &c : columns)
        names << c.name;
    return names;
}

Catalog Catalog::read(PgConnection &conn, const QString &schema)
{
    Catalog cat;
    Recordset r = conn.query(kCatalogQuery, {schema});
    const int rows = r.RecordCount();
    for (int i = 0; i < rows; ++i) {
        const QString kind = r.value(i, 0).toString();
        const QString table = r.value(i, 1).toString();
        const QString name = r.value(i, 2).toString();
        const QString def = r.value(i, 3).toString();
        if (kind == QLatin1String("c")) {
            TableDef &t = cat.m_tables[table.toLower()];
            t.name = table;
            ColumnDef c;
            c.name = name;
            c.type = def;
            c.defaultExpr = r.value(i, 4).isNull() ? QString() : r.value(i, 4).toString();
            c.notNull = r.value(i, 5).toInt() != 0;
            const QString ident = r.value(i, 6).toString();
            c.identity = ident.isEmpty() ? QChar() : ident.at(0);
            t.columns.append(c);
        } else if (kind == QLatin1String("k")) {
            const QString type = r.value(i, 6).toString();
            if (cat.m_tables.contains(table.toLower()))
                cat.m_tables[table.toLower()].constraints.append(
                    {name, type.isEmpty() ? QChar() : type.at(0), def,
                     r.value(i, 4).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)});
        } else {
            cat.m_indexNames.insert(name.toLower());
            if (r.value(i, 5).toInt() == 0 && cat.m_tables.contains(table.toLower()))
                cat.m_tables[table.toLower()].indexes.append(
                    {name, def,
                     r.value(i, 4).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)});
        }
    }
    return cat;
}

bool Catalog::hasTable(const QString &t) const { return m_tables.contains(t.toLower()); }

bool Catalog::hasColumn(const QString &t, const QString &c) const
{
    const TableDef *def = table(t);
    return def && def->column(c);
}

bool Catalog::hasConstraint(const QString &t, const QString &c) const
{
    const TableDef *def = table(t);
    return def && def->constraint(c);
}

bool Catalog::hasIndex(const QString &name) const { return m_indexNames.contains(name.toLower()); }

const TableDef *Catalog::table(const QString &name) const
{
    auto it = m_tables.constFind(name.toLower());
    return it == m_tables.constEnd() ? nullptr : &*it;
}

QStringList Catalog::tableNames() const
{
    QStringList names;
    for (const TableDef &t : m_tables)
        names << t.name;
    std::sort(names.begin(), names.end());
    return names;
}

void Catalog::putTable(const TableDef &t)
{
    m_tables.insert(t.name.toLower(), t);
    for (const ConstraintDef &c : t.constraints)
        if (c.type == QLatin1Char('p') || c.type == QLatin1Char('u'))
            m_indexNames.insert(c.name.toLower());
    for (const IndexDef &i : t.indexes)
        m_indexNames.insert(i.name.toLower());
}

void Catalog::dropTable(const QString &name)
{
    if (const TableDef *t = table(name)) {
        for (const ConstraintDef &c : t->constraints)
            m_indexNames.remove(c.name.toLower());
        for (const IndexDef &i : t->indexes)
            m_indexNames.remove(i.name.toLower());
    }
    m_tables.remove(name.toLower());
}

void Catalog::putColumn(const QString &t, const ColumnDef &c)
{
    auto it = m_tables.find(t.toLower());
    if (it != m_tables.end())
        putByName(it->columns, c);
}

void Catalog::dropColumn(const QString &t, const QString &c)
{
    auto it = m_tables.find(t.toLower());
    if (it != m_tables.end())
        removeByName(it->columns, c);
}

void Catalog::putConstraint(const QString &t, const ConstraintDef &c)
{
    auto it = m_tables.find(t.toLower());
    if (it == m_tables.end())
        return;
    putByName(it->constraints, c);
    if (c.type == QLatin1Char('p') || c.type == QLatin1Char('u'))
        m_indexNames.insert(c.name.toLower());
}

void Catalog::dropConstraint(const QString &t, const QString &c)
{
    auto it = m_tables.find(t.toLower());
    if (it == m_tables.end())
        return;
    removeByName(it->constraints, c);
    m_indexNames.remove(c.toLower());
}

void Catalog::putIndex(const QString &t, const IndexDef &i)
{
    m_indexNames.insert(i.name.toLower());
    auto it = m_tables.find(t.toLower());
    if (it != m_tables.end())
        putByName(it->indexes, i);
}

void Catalog::dropIndex(const QString &t, const QString &i)
{
    m_indexNames.remove(i.toLower());
    auto it = m_tables.find(t.toLower());
    if (it != m_tables.end())
        removeByName(it->indexes, i);
}

QStringList Catalog::describe() const
{
    QStringList lines;
    for (const QString &name : tableNames()) {
        const TableDef &t = *table(name);
        lines << QStringLiteral("table %1").arg(t.name);
        for (const ColumnDef &c : t.columns)
            lines << QStringLiteral("column %1.%2 %3%4%5%6")
                         .arg(t.name, c.name, c.type,
                              c.notNull ? QStringLiteral(" not null") : QString(),
                              c.defaultExpr.isEmpty() ? QString()
                                                      : QStringLiteral(" default ") + c.defaultExpr,
                              c.identity.isNull() ? QString() : QStringLiteral(" identity"));
        QStringList keys;
        for (const ConstraintDef &c : t.constraints)
            keys << QStringLiteral("constraint %1.%2 %3").arg(t.name, c.name, c.definition);
        for (const IndexDef &i : t.indexes)
            keys << QStringLiteral("index %1.%2 %3").arg(t.name, i.name, indexBody(i.definition));
        keys.sort();
        lines += keys;
    }
    return lines;
}

namespace ddl {

QString qualified(const QString &schema, const QString &name)
{
    return sql::identifier(schema) + QLatin1Char('.') + sql::identifier(name);
}

QString columnDefinition(const ColumnDef &c, bool withNotNull)
{
    QString s = sql::identifier(c.name) + QLatin1Char(' ') + c.type;
    if (c.identity == QLatin1Char('a'))
        s += QStringLiteral(" GENERATED ALWAYS AS IDENTITY");
    else if (c.identity == QLatin1Char('d'))
        s += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
    if (c.notNull && withNotNull)
        s += QStringLiteral(" NOT NULL");
    if (!c.defaultExpr.isEmpty())
        s += QStringLiteral(" DEFAULT ") + c.defaultExpr;
    return s;
}

QString createTable(const QString &schema, const TableDef &t, const QSet<QString> &skipColumns,
                    const QSet<QString> &skipConstraints)
{
    QStringList parts;
    for (const ColumnDef &c : t.columns)
        if (!skipColumns.contains(c.name.toLower()))
            parts << QStringLiteral("  ") + columnDefinition(c);
    for (const ConstraintDef &c : t.constraints) {
        const bool namesSkipped =
            std::any_of(c.columns.begin(), c.columns.end(),
                        [&](const QString &n) { return skipColumns.contains(n.toLower()); });
        if (!skipConstraints.contains(c.name.toLower()) && !namesSkipped)
            parts
                << QStringLiteral("  CONSTRAINT %1 %2").arg(sql::identifier(c.name), c.definition);
    }
    return QStringLiteral("CREATE TABLE %1 (\n%2\n)")
        .arg(qualified(schema, t.name), parts.join(QStringLiteral(",\n")));
}

QString addColumn(const QString &schema, const QString &table, const ColumnDef &c)
{
    const QString target = qualified(schema, table);
    // Existing rows cannot take a NOT NULL column without a value: it stays nullable then.
    const bool deferNotNull = c.notNull && c.defaultExpr.isEmpty() && c.identity.isNull();
    QString s = QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2")
                    .arg(target, columnDefinition(c, !deferNotNull));
    if (deferNotNull)
        s += QStringLiteral(";\nDO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM %1) THEN "
                            "ALTER TABLE %1 ALTER COLUMN %2 SET NOT NULL; END IF; END $$")
                 .arg(target, sql::identifier(c.name));
    return s;
}

QString addConstraint(const QString &schema, const QString &table, const ConstraintDef &c)
{
    return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3")
        .arg(qualified(schema, table), sql::identifier(c.name), c.definition);
}

QString createIndex(const QString &schema, const QString &table, const IndexDef &i)
{
    const bool unique = i.definition.startsWith(QLatin1String("CREATE UNIQUE"));
    return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 %4")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), sql::identifier(i.name),
             qualified(schema, table), indexBody(i.definition));
}

QString createFlagDomain(const QString &schema)
{
    return QStringLiteral("CREATE DOMAIN %1 AS smallint CONSTRAINT %2 CHECK (VALUE IN (0, 1))")
        .arg(qualified(schema, sql::kFlagDomain), sql::identifier(sql::kFlagDomain + "_check"));
}

} // namespace ddl

} // namespace quiv::schema
