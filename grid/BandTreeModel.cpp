/*
 * Runs one query per band of a parsed shape and keeps the rows as a tree of Items, which the Qt
 * item-model calls then read. bind() fills the bands in index order, readBand() hangs each row
 * under its parents, and rebuildShown() turns an Item's rows into the numbered lines a view sees.
 * An index carries a pointer to its Item, and the Item's row must match its place in the parent's
 * shown list, so a change to that list has to go through rebuildShown(). Column numbers come in
 * two kinds: places in the record, used for values, and places among the visible columns, used in
 * model indexes.
 */
#include "grid/BandTreeModel.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "grid/ColumnCaptions.h"
#include "grid/Spelling.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <algorithm>

namespace quiv::grid {
namespace {

const QString kSource = QStringLiteral("BandTreeModel");

bool isNone(const Variant &v) { return v.isNull() || v.isEmpty(); }

// The relation values of a row as one hash key; empty when one of them is Null, which
// relates to nothing.
QString relationKey(const QList<Variant> &values, const QList<int> &columns)
{
    // Values are matched as lower-cased text, so letter case does not keep rows apart. The 0x1f
    // after each value keeps the pairs "ab", "c" and "a", "bc" from giving the same key. With no
    // relation columns the key stays empty, which counts as related to nothing.
    QString key;
    for (int c : columns) {
        const Variant &v = values.at(c);
        if (isNone(v))
            return {};
        key += v.toString().toLower() + QChar(0x1f);
    }
    return key;
}

bool isNumber(const Variant &v)
{
    return v.type() == Variant::Type::Long || v.type() == Variant::Type::Double
           || v.type() == Variant::Type::Currency;
}

// Sort order of two values: Null first, numbers and dates by value, text ignoring case.
int compareValues(const Variant &a, const Variant &b)
{
    // A missing value against a present one gives 0 - 1 = -1 and so comes first; two missing ones
    // give 0 and tie.
    if (isNone(a) || isNone(b))
        return int(!isNone(a)) - int(!isNone(b));
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.type() == Variant::Type::Date && b.type() == Variant::Type::Date) {
        const QDateTime x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Mixed types, such as a number against a text, end up here too and are compared by their
    // text.
    return QString::localeAwareCompare(a.toString().toLower(), b.toString().toLower());
}

} // namespace

// One line of the tree. The parent holds it through owned; rowsOf, headerOf, labelOf, shown and
// Band::items are plain pointers to the same objects and end with the tree.
struct BandTreeModel::Item
{
    LineKind kind = DataLine;
    // For a header or label line this is the child band it introduces, not the band of the row it
    // stands under.
    int band = -1; // -1 for the root
    Item *parent = nullptr;
    // Place in the parent's shown list, set by rebuildShown(); indexOf() builds indexes from it.
    int row = 0;
    // Record number in the band's result, which lets sortUnder() restore the order read.
    int readOrder = 0;
    // One value per column of the band in record order, hidden columns included; empty for header
    // and label lines.
    QList<Variant> values;
    std::vector<std::unique_ptr<Item>> owned; // child rows, header and label lines
    QHash<int, QList<Item *>> rowsOf;         // child band -> its rows here, in view order
    QHash<int, Item *> headerOf;
    QHash<int, Item *> labelOf;
    QList<Item *> shown;
};

// A level of the shape with its columns and sort state. The entries of order and visible are
// positions in columns, and the same positions address Item::values, so columns itself is not
// rearranged when the display order changes.
struct BandTreeModel::Band
{
    QString name;
    QString sql;
    int parent = -1;
    QList<int> children;
    QList<QPair<QString, QString>> relation;
    QList<Column> columns;
    QList<int> order; // display order, hidden included
    QList<int> visible;
    QString caption;
    int sortColumn = -1;
    bool sortDescending = false;
    // A record that relates to two parents is in here twice, as two Items with children of their
    // own.
    QList<Item *> items; // every row of the band

    // Derives visible from order and the hidden flags; it has to run after either of them changes.
    void refreshVisible()
    {
        visible.clear();
        for (int c : order)
            if (!columns[c].hidden)
                visible.append(c);
    }
};

// The root exists from the start, so an unbound model answers as an empty one without null checks.
BandTreeModel::BandTreeModel(QObject *parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Item>())
{}

// Defined here because unique_ptr needs the full Item and Band types to delete them.
BandTreeModel::~BandTreeModel() = default;

// Replaces the whole tree within one model reset. Check box keys and value lists are kept by
// column key outside the bands, so they apply to the new bands as well.
void BandTreeModel::bind(const QString &source)
{
    beginResetModel();
    ++m_generation;
    m_bands.clear();
    m_root = std::make_unique<Item>();
    m_active = QPersistentModelIndex();
    m_marked = QPersistentModelIndex();
    m_shape = ShapeCommand::parse(source);
    const auto done = [this] { endResetModel(); };
    if (source.trimmed().isEmpty()) {
        done();
        return;
    }
    try {
        // Comes before the first query because readBand() uses m_conn without a check of its own.
        m_shape.requireRunnable(source, m_conn != nullptr, kSource,
                                QStringLiteral("The list's statement"));
        for (const ShapeCommand::Band &b : m_shape.bands) {
            auto band = std::make_unique<Band>();
            band->name = b.name;
            band->sql = b.sql;
            band->parent = b.parent;
            band->relation = b.relation;
            m_bands.push_back(std::move(band));
        }
        for (int b = 0; b < bandCount(); ++b)
            if (m_bands[b]->parent >= 0)
                m_bands[size_t(m_bands[b]->parent)]->children.append(b);
        // A child band looks up its parents among the rows already read, so a parent must have a
        // lower number than its children.
        for (int b = 0; b < bandCount(); ++b)
            readBand(b);
        // Needs the complete tree: the lines under a row depend on the rows of all its child
        // bands.
        rebuildShown(m_root.get());
        for (const auto &band : m_bands)
            for (Item *item : band->items)
                rebuildShown(item);
    } catch (...) {
        // Bands read before the failure are dropped too, and the reset is closed before the
        // exception goes on, so views are left with a consistent empty model.
        m_bands.clear();
        m_root = std::make_unique<Item>();
        done();
        throw;
    }
    done();
}

void BandTreeModel::readBand(int b)
{
    Band &band = *m_bands[size_t(b)];
    const Recordset rs = m_conn->query(band.sql);
    const QHash<QString, QString> spelling = spellingOf(band.sql);
    const QHash<QString, QString> sources = aliasSources(band.sql);
    for (int i = 0; i < rs.FieldCount(); ++i) {
        Column c;
        const QString name = rs.FieldName(i);
        const bool folded = name == name.toLower();
        // Only an all-lower-case name is looked up in the statement's spelling. If that maps
        // custno to CustNo, key and caption both become CustNo; a lower-case name without an entry
        // stays as the key and gets its caption from columnCaption(). A name with capitals is used
        // as it is.
        c.key = folded ? spelling.value(name, name) : name;
        c.caption = folded && !spelling.contains(name) ? columnCaption(name) : c.key;
        c.kind = rs.fieldKind(i);
        c.format = defaultFormat(c.kind, sources.value(name.toLower(), c.key));
        band.columns.append(c);
        band.order.append(i);
    }
    band.refreshVisible();

    // Parents by their relation values: one pass over each band, however many rows.
    QList<int> parentColumns, childColumns;
    // Several parent rows can share a key, hence a list for each key.
    QHash<QString, QList<Item *>> parents;
    if (band.parent >= 0) {
        const Band &up = *m_bands[size_t(band.parent)];
        for (const auto &[p, c] : band.relation) {
            const int pi = columnIndex(band.parent, p);
            const int ci = columnIndex(b, c);
            if (pi < 0 || ci < 0)
                throw DataServerError(err::ItemNotFound, kSource,
                                      QStringLiteral("The relation names a column the bands do "
                                                     "not have: ")
                                          + p + QStringLiteral(", ") + c);
            parentColumns.append(pi);
            childColumns.append(ci);
        }
        // Parents with an empty key are left out, so the lookup of a child with an empty key finds
        // nothing and the child is dropped.
        for (Item *parent : up.items) {
            const QString key = relationKey(parent->values, parentColumns);
            if (!key.isEmpty())
                parents[key].append(parent);
        }
    }

    for (int r = 0; r < rs.RecordCount(); ++r) {
        QList<Variant> values;
        values.reserve(rs.FieldCount());
        for (int c = 0; c < rs.FieldCount(); ++c)
            values.append(rs.value(r, c));
        // Makes a separate Item for each parent, since an Item has one parent and one row number.
        // The raw pointers are stored before the ownership moves to the parent.
        const auto add = [&](Item *parent) {
            auto item = std::make_unique<Item>();
            item->band = b;
            item->parent = parent;
            item->readOrder = r;
            item->values = values;
            parent->rowsOf[b].append(item.get());
            band.items.append(item.get());
            parent->owned.push_back(std::move(item));
        };
        if (band.parent < 0) {
            add(m_root.get());
            continue;
        }
        // A child row shows under every parent it relates to; one that relates to none, not.
        const QString key = relationKey(values, childColumns);
        for (Item *parent : parents.value(key))
            add(parent);
    }
}

// Rebuilds the lines under one row in the order of its child bands. With a captioned band of two
// rows and an uncaptioned one of a single row, the lines are label 0, header 1, rows 2 and 3,
// header 4, row 5.
void BandTreeModel::rebuildShown(Item *item)
{
    item->shown.clear();
    // The root shows band 0 alone, and without a header line, as headerData() supplies those
    // captions.
    const QList<int> bands = item->band < 0 ? QList<int>{0} : m_bands[size_t(item->band)]->children;
    for (int b : bands) {
        const QList<Item *> rows = item->rowsOf.value(b);
        if (rows.isEmpty() || b >= bandCount())
            continue;
        if (item->band >= 0) {
            const auto line = [&](QHash<int, Item *> &lines, LineKind kind) {
                // Header and label lines are made once and used again, so their pointers stay
                // valid for persistent indexes when a sort rebuilds the list.
                Item *&l = lines[b];
                if (!l) {
                    auto made = std::make_unique<Item>();
                    made->kind = kind;
                    made->band = b;
                    made->parent = item;
                    l = made.get();
                    item->owned.push_back(std::move(made));
                }
                item->shown.append(l);
            };
            if (!m_bands[size_t(b)]->caption.isEmpty())
                line(item->labelOf, LabelLine);
            line(item->headerOf, HeaderLine);
        }
        item->shown.append(rows);
    }
    for (int i = 0; i < item->shown.size(); ++i)
        item->shown[i]->row = i;
}

QString BandTreeModel::bandName(int band) const
{
    return band >= 0 && band < bandCount() ? m_bands[size_t(band)]->name : QString();
}

int BandTreeModel::parentBand(int band) const
{
    return band >= 0 && band < bandCount() ? m_bands[size_t(band)]->parent : -1;
}

void BandTreeModel::setBandCaption(int band, const QString &caption)
{
    if (band < 0 || band >= bandCount() || m_bands[size_t(band)]->caption == caption)
        return;
    // Label lines appear or vanish under every parent row and shift the lines below them, so the
    // model is reset. A band without a parent keeps its caption but shows no label line.
    beginResetModel();
    m_bands[size_t(band)]->caption = caption;
    const int parent = m_bands[size_t(band)]->parent;
    if (parent >= 0)
        for (Item *item : m_bands[size_t(parent)]->items)
            rebuildShown(item);
    endResetModel();
}

QString BandTreeModel::bandCaption(int band) const
{
    return band >= 0 && band < bandCount() ? m_bands[size_t(band)]->caption : QString();
}

int BandTreeModel::bandColumnCount(int band) const
{
    return band >= 0 && band < bandCount() ? int(m_bands[size_t(band)]->columns.size()) : 0;
}

const BandTreeModel::Column *BandTreeModel::column(int band, const QString &key) const
{
    return columnAt(band, columnIndex(band, key));
}

// The pointer leads into the band's own column list and must not be kept past the next bind(). A
// bad band number counts as zero columns and gives null.
const BandTreeModel::Column *BandTreeModel::columnAt(int band, int column) const
{
    if (column < 0 || column >= bandColumnCount(band))
        return nullptr;
    return &m_bands[size_t(band)]->columns[column];
}

int BandTreeModel::columnIndex(int band, const QString &key) const
{
    // When two columns have the same name apart from letter case, the first is found.
    for (int c = 0; c < bandColumnCount(band); ++c)
        if (m_bands[size_t(band)]->columns[c].key.compare(key, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString BandTreeModel::columnKey(int band, int column) const
{
    const Column *c = columnAt(band, column);
    return c ? c->key : QString();
}

void BandTreeModel::setColumnHidden(int band, const QString &key, bool hidden)
{
    const int c = columnIndex(band, key);
    if (c < 0 || m_bands[size_t(band)]->columns[c].hidden == hidden)
        return;
    m_bands[size_t(band)]->columns[c].hidden = hidden;
    columnsTouched();
}

void BandTreeModel::setColumnCaption(int band, const QString &key, const QString &caption)
{
    const int c = columnIndex(band, key);
    if (c < 0)
        return;
    m_bands[size_t(band)]->columns[c].caption = caption;
    columnsTouched();
}

void BandTreeModel::setDisplayFormat(int band, int column, DisplayFormat format)
{
    if (column < 0 || column >= bandColumnCount(band))
        return;
    m_bands[size_t(band)]->columns[column].format = format;
    columnsTouched();
}

QList<int> BandTreeModel::columnOrder(int band) const
{
    return band >= 0 && band < bandCount() ? m_bands[size_t(band)]->order : QList<int>{};
}

QList<int> BandTreeModel::visibleColumns(int band) const
{
    return band >= 0 && band < bandCount() ? m_bands[size_t(band)]->visible : QList<int>{};
}

// The result stays a permutation of all columns: unknown and repeated keys are skipped and the
// unnamed columns are appended. With the order 0, 1, 2, 3 and the keys of 2 and 0 it becomes 2, 0,
// 1, 3.
void BandTreeModel::setColumnOrder(int band, const QStringList &keys)
{
    if (band < 0 || band >= bandCount())
        return;
    Band &b = *m_bands[size_t(band)];
    QList<int> order;
    for (const QString &key : keys) {
        const int c = columnIndex(band, key);
        if (c >= 0 && !order.contains(c))
            order.append(c);
    }
    for (int c : b.order)
        if (!order.contains(c))
            order.append(c);
    if (order == b.order)
        return;
    b.order = order;
    columnsTouched();
}

void BandTreeModel::moveVisibleColumn(int band, int from, int to)
{
    const QList<int> visible = visibleColumns(band);
    if (from < 0 || to < 0 || from >= visible.size() || to >= visible.size() || from == to)
        return;
    Band &b = *m_bands[size_t(band)];
    const int moving = visible[from];
    b.order.removeOne(moving);
    const int at = b.order.indexOf(visible[to]);
    // Places are found by column because order also holds hidden ones. With order 0, 1, 2, 3 and
    // column 1 hidden, moving place 0 to place 1 leaves 1, 2, 3, finds column 2 at 1 and inserts
    // at 2: order 1, 2, 0, 3, shown as 2, 0, 3.
    b.order.insert(from < to ? at + 1 : at, moving);
    columnsTouched();
}

// Pairs may nest; the view is told when the outermost one ends, and only if a column changed
// meanwhile.
void BandTreeModel::beginColumnChanges() { ++m_columnBatch; }

void BandTreeModel::endColumnChanges()
{
    if (--m_columnBatch == 0 && m_columnsDirty)
        columnsTouched();
}

// Every column change ends here. The visible lists are refreshed even inside a batch, so that a
// following moveVisibleColumn() works on current places. The reset invalidates persistent indexes,
// m_active and m_marked among them.
void BandTreeModel::columnsTouched()
{
    for (const auto &b : m_bands)
        b->refreshVisible();
    if (m_columnBatch > 0) {
        m_columnsDirty = true;
        return;
    }
    m_columnsDirty = false;
    // The shown columns change under every line.
    beginResetModel();
    endResetModel();
    emit columnsChanged();
}

void BandTreeModel::sortUnder(Item *item, int band)
{
    auto it = item->rowsOf.find(band);
    if (it == item->rowsOf.end())
        return;
    const Band &b = *m_bands[size_t(band)];
    const int c = b.sortColumn;
    const bool descending = b.sortDescending;
    // The stable sort starts from the present order, so rows equal in the new column keep the
    // order of the sort before. Descending turns the comparison round instead of the list, which
    // keeps that true both ways.
    std::stable_sort(it->begin(), it->end(), [&](const Item *x, const Item *y) {
        if (c < 0)
            return x->readOrder < y->readOrder;
        const int order = compareValues(x->values.at(c), y->values.at(c));
        return descending ? order > 0 : order < 0;
    });
}

void BandTreeModel::sortBand(int band, int column, bool descending)
{
    if (band < 0 || band >= bandCount() || column >= bandColumnCount(band))
        return;
    Band &b = *m_bands[size_t(band)];
    b.sortColumn = column < 0 ? -1 : column;
    b.sortDescending = column >= 0 && descending;

    // The order of these steps is Qt's layout-change protocol: views save their state on the first
    // signal, the persistent indexes are moved, and then the views are told to read again.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<Item *> items;
    // Items stay where they are in memory while their row numbers change, so the pointers taken
    // here lead to the new indexes afterwards.
    for (const QModelIndex &i : before)
        items.append(itemOf(i));
    QList<Item *> parents;
    if (b.parent < 0)
        parents.append(m_root.get());
    else
        parents = m_bands[size_t(b.parent)]->items;
    for (Item *parent : parents) {
        sortUnder(parent, band);
        rebuildShown(parent);
    }
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after.append(items[i] ? indexOf(items[i], before[i].column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void BandTreeModel::toggleSort(int band, int column)
{
    if (band < 0 || band >= bandCount())
        return;
    const Band &b = *m_bands[size_t(band)];
    // Descending only when the band is already sorted ascending by this column: three clicks give
    // ascending, descending, ascending.
    sortBand(band, column, b.sortColumn == column && !b.sortDescending);
}

int BandTreeModel::sortColumn(int band) const
{
    return band >= 0 && band < bandCount() ? m_bands[size_t(band)]->sortColumn : -1;
}

bool BandTreeModel::sortDescending(int band) const
{
    return band >= 0 && band < bandCount() && m_bands[size_t(band)]->sortDescending;
}

int BandTreeModel::topRowCount() const { return int(m_root->shown.size()); }

QModelIndex BandTreeModel::topRow(int row) const { return index(row, 0); }

int BandTreeModel::childRowCount(const QModelIndex &row, int band) const
{
    const Item *item = itemOf(row);
    if (!item || item->kind != DataLine)
        return 0;
    int n = 0;
    for (const Item *child : item->shown)
        n += child->kind == DataLine && (band < 0 || child->band == band);
    return n;
}

QModelIndex BandTreeModel::childRow(const QModelIndex &row, int index, int band) const
{
    const Item *item = itemOf(row);
    if (!item || item->kind != DataLine)
        return {};
    // The position counts matching data rows only, as index goes down just when the tests before
    // it hold; header and label lines are passed over.
    for (const Item *child : item->shown)
        if (child->kind == DataLine && (band < 0 || child->band == band) && index-- == 0)
            return indexOf(child);
    return {};
}

QModelIndex BandTreeModel::parentRow(const QModelIndex &row) const
{
    return row.isValid() ? parent(row) : QModelIndex();
}

QModelIndex BandTreeModel::cellIndex(const QModelIndex &row, const QString &key) const
{
    const Item *item = itemOf(row);
    if (!item)
        return {};
    // Turns a record position into a visible place. A hidden or unknown column is not among the
    // visible ones and gives an invalid index.
    const int p = int(visibleColumns(item->band).indexOf(columnIndex(item->band, key)));
    return p < 0 ? QModelIndex() : indexOf(item, p);
}

void BandTreeModel::collect(const Item *item, QList<QModelIndex> &out, bool labels) const
{
    for (const Item *child : item->shown) {
        if ((labels ? LabelLine : DataLine) == child->kind)
            out.append(indexOf(child));
        if (child->kind == DataLine)
            collect(child, out, labels);
    }
}

QList<QModelIndex> BandTreeModel::allRows() const
{
    QList<QModelIndex> out;
    collect(m_root.get(), out, false);
    return out;
}

QList<QModelIndex> BandTreeModel::labelLines() const
{
    QList<QModelIndex> out;
    collect(m_root.get(), out, true);
    return out;
}

BandTreeModel::LineKind BandTreeModel::lineKind(const QModelIndex &index) const
{
    const Item *item = itemOf(index);
    // An invalid index also answers DataLine, so a caller has to test validity separately.
    return item ? item->kind : DataLine;
}

int BandTreeModel::bandOf(const QModelIndex &index) const
{
    const Item *item = itemOf(index);
    return item ? item->band : -1;
}

Variant BandTreeModel::value(const QModelIndex &row, const QString &key) const
{
    const Item *item = itemOf(row);
    return item ? valueAt(row, columnIndex(item->band, key)) : Variant::null();
}

// The column is a position in the record, not a visible place, so hidden columns can be read as
// well.
Variant BandTreeModel::valueAt(const QModelIndex &row, int column) const
{
    const Item *item = itemOf(row);
    if (!item || item->kind != DataLine || column < 0 || column >= item->values.size())
        return Variant::null();
    return item->values.at(column);
}

QString BandTreeModel::text(const QModelIndex &row, int column) const
{
    const Item *item = itemOf(row);
    const Column *c = item ? columnAt(item->band, column) : nullptr;
    return c ? shownText(*c, valueAt(row, column)) : QString();
}

void BandTreeModel::setCheckBoxColumn(const QString &key)
{
    m_checkBoxKeys.insert(key.toCaseFolded());
    columnsTouched();
}

void BandTreeModel::setColumnValueList(const QString &key,
                                       const QList<QPair<Variant, QString>> &items)
{
    if (items.isEmpty())
        m_valueLists.remove(key.toCaseFolded());
    else
        m_valueLists.insert(key.toCaseFolded(), items);
    columnsTouched();
}

QString BandTreeModel::shownText(const Column &column, const Variant &value) const
{
    // Items are compared with the value as text and the first match wins; a Null value skips the
    // list and goes to formatValue().
    const auto list = m_valueLists.constFind(column.key.toCaseFolded());
    if (list != m_valueLists.cend() && !value.isNull())
        for (const auto &[item, text] : *list)
            if (item.toString() == value.toString())
                return text;
    return formatValue(value, column.format);
}

void BandTreeModel::setActiveRow(const QModelIndex &row)
{
    // Reduced to column 0 so that moving between cells of one row does not count as a change. An
    // invalid row clears the active one, while header and label lines are ignored.
    const QModelIndex r = row.isValid() ? row.siblingAtColumn(0) : QModelIndex();
    if (r.isValid() && lineKind(r) != DataLine)
        return;
    // Stands before the unchanged test, so a mark on another row goes even if the active row stays
    // the same.
    if (m_marked.isValid() && m_marked != r)
        setMarkedRow({});
    if (QModelIndex(m_active) == r)
        return;
    m_active = r;
    emit activeRowChanged(r);
}

void BandTreeModel::setMarkedRow(const QModelIndex &row)
{
    const QModelIndex was = m_marked;
    m_marked = row.isValid() ? row.siblingAtColumn(0) : QModelIndex();
    const int last = columnCount() - 1;
    // The row that loses the mark and the one that gains it both need repainting.
    for (const QModelIndex &r : {was, QModelIndex(m_marked)})
        if (r.isValid())
            emit dataChanged(r, r.siblingAtColumn(last), {Qt::BackgroundRole});
}

// The pointer is taken from the index unchecked, so a plain index must not be used after a later
// bind(), which destroys its Item; generation() shows that one has happened.
BandTreeModel::Item *BandTreeModel::itemOf(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? static_cast<Item *>(index.internalPointer())
                                                    : nullptr;
}

QModelIndex BandTreeModel::indexOf(const Item *item, int column) const
{
    if (!item || item == m_root.get())
        return {};
    return createIndex(item->row, column, const_cast<Item *>(item));
}

QModelIndex BandTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Item *up = parent.isValid() ? itemOf(parent) : m_root.get();
    // Only column 0 has children, the usual Qt convention for trees, and rowCount() follows it
    // too.
    if (!up || parent.column() > 0 || row < 0 || row >= up->shown.size() || column < 0
        || column >= columnCount())
        return {};
    return createIndex(row, column, up->shown[row]);
}

QModelIndex BandTreeModel::parent(const QModelIndex &child) const
{
    const Item *item = itemOf(child);
    if (!item || !item->parent || item->parent == m_root.get())
        return {};
    return indexOf(item->parent);
}

int BandTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const Item *item = parent.isValid() ? itemOf(parent) : m_root.get();
    return item ? int(item->shown.size()) : 0;
}

// The widest band sets the count for the whole tree. With 5 and 8 visible columns it is 8, and
// lines of the narrower band have three blank cells at the end.
int BandTreeModel::columnCount(const QModelIndex &) const
{
    int n = 0;
    for (const auto &b : m_bands)
        n = std::max(n, int(b->visible.size()));
    return n;
}

QVariant BandTreeModel::data(const QModelIndex &index, int role) const
{
    const Item *item = itemOf(index);
    if (!item)
        return {};
    if (role == LineKindRole)
        return int(item->kind);
    if (role == BandRole)
        return item->band;
    const Band &band = *m_bands[size_t(item->band)];
    // Becomes -1 in the cells past the band's last visible column; the branches below test for it
    // before using it.
    const int column = band.visible.value(index.column(), -1);
    switch (item->kind) {
    case LabelLine:
        if (role == Qt::DisplayRole && index.column() == 0)
            return band.caption;
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role == Qt::BackgroundRole)
            return QBrush(QColor(0xC8, 0xD4, 0xE8));
        return {};
    case HeaderLine:
        if (role == Qt::DisplayRole)
            return column >= 0 ? shownCaption(band.columns[column].caption) : QString();
        if (role == Qt::BackgroundRole)
            return QBrush(QColor(0xE4, 0xE4, 0xE4));
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case DataLine:
        break;
    }
    const bool checkBox =
        column >= 0 && m_checkBoxKeys.contains(band.columns[column].key.toCaseFolded());
    if (role == Qt::CheckStateRole && checkBox) {
        const Variant &v = item->values.at(column);
        const QString t = v.isNull() ? QString() : v.toString().trimmed();
        // Blank text, "0" and "false" in any letter case are unticked; other text, such as "-1",
        // is ticked.
        const bool ticked = !t.isEmpty() && t != QLatin1String("0")
                            && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
        return ticked ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (column < 0 || checkBox)
            return QString();
        return shownText(band.columns[column], item->values.at(column));
    }
    if (role == Qt::TextAlignmentRole && column >= 0)
        return int(alignmentOf(band.columns[column].kind, band.columns[column].format));
    // Compares the Item and not the cell, so the whole row is coloured although the mark is kept
    // at column 0.
    if (role == Qt::BackgroundRole && m_marked.isValid()
        && m_marked.internalPointer() == index.internalPointer())
        return QBrush(QColor(0xFF, 0xFF, 0x00));
    return {};
}

QVariant BandTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || m_bands.empty())
        return {};
    const Band &top = *m_bands.front();
    const int column = top.visible.value(section, -1);
    return column >= 0 ? shownCaption(top.columns[column].caption) : QString();
}

Qt::ItemFlags BandTreeModel::flags(const QModelIndex &index) const
{
    const Item *item = itemOf(index);
    if (!item)
        return Qt::NoItemFlags;
    // Header and label lines stay enabled but cannot be selected.
    if (item->kind != DataLine)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace quiv::grid
