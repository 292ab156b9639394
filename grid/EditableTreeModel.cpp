#include "grid/EditableTreeModel.h"

#include "grid/ColumnCaptions.h"
#include "grid/ColumnLook.h"
#include "grid/Spelling.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "platform/numbers/BoxNumber.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QMetaMethod>
#include <QPalette>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quiv::grid {

namespace {

// The source name put on the errors raised here.
const QString kSource = QStringLiteral("EditableGrid");

// Column keys and list entries are matched this way, so "QtyID" and "qtyid" name the same column.
bool sameText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A value as text for comparing relation columns (keys of citext columns ignore letter case).
QString keyText(const Variant &v)
{
    // Null and Empty share one marker character instead of an empty text, so a missing key stays
    // apart from a blank one and two missing keys still match.
    if (v.isNull() || v.isEmpty())
        return QStringLiteral("\x01");
    return v.toString().toLower();
}

// Decides whether an edit changes anything and whether a cell differs from its stored value. Null
// and Empty count as the same nothing; nothing and any real value differ.
bool sameValue(const Variant &a, const Variant &b)
{
    const bool aNone = a.isNull() || a.isEmpty();
    const bool bNone = b.isNull() || b.isEmpty();
    if (aNone || bNone)
        return aNone == bNone;
    if (a == b)
        return true;
    // Values of different types are the same when their texts are, such as a Long 5 and the text
    // "5". Unlike sameText(), this comparison heeds letter case, so correcting "smith" to "Smith"
    // is a change.
    return a.toString() == b.toString();
}

// Empty has no counterpart in SQL and goes out as NULL. The stored values of a new row start as
// Empty.
Variant sendable(const Variant &v) { return v.isEmpty() ? Variant::null() : v; }

} // namespace

// Gives an empty text when the list does not hold the value; displayText() takes that as the sign
// to show the value itself.
QString ValueList::textOf(const Variant &value) const
{
    if (value.isNull() || value.isEmpty())
        return {};
    // The exact pass runs over the whole list first, so that with keys "a" and "A" the value "A"
    // finds its own item and not the earlier one.
    for (const ValueListItem &item : items)
        if (sameValue(item.value, value))
            return item.text();
    // Keys of text columns ignore letter case, as the database compares them.
    for (const ValueListItem &item : items)
        if (sameText(item.value.toString(), value.toString()))
            return item.text();
    return {};
}

// Texts are tried before values over the whole list: a typed "2" that is one item's text and
// another item's value picks the first of these two. -1 when neither fits.
int ValueList::find(const QString &text) const
{
    for (int i = 0; i < items.size(); ++i)
        if (sameText(items[i].text(), text))
            return i;
    for (int i = 0; i < items.size(); ++i)
        if (sameText(items[i].value.toString(), text))
            return i;
    return -1;
}

namespace {

// The words of an item after its code: "Purchased" of "2 Purchased"; empty when the text is
// one word.
QString wordsAfterCode(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : t.mid(blank + 1).trimmed();
}

// The part before the first blank: "2" of "2 Purchased". One word has no code and gives an empty
// text, which choose() can't match because it looks only for text that is not empty.
QString codeOf(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : t.left(blank);
}

} // namespace

// Reads what a user typed into a list cell, from the strictest match to the loosest. With "1
// Donated" and "2 Purchased" in the list, "2" fits a code, "purchased" fits the words after it,
// and "pur" is the beginning of one item only.
int ValueList::choose(const QString &text) const
{
    const QString typed = text.trimmed();
    // Blank text has to leave here, since every text begins with an empty one and the last pass
    // would match each item.
    if (typed.isEmpty())
        return -1;
    if (const int exact = find(typed); exact >= 0)
        return exact;
    // A whole code or the whole words decide at once, and the first item wins; only beginnings
    // have to be unambiguous.
    for (int i = 0; i < items.size(); ++i)
        if (sameText(codeOf(items[i].text()), typed)
            || sameText(wordsAfterCode(items[i].text()), typed))
            return i;
    int found = -1;
    for (int i = 0; i < items.size(); ++i) {
        const QString shown = items[i].text();
        if (shown.startsWith(typed, Qt::CaseInsensitive)
            || wordsAfterCode(shown).startsWith(typed, Qt::CaseInsensitive)) {
            if (found >= 0)
                return -1; // more than one begins so: the user is to say which
            found = i;
        }
    }
    return found;
}

// The shown texts for the message that setData() sends when typed text fits no item.
QString ValueList::choices() const
{
    QStringList texts;
    for (const ValueListItem &item : items)
        texts.append(item.text());
    return texts.join(QStringLiteral(", "));
}

// One level of the grid: its select, its columns and the table its rows are written to. Plain
// column numbers here, in `visible` and `relation`, are positions in `columns`; attribute numbers
// are the table's own and a different count.
struct EditableTreeModel::Band
{
    QString sql;
    // The position of a column here is also its position in a Row's values, stored and changed
    // lists, so columns are added only together with those.
    QList<BandColumn> columns;
    QList<int> visible;
    // Zero when no column comes from a table; writeRow() and deleteRow() then refuse.
    unsigned int tableOid = 0;
    QString tableName;              // quoted, schema-qualified
    QHash<int, QString> attributes; // attribute number -> column name in the table
    // Left empty when a part of the key is not selected; rows are then found by the values of
    // their shown columns.
    QList<int> keyAttributes;       // the primary key, when the select holds all of it
    // Entry i of the parent band pairs with entry i of the child band.
    QList<int> relation;            // columns that relate the bands (in this band)
    QStringList order;              // display order chosen by the user (keys); empty: the select's
    QString sortKey;                // rows sorted by this column; empty: as read
    bool sortDescending = false;
    QList<QList<int>> uniqueKeys; // attribute numbers of the table's unique keys, once read
    // Stays false when reading the keys failed, so the next refused row tries again.
    bool uniqueKeysRead = false;
};

// A row of either band. Rows are held by unique_ptr, so their addresses survive sorting and the
// growth of the vectors; the internal pointers of indexes and the cursor pointers rely on that.
// The three lists run parallel to the band's columns.
struct EditableTreeModel::Row
{
    int band = 0;
    Row *parent = nullptr;
    QList<Variant> values;
    // The values as last read from or written to the database: the base for undo and for the WHERE
    // of an UPDATE or DELETE.
    QList<Variant> stored;
    // Marks the columns that the next write is to send.
    QList<bool> changed;
    bool isNew = false;
    bool touched = false; // a new row somebody wrote into
    bool expanded = false;
    std::vector<std::unique_ptr<Row>> children;

    // A new row is pending even when nobody wrote into it; updateRow() tells the two cases apart
    // by `touched`.
    bool pending() const
    {
        return isNew || std::find(changed.begin(), changed.end(), true) != changed.end();
    }
};

EditableTreeModel::EditableTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

EditableTreeModel::~EditableTreeModel() = default;

// ---- binding

void EditableTreeModel::bind(const QString &source)
{
    // m_changing counts the structural changes under way, so every way out of this method has to
    // bring it down again, which done() does.
    ++m_changing;
    beginResetModel();
    m_rows.clear();
    m_bands.clear();
    // These pointed into the rows just cleared.
    m_active = nullptr;
    m_marked = nullptr;
    m_selected.clear();
    m_activeColumn.clear();
    m_source = source;
    m_shape = ShapeCommand::parse(source);
    // The setup grid has two levels: deeper shapes are the lists' (BandTreeModel).
    if (!m_shape.isTwoLevel())
        m_shape = ShapeCommand();
    // Closes the reset on all three ways out: a blank source, a failure and success. Without it
    // the views would be left inside an unfinished reset.
    const auto done = [this] {
        endResetModel();
        --m_changing;
    };
    // A blank source unbinds the model: no bands, no rows, no error.
    if (source.trimmed().isEmpty()) {
        done();
        return;
    }
    try {
        m_shape.requireRunnable(source, m_conn != nullptr, kSource,
                                QStringLiteral("The record source"));
        for (const ShapeCommand::Band &b : m_shape.bands) {
            auto band = std::make_unique<Band>();
            band->sql = b.sql;
            QList<ColumnInfo> info;
            // LIMIT 0 brings the names, types and source tables of the columns without reading a
            // row.
            const Recordset described = m_conn->queryDescribed(
                QStringLiteral("SELECT * FROM (%1) AS quiv_band LIMIT 0").arg(b.sql), {}, info);
            describeBand(*band, described, info);
            m_bands.push_back(std::move(band));
        }
        if (m_bands.size() == 2) {
            // The names are resolved to column positions once. Both lists grow together, which
            // keeps the pairs aligned for relationKey() and fillRelation().
            for (const auto &[parentKey, childKey] : m_shape.relation) {
                const int p = columnIndex(0, parentKey);
                const int c = columnIndex(1, childKey);
                if (p < 0 || c < 0)
                    throw DataServerError(err::ItemNotFound, kSource,
                                          QStringLiteral("The relation names a column the "
                                                         "bands do not have: ")
                                              + parentKey + QStringLiteral(", ") + childKey);
                m_bands[0]->relation.append(p);
                m_bands[1]->relation.append(c);
            }
        }
        loadRows(m_rows);
        rebuildVisible();
    } catch (...) {
        // A failure part way leaves an empty model and not half a binding. The reset is closed
        // before the exception goes on, so the views are consistent when the caller handles it.
        m_rows.clear();
        m_bands.clear();
        done();
        throw;
    }
    done();
}

// Fills a band from its described select: which table it writes to, whether its key is complete,
// and for each column its spelling, its table column and the way its values are shown.
void EditableTreeModel::describeBand(Band &band, const Recordset &rs, const QList<ColumnInfo> &info)
{
    // PostgreSQL folds unquoted names to lower case, so the mixed-case spelling is taken from the
    // select's own text; m_spelling only fills in names the select does not give.
    QHash<QString, QString> spelling = spellingOf(band.sql);
    for (auto it = m_spelling.cbegin(); it != m_spelling.cend(); ++it)
        if (!spelling.contains(it.key()))
            spelling.insert(it.key(), it.value());

    // The table written is the one that gives the most columns (the first one on a tie).
    QHash<unsigned int, int> perTable;
    unsigned int table = 0;
    int best = 0;
    for (const ColumnInfo &ci : info)
        if (ci.tableOid)
            ++perTable[ci.tableOid];
    // Walking the columns in order with a strict comparison gives the first table on a tie. For a
    // select with four columns of one table and two of a joined one, the first is written and the
    // joined columns get no attribute, which makes them read-only in flags().
    for (const ColumnInfo &ci : info)
        if (ci.tableOid && perTable.value(ci.tableOid) > best) {
            best = perTable.value(ci.tableOid);
            table = ci.tableOid;
        }
    const PgConnection::TableInfo *written = nullptr;
    if (table) {
        written = &m_conn->tableInfo(table);
        band.tableOid = table;
        band.tableName = written->qualifiedName;
        for (auto it = written->columns.cbegin(); it != written->columns.cend(); ++it)
            band.attributes.insert(it.key(), it.value().name);
        // A key counts only when all its parts are selected. With one part of a two-column key
        // missing, the rest could fit several rows, so keyAttributes stays empty.
        bool complete = !written->primaryKey.isEmpty();
        for (int attribute : written->primaryKey) {
            bool found = false;
            for (const ColumnInfo &ci : info)
                found = found || (ci.tableOid == table && ci.tableColumn == attribute);
            complete = complete && found;
        }
        if (complete)
            band.keyAttributes = written->primaryKey;
    }

    for (int i = 0; i < rs.FieldCount(); ++i) {
        BandColumn c;
        const QString name = rs.FieldName(i);
        // Only a name all in lower case may have been folded, so only that is looked up; a name
        // that came back with capitals is already as written.
        c.key = (name == name.toLower()) ? spelling.value(name, name) : name;
        c.caption = c.key;
        c.kind = rs.fieldKind(i);
        const ColumnInfo &ci = info.value(i);
        // Columns of other tables and computed ones keep no attribute and are left out of every
        // INSERT and UPDATE. The test for a positive number also leaves out system columns, which
        // PostgreSQL numbers below zero.
        if (ci.tableOid == table && table && ci.tableColumn > 0)
            c.attribute = ci.tableColumn;
        c.typeOid = ci.typeOid;
        c.typmod = ci.typmod;
        // Flags are columns of the flag domain (a check box); money is numeric(19,4).
        if (ci.tableOid) {
            // A flag is recognised in the column's own table, so a joined flag column shows a
            // check box too, though it can't be written.
            const PgConnection::TableInfo &from =
                ci.tableOid == table ? *written : m_conn->tableInfo(ci.tableOid, ci.tableColumn);
            c.flag = from.columns.value(ci.tableColumn).isFlag;
        }
        // Money is known by its type, or for a Double by what declaredKind() says of the column's
        // name.
        c.currency = c.kind == Recordset::FieldKind::Currency
                     || (c.kind == Recordset::FieldKind::Double
                         && declaredKind(c.key) == DeclaredKind::Money);
        // Money and flags come first: a money column whose name also speaks of a weight stays
        // money. Plain sets neither mark, and the value shows its own text.
        if (!c.currency && !c.flag
            && (c.kind == Recordset::FieldKind::Long || c.kind == Recordset::FieldKind::Double)) {
            const DisplayFormat figure = figureFormat(c.key);
            c.weight = figure == DisplayFormat::Weight;
            c.count = figure == DisplayFormat::Count;
        }
        band.columns.append(c);
    }
}

// Reads into the vector it is given and not straight into m_rows, so that requery() can load new
// rows while the old ones still stand. Parents are filed under their relation key, then each child
// row looks up its parents there.
void EditableTreeModel::loadRows(std::vector<std::unique_ptr<Row>> &top)
{
    top.clear();
    Band &parents = *m_bands[0];
    const Recordset rs = m_conn->query(parents.sql);
    // A list for each key, because several parent rows may hold the same relation values.
    QHash<QString, QList<Row *>> byKey;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        auto row = std::make_unique<Row>();
        row->band = 0;
        for (int c = 0; c < parents.columns.size(); ++c) {
            // Unbound columns have no field in the recordset. They are appended behind the
            // selected ones, so position c still fits the field for every bound column.
            const Variant v = parents.columns[c].bound ? rs.value(r, c) : Variant::null();
            row->values.append(v);
            row->stored.append(v);
            row->changed.append(false);
        }
        // The bare pointer stays good when the unique_ptr moves into the vector below.
        if (m_bands.size() == 2)
            byKey[relationKey(row.get(), 0)].append(row.get());
        top.push_back(std::move(row));
    }
    if (m_bands.size() < 2)
        return;
    Band &children = *m_bands[1];
    const Recordset crs = m_conn->query(children.sql);
    for (int r = 0; r < crs.RecordCount(); ++r) {
        // A stand-by row that carries only the values, so that relationKey() can be asked before
        // any parent is known.
        Row probe;
        probe.band = 1;
        for (int c = 0; c < children.columns.size(); ++c)
            probe.values.append(children.columns[c].bound ? crs.value(r, c) : Variant::null());
        // A child row appears under every parent row it relates to, as a shaped recordset has
        // it; rows that relate to none are not shown.
        for (Row *parent : byKey.value(relationKey(&probe, 1))) {
            // Every parent gets a Row of its own, so one database row can stand in the grid more
            // than once, each copy with its own edits.
            auto row = std::make_unique<Row>();
            row->band = 1;
            row->parent = parent;
            row->values = probe.values;
            row->stored = probe.values;
            row->changed = QList<bool>(probe.values.size(), false);
            parent->children.push_back(std::move(row));
        }
    }
}

// The relation columns' values as one hash key. The separator after each part keeps "a", "bc"
// apart from "ab", "c", which would otherwise both read "abc".
QString EditableTreeModel::relationKey(const Row *row, int band) const
{
    QString key;
    for (int c : m_bands[band]->relation)
        key += keyText(row->values.value(c)) + QChar(0x1f);
    return key;
}

// Reads the rows again with the same columns. Edits and new rows that were not written are lost,
// since all Row objects are replaced.
void EditableTreeModel::requery()
{
    if (m_bands.empty())
        return;
    // What to keep: open parents and the active row, by their relation values and place.
    QSet<QString> open;
    // With a single band there are no relation columns to tell rows apart, so their places serve
    // instead.
    for (const auto &r : m_rows)
        if (r->expanded)
            open.insert(m_bands.size() == 2 ? relationKey(r.get(), 0)
                                            : QString::number(positionOf(r.get())));
    // The active row is remembered by place: after the reload it is the row now standing there,
    // which is another record if rows were added or removed before it.
    int activeTop = -1;
    int activeChild = -1;
    if (m_active) {
        if (m_active->parent) {
            activeTop = positionOf(m_active->parent);
            activeChild = positionOf(m_active);
        } else {
            activeTop = positionOf(m_active);
        }
    }

    std::vector<std::unique_ptr<Row>> rows;
    loadRows(rows); // raises before anything changes
    ++m_changing;
    beginResetModel();
    m_rows = std::move(rows);
    m_selected.clear();
    m_active = nullptr;
    m_marked = nullptr;
    for (const auto &r : m_rows)
        r->expanded = open.contains(m_bands.size() == 2 ? relationKey(r.get(), 0)
                                                        : QString::number(positionOf(r.get())));
    // When the remembered child is gone its parent becomes active; when the top row is gone too,
    // no row is active.
    if (activeTop >= 0 && activeTop < int(m_rows.size())) {
        Row *top = m_rows[activeTop].get();
        m_active = (activeChild >= 0 && activeChild < int(top->children.size()))
                       ? top->children[activeChild].get()
                       : top;
    }
    endResetModel();
    --m_changing;
    // Sent only after the reset is closed, when indexes are valid again; a view loses its current
    // index in a reset and has to be told.
    emit activeRowChanged(indexOf(m_active));
}

// Works out each band's shown columns from its order, columns and hidden marks, and has to run
// after any change of these. With columns A, B, C, the order "C" and B hidden, the result is C, A.
void EditableTreeModel::rebuildVisible()
{
    for (auto &band : m_bands) {
        band->visible.clear();
        QList<int> ordered;
        // Keys that name no column, or name one a second time, are passed over, so a saved order
        // may be older than the select.
        for (const QString &key : band->order)
            for (int c = 0; c < band->columns.size(); ++c)
                if (band->columns[c].key.compare(key, Qt::CaseInsensitive) == 0
                    && !ordered.contains(c))
                    ordered.append(c);
        // Columns the order does not name follow in the order of the select, so a new column is
        // not lost.
        for (int c = 0; c < band->columns.size(); ++c)
            if (!ordered.contains(c))
                ordered.append(c);
        for (int c : ordered)
            if (!band->columns[c].hidden)
                band->visible.append(c);
    }
}

// The keys are kept as given; rebuildVisible() and columnOrder() sort out the ones that do not
// fit.
void EditableTreeModel::setColumnOrder(int band, const QStringList &keys)
{
    if (band < 0 || band >= bandCount())
        return;
    m_bands[band]->order = keys;
    columnsReset();
}

// The full order, hidden columns included, in the columns' own spelling: first the chosen keys
// that still exist, then the rest. Passing it to setColumnOrder() gives the same arrangement.
QStringList EditableTreeModel::columnOrder(int band) const
{
    QStringList out;
    if (band < 0 || band >= bandCount())
        return out;
    const Band &b = *m_bands[band];
    for (const QString &key : b.order)
        if (columnIndex(band, key) >= 0 && !out.contains(key, Qt::CaseInsensitive))
            out.append(b.columns[columnIndex(band, key)].key);
    for (const BandColumn &c : b.columns)
        if (!out.contains(c.key, Qt::CaseInsensitive))
            out.append(c.key);
    return out;
}

namespace {

// Nulls first, numbers as numbers, dates as dates, anything else as text without letter case.
bool lessThan(const Variant &a, const Variant &b)
{
    const bool aNone = a.isNull() || a.isEmpty();
    const bool bNone = b.isNull() || b.isEmpty();
    // Two missing values are equal, so neither is less; std::stable_sort needs that to keep a
    // consistent order.
    if (aNone || bNone)
        return aNone && !bNone;
    using T = Variant::Type;
    const auto numeric = [](T t) {
        return t == T::Boolean || t == T::Long || t == T::Double || t == T::Currency;
    };
    // Mixed number types compare by amount: as text, "10" would come before "9".
    if (numeric(a.type()) && numeric(b.type()))
        return a.toDouble() < b.toDouble();
    if (a.type() == T::Date && b.type() == T::Date)
        return a.toDate() < b.toDate();
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
}

} // namespace

// Sorts the rows in memory without reading them again, so pending edits stay. Child rows are
// sorted within their own parent and do not move between parents.
void EditableTreeModel::sortRows(int band, const QString &key, bool descending)
{
    if (band < 0 || band >= bandCount())
        return;
    Band &b = *m_bands[band];
    const int c = columnIndex(band, key);
    // An unknown key forgets the remembered sort but leaves the rows where they are.
    b.sortKey = c < 0 ? QString() : b.columns[c].key;
    b.sortDescending = descending;
    if (c < 0)
        return;
    const auto sorted = [&](std::vector<std::unique_ptr<Row>> &rows) {
        // Descending swaps the two sides. Negating the result would call equal rows less than each
        // other, which breaks the sort's rule and the kept order of equal rows.
        std::stable_sort(rows.begin(), rows.end(), [&](const auto &x, const auto &y) {
            return descending ? lessThan(y->values.value(c), x->values.value(c))
                              : lessThan(x->values.value(c), y->values.value(c));
        });
    };
    ++m_changing;
    // The rows keep their addresses but not their places, so indexes handed out earlier no longer
    // fit; m_active still points to the same row.
    beginResetModel();
    if (band == 0)
        sorted(m_rows);
    else
        for (auto &top : m_rows)
            sorted(top->children);
    endResetModel();
    --m_changing;
    emit activeRowChanged(indexOf(m_active));
}

QString EditableTreeModel::sortColumn(int band) const
{
    return band >= 0 && band < bandCount() ? m_bands[band]->sortKey : QString();
}

bool EditableTreeModel::sortDescending(int band) const
{
    return band >= 0 && band < bandCount() && m_bands[band]->sortDescending;
}

// Common end of all changes to which columns are shown or in what order. View columns are
// positions in `visible`, so such a change shifts the cells of every row and needs a full reset.
void EditableTreeModel::columnsReset()
{
    ++m_changing;
    beginResetModel();
    rebuildVisible();
    endResetModel();
    --m_changing;
    emit columnsChanged();
    emit activeRowChanged(indexOf(m_active));
}

// ---- columns

int EditableTreeModel::columnCount(int band) const
{
    // Counts all columns of the band, hidden ones too; the overload taking a QModelIndex counts
    // the shown ones.
    return band >= 0 && band < bandCount() ? int(m_bands[band]->columns.size()) : 0;
}

// -1 for an unknown band, an empty key or a key no column has; callers test for it before they
// touch a list.
int EditableTreeModel::columnIndex(int band, const QString &key) const
{
    if (band < 0 || band >= bandCount() || key.isEmpty())
        return -1;
    const QList<BandColumn> &columns = m_bands[band]->columns;
    for (int c = 0; c < columns.size(); ++c)
        if (sameText(columns[c].key, key))
            return c;
    return -1;
}

// The pointer leads into the band's column list: don't keep it across bind() or
// addUnboundColumn(), which can move the list.
const BandColumn *EditableTreeModel::column(int band, const QString &key) const
{
    const int c = columnIndex(band, key);
    return c < 0 ? nullptr : &m_bands[band]->columns[c];
}

BandColumn *EditableTreeModel::column(int band, const QString &key)
{
    const int c = columnIndex(band, key);
    return c < 0 ? nullptr : &m_bands[band]->columns[c];
}

BandColumn *EditableTreeModel::columnAt(int band, int index)
{
    if (band < 0 || band >= bandCount() || index < 0 || index >= columnCount(band))
        return nullptr;
    return &m_bands[band]->columns[index];
}

QString EditableTreeModel::columnKey(int band, int index) const
{
    if (band < 0 || band >= bandCount() || index < 0 || index >= columnCount(band))
        return {};
    return m_bands[band]->columns[index].key;
}

// Without a real change there is no reset, so the views keep their place and selection.
void EditableTreeModel::setColumnHidden(int band, const QString &key, bool hidden)
{
    BandColumn *c = column(band, key);
    if (!c || c->hidden == hidden)
        return;
    c->hidden = hidden;
    columnsReset();
}

void EditableTreeModel::setColumnCaption(int band, const QString &key, const QString &caption)
{
    if (BandColumn *c = column(band, key)) {
        c->caption = caption;
        // qMax keeps the range valid when no column is shown. The header holds the parent band's
        // captions; those of the child band are drawn in the header lines, which columnsChanged
        // stands for here.
        emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
        emit columnsChanged();
    }
}

void EditableTreeModel::setColumnWidth(int band, const QString &key, int pixels)
{
    if (BandColumn *c = column(band, key)) {
        c->width = pixels;
        emit columnsChanged();
    }
}

// data() hands the style out under StyleRole, and setData() uses it to decide whether text outside
// the value list is refused.
void EditableTreeModel::setColumnStyle(int band, const QString &key, ColumnStyle style)
{
    if (BandColumn *c = column(band, key))
        c->style = style;
}

// Stores only the list's name. The list is looked up at each display, so it may be set, replaced
// or removed later; until it exists the cells show their plain values.
void EditableTreeModel::setColumnValueList(int band, const QString &key, const QString &list)
{
    if (BandColumn *c = column(band, key)) {
        c->valueList = list;
        if (!m_rows.empty())
            emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1));
    }
}

// Stops editing through flags() only; editValue() and setValue() still write into a locked column.
void EditableTreeModel::setColumnLocked(int band, const QString &key, bool locked)
{
    if (BandColumn *c = column(band, key))
        c->locked = locked;
}

// Takes effect in editValue(), on text; setValue() does not trim for it.
void EditableTreeModel::setColumnTrimmed(int band, const QString &key, bool trimmed)
{
    if (BandColumn *c = column(band, key))
        c->trim = trimmed;
}

// Adds a column that lives in the grid alone: it starts as Null, can be edited and is not written.
// A key that exists already gives the position of that column, with nothing added.
int EditableTreeModel::addUnboundColumn(int band, const QString &key, const QString &caption)
{
    if (band < 0 || band >= bandCount())
        return -1;
    const int existing = columnIndex(band, key);
    if (existing >= 0)
        return existing;
    BandColumn c;
    c.key = key;
    c.caption = caption;
    c.bound = false;
    m_bands[band]->columns.append(c);
    // All three lists of every row of the band must grow with the column list, or the new position
    // would lie outside them.
    auto extend = [](Row *r) {
        r->values.append(Variant::null());
        r->stored.append(Variant::null());
        r->changed.append(false);
    };
    for (const auto &r : m_rows) {
        if (band == 0)
            extend(r.get());
        else
            for (const auto &child : r->children)
                extend(child.get());
    }
    columnsReset();
    return int(m_bands[band]->columns.size()) - 1;
}

const QList<int> &EditableTreeModel::visibleColumns(int band) const
{
    // A lasting empty list, so that the returned reference is valid for an unknown band too.
    static const QList<int> none;
    return band >= 0 && band < bandCount() ? m_bands[band]->visible : none;
}

// ---- value lists

void EditableTreeModel::setValueList(const QString &name, const ValueList &list)
{
    // Replaces a list of the same name. Pointers from valueList() are not to be kept across this.
    m_lists.insert(name, list);
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, qMax(0, columnCount() - 1)));
}

// Columns that still name the list fall back to showing their own values.
void EditableTreeModel::removeValueList(const QString &name) { m_lists.remove(name); }

const ValueList *EditableTreeModel::valueList(const QString &name) const
{
    const auto it = m_lists.constFind(name);
    return it == m_lists.cend() ? nullptr : &it.value();
}

// ---- rows

EditableTreeModel::Row *EditableTreeModel::rowOf(const QModelIndex &index) const
{
    // Turns an index back into its Row. Null for an invalid index, one of another model, a header
    // line or a place beyond the rows, so callers need only this one test.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    auto *parent = static_cast<Row *>(index.internalPointer());
    if (!parent)
        return index.row() < int(m_rows.size()) ? m_rows[index.row()].get() : nullptr;
    const int n = index.row() - 1; // the header line comes first
    return n >= 0 && n < int(parent->children.size()) ? parent->children[n].get() : nullptr;
}

// The place among the row's siblings, the header line not counted; found by a search, and -1 for a
// row that is no longer in the tree.
int EditableTreeModel::positionOf(const Row *row) const
{
    const auto &list = row->parent ? row->parent->children : m_rows;
    for (int i = 0; i < int(list.size()); ++i)
        if (list[i].get() == row)
            return i;
    return -1;
}

// The reverse of rowOf(). A null row gives an invalid index, so indexOf(m_active) also serves when
// no row is active.
QModelIndex EditableTreeModel::indexOf(const Row *row, int column) const
{
    if (!row)
        return {};
    const int n = positionOf(row);
    if (n < 0)
        return {};
    if (!row->parent)
        return createIndex(n, column, nullptr);
    // One further down for the header line: the first child, at position 0, is view row 1.
    return createIndex(n + 1, column, row->parent);
}

int EditableTreeModel::bandOf(const QModelIndex &row) const
{
    const Row *r = rowOf(row);
    return r ? r->band : -1;
}

// Only lines below a parent carry an internal pointer, so the first top row, also row 0, is not
// taken for one.
bool EditableTreeModel::isHeaderLine(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.internalPointer() && index.row() == 0;
}

QModelIndex EditableTreeModel::parentRow(const QModelIndex &row) const
{
    const Row *r = rowOf(row);
    return r && r->parent ? indexOf(r->parent) : QModelIndex();
}

int EditableTreeModel::topRowCount() const { return int(m_rows.size()); }

QModelIndex EditableTreeModel::topRow(int n) const
{
    return n >= 0 && n < int(m_rows.size()) ? indexOf(m_rows[n].get()) : QModelIndex();
}

// Counts real child rows, one less than rowCount() gives for the same parent.
int EditableTreeModel::childRowCount(const QModelIndex &parentRow) const
{
    const Row *r = rowOf(parentRow);
    return r && !r->parent ? int(r->children.size()) : 0;
}

// Here n counts from 0 without the header line.
QModelIndex EditableTreeModel::childRow(const QModelIndex &parentRow, int n) const
{
    const Row *r = rowOf(parentRow);
    if (!r || r->parent || n < 0 || n >= int(r->children.size()))
        return {};
    return indexOf(r->children[n].get());
}

// Each parent followed by its children, open or not, header lines left out.
QList<QModelIndex> EditableTreeModel::allRows() const
{
    QList<QModelIndex> rows;
    for (const auto &r : m_rows) {
        rows.append(indexOf(r.get()));
        for (const auto &c : r->children)
            rows.append(indexOf(c.get()));
    }
    return rows;
}

// Looks for the same text in the row's siblings only, as they stand in the grid with edits not yet
// written. Blanks at the ends and letter case do not count, and a blank text matches nothing.
QModelIndex EditableTreeModel::otherRowWith(const QModelIndex &row, const QString &key,
                                            const QString &text) const
{
    const Row *r = rowOf(row);
    const int c = r ? columnIndex(r->band, key) : -1;
    const QString wanted = text.trimmed();
    if (c < 0 || wanted.isEmpty())
        return {};
    const auto &siblings = r->parent ? r->parent->children : m_rows;
    for (const auto &other : siblings) {
        const Variant &v = other->values.value(c);
        if (other.get() != r && !v.isNull() && !v.isEmpty()
            && sameText(v.toString().trimmed(), wanted))
            return indexOf(other.get());
    }
    return {};
}

// Null also for an unknown row or column, so the answer alone does not tell a missing column from
// a Null value.
Variant EditableTreeModel::value(const QModelIndex &row, const QString &key) const
{
    const Row *r = rowOf(row);
    const int c = r ? columnIndex(r->band, key) : -1;
    return c < 0 ? Variant::null() : r->values.value(c);
}

Variant EditableTreeModel::storedValue(const QModelIndex &row, const QString &key) const
{
    const Row *r = rowOf(row);
    const int c = r ? columnIndex(r->band, key) : -1;
    if (c < 0)
        return Variant::null();
    // A new row has nothing stored: Empty, and not Null, tells the caller so.
    return r->isNew ? Variant() : r->stored.value(c);
}

QString EditableTreeModel::text(const QModelIndex &row, const QString &key) const
{
    const Row *r = rowOf(row);
    const int c = r ? columnIndex(r->band, key) : -1;
    return c < 0 ? QString() : displayText(r->band, c, r->values.value(c));
}

// The text of a cell, from the first source that has one: the value list, then the money, weight
// or count format, then the value's own text. A weight of 1234.5 shows as "1,234.50". A text from
// the list is returned at once and does not pass the shownText hook.
QString EditableTreeModel::displayText(int band, int column, const Variant &value) const
{
    if (band < 0 || band >= bandCount() || column < 0 || column >= columnCount(band))
        return {};
    const BandColumn &c = m_bands[band]->columns[column];
    if (value.isNull() || value.isEmpty())
        return {};
    if (!c.valueList.isEmpty())
        if (const ValueList *list = valueList(c.valueList)) {
            const QString shown = list->textOf(value);
            if (!shown.isEmpty())
                return shown;
        }
    QString text;
    if (c.currency && value.isNumeric())
        text = moneyText(value, m_moneyDecimals);
    else if (c.weight)
        text = weightText(value);
    else if (c.count)
        text = countText(value);
    // weightText() and countText() give nothing for a value that is no number; it is then shown as
    // it is, so that the user sees what the cell holds.
    if (text.isEmpty())
        text = value.toString();
    return m_hooks.shownText ? m_hooks.shownText(c, value, text) : text;
}

// Turns typed text into the type of its column. Blank text becomes Null in every column, and
// values that are not text pass unchanged. Text that can't be read as a number comes back as text,
// which is how editValue() knows there is something to refuse.
Variant EditableTreeModel::converted(const BandColumn &c, const Variant &v) const
{
    if (v.type() != Variant::Type::String)
        return v;
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return Variant::null();
    bool ok = false;
    switch (c.kind) {
    case Recordset::FieldKind::Long: {
        // Read with the C locale, so the workstation's region does not change what a typed number
        // means.
        const qlonglong n = QLocale::c().toLongLong(text, &ok);
        return ok ? Variant(n) : v;
    }
    case Recordset::FieldKind::Double:
    case Recordset::FieldKind::Currency: {
        // The boxes' own reading: never NaN, an exponent or a misplaced comma. Text that is no
        // number stays text, for the column's check to refuse.
        const std::optional<double> d = c.kind == Recordset::FieldKind::Currency
                                            ? numbers::money(text, numbers::Sign::Any)
                                            : numbers::rate(text, numbers::Sign::Any);
        if (!d)
            return v;
        return c.kind == Recordset::FieldKind::Currency ? Variant::currency(*d) : Variant(*d);
    }
    default:
        // A bound text column keeps the blanks at the ends, unless its trim mark made editValue()
        // remove them before.
        return c.bound ? v : Variant(text);
    }
}

// With the values Smith and 12 the message names "Smith" and "12", each in quotes; without values
// it only says that another row holds the same.
QString EditableTreeModel::duplicateMessage(const QStringList &values)
{
    QStringList shown;
    for (const QString &v : values)
        shown << QLatin1Char('"') + v + QLatin1Char('"');
    if (shown.isEmpty())
        return QStringLiteral("Already on File!\n\nAnother row holds the same values. Enter "
                              "others.");
    return QStringLiteral("Already on File!\n\n%1 is used by another row. Enter another one.")
        .arg(shown.join(QStringLiteral(" and ")));
}

// The reason a typed text can't go into a number column, or an empty text when nothing is wrong.
// Flags, other kinds of column and blank text are not judged.
QString EditableTreeModel::numberRefusal(const BandColumn &column, const QString &typed) const
{
    using Kind = Recordset::FieldKind;
    if (column.flag
        || (column.kind != Kind::Long && column.kind != Kind::Double
            && column.kind != Kind::Currency))
        return {};
    QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    // The forms' own way of showing numbers reads back: digit grouping and a dollar sign.
    text.remove(QLatin1Char(','));
    // The dollar sign may stand first or behind a plus or minus: "$5" becomes "5" and "-$5"
    // becomes "-5".
    if (text.startsWith(QLatin1Char('$')))
        text.remove(0, 1);
    else if (text.size() > 1 && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+'))
             && text[1] == QLatin1Char('$'))
        text.remove(1, 1);
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    // Takes "5", "5." and ".5", but not a lone point and no exponent such as "1e5".
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)$"));
    const QString notANumber = QStringLiteral("Please enter a number!");
    const QString tooLarge = QStringLiteral("The number is too large. Please enter a smaller one!");
    // A fraction gets its own words here: "2.5" is told to be whole, "abc" that it is no number.
    if (column.kind == Kind::Long) {
        if (!whole.match(text).hasMatch())
            return decimal.match(text).hasMatch() ? QStringLiteral("Please enter a whole number!")
                                                  : notANumber;
        bool ok = false;
        const qlonglong n = QLocale::c().toLongLong(text, &ok);
        // The limit follows PostgreSQL's type numbers: 21 is a two-byte integer, 20 an eight-byte
        // one, and the rest are held to four bytes. Text too long even for eight bytes fails in
        // toLongLong() and is too large as well.
        const qlonglong limit = column.typeOid == 21   ? 32767
                                : column.typeOid == 20 ? std::numeric_limits<qint64>::max()
                                                       : 2147483647;
        if (!ok || n > limit || n < -limit)
            return tooLarge;
        return {};
    }
    if (!decimal.match(text).hasMatch())
        return notANumber;
    bool ok = false;
    const double d = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(d))
        return tooLarge;
    // numeric(p, s) holds p - s digits before the point; real about 3.4e38.
    if (column.typeOid == 1700 && column.typmod >= 4) {
        // PostgreSQL packs precision and scale into the type modifier as precision * 65536 + scale
        // + 4. For numeric(19,4) that is 1245192; taking off 4 and splitting gives 19 and 4, so 15
        // digits may stand before the point.
        const int precision = ((column.typmod - 4) >> 16) & 0xffff;
        const int scale = (column.typmod - 4) & 0xffff;
        QString digits = text.section(QLatin1Char('.'), 0, 0);
        digits.remove(QLatin1Char('+')).remove(QLatin1Char('-'));
        // Leading zeros take no room: "000123" counts as three digits.
        while (digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        // Only the digits before the point can overflow; surplus decimals are rounded by
        // PostgreSQL to the column's scale.
        if (digits.size() > precision - scale)
            return tooLarge;
    } else if (column.typeOid == 700 && std::abs(d) > 3.4e38) {
        return tooLarge;
    }
    return {};
}

// The way of an edit by the user: trim, convert, ask the owner, check the number, then store it in
// the row. Nothing reaches the database here. False means that the cell keeps its old value.
bool EditableTreeModel::editValue(const QModelIndex &row, const QString &key, const Variant &value)
{
    Row *r = rowOf(row);
    const int c = r ? columnIndex(r->band, key) : -1;
    if (c < 0)
        return false;
    Variant typed = value;
    if (typed.type() == Variant::Type::String && m_bands[r->band]->columns[c].trim)
        typed = Variant(typed.toString().trimmed());
    const Variant v = converted(m_bands[r->band]->columns[c], typed);
    // An edit that changes nothing succeeds without asking the owner, so leaving a cell as it was
    // does not make the row pending.
    if (sameValue(v, r->values.value(c)))
        return true;
    // The owner may take a word of its own first; what it lets through must be a number the
    // column holds.
    if (m_hooks.beforeCellUpdate && !m_hooks.beforeCellUpdate(indexOf(r), key, v))
        return false;
    // A text left after converted() is either for a text column, which numberRefusal() lets pass,
    // or one a number column could not read.
    if (v.type() == Variant::Type::String) {
        const QString refusal = numberRefusal(m_bands[r->band]->columns[c], v.toString());
        if (!refusal.isEmpty()) {
            // When nobody listens to valueRefused the message goes out as dataError, so the user
            // still learns why the entry was not taken.
            if (isSignalConnected(QMetaMethod::fromSignal(&EditableTreeModel::valueRefused)))
                emit valueRefused(refusal);
            else
                emit dataError(refusal);
            return false;
        }
    }
    setValue(indexOf(r), key, v);
    return true;
}

// Writes into the cell without the owner's hook and without the number check, for values the
// program sets itself. It makes the row pending like an edit does.
void EditableTreeModel::setValue(const QModelIndex &row, const QString &key, const Variant &value)
{
    Row *r = rowOf(row);
    const int c = r ? columnIndex(r->band, key) : -1;
    if (c < 0)
        return;
    const BandColumn &col = m_bands[r->band]->columns[c];
    r->values[c] = converted(col, value);
    if (col.bound) {
        // Typing the stored value again takes the mark back: stored 5, changed to 7 and then to 5,
        // is no change. In a new row a cell once set stays marked, so that it goes into the
        // INSERT.
        r->changed[c] = r->isNew || !sameValue(r->values[c], r->stored[c]);
        // From here on a new row is worth saving; updateRow() would drop it otherwise. Unbound
        // columns do not count.
        r->touched = true;
    }
    const QModelIndex first = indexOf(r, 0);
    emit dataChanged(first, indexOf(r, qMax(0, columnCount() - 1)));
}

// Sets a value as if it had been read from the database, so an existing row does not become
// pending by it. In a new row the value is marked for the INSERT but `touched` stays as it is, so
// a row filled only this way still counts as blank.
void EditableTreeModel::setStoredValue(const QModelIndex &row, const QString &key,
                                       const Variant &value)
{
    Row *r = rowOf(row);
    const int c = r ? columnIndex(r->band, key) : -1;
    if (c < 0)
        return;
    r->values[c] = value;
    if (!r->isNew)
        r->stored[c] = value;
    r->changed[c] = r->isNew && m_bands[r->band]->columns[c].bound;
    emit dataChanged(indexOf(r, 0), indexOf(r, qMax(0, columnCount() - 1)));
}

bool EditableTreeModel::isNewRow(const QModelIndex &row) const
{
    const Row *r = rowOf(row);
    return r && r->isNew;
}

// True also for a new row that holds a parent's key or values from setStoredValue().
bool EditableTreeModel::isBlankNewRow(const QModelIndex &row) const
{
    const Row *r = rowOf(row);
    return r && r->isNew && !r->touched;
}

bool EditableTreeModel::isPending(const QModelIndex &row) const
{
    const Row *r = rowOf(row);
    return r && r->pending();
}

// In a new row every column counts as changed.
bool EditableTreeModel::isChanged(const QModelIndex &row, const QString &key) const
{
    const Row *r = rowOf(row);
    const int c = r ? columnIndex(r->band, key) : -1;
    return c >= 0 && (r->isNew || r->changed.value(c));
}

// Gives a child row its parent's relation values. It runs when the row is added and again before
// it is written, because the parent may have received its key from the database in between.
void EditableTreeModel::fillRelation(Row *child) const
{
    if (!child->parent || m_bands.size() < 2)
        return;
    const QList<int> &p = m_bands[0]->relation;
    const QList<int> &c = m_bands[1]->relation;
    for (int i = 0; i < p.size() && i < c.size(); ++i) {
        const Variant v = child->parent->values.value(p[i]);
        // A new child is marked even when the value is the same, so that the relation columns are
        // always part of its INSERT.
        if (!sameValue(child->values[c[i]], v) || child->isNew) {
            child->values[c[i]] = v;
            child->changed[c[i]] = child->isNew || !sameValue(v, child->stored[c[i]]);
        }
    }
}

void EditableTreeModel::setError(const QString &message, ErrorKind kind)
{
    // Kept before the signal goes out, so that a receiver can already ask for the error and its
    // kind.
    m_lastError = message;
    m_lastErrorKind = kind;
    emit dataError(message);
}

// Finds the values to name in the message about a duplicate: the shown cells of the first unique
// key that the row's changes touch. Empty when no key fits or the keys could not be read.
QStringList EditableTreeModel::uniqueValues(const Row *r)
{
    Band &band = *m_bands[r->band];
    // The table's unique keys, read once, outside a transaction (one that a refused statement
    // ended is of no use until its owner rolls it back).
    if (!band.uniqueKeysRead && m_conn && m_conn->transactionDepth() == 0) {
        try {
            // indkey holds the key's attribute numbers and comes back as text such as "1 3". False
            // sorts before true, so the primary key is tried last, after keys whose values tell a
            // user more than a row number.
            const Recordset keys = m_conn->query(
                QStringLiteral("SELECT array_to_string(indkey, ' ') FROM pg_index WHERE "
                               "indrelid = $1 AND indisunique ORDER BY indisprimary, indexrelid"),
                {qint64(band.tableOid)});
            for (int k = 0; k < keys.RecordCount(); ++k) {
                QList<int> attributes;
                for (const QString &a : keys.value(k, 0).toString().split(QLatin1Char(' ')))
                    attributes.append(a.toInt());
                band.uniqueKeys.append(attributes);
            }
            band.uniqueKeysRead = true;
        } catch (const DataServerError &) {
            // The message then names no value.
        }
    }
    // The key whose columns the row changed; its values as the grid shows them, the columns
    // the user cannot see (keys, the band's relation) left out.
    for (const QList<int> &key : std::as_const(band.uniqueKeys)) {
        // A key none of whose columns changed can't be the one that clashed.
        bool touched = false;
        QStringList shown;
        for (int a : key) {
            bool seen = false;
            for (int c = 0; c < band.columns.size(); ++c) {
                const BandColumn &col = band.columns[c];
                // Zero in an index stands for an expression, and columns without a table column
                // carry zero too; matching them would name a value that has nothing to do with the
                // key.
                if (col.attribute != a || (a == 0))
                    continue;
                touched = touched || r->changed.value(c);
                // Several grid columns may show one table column; its value is named once.
                if (!col.hidden && !seen) {
                    seen = true;
                    shown << displayText(r->band, c, r->values.value(c));
                }
            }
        }
        if (touched && !shown.isEmpty())
            return shown;
    }
    return {};
}

// Logs the server's message and picks the words for the user. The kind of the error decides first,
// then its SQLSTATE, and anything else gets a general sentence.
QString EditableTreeModel::refusalText(const DataServerError &e, const Row *r)
{
    // The server's own text goes to the log; the user is told in plain words.
    qWarning("grid %s: %s", qPrintable(r ? m_bands[r->band]->tableName : QString()),
             qPrintable(e.display()));
    // Raised by writeRow() and deleteRow() when no row fitted the stored values.
    if (e.number() == err::RowChanged)
        return e.description(); // the grid's own words
    const QString state = e.sqlState();
    switch (e.kind()) {
    case ErrorKind::UniqueViolation:
        return duplicateMessage(r ? uniqueValues(r) : QStringList());
    case ErrorKind::Retryable:
        return QStringLiteral("Another workstation was changing the same rows. Nothing was "
                              "saved; please try again.");
    case ErrorKind::ConnectionLost:
        return QStringLiteral("The connection to the database was lost. Nothing was saved; "
                              "please try again.");
    default:
        break;
    }
    // SQLSTATE 23502 is a NULL in a column that does not allow it.
    if (state == QLatin1String("23502"))
        return QStringLiteral("A value this row must have is missing. Fill it in, or press "
                              "UnDo.");
    // Class 22 holds the data errors, such as a number out of range or text too long.
    if (state.startsWith(QLatin1String("22")))
        return QStringLiteral("A value of this row is not one its cell can hold. Correct it, "
                              "or press UnDo.");
    // 23503 is a broken foreign key, 23514 a failed check constraint.
    if (state == QLatin1String("23503") || state == QLatin1String("23514"))
        return QStringLiteral("A value of this row is not allowed. Correct it, or press UnDo.");
    return QStringLiteral("The database did not take this change; nothing was saved.");
}

// Takes a row and its children out of the model only; the database is not asked. Every pointer to
// them is dropped first, because erasing the row destroys them.
void EditableTreeModel::removeRow(Row *r)
{
    const QModelIndex parent = r->parent ? indexOf(r->parent) : QModelIndex();
    const int n = positionOf(r);
    if (n < 0)
        return;
    const int viewRow = r->parent ? n + 1 : n;
    // A removed child hands the cursor to its parent; after a removed top row no row is active,
    // its parent being null.
    if (m_active == r || (m_active && m_active->parent == r))
        m_active = r->parent;
    m_selected.removeAll(r);
    for (const auto &child : r->children)
        m_selected.removeAll(child.get());
    if (m_marked == r || (m_marked && m_marked->parent == r))
        m_marked = nullptr;
    ++m_changing;
    beginRemoveRows(parent, viewRow, viewRow);
    auto &list = r->parent ? r->parent->children : m_rows;
    // Found again: nothing that the views did meanwhile may take another row with it.
    const auto it = std::find_if(list.begin(), list.end(),
                                 [r](const std::unique_ptr<Row> &x) { return x.get() == r; });
    if (it != list.end())
        list.erase(it);
    endRemoveRows();
    --m_changing;
    emit activeRowChanged(indexOf(m_active));
}

// Writes one row if it has anything pending; true also when there was nothing to do. The order is
// the owner's beforeRowUpdate, the write, the refresh of the views and then afterRowUpdate, which
// is left out after a failure.
bool EditableTreeModel::updateRow(const QModelIndex &row)
{
    Row *r = rowOf(row);
    if (!r || !r->pending())
        return true;
    if (r->isNew && !r->touched) {
        // A new row nobody wrote into is dropped, as an empty add-row is.
        cancelRowUpdate(row);
        return true;
    }
    // Runs before the changed columns are gathered, so values the owner sets here are written as
    // well.
    if (m_hooks.beforeRowUpdate)
        m_hooks.beforeRowUpdate(indexOf(r));
    if (m_hooks.rowWrite) {
        // What the row held before its write: each run of the owner's unit, and a unit rolled
        // back, start from it again.
        const QList<Variant> values = r->values, stored = r->stored;
        const QList<bool> changed = r->changed;
        const bool isNew = r->isNew, touched = r->touched;
        const auto restore = [&] {
            r->values = values;
            r->stored = stored;
            r->changed = changed;
            r->isNew = isNew;
            r->touched = touched;
        };
        // The owner may run the write more than once. A successful writeRow() clears the change
        // marks, so without the restore a second run would find nothing to write and report
        // success.
        const bool written = m_hooks.rowWrite(indexOf(r), [&] {
            restore();
            return writeRow(r);
        });
        // Even when the statement itself succeeded, the owner's unit may have failed later. The
        // row then goes back to pending, so that it can be saved again.
        if (!written) {
            restore();
            return false;
        }
    } else if (!writeRow(r)) {
        return false;
    }
    const QModelIndex written = indexOf(r);
    emit dataChanged(indexOf(r, 0), indexOf(r, qMax(0, columnCount() - 1)));
    if (m_hooks.afterRowUpdate)
        m_hooks.afterRowUpdate(written);
    return true;
}

// Builds and runs one INSERT or UPDATE for the marked columns and takes back what the database
// stored. On failure the message is set and the row keeps its edits and marks.
bool EditableTreeModel::writeRow(Row *r)
{
    Band &band = *m_bands[r->band];
    if (!band.tableOid || !m_conn) {
        setError(QStringLiteral("These rows cannot be changed."));
        return false;
    }
    // Must come before the marks are read, since it sets marks of its own.
    fillRelation(r);

    // The columns to write, one value per table column: of several grid columns over one table
    // column, the one that was changed.
    QMap<int, Variant> set;
    for (int c = 0; c < band.columns.size(); ++c) {
        const BandColumn &col = band.columns[c];
        if (!col.attribute || !r->changed[c])
            continue;
        // Where several marked grid columns share a table column, one that differs from its stored
        // value replaces one that does not: of a Null and a typed 5 in a new row, 5 is sent.
        if (!set.contains(col.attribute) || !sameValue(r->values[c], r->stored.value(c)))
            set.insert(col.attribute, sendable(r->values[c]));
    }
    // An existing row whose marks all lie on columns without a table column needs no statement. A
    // new row goes on, as it can be inserted with defaults alone.
    if (!r->isNew && set.isEmpty()) {
        std::fill(r->changed.begin(), r->changed.end(), false);
        return true;
    }

    // Every table column the band shows comes back, so that keys and defaults show.
    QList<int> shown;
    for (const BandColumn &col : band.columns)
        if (col.attribute && !shown.contains(col.attribute))
            shown.append(col.attribute);
    QStringList returning;
    for (int a : std::as_const(shown))
        returning.append(sql::identifier(band.attributes.value(a)));
    // RETURNING 1 keeps the statement answering with a row even when there is no column to read
    // back; eof() below depends on that answer.
    const QString back = returning.isEmpty() ? QStringLiteral(" RETURNING 1")
                                             : QStringLiteral(" RETURNING ") + returning.join(", ");

    QList<Variant> params;
    QStringList columns;
    // Names and values are gathered in the same pass, so column i belongs to parameter $i+1.
    for (auto it = set.cbegin(); it != set.cend(); ++it) {
        columns.append(sql::identifier(band.attributes.value(it.key())));
        params.append(it.value());
    }

    // The stored value of a table column (the first grid column over it).
    auto storedOf = [&](int attribute) {
        for (int c = 0; c < band.columns.size(); ++c)
            if (band.columns[c].attribute == attribute)
                return sendable(r->stored.value(c));
        return Variant::null();
    };

    try {
        Recordset written;
        if (r->isNew) {
            QStringList placeholders;
            for (int i = 1; i <= params.size(); ++i)
                placeholders.append(QLatin1Char('$') + QString::number(i));
            // PostgreSQL takes no empty column list, so a row without values needs DEFAULT VALUES.
            const QString insert =
                columns.isEmpty()
                    ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES%2").arg(band.tableName, back)
                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                          .arg(band.tableName, columns.join(", "), placeholders.join(", "), back);
            written = m_conn->query(insert, params);
        } else {
            QStringList assignments;
            // The new values keep $1 to $n and the conditions go on from there. Two changed
            // columns a and b with the key id give SET a = $1, b = $2 WHERE id fits $3 and a and b
            // fit $4 and $5.
            for (int i = 0; i < columns.size(); ++i)
                assignments.append(columns[i] + QStringLiteral(" = $") + QString::number(i + 1));
            QStringList where;
            auto match = [&](int attribute) {
                // The value is appended first, so the size of the list is its parameter number. IS
                // NOT DISTINCT FROM finds Null by Null, where "=" would match no row.
                params.append(storedOf(attribute));
                where.append(QStringLiteral("%1 IS NOT DISTINCT FROM $%2")
                                 .arg(sql::identifier(band.attributes.value(attribute)))
                                 .arg(params.size()));
            };
            QString condition;
            if (!band.keyAttributes.isEmpty()) {
                // The key, and the columns changed still as they were read: a row someone else
                // changed meanwhile is not overwritten.
                for (int a : std::as_const(band.keyAttributes))
                    match(a);
                // Key columns are matched above already, by their stored values, so a changed key
                // still finds its old row.
                for (auto it = set.cbegin(); it != set.cend(); ++it)
                    if (!band.keyAttributes.contains(it.key()))
                        match(it.key());
                condition = where.join(QStringLiteral(" AND "));
            } else {
                // A table without a key: the row with every value as read (one of identical
                // twins, which are all alike).
                for (int a : std::as_const(shown))
                    match(a);
                // ctid is the place of the row in the table; LIMIT 1 keeps the update to a single
                // one of several equal rows.
                condition = QStringLiteral("ctid = (SELECT ctid FROM %1 WHERE %2 LIMIT 1)")
                                .arg(band.tableName, where.join(QStringLiteral(" AND ")));
            }
            written =
                m_conn->query(QStringLiteral("UPDATE %1 SET %2 WHERE %3%4")
                                  .arg(band.tableName, assignments.join(", "), condition, back),
                              params);
            // No row came back, so none fitted the old values. The throw lands in the handler
            // below, which passes these words on to the user.
            if (written.eof())
                throw DataServerError(err::RowChanged, kSource,
                                      QStringLiteral("Row cannot be located for updating. Some "
                                                     "values may have been changed since it was "
                                                     "last read."));
        }
        // The returned values replace the typed ones, so defaults, generated keys and rounding
        // show at once and become the new base for the next change.
        for (int c = 0; c < band.columns.size(); ++c) {
            const BandColumn &col = band.columns[c];
            if (col.attribute && !written.eof()) {
                // RETURNING was built from `shown`, so the place there is the field's number; grid
                // columns over the same table column read the same field.
                const int i = int(shown.indexOf(col.attribute));
                if (i >= 0 && i < written.FieldCount())
                    r->values[c] = written.Fields(i);
            }
            if (col.bound)
                r->stored[c] = r->values[c];
            r->changed[c] = false;
        }
        r->isNew = false;
        r->touched = false;
        return true;
    } catch (const DataServerError &e) {
        setError(refusalText(e, r), e.kind());
        return false;
    }
}

// Undoes the edits of a row. A new row has nothing to go back to and is removed, after which its
// index is no longer valid.
void EditableTreeModel::cancelRowUpdate(const QModelIndex &row)
{
    Row *r = rowOf(row);
    if (!r)
        return;
    if (r->isNew) {
        removeRow(r);
        return;
    }
    for (int c = 0; c < r->values.size(); ++c) {
        // Unbound cells keep their value, as nothing is stored for them.
        if (m_bands[r->band]->columns[c].bound)
            r->values[c] = r->stored[c];
        r->changed[c] = false;
    }
    emit dataChanged(indexOf(r, 0), indexOf(r, qMax(0, columnCount() - 1)));
}

// Appends a new row to a band and makes it active and the only selected one; nothing is written
// until updateRow(). Gives an invalid index for an unknown band, or for a child without a parent.
QModelIndex EditableTreeModel::addRow(int band, const QModelIndex &parentRow)
{
    if (band < 0 || band >= bandCount())
        return {};
    Row *parent = nullptr;
    if (band == 1) {
        parent = rowOf(parentRow);
        // A child row may be given as well: the new row then becomes its sibling.
        if (parent && parent->parent)
            parent = parent->parent;
        if (!parent)
            return {};
    }
    auto row = std::make_unique<Row>();
    row->band = band;
    row->parent = parent;
    row->isNew = true;
    const int n = int(m_bands[band]->columns.size());
    row->values = QList<Variant>(n, Variant::null());
    row->stored = QList<Variant>(n, Variant());
    row->changed = QList<bool>(n, false);
    Row *raw = row.get();
    if (parent) {
        const int at = int(parent->children.size());
        ++m_changing;
        // The header line takes place 0: with two children there already, the new row goes in at
        // view row 3.
        beginInsertRows(indexOf(parent), at + 1, at + 1);
        parent->children.push_back(std::move(row));
        // Done before the insertion is closed, so that the views see the parent's key from the
        // start. It does not touch the row, so a blank one can still be dropped.
        fillRelation(raw);
        endInsertRows();
        --m_changing;
        // A closed parent would hide the row just added.
        setExpanded(indexOf(parent), true);
    } else {
        const int at = int(m_rows.size());
        ++m_changing;
        beginInsertRows({}, at, at);
        m_rows.push_back(std::move(row));
        endInsertRows();
        --m_changing;
    }
    setActiveRow(indexOf(raw));
    m_selected = {raw};
    // Comes last, when the row is in place, active and selected, so the owner can fill it in or
    // move to a cell.
    if (m_hooks.afterRowInsert)
        m_hooks.afterRowInsert(indexOf(raw));
    return indexOf(raw);
}

// Deletes one row in the database and then takes it out of the grid. A new row is only taken out.
// For a parent the statement names the parent alone; its child rows leave the grid with it.
bool EditableTreeModel::deleteRow(const QModelIndex &row)
{
    Row *r = rowOf(row);
    if (!r)
        return false;
    if (!r->isNew) {
        Band &band = *m_bands[r->band];
        if (!band.tableOid || !m_conn) {
            setError(QStringLiteral("These rows cannot be deleted."));
            return false;
        }
        QList<int> attributes = band.keyAttributes;
        // Without a key, all the shown table columns together have to identify the row.
        if (attributes.isEmpty())
            for (const BandColumn &col : band.columns)
                if (col.attribute && !attributes.contains(col.attribute))
                    attributes.append(col.attribute);
        QList<Variant> params;
        QStringList where;
        for (int a : std::as_const(attributes)) {
            Variant stored = Variant::null();
            for (int c = 0; c < band.columns.size(); ++c)
                if (band.columns[c].attribute == a) {
                    // The stored value and not the edited one, as the database still holds the old
                    // row.
                    stored = sendable(r->stored.value(c));
                    break;
                }
            params.append(stored);
            where.append(QStringLiteral("%1 IS NOT DISTINCT FROM $%2")
                             .arg(sql::identifier(band.attributes.value(a)))
                             .arg(params.size()));
        }
        const QString condition =
            band.keyAttributes.isEmpty()
                ? QStringLiteral("ctid = (SELECT ctid FROM %1 WHERE %2 LIMIT 1)")
                      .arg(band.tableName, where.join(QStringLiteral(" AND ")))
                : where.join(QStringLiteral(" AND "));
        try {
            // No row deleted means it was changed or removed elsewhere; it then stays in the grid
            // and the user is told.
            if (m_conn->execute(
                    QStringLiteral("DELETE FROM %1 WHERE %2").arg(band.tableName, condition),
                    params)
                == 0)
                throw DataServerError(err::RowChanged, kSource,
                                      QStringLiteral("Row cannot be located for deleting. Some "
                                                     "values may have been changed since it was "
                                                     "last read."));
        } catch (const DataServerError &e) {
            setError(refusalText(e, r), e.kind());
            return false;
        }
    }
    removeRow(r);
    return true;
}

// ---- cursor

QModelIndex EditableTreeModel::activeRow() const { return indexOf(m_active); }

// Moves the cursor and does not write the row it leaves. A header line or an invalid index leaves
// no row active.
void EditableTreeModel::setActiveRow(const QModelIndex &row)
{
    Row *r = rowOf(row);
    if (r == m_active)
        return;
    m_active = r;
    // The mark belongs to the active row and goes when another becomes active.
    if (m_marked && m_marked != r)
        setMarkedRow({});
    emit activeRowChanged(indexOf(r));
}

void EditableTreeModel::setMarkedRow(const QModelIndex &row)
{
    Row *was = m_marked;
    m_marked = rowOf(row);
    // Both rows need repainting: the old one loses its colour, the new one gains it.
    for (Row *r : {was, m_marked})
        if (r)
            emit dataChanged(indexOf(r, 0), indexOf(r, qMax(0, columnCount() - 1)),
                             {Qt::BackgroundRole});
}

QModelIndex EditableTreeModel::markedRow() const { return indexOf(m_marked); }

QList<QModelIndex> EditableTreeModel::selectedRows() const
{
    QList<QModelIndex> rows;
    for (const Row *r : m_selected)
        rows.append(indexOf(r));
    return rows;
}

void EditableTreeModel::setSelectedRows(const QList<QModelIndex> &rows)
{
    m_selected.clear();
    // Header lines, invalid indexes and repeated rows are left out.
    for (const QModelIndex &i : rows)
        if (Row *r = rowOf(i); r && !m_selected.contains(r))
            m_selected.append(r);
}

bool EditableTreeModel::isExpanded(const QModelIndex &parentRow) const
{
    const Row *r = rowOf(parentRow);
    return r && r->expanded;
}

void EditableTreeModel::setExpanded(const QModelIndex &parentRow, bool expanded)
{
    Row *r = rowOf(parentRow);
    // Only top rows of a two-band grid open and close. The signal is sent only for a real change,
    // so a view that answers it by calling back here does not loop.
    if (!r || r->parent || bandCount() < 2 || r->expanded == expanded)
        return;
    r->expanded = expanded;
    emit expansionChanged(indexOf(r), expanded);
}

void EditableTreeModel::expandAll()
{
    for (const auto &r : m_rows)
        setExpanded(indexOf(r.get()), true);
}

void EditableTreeModel::collapseAll()
{
    for (const auto &r : m_rows)
        setExpanded(indexOf(r.get()), false);
}

// An unknown or hidden column gives the row's first cell, so that the cursor still lands in the
// right row.
QModelIndex EditableTreeModel::cellIndex(const QModelIndex &row, const QString &key) const
{
    const Row *r = rowOf(row);
    if (!r)
        return {};
    const int c = columnIndex(r->band, key);
    const int at = int(m_bands[r->band]->visible.indexOf(c));
    return indexOf(r, at < 0 ? 0 : at);
}

// The key under a view column of this row's own band: one view column can stand for different keys
// in parent and child rows. Empty where the band has fewer columns than the grid.
QString EditableTreeModel::keyAt(const QModelIndex &index) const
{
    const Row *r = rowOf(index);
    if (!r)
        return {};
    const QList<int> &visible = m_bands[r->band]->visible;
    if (index.column() < 0 || index.column() >= visible.size())
        return {};
    return m_bands[r->band]->columns[visible[index.column()]].key;
}

// ---- QAbstractItemModel

QModelIndex EditableTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < int(m_rows.size()) ? createIndex(row, column, nullptr) : QModelIndex();
    Row *p = rowOf(parent);
    // A row equal to the number of children is still valid because of the header line: three
    // children fill rows 0 to 3.
    if (!p || p->parent || bandCount() < 2 || row > int(p->children.size()))
        return {};
    return createIndex(row, column, p);
}

QModelIndex EditableTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !child.internalPointer())
        return {};
    // The internal pointer is the parent itself, so a child finds it without a search through the
    // tree; only the parent's own place is looked up.
    return indexOf(static_cast<const Row *>(child.internalPointer()));
}

int EditableTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_rows.size());
    // Child rows and header lines have nothing below them, and by Qt's custom only column 0 has
    // children.
    if (parent.column() > 0 || bandCount() < 2 || isHeaderLine(parent))
        return 0;
    const Row *p = rowOf(parent);
    // A parent without children still has the header line, so it can be opened and its captions
    // seen.
    return p && !p->parent ? int(p->children.size()) + 1 : 0;
}

int EditableTreeModel::columnCount(const QModelIndex &) const
{
    // The widest band sets the number of columns; in a narrower band the cells beyond its own stay
    // blank.
    int n = 0;
    for (const auto &band : m_bands)
        n = qMax(n, int(band->visible.size()));
    return n;
}

bool EditableTreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant EditableTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (isHeaderLine(index)) {
        // Header lines exist only below parents, so the second band is there when this is reached.
        const QList<int> &visible = m_bands[1]->visible;
        switch (role) {
        case Qt::DisplayRole:
            return index.column() < visible.size()
                       ? shownCaption(m_bands[1]->columns[visible[index.column()]].caption)
                       : QString();
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        case Qt::BackgroundRole:
            return QGuiApplication::palette().brush(QPalette::Button);
        case HeaderLineRole:
            return true;
        case BandRole:
            return 1;
        default:
            return {};
        }
    }
    const Row *r = rowOf(index);
    if (!r)
        return {};
    const Band &band = *m_bands[r->band];
    if (role == BandRole)
        return r->band;
    if (index.column() >= band.visible.size())
        return {};
    const int c = band.visible[index.column()];
    const BandColumn &col = band.columns[c];
    const Variant &v = r->values[c];
    switch (role) {
    case Qt::DisplayRole:
        // A flag shows its check box and no text beside it.
        return col.flag ? QVariant() : QVariant(displayText(r->band, c, v));
    case Qt::EditRole:
        // An editor starts from the words of a list item, otherwise from the plain value without
        // its format: 1234.5 and not "1,234.50".
        if (!col.valueList.isEmpty())
            return displayText(r->band, c, v);
        return v.toString();
    case Qt::CheckStateRole:
        if (!col.flag)
            return {};
        // Any number but zero is checked; Null and Empty are unchecked.
        return (!v.isNull() && !v.isEmpty() && v.toDouble() != 0) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        // A number column with a value list shows words, which stay to the left.
        if (col.valueList.isEmpty()
            && (col.kind == Recordset::FieldKind::Long || col.kind == Recordset::FieldKind::Double
                || col.kind == Recordset::FieldKind::Currency))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case ValueListRole: {
        QStringList texts;
        if (const ValueList *list = col.valueList.isEmpty() ? nullptr : valueList(col.valueList))
            for (const ValueListItem &item : list->items)
                texts.append(item.text());
        return texts;
    }
    case StyleRole:
        return int(col.style);
    case Qt::BackgroundRole:
        return r == m_marked ? QVariant(QBrush(QColor(0xFF, 0xFF, 0x00))) : QVariant();
    case HeaderLineRole:
        return false;
    default:
        return {};
    }
}

// Takes an entry from a view: an item chosen from a list, a click on a check box, or typed text.
// All of them end in editValue(), so the owner's hook sees every change.
bool EditableTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const Row *r = rowOf(index);
    const QString key = keyAt(index);
    if (!r || key.isEmpty())
        return false;
    const BandColumn *col = column(r->band, key);
    // A choice arrives as its position in the list, which stays clear even when two items show the
    // same text.
    if (role == ListItemRole && !col->valueList.isEmpty()) {
        const ValueList *list = valueList(col->valueList);
        const int item = value.toInt();
        if (!list || item < 0 || item >= list->items.size())
            return false;
        return editValue(index, key, list->items[item].value);
    }
    if (role == Qt::CheckStateRole && col->flag)
        return editValue(index, key, Variant(qint64(value.toInt() == Qt::Checked ? 1 : 0)));
    if (role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    if (!col->valueList.isEmpty()) {
        const ValueList *list = valueList(col->valueList);
        const bool listOnly = col->style == ColumnStyle::DropDownList;
        // A closed list reads generously, by code, word or beginning, since the text must mean one
        // of its items. Other styles take only a whole match, so that free text is not turned into
        // an item it merely begins.
        const int item = !list ? -1 : listOnly ? list->choose(text) : list->find(text);
        if (item >= 0)
            return editValue(index, key, list->items[item].value);
        // Blank text goes on to editValue() and empties the cell.
        if (listOnly && !text.trimmed().isEmpty()) {
            // Nothing of the list is meant: the cell keeps its value, and the user learns what
            // it takes.
            emit valueRefused(
                QStringLiteral("\"%1\" is not one of the choices of %2. Please choose one of: %3.")
                    .arg(text.trimmed(), shownCaption(col->caption),
                         list ? list->choices() : QString()));
            return false;
        }
    }
    return editValue(index, key, Variant(text));
}

QVariant EditableTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || m_bands.empty())
        return QAbstractItemModel::headerData(section, orientation, role);
    // The header shows the captions of the parent band; child bands have theirs in the header
    // lines.
    const QList<int> &visible = m_bands[0]->visible;
    if (role == Qt::DisplayRole)
        return section >= 0 && section < visible.size()
                   ? shownCaption(m_bands[0]->columns[visible[section]].caption)
                   : QString();
    return {};
}

Qt::ItemFlags EditableTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isHeaderLine(index))
        return Qt::NoItemFlags; // keys and clicks pass it by
    const Row *r = rowOf(index);
    if (!r)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Band &band = *m_bands[r->band];
    // A cell beyond the band's columns can be selected but not edited.
    if (index.column() >= band.visible.size())
        return f;
    const BandColumn &col = band.columns[band.visible[index.column()]];
    // A cell can be edited when its column is in the written table or is the grid's own; joined
    // and computed columns can't be saved.
    const bool writable = !col.locked && (col.attribute > 0 || !col.bound);
    if (writable)
        f |= col.flag ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    // Tells the views that they need not ask for children: only the top rows of a two-band grid
    // have any.
    if (r->parent || bandCount() < 2)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

} // namespace quiv::grid
