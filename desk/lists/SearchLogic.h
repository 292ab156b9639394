#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/Services.h"
#include "grid/RecordsetModel.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <array>
#include <functional>

class QWidget;

namespace quiv::desk {
class FormRegistry;
struct OpenRequest;
namespace common {
class ClientContext;
}
} // namespace quiv::desk

namespace quiv::desk::lists {

// What a list window needs of the program beyond the common services.
struct SearchServices : common::Services
{
    // The main window's status band: only Setup_Grid writes it.
    std::function<void(const QString &text)> status;
    // gSelectedID: the key of the row under the pointer, for the context commands.
    std::function<void(long key)> selectedID;
    // LetsPopUpMenu of the main window with the list key; empty: no context menu yet.
    std::function<void(const QString &context)> popUpMenu;
    // Shows an entry form the list opened: in the main window, or as a modal window.
    std::function<void(QWidget *form, bool modal)> showForm;
    // UseBarcode of the settings row: new receipts are entered as pre-receipts.
    bool useBarcode = false;
    // Folder of the layout files; empty: the user folder.
    QString layoutFolder;
};

// The list window's services in the running client: the context's, with the main window's
// hooks.
SearchServices searchServices(common::ClientContext &context);

// The record an opener of a list names for it to start on (PassSelected); 0 when it names none.
long requestedKey(const OpenRequest &request);

// The rows of a list window as its logic walks them, in view order.
class SearchRows;

// What a grid's Ctrl+F remembers: the text last asked for and the text of the previous find.
struct GridFind
{
    QString findText;
    QString previousFind;
};
// Ctrl+F on a grid: asks "Find What?" and marks the next row with a cell (hidden ones too) that
// contains the text, letter case ignored; a new text starts at the first row, the same text
// after the active one; at the end offers to start from the top.
void findInRows(Dialogs &dialogs, SearchRows &rows, const QString &title, GridFind &state);

class SearchRows
{
public:
    virtual ~SearchRows() = default;
    // Rows there are; the rows still arriving are waited for first.
    virtual int allRows() = 0;
    virtual int columnCount() const = 0;
    // -1 when the band of the row has no such column (letter case ignored).
    virtual int columnOf(const QString &key, int band = 0) const = 0;
    virtual Variant value(int row, int column) const = 0;
    virtual QString text(int row, int column) const = 0;
    virtual Recordset::FieldKind kind(int column) const = 0;
    // 0 for a top-level row, 1 for a row of the first child band.
    virtual int band(int row) const = 0;
    virtual int activeRow() const = 0;
    // The active row, marked yellow until it is left.
    virtual void activateAndMark(int row) = 0;
    virtual void focus() = 0;
    // Sets a cell the list may change (the check column); rows that cannot are left alone.
    virtual void setValue(int /*row*/, int /*column*/, const Variant & /*value*/) {}
    // Rows in the grid's selection, in view order.
    virtual QList<int> selectedRows() const { return {}; }
};

// Key of the check column of the batch lists: a ticked row is one the list's action processes.
inline const QString kExtraColumn = QStringLiteral("ExtraColumn");

// A row open decided: which form to open with what, or what to tell the user.
struct RowOpenPlan
{
    enum Kind { Nothing, Open, Notice } kind = Nothing;
    QString form;
    Variant selected;
    QVariantMap pass; // the further Pass properties, in the order the form takes them
    bool modal = false;
    bool generic = false; // the list's own entry form, with PassSelectedRow and PassParent
    QString notice;
};

// What a list window shows, filled in by whatever opens it: the list name (which also routes its
// buttons and row opens), up to four statements with their captions, the key column, the
// connection and the entry form of its rows.
struct ListProperties
{
    QString PassName;
    std::array<QString, 4> PassSQL;
    std::array<QString, 4> PassCAP;
    QString PassColID;
    QString PassConnect;
    QString PassForm;  // entry form of the rows and of a new record, by registered name
    QString PassForm1; // kept only
    // Tables the list reads that its statements do not name (through a function or a view):
    // a change to one of them reads the rows again, as a change to a named table does.
    QStringList followTables;
    // The column shown right after the record's reference while the user has no layout of the
    // list: the name a clerk looks for, in view when a wide list opens.
    QString leadColumn;
};

// The logic of the standard list window, without widgets: the list protocol, the query shown,
// layout file names, the find command, row open and the buttons.
class SearchLogic
{
public:
    explicit SearchLogic(SearchServices services);

    // What the list shows, set whole by what opens it.
    const ListProperties &list() const { return m_list; }
    void setList(ListProperties list) { m_list = std::move(list); }
    // One property alone, the others kept: the list goes on under another name, reads through
    // another connection, or shows a fresh statement of query `index`.
    void setPassName(const QString &name) { m_list.PassName = name; }
    void setPassConnect(const QString &connect) { m_list.PassConnect = connect; }
    void setPassSQL(int index, const QString &sql) { m_list.PassSQL[size_t(index)] = sql; }

    int queryIndex() const { return m_query; }
    void setQueryIndex(int index) { m_query = index; }
    QString currentSQL() const { return m_list.PassSQL[size_t(m_query)]; }
    QString currentCaption() const { return m_list.PassCAP[size_t(m_query)]; }
    const SearchServices &services() const { return m_s; }

    // The tables a statement names, in lower case: every name beginning "tbl" (a column's
    // table prefix counts too: a table too many costs one read of the list, a table too few a
    // stale list).
    static QSet<QString> tablesNamed(const QString &statement);
    // Whether changes to `tables` (lower case) touch the rows of `statement` of this list.
    bool follows(const QString &statement, const QSet<QString> &tables) const;

    // Layout base name from a caption: up to two characters before the first colon (the whole
    // caption when the colon stands first or second, or there is none), blanks removed.
    static QString Get_LayoutName(const QString &caption);
    // The layout file of a caption and query index; empty when there is no folder.
    QString layoutFilePath(const QString &caption, int query) const;
    // "n Records", written to the status band.
    static QString recordsText(int rows);
    void reportCount(int rows) const;
    // Whether the status band shows this list's count: no other list has told its own since.
    bool countShown() const;

    // Display format of a column by its type: dates as "MM/dd/yyyy" without their time of day,
    // except the change and audit times, which show date and time in full; money, flags and
    // the rest as every grid shows them.
    static grid::DisplayFormat formatFor(Recordset::FieldKind kind, const QString &key);
    // Whether a column is a key column the list hides: its caption ends in the letters "id" in
    // any case ("Paid" too), except "Pallet ID" written exactly so.
    static bool isHiddenIdCaption(const QString &caption);

    // Ctrl+F: asks for the text and marks the next row with a cell (hidden ones too) that
    // contains it, letter case ignored; at the end offers to start from the top.
    void find(SearchRows &rows, const QString &title);

    // The row is now the active one: remembers it and its key, tells the selected-record key.
    void rowActivated(SearchRows &rows, int row);
    int rememberedRow() const { return m_row; }
    // What opening a row does (double click, Enter).
    RowOpenPlan planRowOpen(const SearchRows &rows, int row) const;
    // Opens it; `list` is the window handed as PassParent.
    void openRow(SearchRows &rows, QWidget *list);

    // Button 4: the open verb of a new record; empty after a refusal told to the user.
    QString newRecordVerb() const;
    void newRecord(SearchRows &rows, QWidget *list);

    // The batch action key of a button of this list, empty when the button shows a query.
    QString batchAction(int button) const;
    // Whether the list closes after its batch routine ran (`done`: the routine returned true).
    bool batchClosesList(int button, bool done) const;
    // Actions the list window does itself (ticks, pickup date, show all), not a batch routine.
    static bool isOwnAction(const QString &action);

    // Ticks or unticks the check column of every top-level row (of the given rows when `only`
    // is set); false when the list has no check column.
    static bool setChecks(SearchRows &rows, bool checked, const QList<int> *only = nullptr);
    // The rows whose check column is ticked, top-level rows in view order.
    static QList<int> checkedRows(SearchRows &rows);
    // The "Replenish" list: every row's tick from its "Selected" column ("Y").
    static void checksFromSelected(SearchRows &rows);

    // Asks for a pickup date; an invalid date in `date` after a refusal that was told (and
    // also when the user cancels).
    QDate askPickupDate(const QString &title) const;
    // A day as the user typed it (text::readDate, without a time of day); invalid when refused.
    static QDate parseDate(const QString &text);
    // The statement with its pickup-date limit replaced by the date: at the end of that day
    // when `endOfDay`; empty when the statement has no such limit.
    static QString withPickupLimit(const QString &sql, const QDate &date, bool endOfDay);

protected:
    // A row open of a list without an entry form is told (the interop window), not passed over.
    bool m_tellNoForm = false;

private:
    void execute(const RowOpenPlan &plan, SearchRows &rows, QWidget *list);

    SearchServices m_s;
    ListProperties m_list;
    int m_query = 0;
    int m_row = -1;
    GridFind m_find;
    // Tells the lists apart at the status band.
    quint64 m_bandKey;
};

} // namespace quiv::desk::lists
