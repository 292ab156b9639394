/*
 * Writes one row through the selection that names it: putRecord inserts a new row or updates the
 * first row the selection returns, then hands back key values. It first runs the selection to
 * learn its columns, resolves the caller's names to columns of a single table, and converts each
 * value to suit its column. For an update it then finds that first row again by primary key or,
 * failing that, by row address. The helpers before it choose and apply the conversions and read
 * table aliases from the query plan. Failures leave as DataServerError carrying the caller's
 * source.
 */
#include "dataserver/PutRst.h"

#include "dataserver/DataServerError.h"
#include "dataserver/FiniteFigures.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "platform/diag/Diag.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <functional>

namespace quiv {
namespace {

// How a value is prepared for its column: conversionOf picks one from the column's description and
// convert applies it. AsIs passes the value on untouched, null included.
enum class Conversion { Integer, Float, Money, Flag, Text, Date, AsIs };

// The fixed type numbers PostgreSQL gives its built-in types. Types added by an extension have
// none, so conversionOf looks those up by name.
constexpr unsigned int kInt2 = 21, kInt4 = 23, kInt8 = 20, kFloat4 = 700, kFloat8 = 701,
                       kNumeric = 1700, kText = 25, kVarchar = 1043, kBpchar = 1042, kName = 19,
                       kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184;
// PostgreSQL packs a numeric's precision and scale as ((precision << 16) | scale) + 4, so this is
// numeric(19,4): 1245184 + 4 + 4 = 1245192.
constexpr int kMoneyTypmod = ((19 << 16) | 4) + 4;
// The name under which putRecord selects the row address; it should match no column name of a
// selection.
const QString kRowId = QStringLiteral("quiv_rowid");

// Chooses by the column's table first and by its type second, so the order of the two tests
// matters.
Conversion conversionOf(PgConnection &conn, const ColumnInfo &c)
{
    // A flag column has to be caught before the type switch, which would otherwise treat it as
    // whatever type it is stored in. A computed column has table number 0 and no catalogue entry
    // to ask, so it goes by type alone.
    if (c.tableOid != 0
        && conn.tableInfo(c.tableOid, c.tableColumn).columns.value(c.tableColumn).isFlag)
        return Conversion::Flag;
    switch (c.typeOid) {
    case kInt2:
    case kInt4:
    case kInt8:
        return Conversion::Integer;
    case kFloat4:
    case kFloat8:
        return Conversion::Float;
    case kNumeric:
        // Only a numeric declared with exactly the money precision and scale is converted; any
        // other numeric goes to the database as given.
        return c.typmod == kMoneyTypmod ? Conversion::Money : Conversion::AsIs;
    case kText:
    case kVarchar:
    case kBpchar:
    case kName:
        return Conversion::Text;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return Conversion::Date;
    default:
        // citext comes from an extension, so its type number differs between databases and only
        // its name can be compared.
        return conn.typeName(c.typeOid) == QLatin1String("citext") ? Conversion::Text
                                                                   : Conversion::AsIs;
    }
}

// Strips spaces alone, unlike QString::trimmed: tabs and line breaks at the ends stay. "  a b "
// gives "a b"; for a text of spaces only, the first loop runs b up to e and the result is empty.
QString trimBlanks(const QString &s)
{
    int b = 0, e = int(s.size());
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

DataServerError fail(long number, const QString &source, const QString &description)
{
    return DataServerError(number, source, description);
}

// Null is refused for numbers, flags and text, but stored for dates and AsIs columns. The column
// name serves only the messages. It throws before anything is written, since putRecord converts
// all values ahead of its INSERT or UPDATE.
Variant convert(Conversion conv, const Variant &v, const QString &column, const QString &source)
{
    switch (conv) {
    case Conversion::Integer:
    case Conversion::Float:
    case Conversion::Money: {
        if (v.isNull())
            throw fail(err::InvalidUseOfNull, source, QStringLiteral("Invalid use of Null"));
        // A Boolean stores 1 for true: its text form holds no number.
        if (v.type() == Variant::Type::Boolean)
            return Variant(qint64(v.toBool() ? 1 : 0));
        if (v.type() == Variant::Type::Long)
            return v;
        // A currency value bound for a money or float column is returned as it is, without a
        // detour through double that could disturb its decimals.
        if (v.type() == Variant::Type::Currency)
            return conv == Conversion::Integer ? Variant(v.toLong()) : v;
        const double d = v.type() == Variant::Type::Double ? v.toDouble() : valOf(v.toString());
        // A figure that is no number is refused, not stored as NaN, an infinity or 0.
        if (!std::isfinite(d))
            throw fail(err::TypeMismatch, source,
                       QStringLiteral("Type mismatch: %1 is not a number for column %2")
                           .arg(notANumber(d), column));
        // In the default rounding mode nearbyint takes halves to the even neighbour: 2.5 is stored
        // as 2 and 3.5 as 4.
        if (conv == Conversion::Integer)
            return Variant(qint64(std::nearbyint(d)));
        if (conv == Conversion::Money)
            return Variant::currency(d);
        return Variant(d);
    }
    case Conversion::Flag:
        if (v.isNull())
            throw fail(err::InvalidUseOfNull, source, QStringLiteral("Invalid use of Null"));
        return Variant(qint64(sql::flagValue(v)));
    case Conversion::Text:
        if (v.isNull())
            throw fail(err::InvalidUseOfNull, source, QStringLiteral("Invalid use of Null"));
        return Variant(trimBlanks(v.toString()));
    case Conversion::Date: {
        // An empty value or a string of blanks means no date and is stored as null; other input
        // that yields no valid date is refused below.
        if (v.isNull() || v.isEmpty()
            || (v.type() == Variant::Type::String && v.toString().trimmed().isEmpty()))
            return Variant::null();
        const QDateTime d = v.toDate();
        if (!d.isValid())
            throw fail(err::TypeMismatch, source,
                       QStringLiteral("Type mismatch: '%1' is not a date for column %2")
                           .arg(v.toString(), column));
        return Variant(d);
    }
    case Conversion::AsIs:
        return v;
    }
    QUIV_CHECK(!"every conversion is handled above");
    return v;
}

const QString kInvalidCall = QStringLiteral("Invalid procedure call or argument");

// The aliases under which the selection's own FROM list reads `table` (subqueries in its
// conditions left out), from the plan the database makes of it.
QStringList aliasesOf(PgConnection &conn, const QString &selection,
                      const PgConnection::TableInfo &table)
{
    // EXPLAIN without ANALYZE plans the selection but does not run it. VERBOSE is needed because
    // the Schema entry compared below is left out of the plan otherwise.
    const Recordset plan =
        conn.query(QStringLiteral("EXPLAIN (VERBOSE, FORMAT JSON) ") + selection);
    QStringList aliases;
    std::function<void(const QJsonObject &)> walk = [&](const QJsonObject &node) {
        const QString relationship = node.value(QLatin1String("Parent Relationship")).toString();
        // Returning here drops the node with everything below it, so tables read only inside such
        // a subquery add no alias.
        if (relationship == QLatin1String("SubPlan") || relationship == QLatin1String("InitPlan"))
            return;
        // Name and schema are both compared, so a table of the same name in another schema does
        // not count.
        if (node.value(QLatin1String("Relation Name")).toString() == table.name
            && node.value(QLatin1String("Schema")).toString() == table.schema)
            aliases << node.value(QLatin1String("Alias")).toString();
        for (const QJsonValue child : node.value(QLatin1String("Plans")).toArray())
            walk(child.toObject());
    };
    // The JSON form is an array of objects, each holding its root node under "Plan".
    const QJsonArray top = QJsonDocument::fromJson(plan.Fields(0).toString().toUtf8()).array();
    for (const QJsonValue entry : top)
        walk(entry.toObject().value(QLatin1String("Plan")).toObject());
    // One alias can appear on several plan nodes and must count once, because putRecord accepts
    // exactly one. A table joined to itself still shows two, since its aliases differ.
    aliases.removeDuplicates();
    return aliases;
}

} // namespace

// Returns true or throws. It opens no transaction itself, and the read and the write are separate
// statements, so the row can change between them; the UPDATE therefore checks that it hit a row.
// varKeyFields may be null when the caller wants no keys back.
Variant putRecord(PgConnection &conn, const QString &source, const QString &strSQL,
                  const FieldList &varFields, int intFields, const QString &strEditMode,
                  const QStringList &strKeyFields, int intKeyFields, QList<Variant> *varKeyFields)
{
    // A selection without this word in its text, in upper or lower case, is refused before any
    // statement runs.
    if (!strSQL.contains(QLatin1String("where"), Qt::CaseInsensitive))
        throw fail(err::InvalidProcedureCall, source, kInvalidCall);
    // The comparison is exact: any other mode, "addnew" included, is handled as an update.
    const bool addNew = strEditMode == QLatin1String("AddNew");

    QString sql = strSQL.trimmed();
    // The text is placed inside parentheses as a subquery below, where a closing semicolon would
    // be a syntax error.
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);

    try {
        QList<ColumnInfo> columns;
        // An insert needs only the column descriptions, hence LIMIT 0; an update also needs the
        // first row, for its key values.
        const Recordset rows = conn.queryDescribed(
            sql::compose(QStringLiteral("SELECT * FROM (%1) AS quiv_sel LIMIT %2"),
                         {sql, addNew ? QStringLiteral("0") : QStringLiteral("1")}),
            {}, columns);

        // The columns named by the field list, then by the key list. A selection over several
        // tables may return one name more than once: such a name is the column of the table the
        // other names belong to.
        QStringList names;
        // Fields are numbered from 1 and keys from 0. In names, and so in candidates and picked,
        // the fields fill 0 to intFields - 1 and key k stands at intFields + k.
        for (int i = 1; i <= intFields; ++i)
            names << varFields.name(i);
        for (int k = 0; k < intKeyFields; ++k)
            names << strKeyFields.value(k);
        QList<QList<int>> candidates;
        for (const QString &name : names) {
            QList<int> found;
            for (qsizetype i = 0; i < columns.size(); ++i)
                if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                    found << int(i);
            if (found.isEmpty())
                throw fail(err::ItemNotFound, source,
                           QStringLiteral("Item cannot be found in the collection corresponding "
                                          "to the requested name or ordinal: ")
                               + name);
            candidates << found;
        }
        unsigned int table = 0;
        QList<int> picked(names.size(), -1);
        // Settles name n on a result column and binds the whole call to that column's table. Key
        // names pass through here too, so a computed column or one of a second table is refused
        // even when it is only to be returned.
        auto take = [&](qsizetype n, int column) {
            const ColumnInfo &c = columns[column];
            if (c.tableOid == 0)
                throw fail(err::StatementFailed, source,
                           QStringLiteral("Field '%1' cannot be updated.").arg(c.name));
            // A write changes one table's row; fields of two tables are refused before anything
            // is written.
            if (table != 0 && table != c.tableOid) {
                const QString first = conn.tableInfo(table).name;
                const QString second = conn.tableInfo(c.tableOid).name;
                throw fail(err::InvalidProcedureCall, source,
                           kInvalidCall
                               + QStringLiteral(": the fields to write lie in more than one table "
                                                "(%1, %2).")
                                     .arg(first, second));
            }
            table = c.tableOid;
            picked[n] = column;
        };
        // Names found once are settled first because they fix the table that decides the repeated
        // ones. With columns a.ID, b.ID, b.Name and the names ID and Name, Name fixes table b, and
        // ID then resolves to column 1 instead of 0.
        for (qsizetype n = 0; n < names.size(); ++n)
            if (candidates[n].size() == 1)
                take(n, candidates[n].first());
        for (qsizetype n = 0; n < names.size(); ++n) {
            if (picked[n] >= 0)
                continue;
            // The first match stands when no table is fixed yet, and then fixes it for the names
            // that follow. It also stands when no match lies in the fixed table, in which case
            // take refuses it.
            int choice = candidates[n].first();
            for (int i : candidates[n])
                if (table != 0 && columns[i].tableOid == table) {
                    choice = i;
                    break;
                }
            take(n, choice);
        }
        // Reached with no table only when neither fields nor keys were named; the first column
        // that belongs to a table then decides.
        if (table == 0) {
            for (const ColumnInfo &c : columns)
                if (c.tableOid) {
                    table = c.tableOid;
                    break;
                }
        }
        if (table == 0)
            throw fail(err::StatementFailed, source,
                       QStringLiteral("The selection names no table to write."));

        // Uses the column's name in its table rather than its name in the result, so a column
        // selected under another name is still written correctly.
        auto columnName = [&](int column) {
            const ColumnInfo &c = columns[column];
            return sql::identifier(
                conn.tableInfo(c.tableOid, c.tableColumn).columns.value(c.tableColumn).name);
        };
        // Both lists grow together: setColumns[i] takes its value from params[i], which is
        // placeholder $i+1. Row identity values may only be appended after them.
        QStringList setColumns;
        QList<Variant> params;
        for (int i = 0; i < intFields; ++i) {
            const ColumnInfo &c = columns[picked[i]];
            setColumns.append(columnName(picked[i]));
            params.append(convert(conversionOf(conn, c), varFields.value(i + 1), c.name, source));
        }
        QStringList keyColumns;
        for (int k = 0; k < intKeyFields; ++k)
            keyColumns.append(columnName(picked[intFields + k]));
        const PgConnection::TableInfo target = conn.tableInfo(table); // a copy: the cache may grow
        // The keys are returned in the caller's order, so key k is field k of the written row.
        const QString returning =
            keyColumns.isEmpty() ? QString() : QLatin1String(" RETURNING ") + keyColumns.join(", ");

        Recordset written;
        bool keysFromRow = false; // the key values stand in the selection's row, not RETURNING
        if (addNew) {
            QStringList placeholders;
            for (int i = 1; i <= setColumns.size(); ++i)
                placeholders.append(QLatin1Char('$') + QString::number(i));
            // With no fields to set, an empty column list would not be valid SQL, so the row is
            // made from the table's defaults.
            const QString insert =
                setColumns.isEmpty()
                    ? sql::compose(QStringLiteral("INSERT INTO %1 DEFAULT VALUES%2"),
                                   {target.qualifiedName, returning})
                    : sql::compose(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4"),
                                   {target.qualifiedName, setColumns.join(", "),
                                    placeholders.join(", "), returning});
            written = conn.query(insert, params);
        } else if (rows.eof()) {
            throw fail(err::NoCurrentRecord, source,
                       QStringLiteral("Either BOF or EOF is True, or the current record has "
                                      "been deleted. Requested operation requires a current "
                                      "record."));
        } else if (setColumns.isEmpty()) {
            // Nothing to change: the key values are those of the row as read.
            written = rows;
            // This row has the selection's columns, so key k must be read at its picked position
            // and not at k.
            keysFromRow = true;
        } else {
            QStringList assignments;
            for (int i = 0; i < setColumns.size(); ++i)
                assignments.append(setColumns[i] + QLatin1String(" = $") + QString::number(i + 1));

            // The first row is told apart by the table's key when the selection returns it,
            // else by its row address, read under the alias the selection gives the table.
            QStringList identity;
            // Every primary key column must be among the selection's columns. One missing column
            // empties identity, as does a table without a primary key, and the row address is used
            // instead. With three fields set and a key of one column, the key value becomes $4.
            for (int attnum : target.primaryKey) {
                int found = -1;
                for (qsizetype i = 0; i < columns.size() && found < 0; ++i)
                    if (columns[i].tableOid == table && columns[i].tableColumn == attnum)
                        found = int(i);
                if (found < 0) {
                    identity.clear();
                    break;
                }
                params.append(rows.Fields(found));
                identity.append(sql::identifier(target.columns.value(attnum).name)
                                + QLatin1String(" = $") + QString::number(params.size()));
            }
            if (identity.isEmpty()) {
                // Drops key values appended before a missing key column was met. With two fields
                // set and only the first of two key columns returned, params holds three values;
                // cut back to two, it lets the row address become $3.
                params = params.mid(0, setColumns.size());
                const QStringList aliases = aliasesOf(conn, sql, target);
                // With two aliases it would be unclear whose row address to read, and with none
                // there is nothing to read it from.
                if (aliases.size() != 1)
                    throw fail(err::InvalidProcedureCall, source,
                               kInvalidCall
                                   + QStringLiteral(": the selection reads %1 %2 times and "
                                                    "returns no key of it, so the row to change "
                                                    "cannot be told apart.")
                                         .arg(target.name)
                                         .arg(aliases.size()));
                // The row address is added by rewriting the start of the text, so a selection that
                // opens with anything but SELECT, such as WITH, is refused.
                static const QRegularExpression leadingSelect(
                    QStringLiteral("^\\s*select\\s+"), QRegularExpression::CaseInsensitiveOption);
                if (!leadingSelect.match(sql).hasMatch())
                    throw fail(err::InvalidProcedureCall, source, kInvalidCall);
                QString withRowId = sql;
                withRowId.replace(leadingSelect,
                                  sql::compose(QStringLiteral("SELECT %1.ctid AS %2, "),
                                               {sql::identifier(aliases.first()), kRowId}));
                const Recordset located = conn.query(
                    sql::compose(QStringLiteral("SELECT %1 FROM (%2) AS quiv_sel LIMIT 1"),
                                 {kRowId, withRowId}));
                if (located.eof())
                    throw fail(err::NoCurrentRecord, source,
                               QStringLiteral("Either BOF or EOF is True, or the current record "
                                              "has been deleted. Requested operation requires a "
                                              "current record."));
                params.append(located.Fields(0));
                // The address was read as a value and goes back as a parameter, so it is cast to
                // tid to compare with ctid.
                identity << QStringLiteral("ctid = ") + sql::placeholder(params.size())
                                + QStringLiteral("::tid");
            }
            // Something always comes back, so that a row changed or gone meanwhile is noticed.
            written = conn.query(
                sql::compose(QStringLiteral("UPDATE %1 SET %2 WHERE %3%4"),
                             {target.qualifiedName, assignments.join(", "),
                              identity.join(QLatin1String(" AND ")),
                              returning.isEmpty() ? QStringLiteral(" RETURNING 1") : returning}),
                params);
            if (written.eof())
                throw fail(err::RowChanged, source,
                           QStringLiteral("Row cannot be located for updating. Some values "
                                          "may have been changed since it was last read."));
        }

        if (varKeyFields && intKeyFields > 0) {
            // The list is only ever lengthened: entries beyond intKeyFields keep their values, and
            // the first intKeyFields are overwritten.
            while (varKeyFields->size() < intKeyFields)
                varKeyFields->append(Variant());
            for (int k = 0; k < intKeyFields; ++k) {
                // An insert can succeed and return no row, for instance when a BEFORE trigger
                // suppresses it; the keys are then null.
                if (written.eof())
                    (*varKeyFields)[k] = Variant::null();
                else
                    (*varKeyFields)[k] = written.Fields(keysFromRow ? picked[intFields + k] : k);
            }
        }
        return Variant(true);
    } catch (const DataServerError &e) {
        // Errors raised here already carry the caller's source and pass unchanged; those from the
        // connection are given it, so callers see one source for both.
        if (e.source() == source)
            throw;
        throw e.withSource(source);
    }
}

} // namespace quiv
