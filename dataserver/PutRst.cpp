#include "dataserver/PutRst.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <QRegularExpression>

#include <cmath>

namespace quiv {
namespace {

enum class Conversion { Integer, Float, Money, Text, Date, AsIs };

constexpr unsigned int kInt2 = 21, kInt4 = 23, kInt8 = 20, kFloat4 = 700, kFloat8 = 701,
                       kNumeric = 1700, kText = 25, kVarchar = 1043, kBpchar = 1042, kName = 19,
                       kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184;
constexpr int kMoneyTypmod = ((19 << 16) | 4) + 4;
const QString kRowId = QStringLiteral("quiv_rowid");

Conversion conversionOf(PgConnection &conn, const ColumnInfo &c)
{
    switch (c.typeOid) {
    case kInt2:
    case kInt4:
    case kInt8:
        return Conversion::Integer;
    case kFloat4:
    case kFloat8:
        return Conversion::Float;
    case kNumeric:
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
        return conn.typeName(c.typeOid) == QLatin1String("citext") ? Conversion::Text
                                                                    : Conversion::AsIs;
    }
}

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
        if (v.type() == Variant::Type::Currency)
            return conv == Conversion::Integer ? Variant(v.toLong()) : v;
        const double d = v.type() == Variant::Type::Double ? v.toDouble() : valOf(v.toString());
        if (conv == Conversion::Integer)
            return Variant(qint64(std::nearbyint(d)));
        if (conv == Conversion::Money)
            return Variant::currency(d);
        return Variant(d);
    }
    case Conversion::Text:
        if (v.isNull())
            throw fail(err::InvalidUseOfNull, source, QStringLiteral("Invalid use of Null"));
        return Variant(trimBlanks(v.toString()));
    case Conversion::Date: {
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
    return v;
}

} // namespace

Variant putRecord(PgConnection &conn, const QString &source, const QString &strSQL,
                  const FieldList &varFields, int intFields, const QString &strEditMode,
                  const QStringList &strKeyFields, int intKeyFields, QList<Variant> *varKeyFields)
{
    if (!strSQL.contains(QLatin1String("where"), Qt::CaseInsensitive))
        throw fail(err::InvalidProcedureCall, source,
                   QStringLiteral("Invalid procedure call or argument"));
    const bool addNew = strEditMode == QLatin1String("AddNew");

    QString sql = strSQL.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    QString selection;
    if (addNew) {
        selection = QStringLiteral("SELECT * FROM (%1) AS quiv_sel LIMIT 0").arg(sql);
    } else {
        static const QRegularExpression leadingSelect(
            QStringLiteral("^\\s*select\\s+"), QRegularExpression::CaseInsensitiveOption);
        QString withRowId = sql;
        if (!leadingSelect.match(withRowId).hasMatch())
            throw fail(err::InvalidProcedureCall, source,
                       QStringLiteral("Invalid procedure call or argument"));
        withRowId.replace(leadingSelect, QStringLiteral("SELECT ctid AS %1, ").arg(kRowId));
        selection = QStringLiteral("SELECT * FROM (%1) AS quiv_sel LIMIT 1").arg(withRowId);
    }

    try {
        QList<ColumnInfo> columns;
        Recordset rows = conn.queryDescribed(selection, {}, columns);

        auto findColumn = [&](const QString &name) -> int {
            for (qsizetype i = 0; i < columns.size(); ++i)
                if (columns[i].name != kRowId
                    && columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                    return int(i);
            throw fail(err::ItemNotFound, source,
                       QStringLiteral("Item cannot be found in the collection corresponding to "
                                      "the requested name or ordinal: ")
                           + name);
        };

        unsigned int table = 0;
        auto useTable = [&](const ColumnInfo &c) {
            if (c.tableOid == 0)
                throw fail(err::StatementFailed, source,
                           QStringLiteral("Field '%1' cannot be updated.").arg(c.name));
            if (table != 0 && table != c.tableOid)
                throw fail(err::StatementFailed, source,
                           QStringLiteral("The fields to write lie in more than one table."));
            table = c.tableOid;
        };

        QStringList setColumns;
        QList<Variant> params;
        for (int i = 1; i <= intFields; ++i) {
            const ColumnInfo &c = columns[findColumn(varFields.name(i))];
            useTable(c);
            const QString attname = conn.tableInfo(c.tableOid, c.tableColumn)
                                        .columns.value(c.tableColumn);
            setColumns.append(sql::identifier(attname));
            params.append(convert(conversionOf(conn, c), varFields.value(i), c.name, source));
        }
        QStringList keyColumns;
        for (int k = 0; k < intKeyFields; ++k) {
            const ColumnInfo &c = columns[findColumn(strKeyFields.value(k))];
            useTable(c);
            keyColumns.append(sql::identifier(
                conn.tableInfo(c.tableOid, c.tableColumn).columns.value(c.tableColumn)));
        }
        if (table == 0) {
            for (const ColumnInfo &c : columns)
                if (c.tableOid && c.name != kRowId) {
                    table = c.tableOid;
                    break;
                }
        }
        if (table == 0)
            throw fail(err::StatementFailed, source,
                       QStringLiteral("The selection names no table to write."));
        const QString tableName = conn.tableInfo(table).qualifiedName;
        const QString returning = keyColumns.isEmpty()
                                      ? QString()
                                      : QLatin1String(" RETURNING ") + keyColumns.join(", ");

        Recordset written;
        if (addNew) {
            QStringList placeholders;
            for (int i = 1; i <= setColumns.size(); ++i)
                placeholders.append(QLatin1Char('$') + QString::number(i));
            const QString insert =
                setColumns.isEmpty()
                    ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES%2").arg(tableName, returning)
                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                          .arg(tableName, setColumns.join(", "), placeholders.join(", "),
                               returning);
            written = conn.query(insert, params);
        } else {
            if (rows.eof())
                throw fail(err::NoCurrentRecord, source,
                           QStringLiteral("Either BOF or EOF is True, or the current record has "
                                          "been deleted. Requested operation requires a current "
                                          "record."));
            const Variant rowId = rows.Fields(kRowId);
            if (setColumns.isEmpty()) {
                written = conn.query(QStringLiteral("SELECT %1 FROM %2 WHERE ctid = $1::tid")
                                         .arg(keyColumns.isEmpty() ? QStringLiteral("1")
                                                                   : keyColumns.join(", "),
                                              tableName),
                                     {rowId});
            } else {
                QStringList assignments;
                for (int i = 0; i < setColumns.size(); ++i)
                    assignments.append(setColumns[i] + QLatin1String(" = $")
                                       + QString::number(i + 1));
                params.append(rowId);
                // Something always comes back, so that a row changed meanwhile is noticed.
                written = conn.query(QStringLiteral("UPDATE %1 SET %2 WHERE ctid = $%3::tid%4")
                                         .arg(tableName, assignments.join(", "))
                                         .arg(params.size())
                                         .arg(returning.isEmpty() ? QStringLiteral(" RETURNING 1")
                                                                  : returning),
                                     params);
                if (written.eof())
                    throw fail(err::RowChanged, source,
                               QStringLiteral("Row cannot be located for updating. Some values "
                                              "may have been changed since it was last read."));
            }
        }

        if (varKeyFields && intKeyFields > 0) {
            while (varKeyFields->size() < intKeyFields)
                varKeyFields->append(Variant());
            for (int k = 0; k < intKeyFields; ++k)
                (*varKeyFields)[k] = written.eof() ? Variant::null() : written.Fields(k);
        }
        return Variant(true);
    } catch (const DataServerError &e) {
        if (e.source() == source)
            throw;
        throw e.withSource(source);
    }
}

} // namespace quiv
