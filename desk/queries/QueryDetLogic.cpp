#include "desk/queries/QueryDetLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "grid/ColumnCaptions.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

namespace quiv::desk::queries {
namespace {

const QString kTitle = QStringLiteral("Query Conditions");

const char *const kFieldTypes[] = {"TEXT", "DATE", "BOOL", "LIST"};

} // namespace

QString offeredName(const ViewColumn &column) { return grid::columnCaption(column.name); }

QueryDetLogic::QueryDetLogic(UserQueryServices services) : m_s(std::move(services)) {}

void QueryDetLogic::open(long userQueryID, long sectionID,
                         std::optional<ConditionCells> selectedRow)
{
    m_userQueryID = userQueryID;
    m_sectionID = sectionID;
    m_selectedRow = std::move(selectedRow);
}

bool QueryDetLogic::load()
{
    if (m_sectionID == 0)
        m_selectedRow.reset();
    m_columns.clear();
    m_view.reset();
    m_header = readTemplateOf(m_s.conn(), m_userQueryID);
    if (!m_header)
        return false;
    m_view = readView(m_s.conn(), m_header->queryName);
    if (!m_view)
        return false;
    for (int i = 1; i < m_view->columns.size(); ++i)
        m_columns.append(offeredName(m_view->columns[i]));
    return true;
}

bool QueryDetLogic::columnMissing() const
{
    if (!isChange())
        return false;
    const int c = m_view ? m_view->columnOf(m_selectedRow->field) : -1;
    return c < 1; // the first column is never offered
}

std::optional<QueryDetLogic::ColumnChoice> QueryDetLogic::chooseColumn(const QString &column)
{
    if (!m_view || column.isEmpty())
        return std::nullopt;
    const int c = m_view->columnOf(column);
    if (c < 0)
        return std::nullopt;
    ColumnChoice choice;
    const std::optional<QString> combo = templateDetail(m_s.conn(), m_header->templateID, column);
    if (!combo) {
        const ColumnKind kind = m_view->columns[c].kind;
        choice.tab = kind == ColumnKind::Bool   ? BoolTab
                     : kind == ColumnKind::Date ? DateTab
                                                : TextTab;
        return choice;
    }
    choice.tab = ListTab;
    if (combo->left(4) == QLatin1String("LIST")) {
        choice.fixedList = true;
        choice.items = fixedListItems(*combo);
        return choice;
    }
    try {
        const Recordset r = readOnly(m_s.conn(), *combo, m_s.timeoutSeconds);
        const int shown = r.fieldIndex(QStringLiteral("ListField"));
        for (int i = 0; shown >= 0 && i < r.RecordCount(); ++i)
            choice.items.append(r.value(i, shown).toString());
    } catch (const DataServerError &e) {
        // The list stays empty; the user may still type the value.
        m_s.dlg().inform(
            QStringLiteral("The list of \"%1\" cannot be read: %2").arg(column, e.description()),
            kTitle, Dialogs::Icon::Warning);
    }
    return choice;
}

QStringList QueryDetLogic::fixedListItems(const QString &comboValue)
{
    return comboValue.mid(5).split(QLatin1Char('|'));
}

QueryRow QueryDetLogic::rowOf(const Entry &e)
{
    QueryRow row;
    row.recordType = kCondition;
    row.field = e.column;
    row.fieldType = QLatin1String(kFieldTypes[e.tab]);
    row.openParen = e.openParen;
    row.closeParen = e.closeParen;
    row.andOr = e.andChosen ? QStringLiteral("AND") : QStringLiteral("OR");
    row.queryOperator = e.tab == BoolTab ? QStringLiteral("=") : e.queryOperator;
    switch (e.tab) {
    case TextTab:
        row.value = e.text;
        break;
    case DateTab:
        row.value = text::isoDate(e.date);
        break;
    case BoolTab:
        row.value = e.truth.value_or(false) ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case ListTab:
        row.value = e.listText;
        break;
    }
    return row;
}

bool QueryDetLogic::save(const Entry &entry)
{
    if (!m_view) {
        m_s.dlg().inform(QStringLiteral("The view of this query cannot be found, so no condition "
                                        "can be saved."),
                         kTitle, Dialogs::Icon::Warning);
        return false;
    }
    if (columnMissing()) {
        m_s.dlg().inform(QStringLiteral("The column \"%1\" of this condition is no longer in the "
                                        "query's view, so the condition cannot be changed. "
                                        "Delete it and add a new one.")
                             .arg(m_selectedRow->field),
                         kTitle, Dialogs::Icon::Warning);
        return false;
    }
    const QueryRow row = rowOf(entry);
    try {
        if (isChange())
            changeCondition(m_s.conn(), m_userQueryID, m_sectionID, row);
        else
            m_sectionID = addCondition(m_s.conn(), m_userQueryID, row);
        return true;
    } catch (const DataServerError &e) {
        showError(m_s.dlg(), e, Dialogs::Icon::Critical, kTitle);
        return false;
    }
}

} // namespace quiv::desk::queries
