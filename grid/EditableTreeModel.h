#pragma once

#include "dataserver/DataServerError.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "grid/ShapeCommand.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace quiv {
class PgConnection;
struct ColumnInfo;
} // namespace quiv

namespace quiv::grid {

// A named list kept by the grid: each item a stored value with an optional shown text.
struct ValueListItem
{
    Variant value;
    QString display; // empty: the value's own text is shown
    QString text() const { return display.isEmpty() ? value.toString() : display; }
};

struct ValueList
{
    QList<ValueListItem> items;
    // The shown text of the item whose stored value equals the value; empty when none does.
    QString textOf(const Variant &value) const;
    // The item whose shown text (or stored value) equals the text, letter case ignored; -1 when
    // none does.
    int find(const QString &text) const;
    // The item a text typed into a list-only cell means, letter case ignored: the item of that
    // text or stored value, else the one whose code ("2" of "2 Purchased") or words
    // ("Purchased") it is, else the only one whose text or words begin with it; -1 when none
    // or several do.
    int choose(const QString &text) const;
    // The items' texts for a message: "1 Donated, 2 Purchased, 3 Federal-USDA".
    QString choices() const;
};

// How a cell with a value list is edited: a drop-down also takes typed text, a drop-down list
// only its items.
enum class ColumnStyle { Edit, DropDown, DropDownList };

// One column of a band: a column of the band's select, or an unbound one added afterwards.
struct BandColumn
{
    QString key;     // the column's name as spelled (aliases as written)
    QString caption; // header text
    bool hidden = false;
    bool locked = false;
    int width = -1; // pixels; -1 sizes to the contents
    ColumnStyle style = ColumnStyle::Edit;
    QString valueList; // key of a list of the grid; empty when none
    Recordset::FieldKind kind = Recordset::FieldKind::String;
    bool flag = false;     // a 0/1 column, shown as a check box
    bool currency = false; // money: shown as $#,##0.00 (see setMoneyDecimals)
    bool weight = false;   // pounds: shown as #,##0.00
    bool count = false;    // cases, units: shown as #,##0
    bool trim = false;     // typed text is kept without the blanks around it
    bool bound = true;
    unsigned int typeOid = 0; // of the database column; 0 for an unbound column
    int typmod = -1;
    // Where the value is written: the attribute of the band's table, 0 when it is not written
    // (unbound, computed, or from another table of a join).
    int attribute = 0;
};

// The editable, two-level grid data of the setup windows: a band per level of a shaped record
// source, the child rows of each parent row under it, with pending edits per row that are
// written back to the band's table one row at a time, as a bound data control writes them.
//
// The row under edit, the active row and the selection are kept here, so that the window's logic
// runs without widgets; a view follows them. Under each parent row, when there is a child band,
// the first child is a header line that shows the child band's captions.
class EditableTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role {
        RawRole = Qt::UserRole + 1, // the value itself (a Variant in a QVariant)
        HeaderLineRole,             // true on a child band's header line
        ValueListRole,              // QStringList of the shown texts of the cell's list
        StyleRole,                  // int(ColumnStyle) of the cell's column
        BandRole,                   // the band of the row
        ListItemRole,               // setData: the n-th item of the cell's list was chosen
    };

    // Questions the owner answers while rows change. Each may be left empty.
    struct Hooks
    {
        // A cell's new value is about to be accepted; false keeps the old value.
        std::function<bool(const QModelIndex &row, const QString &key, const Variant &value)>
            beforeCellUpdate;
        // A row's pending changes are about to be written.
        std::function<void(const QModelIndex &row)> beforeRowUpdate;
        // A new row has been added (not written yet).
        std::function<void(const QModelIndex &row)> afterRowInsert;
        // Writes a row in the owner's own unit of work: the owner takes the locks and re-reads
        // what the row depends on, then calls `write` (false when the row's statement failed,
        // with lastError() set), and returns false to leave the row unwritten and pending. A
        // run given up and run again writes the row afresh.
        std::function<bool(const QModelIndex &row, const std::function<bool()> &write)> rowWrite;
        // A row has been written.
        std::function<void(const QModelIndex &row)> afterRowUpdate;
        // A value on its way to a cell (not Null): may replace the text the grid would show.
        std::function<QString(const BandColumn &column, const Variant &value, const QString &text)>
            shownText;
    };

    explicit EditableTreeModel(QObject *parent = nullptr);
    ~EditableTreeModel() override;

    void setConnection(PgConnection *connection) { m_conn = connection; }
    PgConnection *connection() const { return m_conn; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // Names of columns as they are to be spelled: the database folds unquoted names to lower
    // case, the captions take the spelling from here (keys in lower case).
    void setSpelling(QHash<QString, QString> spelling) { m_spelling = std::move(spelling); }
    // Decimals of the money columns' text: 2, or 3 where rates per pound are kept.
    void setMoneyDecimals(int decimals) { m_moneyDecimals = decimals; }

    // Reads the rows of a select or a two-level shape; raises DataServerError. An empty source
    // leaves the grid without bands.
    void bind(const QString &source);
    // Reads the rows again with the same source and columns, keeping expanded rows open and
    // the active row where it can; raises DataServerError.
    void requery();
    bool isBound() const { return !m_bands.empty(); }

    // ---- columns
    int bandCount() const { return int(m_bands.size()); }
    int columnCount(int band) const;
    // Column index by key (letter case ignored), -1 when the band has none.
    int columnIndex(int band, const QString &key) const;
    const BandColumn *column(int band, const QString &key) const;
    BandColumn *column(int band, const QString &key);
    BandColumn *columnAt(int band, int index);
    QString columnKey(int band, int index) const;
    // Changes of the column settings (hidden, caption, width, style, list). Each does nothing
    // when the band or the column is unknown.
    void setColumnHidden(int band, const QString &key, bool hidden);
    void setColumnCaption(int band, const QString &key, const QString &caption);
    void setColumnWidth(int band, const QString &key, int pixels);
    void setColumnStyle(int band, const QString &key, ColumnStyle style);
    void setColumnValueList(int band, const QString &key, const QString &list);
    void setColumnLocked(int band, const QString &key, bool locked);
    void setColumnTrimmed(int band, const QString &key, bool trimmed);
    // Adds an unbound column at the end of the band; returns its index (the existing one when
    // the key is taken).
    int addUnboundColumn(int band, const QString &key, const QString &caption);
    // Columns of a band that a view shows, in order.
    const QList<int> &visibleColumns(int band) const;
    // The display order of a band's columns: the named ones first, in this order, then the rest
    // in their own order. A new binding starts from the select's order again.
    void setColumnOrder(int band, const QStringList &keys);
    // Keys of a band's columns in display order (hidden ones included).
    QStringList columnOrder(int band) const;
    // Sorts the rows of a band (under each parent for band 1) by a column's values, Nulls first;
    // an empty key leaves the order as it is. Kept until the next binding or reading.
    void sortRows(int band, const QString &key, bool descending);
    QString sortColumn(int band) const;
    bool sortDescending(int band) const;

    // ---- value lists
    void setValueList(const QString &name, const ValueList &list);
    void removeValueList(const QString &name);
    bool hasValueList(const QString &name) const { return m_lists.contains(name); }
    const ValueList *valueList(const QString &name) const;

    // ---- rows
    int bandOf(const QModelIndex &row) const;
    bool isHeaderLine(const QModelIndex &index) const;
    // The parent row of a child row; invalid for a parent row.
    QModelIndex parentRow(const QModelIndex &row) const;
    int topRowCount() const;
    QModelIndex topRow(int n) const;
    // Data rows of a parent row (the header line left out).
    int childRowCount(const QModelIndex &parentRow) const;
    QModelIndex childRow(const QModelIndex &parentRow, int n) const;
    // Every data row, parents followed by their children.
    QList<QModelIndex> allRows() const;
    // Another row of the row's band (under the same parent row in a child band) whose value in
    // the column is the text, blanks around it and letter case ignored; invalid when none is.
    QModelIndex otherRowWith(const QModelIndex &row, const QString &key, const QString &text) const;

    // The current (pending) value of a cell; Null when the row or the column is unknown.
    Variant value(const QModelIndex &row, const QString &key) const;
    // The value as last read or written; Empty for a row not written yet.
    Variant storedValue(const QModelIndex &row, const QString &key) const;
    // The shown text (value list text, currency format).
    QString text(const QModelIndex &row, const QString &key) const;
    // A user's edit: the beforeCellUpdate hook may refuse it (false then). A text the hook lets
    // through that is not a number the column can hold is refused, with valueRefused (dataError
    // when nothing listens to that).
    bool editValue(const QModelIndex &row, const QString &key, const Variant &value);
    // A change made by the program: no hook; an unbound column's value never makes the row
    // pending.
    void setValue(const QModelIndex &row, const QString &key, const Variant &value);
    // A value the database holds already (written by a statement of the program's own): the
    // cell shows it and the row does not become pending.
    void setStoredValue(const QModelIndex &row, const QString &key, const Variant &value);
    bool isNewRow(const QModelIndex &row) const;
    // A new row that nobody wrote into: a write drops it.
    bool isBlankNewRow(const QModelIndex &row) const;
    bool isPending(const QModelIndex &row) const;

    // Writes a row's pending changes (an insert for a new row); true when nothing was pending
    // or the write succeeded. A refused write sets the error text and emits dataError.
    bool updateRow(const QModelIndex &row);
    // Whether a column is changed in the row's pending edits (every written column of a new row).
    bool isChanged(const QModelIndex &row, const QString &key) const;
    // Drops a row's pending changes; a new row goes away.
    void cancelRowUpdate(const QModelIndex &row);
    // A new row at the end of band 0, or of band 1 under a parent row; its relation columns
    // take the parent's values. Invalid when the band does not exist or the parent is missing.
    QModelIndex addRow(int band, const QModelIndex &parentRow = {});
    // Deletes a stored row from its table (and from the grid) or drops a new one; false with
    // dataError on a failure.
    bool deleteRow(const QModelIndex &row);
    // The last refusal as the user is told it (never the server's own text), and its kind.
    QString lastError() const { return m_lastError; }
    ErrorKind lastErrorKind() const { return m_lastErrorKind; }
    // While rows are inserted, removed or read again: a view's cursor that moves meanwhile
    // follows the model, it does not leave a row.
    bool isChangingRows() const { return m_changing > 0; }

    // "Already on File!" for the values that another row holds (shown texts).
    static QString duplicateMessage(const QStringList &values);
    // Whether a text is a number a cell of the column takes; the message that refuses it when
    // it is not (empty when it is).
    QString numberRefusal(const BandColumn &column, const QString &text) const;

    // ---- cursor: the active row and cell, the selected rows, expanded parents
    QModelIndex activeRow() const;
    void setActiveRow(const QModelIndex &row);
    QString activeColumn() const { return m_activeColumn; }
    void setActiveColumn(const QString &key) { m_activeColumn = key; }
    QList<QModelIndex> selectedRows() const;
    void setSelectedRows(const QList<QModelIndex> &rows);
    // The row type-ahead found: yellow until another row becomes active.
    void setMarkedRow(const QModelIndex &row);
    QModelIndex markedRow() const;
    bool isExpanded(const QModelIndex &parentRow) const;
    void setExpanded(const QModelIndex &parentRow, bool expanded);
    void expandAll();
    void collapseAll();

    // The index of a row for a view column (0 for the row itself).
    QModelIndex cellIndex(const QModelIndex &row, const QString &key) const;
    // The column key a view column shows on a row.
    QString keyAt(const QModelIndex &index) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The shown text of a value in a column (list text, currency format, flag as is).
    QString displayText(int band, int column, const Variant &value) const;

signals:
    // A write or deletion was refused; the text tells the user why, in plain words.
    void dataError(const QString &message);
    // A typed value was refused before it reached the cell (not a number the column holds).
    void valueRefused(const QString &message);
    // The view is to follow these.
    void activeRowChanged(const QModelIndex &row);
    void expansionChanged(const QModelIndex &parentRow, bool expanded);
    // Columns were shown, hidden, captioned or sized.
    void columnsChanged();

private:
    struct Row;
    struct Band;

    Row *rowOf(const QModelIndex &index) const;
    QModelIndex indexOf(const Row *row, int column = 0) const;
    int positionOf(const Row *row) const;
    void describeBand(Band &band, const Recordset &rs, const QList<ColumnInfo> &info);
    void loadRows(std::vector<std::unique_ptr<Row>> &top);
    void rebuildVisible();
    void columnsReset();
    Variant converted(const BandColumn &c, const Variant &v) const;
    bool writeRow(Row *row);
    void fillRelation(Row *child) const;
    QString relationKey(const Row *row, int band) const;
    void setError(const QString &message, ErrorKind kind = ErrorKind::Statement);
    // The user's words for a failed write or deletion of the row.
    QString refusalText(const DataServerError &e, const Row *row);
    // The shown values of the row in the unique key that a change of the row broke.
    QStringList uniqueValues(const Row *row);
    // Removes a row from its list, between the notices to the views.
    void removeRow(Row *row);

    PgConnection *m_conn = nullptr;
    Hooks m_hooks;
    QHash<QString, QString> m_spelling;
    int m_moneyDecimals = 2;
    QString m_source;
    ShapeCommand m_shape;
    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<std::unique_ptr<Row>> m_rows;
    QMap<QString, ValueList> m_lists;
    Row *m_active = nullptr;
    QString m_activeColumn;
    QList<Row *> m_selected;
    Row *m_marked = nullptr;
    QString m_lastError;
    ErrorKind m_lastErrorKind = ErrorKind::Statement;
    int m_changing = 0;
};

} // namespace quiv::grid
