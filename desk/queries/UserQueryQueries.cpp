#include "desk/queries/UserQueryQueries.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PagedQuery.h"
#include "dataserver/PgConnection.h"
#include "dataserver/UserQueryFrame.h"
#include "platform/settings/Settings.h"

namespace quiv::desk::queries {
namespace {

constexpr int kDefaultTimeout = 60;
// Rows a read-only statement's page brings; pick lists are far shorter.
constexpr int kPage = 10000;
// A new condition's number clashes only while another user adds one to the same query.
constexpr int kNumberAttempts = 5;

QString text(const Recordset &r, int row, const char *field)
{
    return r.value(row, r.fieldIndex(QLatin1String(field))).toString();
}

QueryRow rowAt(const Recordset &r, int i)
{
    auto v = [&](const char *field) { return r.value(i, r.fieldIndex(QLatin1String(field))); };
    QueryRow row;
    row.recordType = v("RecordType");
    row.sectionID = v("SectionID");
    row.field = text(r, i, "QueryFieldName");
    row.fieldType = text(r, i, "FieldType");
    row.openParen = text(r, i, "OpenParen");
    row.closeParen = text(r, i, "CloseParen");
    row.queryOperator = text(r, i, "QueryOperator");
    row.value = v("DataSelectedText");
    row.andOr = text(r, i, "AndOr");
    return row;
}

std::optional<QueryHeader> headerFrom(const Recordset &r)
{
    if (r.eof())
        return std::nullopt;
    QueryHeader h;
    h.userQueryID = long(r.Fields(QStringLiteral("UserQueryID")).toLong());
    h.name = r.Fields(QStringLiteral("UsersQueryName")).toString();
    h.templateID = long(r.Fields(QStringLiteral("QueryTemplateID")).toLong());
    h.queryName = r.Fields(QStringLiteral("QueryName")).toString();
    h.idField = r.Fields(QStringLiteral("IDField")).toString();
    h.group = r.Fields(QStringLiteral("QueryGroup")).toString();
    h.displayName = r.Fields(QStringLiteral("QueryDisplayName")).toString();
    return h;
}

const QString kHeader = QStringLiteral(
    "SELECT q.UserQueryID, q.UsersQueryName, t.QueryTemplateID, t.QueryName, t.IDField, "
    "t.QueryGroup, t.QueryDisplayName FROM tblUserQuery q JOIN tblQueryTemplate t "
    "ON t.QueryTemplateID = q.QueryTemplateID WHERE q.UserQueryID = $1");

ColumnKind kindOf(const QString &type, const QString &baseType)
{
    if (type == QLatin1String("flag") || type == QLatin1String("bool")
        || baseType == QLatin1String("bool"))
        return ColumnKind::Bool;
    for (const char *dated : {"date", "timestamp", "timestamptz"})
        if (type == QLatin1String(dated) || baseType == QLatin1String(dated))
            return ColumnKind::Date;
    return ColumnKind::Text;
}

} // namespace

int QueryView::columnOf(const QString &storedName) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name == storedName)
            return i;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(storedName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<QueryView> readView(PgConnection &conn, const QString &queryName)
{
    // The view of that name in the business schema: unquoted names are kept in lower case.
    const Recordset r = conn.query(
        QStringLiteral(
            "SELECT c.relname, a.attname, t.typname, b.typname AS basetype FROM pg_class c "
            "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
            "JOIN pg_type t ON t.oid = a.atttypid "
            "LEFT JOIN pg_type b ON b.oid = t.typbasetype AND t.typtype = 'd' "
            "WHERE c.relnamespace = (SELECT oid FROM pg_namespace "
            "WHERE nspname = current_schema()) "
            "AND c.relkind IN ('v', 'm') AND lower(c.relname) = lower($1) "
            "ORDER BY c.relname = $1 DESC, c.relname, a.attnum"),
        {queryName});
    if (r.eof())
        return std::nullopt;
    QueryView view;
    view.name = r.value(0, 0).toString();
    for (int i = 0; i < r.RecordCount() && r.value(i, 0).toString() == view.name; ++i)
        view.columns.append(
            {r.value(i, 1).toString(), kindOf(r.value(i, 2).toString(), r.value(i, 3).toString())});
    return view;
}

std::optional<QueryHeader> readHeader(PgConnection &conn, long userQueryID, const QString &userName)
{
    return headerFrom(
        conn.query(kHeader + QStringLiteral(" AND (q.UserName = $2 OR q.Private = 0)"),
                   {qint64(userQueryID), userName}));
}

std::optional<QueryHeader> readTemplateOf(PgConnection &conn, long userQueryID)
{
    return headerFrom(conn.query(kHeader, {qint64(userQueryID)}));
}

QStringList readDisplayFields(PgConnection &conn, long userQueryID)
{
    const Recordset r = conn.query(QStringLiteral("SELECT QueryFieldName FROM tblUserQueryFields "
                                                  "WHERE UserQueryID = $1 ORDER BY ctid"),
                                   {qint64(userQueryID)});
    QStringList fields;
    for (int i = 0; i < r.RecordCount(); ++i)
        fields.append(r.value(i, 0).toString());
    return fields;
}

QList<QueryRow> readRows(PgConnection &conn, long userQueryID, int recordType)
{
    QString sql = QStringLiteral(
        "SELECT RecordType, SectionID, QueryFieldName, FieldType, OpenParen, CloseParen, "
        "QueryOperator, DataSelectedText, AndOr FROM tblUserQueryDet WHERE UserQueryID = $1");
    QList<Variant> params{qint64(userQueryID)};
    if (recordType != 0) {
        sql += QStringLiteral(" AND RecordType = $2");
        params.append(recordType);
    }
    const Recordset r =
        conn.query(sql + QStringLiteral(" ORDER BY RecordType, SectionID, ctid"), params);
    QList<QueryRow> rows;
    for (int i = 0; i < r.RecordCount(); ++i)
        rows.append(rowAt(r, i));
    return rows;
}

std::optional<QDateTime> readStoredDate(const QString &text, bool *hasTime)
{
    const QString t = text.trimmed();
    const QDate date = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) {
        if (hasTime)
            *hasTime = false;
        return QDateTime(date, QTime(0, 0));
    }
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                               "yyyy-MM-dd h:mm:ss AP", "yyyy-MM-dd h:mm AP", "yyyy-MM-dd HH:mm"}) {
        const QDateTime at = QDateTime::fromString(t, QLatin1String(format));
        if (at.isValid()) {
            if (hasTime)
                *hasTime = true;
            return at;
        }
    }
    return std::nullopt;
}

QStringList readOnlyFrame(PgConnection &conn, int timeoutSeconds)
{
    return userQueryFrame(conn, timeoutSeconds);
}

Recordset readOnly(PgConnection &conn, const QString &sql, int timeoutSeconds)
{
    // Inside another transaction the frame would be a savepoint's, which it cannot be.
    if (conn.transactionDepth() != 0)
        throw DataServerError(err::StatementFailed, kProviderSource,
                              QStringLiteral("A user query cannot run inside a transaction."));
    PagedQuery read(conn, sql, {}, readOnlyFrame(conn, timeoutSeconds));
    Recordset first = read.fetch(kPage);
    if (read.atEnd())
        return first;
    QStringList columns;
    for (int c = 0; c < first.FieldCount(); ++c)
        columns.append(first.FieldName(c));
    QList<QList<Variant>> rows;
    for (Recordset page = first;; page = read.fetch(kPage)) {
        for (int i = 0; i < page.RecordCount(); ++i) {
            QList<Variant> row;
            for (int c = 0; c < page.FieldCount(); ++c)
                row.append(page.value(i, c));
            rows.append(row);
        }
        if (read.atEnd())
            break;
    }
    return Recordset::fromRows(columns, rows);
}

int queryTimeoutSeconds(const QString &programTitle)
{
    bool ok = false;
    const int seconds = settings::getSetting(programTitle, QStringLiteral("Settings"),
                                             QStringLiteral("QueryTimeout"))
                            .trimmed()
                            .toInt(&ok);
    return ok && seconds > 0 ? seconds : kDefaultTimeout;
}

Recordset listQueries(PgConnection &conn, const QString &group, const QString &userName)
{
    // The shipped queries are the owner "Standard" exactly: a user of that name in other letter
    // case keeps his own.
    return conn.query(
        QStringLiteral("SELECT q.UserQueryID, q.UserName, q.UsersQueryName, q.Private, "
                       "t.QueryDisplayName FROM tblQueryTemplate t JOIN tblUserQuery q "
                       "ON t.QueryTemplateID = q.QueryTemplateID "
                       "WHERE q.UserName::text <> 'Standard' AND t.QueryGroup = $1 "
                       "AND (q.UserName = $2 OR q.Private = 0) ORDER BY q.UserQueryID"),
        {group, userName});
}

Recordset listConditions(PgConnection &conn, long userQueryID)
{
    return conn.query(
        QStringLiteral("SELECT UserQueryID, SectionID, FieldType, OpenParen AS \"Open\", "
                       "QueryFieldName, QueryOperator, DataSelectedText, CloseParen AS \"Close\", "
                       "AndOr FROM tblUserQueryDet WHERE UserQueryID = $1 AND RecordType = 1 "
                       "ORDER BY SectionID"),
        {qint64(userQueryID)});
}

Recordset listTemplates(PgConnection &conn, const QString &group)
{
    return conn.query(QStringLiteral("SELECT QueryTemplateID, QueryDisplayName FROM "
                                     "tblQueryTemplate WHERE QueryGroup = $1 "
                                     "ORDER BY QueryDisplayName, QueryTemplateID"),
                      {group});
}

long addQuery(PgConnection &conn, const QString &userName, long templateID, const QString &name,
              bool isPrivate)
{
    const Recordset r = conn.query(
        QStringLiteral("INSERT INTO tblUserQuery (UserName, QueryTemplateID, UsersQueryName, "
                       "Private) VALUES ($1, $2, $3, $4) RETURNING UserQueryID"),
        {userName, qint64(templateID), name, isPrivate ? 1 : 0});
    return long(r.Fields(0).toLong());
}

void changeQuery(PgConnection &conn, long userQueryID, const QString &name, bool isPrivate)
{
    conn.execute(QStringLiteral("UPDATE tblUserQuery SET UsersQueryName = $2, Private = $3 "
                                "WHERE UserQueryID = $1"),
                 {qint64(userQueryID), name, isPrivate ? 1 : 0});
}

void deleteQuery(PgConnection &conn, long userQueryID)
{
    perform(conn, [&] {
        for (const char *table : {"tblUserQueryDet", "tblUserQueryFields", "tblUserQuery"})
            conn.execute(
                QStringLiteral("DELETE FROM %1 WHERE UserQueryID = $1").arg(QLatin1String(table)),
                {qint64(userQueryID)});
    });
}

void deleteCondition(PgConnection &conn, long userQueryID, long sectionID)
{
    conn.execute(QStringLiteral("DELETE FROM tblUserQueryDet WHERE UserQueryID = $1 "
                                "AND SectionID = $2 AND RecordType = 1"),
                 {qint64(userQueryID), qint64(sectionID)});
}

long addCondition(PgConnection &conn, long userQueryID, const QueryRow &row)
{
    const QList<Variant> params{qint64(userQueryID),  row.field,      row.fieldType,
                                row.openParen,        row.closeParen, row.queryOperator,
                                row.value.toString(), row.andOr};
    for (int attempt = 1;; ++attempt) {
        try {
            return perform(conn, [&] {
                const Recordset r = conn.query(
                    QStringLiteral(
                        "INSERT INTO tblUserQueryDet (UserQueryID, SectionID, RecordType, "
                        "QueryFieldName, FieldType, OpenParen, CloseParen, QueryOperator, "
                        "DataSelectedText, AndOr) SELECT $1::integer, COALESCE(MAX(SectionID), 0) "
                        "+ 1, "
                        "1, $2::text, $3::text, $4::text, $5::text, $6::text, $7::text, $8::text "
                        "FROM tblUserQueryDet WHERE UserQueryID = $1::integer "
                        "RETURNING SectionID"),
                    params);
                return long(r.Fields(0).toLong());
            });
        } catch (const DataServerError &e) {
            if (e.kind() != ErrorKind::UniqueViolation || attempt >= kNumberAttempts)
                throw;
        }
    }
}

void changeCondition(PgConnection &conn, long userQueryID, long sectionID, const QueryRow &row)
{
    const qint64 changed = conn.execute(
        QStringLiteral("UPDATE tblUserQueryDet SET QueryFieldName = $3, OpenParen = $4, "
                       "CloseParen = $5, AndOr = $6, QueryOperator = $7, DataSelectedText = $8 "
                       "WHERE UserQueryID = $1 AND SectionID = $2 AND RecordType = 1"),
        {qint64(userQueryID), qint64(sectionID), row.field, row.openParen, row.closeParen,
         row.andOr, row.queryOperator, row.value.toString()});
    if (changed == 0)
        throw DataServerError(err::RowChanged, kProviderSource,
                              QStringLiteral("The condition was deleted meanwhile."));
}

std::optional<QString> templateDetail(PgConnection &conn, long templateID, const QString &field)
{
    const Recordset r = conn.query(
        QStringLiteral("SELECT ComboValue FROM tblQueryTemplateDet WHERE QueryTemplateID = $1 "
                       "AND QueryFieldName = $2 ORDER BY ctid LIMIT 1"),
        {qint64(templateID), field});
    if (r.eof())
        return std::nullopt;
    return r.Fields(0).toString();
}

void replaceFieldsAndRanges(PgConnection &conn, long userQueryID, const QStringList &fields,
                            const QList<QueryRow> &ranges)
{
    perform(conn, [&] {
        const qint64 id = userQueryID;
        conn.execute(QStringLiteral("DELETE FROM tblUserQueryFields WHERE UserQueryID = $1"), {id});
        conn.execute(QStringLiteral("DELETE FROM tblUserQueryDet WHERE UserQueryID = $1 "
                                    "AND RecordType = 2"),
                     {id});
        if (!fields.isEmpty()) {
            QStringList values;
            QList<Variant> params{id};
            for (const QString &f : fields) {
                params.append(f);
                values.append(QStringLiteral("($1, $%1)").arg(params.size()));
            }
            conn.execute(QStringLiteral("INSERT INTO tblUserQueryFields (UserQueryID, "
                                        "QueryFieldName) VALUES ")
                             + values.join(QStringLiteral(", ")),
                         params);
        }
        if (!ranges.isEmpty()) {
            QStringList values;
            QList<Variant> params{id};
            for (const QueryRow &r : ranges) {
                const auto n = params.size();
                params << r.field << r.fieldType << r.queryOperator << r.value.toString()
                       << r.andOr;
                values.append(QStringLiteral("($1, 2, $%1, $%2, $%3, $%4, $%5)")
                                  .arg(n + 1)
                                  .arg(n + 2)
                                  .arg(n + 3)
                                  .arg(n + 4)
                                  .arg(n + 5));
            }
            conn.execute(QStringLiteral("INSERT INTO tblUserQueryDet (UserQueryID, RecordType, "
                                        "QueryFieldName, FieldType, QueryOperator, "
                                        "DataSelectedText, AndOr) VALUES ")
                             + values.join(QStringLiteral(", ")),
                         params);
        }
    });
}

} // namespace quiv::desk::queries
