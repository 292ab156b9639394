#pragma once

#include "desk/queries/UserQueryQueries.h"
#include "desk/queries/UserQueryServices.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace quiv::desk::queries {

// The cells of a row of the setup window's conditions list that the editor reads.
struct ConditionCells
{
    QString open;
    QString close;
    QString field;
    QString andOr;
    QString fieldType;
    QString queryOperator;
    QString value;
};

// The condition editor without its widgets: the columns of the query's view with the tab and
// entries each one proposes, and Save of a new or a changed condition.
class QueryDetLogic
{
public:
    enum Tab { TextTab = 0, DateTab = 1, BoolTab = 2, ListTab = 3 };

    explicit QueryDetLogic(UserQueryServices services);

    // The condition to edit, as the opener passes it (PassUserQueryID, PassSectionID,
    // PassSelectedRow): the query's key and, for a change, the condition's section and the cells
    // of its row in the setup window; section 0 is a new condition.
    void open(long userQueryID, long sectionID = 0,
              std::optional<ConditionCells> selectedRow = std::nullopt);
    long userQueryID() const { return m_userQueryID; }
    // The condition's section: after a new condition's save, the one it was written under.
    long sectionID() const { return m_sectionID; }
    const std::optional<ConditionCells> &selectedRow() const { return m_selectedRow; }

    // Reads the query's view: false when the query, its template or its view is gone (nothing
    // is offered then). A new condition drops any row left from an earlier opening.
    bool load();
    // The view's columns but its first, by the names the editor offers and stores.
    const QStringList &columns() const { return m_columns; }
    bool isChange() const { return m_selectedRow.has_value(); }
    // A change whose column the view no longer has: Save refuses it.
    bool columnMissing() const;

    // What choosing a column proposes: the List tab with its entries for a column of the
    // template's pick lists (a fixed list, or a statement's values read under the user-query
    // frame), else the tab of the column's type.
    struct ColumnChoice
    {
        Tab tab = TextTab;
        bool fixedList = false;
        QStringList items;
    };
    std::optional<ColumnChoice> chooseColumn(const QString &column);

    // What Save writes: the controls of the window.
    struct Entry
    {
        QString openParen;
        QString closeParen;
        QString column;
        bool andChosen = true;
        Tab tab = TextTab;
        QString queryOperator;     // of the tab shown; the True False tab has none
        QString text;              // Text tab
        QDate date;                // Date tab
        std::optional<bool> truth; // True False tab: none chosen writes "0"
        QString listText;          // the visible list of the List tab
    };
    static QueryRow rowOf(const Entry &entry);
    // Writes the condition: true when written (the window closes), false after a message.
    bool save(const Entry &entry);

    // The entries of a fixed pick list ("LIST a|b"): from the sixth character on, cut at "|".
    static QStringList fixedListItems(const QString &comboValue);

private:
    UserQueryServices m_s;
    long m_userQueryID = 0;
    long m_sectionID = 0;
    std::optional<ConditionCells> m_selectedRow;
    std::optional<QueryHeader> m_header;
    std::optional<QueryView> m_view;
    QStringList m_columns;
};

// The name a view column is offered and stored under: as the tables spell it.
QString offeredName(const ViewColumn &column);

} // namespace quiv::desk::queries
