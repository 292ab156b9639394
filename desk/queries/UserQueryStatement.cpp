/*
 * Turns a stored query into the text of one SELECT, or into a message saying why it cannot run.
 * buildStatement() writes the column list and the FROM part, and a Builder writes the WHERE part
 * from the rows. The Builder looks each column up in the view, checks the other parts against the
 * fixed tables at the top and remembers its first refusal. Its helpers return an empty string
 * after a refusal, so failed() has to be asked before their text is used. entryFormOf() is a
 * separate lookup from a query group to a form name.
 */
#include "desk/queries/UserQueryStatement.h"

#include "dataserver/SqlLiteral.h"

namespace quiv::desk::queries {
namespace {

struct Operator
{
    const char *stored;
    const char *sql;
};

// The stored spelling stands left, the SQL right: "Not =" becomes <>, and "Like" becomes ILIKE,
// which ignores letter case. A new operator needs an entry here and a mention in the refusal text
// of comparison().
const Operator kOperators[] = {
    {"=", "="}, {">=", ">="}, {"<=", "<="}, {"Not =", "<>"}, {"Like", "ILIKE"},
};

const char *const kOpenParens[] = {"", "(", "((", "(((", "(((("};
const char *const kCloseParens[] = {"", ")", "))", ")))", "))))"};
const char *const kFieldTypes[] = {"TEXT", "DATE", "BOOL", "LIST"};

// The comparison is exact, letter case included, so fieldTypeOf() raises its value to upper case
// first. An absent bracket passes because the empty string is a member of both bracket sets.
template<size_t N>
bool oneOf(const QString &value, const char *const (&set)[N])
{
    for (const char *s : set)
        if (value == QLatin1String(s))
            return true;
    return false;
}

const Operator *operatorOf(const QString &stored)
{
    for (const Operator &op : kOperators)
        if (stored.compare(QLatin1String(op.stored), Qt::CaseInsensitive) == 0)
            return &op;
    return nullptr;
}

// Returns the upper-case form, so a stored "date" becomes "DATE" and value() can compare exactly.
// An unknown kind gives an empty string, which comparison() turns into a refusal.
QString fieldTypeOf(const QString &stored)
{
    const QString upper = stored.toUpper();
    return oneOf(upper, kFieldTypes) ? upper : QString();
}

// The part of a query a message names.
QString partName(const QueryRow &row)
{
    // A Null record type counts as 0, which is neither kind, so such a row gets the last, general
    // wording.
    const qint64 type = row.recordType.isNull() ? 0 : row.recordType.toLong();
    if (type == kCondition)
        return row.sectionID.isNull() ? QStringLiteral("a condition without a number")
                                      : QStringLiteral("condition %1").arg(row.sectionID.toLong());
    if (type == kRange)
        return QStringLiteral("the range %1 on \"%2\"").arg(row.queryOperator, row.field);
    return QStringLiteral("a row of record type \"%1\"").arg(row.recordType.toString());
}

class Builder
{
public:
    // `viewName`: the view as the template names it, for the messages.
    Builder(const QueryView &view, const QString &viewName) : m_view(view), m_viewName(viewName) {}

    // The column a stored name means, quoted; empty after a refusal. `what` names it.
    QString column(const QString &stored, const QString &what)
    {
        const int c = m_view.columnOf(stored);
        if (c < 0) {
            refuse(QStringLiteral("%1 \"%2\" is not a column of the view %3")
                       .arg(what, stored, m_viewName));
            return {};
        }
        // The catalog's spelling is quoted, not the stored one. PostgreSQL matches quoted names by
        // exact case, so a stored "county code" has to become "County Code" when the view has it
        // that way.
        return sql::identifier(m_view.columns[c].name);
    }

    // Writes the stored text as a literal of the row's kind. BOOL gives a bare 1 for "1" and 0 for
    // anything else, DATE is parsed and written anew, and TEXT and LIST both become text literals.
    QString value(const QueryRow &row, const QString &type, const QString &part)
    {
        const QString text = row.value.toString();
        if (type == QLatin1String("BOOL"))
            return text == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        if (type != QLatin1String("DATE"))
            return sql::text(text);
        bool hasTime = false;
        const std::optional<QDateTime> at = readStoredDate(text, &hasTime);
        if (!at) {
            refuse(QStringLiteral("%1: the date \"%2\" cannot be read").arg(part, text));
            return {};
        }
        // A date written without a time becomes a plain date literal, so "2024-03-05" is not
        // turned into a moment at midnight. A time that was written is kept.
        return hasTime ? sql::dateTime(*at) : sql::date(at->date());
    }

    // One condition or range: brackets, column, operator, value.
    QString comparison(const QueryRow &row)
    {
        // The checks run from the record type to the value, and the first failure ends the row. A
        // row with "(", the operator "Not =" and ")" comes out as "( column <> value)"; without
        // brackets the text begins with a space.
        const QString part = partName(row);
        const qint64 type = row.recordType.isNull() ? 0 : row.recordType.toLong();
        if (type != kCondition && type != kRange) {
            refuse(part + QStringLiteral(" is neither a condition nor a range"));
            return {};
        }
        if (!oneOf(row.openParen, kOpenParens) || !oneOf(row.closeParen, kCloseParens)) {
            refuse(QStringLiteral("%1: the brackets \"%2\" and \"%3\" are not up to four "
                                  "opening and closing brackets")
                       .arg(part, row.openParen, row.closeParen));
            return {};
        }
        const Operator *op = operatorOf(row.queryOperator);
        if (!op) {
            refuse(QStringLiteral("%1: the operator \"%2\" is not one of =, >=, <=, Not =, "
                                  "Like")
                       .arg(part, row.queryOperator));
            return {};
        }
        const QString fieldType = fieldTypeOf(row.fieldType);
        if (fieldType.isEmpty()) {
            refuse(QStringLiteral("%1: the kind \"%2\" is not one of TEXT, DATE, BOOL, "
                                  "LIST")
                       .arg(part, row.fieldType));
            return {};
        }
        QString col = column(row.field, part + QStringLiteral(": the column"));
        if (col.isEmpty())
            return {};
        // Like compares the text of any column, letter case ignored.
        if (QLatin1String(op->sql) == QLatin1String("ILIKE"))
            col = QStringLiteral("CAST(%1 AS text)").arg(col);
        // Empty is the sign of a date that could not be read; value() has already recorded the
        // refusal.
        const QString v = value(row, fieldType, part);
        if (v.isEmpty())
            return {};
        return row.openParen + QLatin1Char(' ') + col + QLatin1Char(' ') + QLatin1String(op->sql)
               + QLatin1Char(' ') + v + row.closeParen;
    }

    // The word joining a row to the next one.
    QString joinWord(const QueryRow &row)
    {
        // Raised to upper case before the check, so a stored "or" is accepted and enters the
        // statement as OR.
        const QString word = row.andOr.toUpper();
        if (word != QLatin1String("AND") && word != QLatin1String("OR")) {
            refuse(QStringLiteral("%1: the join word \"%2\" is neither AND nor OR")
                       .arg(partName(row), row.andOr));
            return {};
        }
        return word;
    }

    // Expects the conditions before the ranges, the order readRows() gives. Conditions A OR B with
    // a range C become WHERE (A OR B) AND C. Without the added brackets AND would bind tighter
    // than OR, and the range would limit B alone.
    QString where(const QList<QueryRow> &rows)
    {
        // A query without rows gets no WHERE at all and selects the whole view.
        if (rows.isEmpty())
            return {};
        QString s = QStringLiteral(" WHERE ");
        // The conditions stand in one pair of brackets, joined to the ranges by AND.
        bool open = rows.first().recordType.toLong() == kCondition;
        if (open)
            s += QLatin1Char('(');
        for (int i = 0; i < rows.size(); ++i) {
            const QString c = comparison(rows[i]);
            if (failed())
                return {};
            s += c;
            // Nothing follows the last row, so its join word is neither used nor checked and may
            // be empty.
            if (i + 1 == rows.size())
                break;
            // On the step from the last condition to the first range, the condition's own join
            // word is passed over and AND is used whatever it says. Later ranges are joined by
            // their stored words.
            if (open && rows[i + 1].recordType.toLong() == kRange) {
                s += QStringLiteral(") AND ");
                open = false;
                continue;
            }
            const QString word = joinWord(rows[i]);
            if (failed())
                return {};
            s += QLatin1Char(' ') + word + QLatin1Char(' ');
        }
        // Still open here means that no range followed the conditions, so the bracket is closed at
        // the end.
        if (open)
            s += QLatin1Char(')');
        return s;
    }

    // The first reason is kept and later ones are dropped, so the message names the part that
    // failed first.
    void refuse(const QString &why)
    {
        if (m_refusal.isEmpty())
            m_refusal = why;
    }
    bool failed() const { return !m_refusal.isEmpty(); }
    const QString &refusal() const { return m_refusal; }

private:
    // Held by reference, so the view must live longer than the Builder.
    const QueryView &m_view;
    QString m_viewName;
    QString m_refusal;
};

} // namespace

QueryStatement buildStatement(const QueryHeader &header, const std::optional<QueryView> &view,
                              const QStringList &displayFields, const QList<QueryRow> &rows)
{
    // Both parts are filled in by one arg() call, so a "%2" inside a query's name stays as it is.
    // The sentence supplies the full stop, so the reasons are written without one.
    auto refused = [&](const QString &why) {
        return QueryStatement{
            {}, QStringLiteral("The query \"%1\" cannot run: %2.").arg(header.name, why)};
    };
    // Has to come before the Builder is made, since that takes the view out of the optional.
    if (!view)
        return refused(QStringLiteral("its template's view \"%1\" is not a view of this "
                                      "database")
                           .arg(header.queryName));
    Builder b(*view, header.queryName);
    QString sql;
    if (!displayFields.isEmpty()) {
        // The key column first, then the display columns in their order.
        sql =
            QStringLiteral("SELECT  ") + b.column(header.idField, QStringLiteral("the key column"));
        for (const QString &field : displayFields)
            sql += QStringLiteral(", ") + b.column(field, QStringLiteral("the display column"));
    } else {
        // The key column is already among all the view's columns, so column() is called only to
        // record the refusal when the view lacks it.
        if (view->columnOf(header.idField) < 0)
            b.column(header.idField, QStringLiteral("the key column"));
        QStringList all;
        for (const ViewColumn &c : view->columns)
            all.append(sql::identifier(c.name));
        sql = QStringLiteral("SELECT ") + all.join(QStringLiteral(", "));
    }
    // A refused column leaves a gap in the list built above, so the text is given up before more
    // is added.
    if (b.failed())
        return refused(b.refusal());
    sql += QStringLiteral(" FROM ") + sql::identifier(view->name);
    const QString where = b.where(rows);
    if (b.failed())
        return refused(b.refusal());
    return {sql + where, {}};
}

// The match is exact, letter case included: "Orders" finds frmOrder, while "orders" finds nothing
// and gives an empty name.
QString entryFormOf(const QString &group)
{
    static const QList<QPair<QString, QString>> forms = {
        {QStringLiteral("Donor"), QStringLiteral("frmDonor")},
        {QStringLiteral("Agency"), QStringLiteral("frmAgency")},
        {QStringLiteral("Product"), QStringLiteral("frmProduct")},
        {QStringLiteral("Grant"), QStringLiteral("frmGrant")},
        {QStringLiteral("Receipt"), QStringLiteral("frmReceipt")},
        {QStringLiteral("FBBom"), QStringLiteral("frmBOM")},
        // The menu names the limits group "Limits", the form table "Limit".
        {QStringLiteral("Limit"), QStringLiteral("frmLimit")},
        {QStringLiteral("Limits"), QStringLiteral("frmLimit")},
        {QStringLiteral("Orders"), QStringLiteral("frmOrder")},
        {QStringLiteral("FBOrders"), QStringLiteral("frmFBO")},
    };
    for (const auto &[name, form] : forms)
        if (name == group)
            return form;
    return {};
}

} // namespace quiv::desk::queries
