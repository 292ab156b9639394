#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quiv {
class PgConnection;
}

// The statements of the user queries: their records, the views they read and the read-only
// frame every user query and pick list runs in.
namespace quiv::desk::queries {

// How a column of a view offers its values: free text, true or false, or a date.
enum class ColumnKind { Text, Bool, Date };

struct ViewColumn
{
    QString name; // as the catalog keeps it ("donorname", "County Code")
    ColumnKind kind = ColumnKind::Text;
};

// A view of the business schema with its columns in their order, read from the catalog, so an
// empty view has them too.
struct QueryView
{
    QString name; // as the catalog keeps it
    QList<ViewColumn> columns;

    // The column a stored name means: the same name, else the same name in other letter case;
    // -1 when the view has none.
    int columnOf(const QString &storedName) const;
};

// The view a template names, when the business schema has a view of that name.
std::optional<QueryView> readView(PgConnection &conn, const QString &queryName);

// A stored query with its template.
struct QueryHeader
{
    long userQueryID = 0;
    QString name; // UsersQueryName
    long templateID = 0;
    QString queryName; // the template's view
    QString idField;
    QString group;
    QString displayName; // the template's
};

// The query when the user may see it (his own, or not private); none otherwise.
std::optional<QueryHeader> readHeader(PgConnection &conn, long userQueryID,
                                      const QString &userName);
// The query's template whoever owns it (the editors of a query already shown).
std::optional<QueryHeader> readTemplateOf(PgConnection &conn, long userQueryID);

// A condition (record type 1) or a run-time range (2) as stored.
struct QueryRow
{
    Variant recordType;
    Variant sectionID;
    QString field;
    QString fieldType;
    QString openParen;
    QString closeParen;
    QString queryOperator;
    Variant value; // DataSelectedText, Null kept
    QString andOr;
};

inline constexpr int kCondition = 1;
inline constexpr int kRange = 2;

// Display columns in their stored order.
QStringList readDisplayFields(PgConnection &conn, long userQueryID);
// Conditions, then ranges, each in their number's order; `recordType` 0: both.
QList<QueryRow> readRows(PgConnection &conn, long userQueryID, int recordType = 0);

// A date as stored in a condition or range: "yyyy-mm-dd", the ISO date and time, or the older
// "yyyy-mm-dd h:mm:ss AM". `hasTime` tells whether a time of day was written.
std::optional<QDateTime> readStoredDate(const QString &text, bool *hasTime = nullptr);

// The frame of a read-only run: a read-only transaction, a time limit and, where this login may
// take it on, the user-query role. Raises what the server raises.
QStringList readOnlyFrame(PgConnection &conn, int timeoutSeconds);
// One statement in that frame, on a connection with no transaction open; its transaction is
// rolled back.
Recordset readOnly(PgConnection &conn, const QString &sql, int timeoutSeconds);
// The time limit of user queries: the setting "QueryTimeout" (seconds), 60 without one.
int queryTimeoutSeconds(const QString &programTitle);
// SQLSTATE of a statement stopped by its time limit.
inline const QString kStatementTimeout = QStringLiteral("57014");

// Query setup.
Recordset listQueries(PgConnection &conn, const QString &group, const QString &userName);
Recordset listConditions(PgConnection &conn, long userQueryID);
Recordset listTemplates(PgConnection &conn, const QString &group);
long addQuery(PgConnection &conn, const QString &userName, long templateID, const QString &name,
              bool isPrivate);
void changeQuery(PgConnection &conn, long userQueryID, const QString &name, bool isPrivate);
// The query with its conditions, ranges and display columns, all or nothing.
void deleteQuery(PgConnection &conn, long userQueryID);
void deleteCondition(PgConnection &conn, long userQueryID, long sectionID);

// A new condition with the next number of its query, taken inside the insert; a clash with a
// condition another user added at the same moment takes the next number again. The number.
long addCondition(PgConnection &conn, long userQueryID, const QueryRow &row);
// Column, parentheses, join word, operator and value of a condition; its kind stays.
void changeCondition(PgConnection &conn, long userQueryID, long sectionID, const QueryRow &row);

// The pick list of a template's column (ComboValue); none when the column has none.
std::optional<QString> templateDetail(PgConnection &conn, long templateID, const QString &field);

// Display columns and ranges of a query replaced, all or nothing.
void replaceFieldsAndRanges(PgConnection &conn, long userQueryID, const QStringList &fields,
                            const QList<QueryRow> &ranges);

} // namespace quiv::desk::queries
