#include "desk/queries/QueryFieldsLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "desk/queries/QueryDetLogic.h"
#include "desk/shell/MenuCommands.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

namespace quiv::desk::queries {
namespace {

const QString kTitle = QStringLiteral("Query Fields");

QueryRow range(const QString &column, const char *type, const char *op, const QString &value)
{
    QueryRow r;
    r.recordType = kRange;
    r.field = column;
    r.fieldType = QLatin1String(type);
    r.queryOperator = QLatin1String(op);
    r.value = value;
    r.andOr = QStringLiteral("AND");
    return r;
}

} // namespace

QueryFieldsLogic::QueryFieldsLogic(UserQueryServices services) : m_s(std::move(services)) {}

long QueryFieldsLogic::userQueryID() const
{
    bool ok = false;
    const long id = m_userQuery.mid(MenuCommands::kUserQueryPrefix.size()).toLong(&ok);
    return ok ? id : 0;
}

bool QueryFieldsLogic::load()
{
    m_okPaintQuery = false;
    m_rows.clear();
    PgConnection &conn = m_s.conn();
    const std::optional<QueryHeader> header = readTemplateOf(conn, userQueryID());
    if (!header) {
        m_s.dlg().inform(QStringLiteral("This query no longer exists."), kTitle,
                         Dialogs::Icon::Warning);
        return false;
    }
    const std::optional<QueryView> view = readView(conn, header->queryName);
    if (!view) {
        m_s.dlg().inform(QStringLiteral("The view \"%1\" of this query's template cannot be "
                                        "found.")
                             .arg(header->queryName),
                         kTitle, Dialogs::Icon::Warning);
        return false;
    }
    QList<int> shown;
    for (const QString &field : readDisplayFields(conn, header->userQueryID))
        shown.append(view->columnOf(field));

    for (int c = 1; c < view->columns.size(); ++c) {
        FieldsRow row;
        row.column = offeredName(view->columns[c]);
        row.display = shown.contains(c);
        const std::optional<QString> combo = templateDetail(conn, header->templateID, row.column);
        if (combo && combo->trimmed().toUpper().startsWith(QLatin1String("SELECT"))) {
            row.controls = FieldsRow::DataLists;
            try {
                const Recordset r = readOnly(conn, *combo, m_s.timeoutSeconds);
                const int listField = r.fieldIndex(QStringLiteral("ListField"));
                for (int i = 0; listField >= 0 && i < r.RecordCount(); ++i)
                    row.items.append(r.value(i, listField).toString());
            } catch (const DataServerError &e) {
                // The lists stay empty; the other rows are all there.
                m_s.dlg().inform(QStringLiteral("The list of \"%1\" cannot be read: %2")
                                     .arg(row.column, e.description()),
                                 kTitle, Dialogs::Icon::Warning);
            }
        } else if (combo) {
            row.controls = FieldsRow::Choice;
            row.items = QueryDetLogic::fixedListItems(*combo);
        } else if (view->columns[c].kind == ColumnKind::Bool) {
            row.controls = FieldsRow::Choice;
            row.items = {QStringLiteral("True"), QStringLiteral("False")};
        } else if (view->columns[c].kind == ColumnKind::Date) {
            row.controls = FieldsRow::DatePickers;
        }
        m_rows.append(row);
    }
    fillStored(*view);
    return true;
}

void QueryFieldsLogic::fillStored(const QueryView &view)
{
    for (const QueryRow &stored : readRows(m_s.conn(), userQueryID(), kRange)) {
        // Ranges of a column the view no longer has are not shown, and go at "&OK".
        const int c = view.columnOf(stored.field);
        if (c < 1)
            continue;
        FieldsRow &row = m_rows[c - 1];
        const QString type = stored.fieldType.toUpper();
        const QString &op = stored.queryOperator;
        const QString value = stored.value.toString();
        if (type == QLatin1String("TEXT")) {
            // "=" fills every control of the row: a choice, or both ends of a range, so that
            // "&OK" writes the one value it stood for again.
            const bool both = op == QLatin1String("=");
            if (both || op == QLatin1String(">="))
                row.from = value;
            if ((both && row.controls != FieldsRow::Choice) || op == QLatin1String("<="))
                row.to = value;
        } else if (type == QLatin1String("DATE")) {
            const std::optional<QDateTime> at = readStoredDate(value);
            if (op == QLatin1String(">="))
                row.fromDate = at;
            else if (op == QLatin1String("<="))
                row.toDate = at;
        } else if (type == QLatin1String("BOOL")) {
            row.from =
                value == QLatin1String("0") ? QStringLiteral("False") : QStringLiteral("True");
        }
    }
}

void QueryFieldsLogic::setEntry(int index, const FieldsRow &entry)
{
    if (index < 0 || index >= m_rows.size())
        return;
    FieldsRow &row = m_rows[index];
    row.display = entry.display;
    row.from = entry.from;
    row.to = entry.to;
    row.fromDate = entry.fromDate;
    row.toDate = entry.toDate;
}

QStringList QueryFieldsLogic::displayFieldsOf(const QList<FieldsRow> &rows)
{
    QStringList fields;
    for (const FieldsRow &row : rows)
        if (row.display)
            fields.append(row.column);
    return fields;
}

QList<QueryRow> QueryFieldsLogic::rangesOf(const QList<FieldsRow> &rows)
{
    QList<QueryRow> ranges;
    for (const FieldsRow &row : rows) {
        switch (row.controls) {
        case FieldsRow::TextBoxes:
            // Blanks alone are no value; a value is kept with its blanks.
            if (!row.from.trimmed().isEmpty())
                ranges.append(range(row.column, "TEXT", ">=", row.from));
            if (!row.to.trimmed().isEmpty())
                ranges.append(range(row.column, "TEXT", "<=", row.to));
            break;
        case FieldsRow::DataLists:
            if (!row.from.isEmpty())
                ranges.append(range(row.column, "TEXT", ">=", row.from));
            if (!row.to.isEmpty())
                ranges.append(range(row.column, "TEXT", "<=", row.to));
            break;
        case FieldsRow::DatePickers:
            if (row.fromDate)
                ranges.append(range(row.column, "DATE", ">=", text::isoDateAndTime(*row.fromDate)));
            if (row.toDate)
                ranges.append(range(row.column, "DATE", "<=", text::isoDateAndTime(*row.toDate)));
            break;
        case FieldsRow::Choice:
            if (row.from == QLatin1String("True") || row.from == QLatin1String("False"))
                ranges.append(range(row.column, "BOOL", "=",
                                    row.from == QLatin1String("True") ? QStringLiteral("1")
                                                                      : QStringLiteral("0")));
            else if (!row.from.isEmpty())
                ranges.append(range(row.column, "TEXT", "=", row.from));
            break;
        }
    }
    return ranges;
}

bool QueryFieldsLogic::ok()
{
    try {
        replaceFieldsAndRanges(m_s.conn(), userQueryID(), displayFieldsOf(m_rows),
                               rangesOf(m_rows));
    } catch (const DataServerError &e) {
        showError(m_s.dlg(), e, Dialogs::Icon::Critical, kTitle);
        return false;
    }
    m_okPaintQuery = true;
    return true;
}

} // namespace quiv::desk::queries
