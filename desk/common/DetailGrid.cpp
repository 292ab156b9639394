#include "desk/common/DetailGrid.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Variant.h"
#include "desk/common/KeptSize.h"
#include "grid/EditableTreeModel.h"
#include "grid/GridLayout.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/BusyCursor.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QSignalBlocker>

#include <QStringList>

namespace quiv::desk::common {

void applyGridLayout(grid::EditableTreeModel &g, const grid::GridLayout &layout)
{
    for (int band = 0; band < layout.bands.size() && band < g.bandCount(); ++band) {
        QStringList order;
        for (const grid::GridLayout::Column &c : layout.bands[band].columns) {
            if (g.columnIndex(band, c.key) < 0)
                continue;
            order.append(c.key);
            if (c.width > 0)
                g.setColumnWidth(band, c.key, c.width);
            g.setColumnHidden(band, c.key, c.hidden);
            if (!c.caption.isEmpty())
                g.setColumnCaption(band, c.key, c.caption);
        }
        g.setColumnOrder(band, order);
    }
}

void sortByLayout(grid::EditableTreeModel &g, const grid::GridLayout &layout)
{
    for (int band = 0; band < layout.bands.size() && band < g.bandCount(); ++band)
        g.sortRows(band, layout.bands[band].sortColumn, layout.bands[band].sortDescending);
}

void hideKeyColumns(grid::EditableTreeModel &g, const QSet<QString> &captioned)
{
    for (int band = 0; band < g.bandCount(); ++band)
        for (int c = 0; c < g.columnCount(band); ++c)
            if (const grid::BandColumn *col = g.columnAt(band, c);
                col && col->key.right(2).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0
                && col->key != QLatin1String("Pallet ID")
                && !(band == 0 && captioned.contains(col->key)))
                g.setColumnHidden(band, col->key, true);
}

void showMemoColumns(grid::EditableTreeModel &g, QSet<QString> &captioned)
{
    g.setColumnCaption(0, QStringLiteral("UserID"), QStringLiteral("Name"));
    captioned.insert(QStringLiteral("UserID"));
    g.setColumnWidth(0, QStringLiteral("Comment"), 4800 / kTwipsPerPixel);
}

void showCodeColumns(grid::EditableTreeModel &g)
{
    g.setColumnWidth(0, QStringLiteral("CodeID"), 3200 / kTwipsPerPixel);
    g.setColumnWidth(0, QStringLiteral("Comment"), 3200 / kTwipsPerPixel);
}

QString inMask(const QString &text, const QString &mask)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    if (digits.isEmpty())
        return {};
    QString out;
    qsizetype d = 0;
    for (QChar m : mask)
        out += m != QLatin1Char('#') ? m : d < digits.size() ? digits[d++] : QLatin1Char(' ');
    return out;
}

void insertRowAudit(PgConnection &conn, const QString &table, const QStringList &columns,
                    const QString &userName, const QString &editMode,
                    const QList<Variant> &values)
{
    if (values.size() != columns.size())
        return;
    QStringList places;
    for (int i = 0; i < columns.size(); ++i)
        places << QStringLiteral("$%1").arg(i + 3);
    conn.execute(QStringLiteral("INSERT INTO %1 (UserName, AuditDate, EditMode, %2) "
                                "VALUES ($1, LOCALTIMESTAMP, $2, %3)")
                     .arg(table, columns.join(QStringLiteral(", ")),
                          places.join(QStringLiteral(", "))),
                 QList<Variant>{Variant(userName), Variant(editMode)} + values);
}

grid::GridLayout captureGridLayout(const grid::EditableTreeModel &g)
{
    grid::GridLayout layout;
    for (int band = 0; band < g.bandCount(); ++band) {
        grid::GridLayout::Band b;
        for (const QString &key : g.columnOrder(band)) {
            const grid::BandColumn *col = g.column(band, key);
            b.columns.append({col->key, col->width, col->hidden, {}});
        }
        b.sortColumn = g.sortColumn(band);
        b.sortDescending = g.sortDescending(band);
        layout.bands.append(b);
    }
    return layout;
}

namespace {

bool rowContains(const grid::EditableTreeModel &g, const QModelIndex &row, const QString &needle)
{
    const int band = g.bandOf(row);
    for (int c = 0; c < g.columnCount(band); ++c) {
        const Variant v = g.value(row, g.columnKey(band, c));
        if (!v.isNull() && !v.isEmpty() && v.toString().toLower().contains(needle))
            return true;
    }
    return false;
}

// The rows a search walks at the level of `row`: the top rows, or the rows of its parent's
// first child band.
QList<QModelIndex> levelOf(const grid::EditableTreeModel &g, const QModelIndex &row)
{
    QList<QModelIndex> rows;
    const QModelIndex parent = row.isValid() ? g.parentRow(row) : QModelIndex();
    if (!parent.isValid()) {
        for (int i = 0; i < g.topRowCount(); ++i)
            rows.append(g.topRow(i));
        return rows;
    }
    const int band = g.bandOf(row);
    for (int i = 0; i < g.childRowCount(parent); ++i)
        if (const QModelIndex child = g.childRow(parent, i); g.bandOf(child) == band)
            rows.append(child);
    return rows;
}

// The match in a row, or in the first child band under it.
QModelIndex matchIn(const grid::EditableTreeModel &g, const QModelIndex &row,
                    const QString &needle)
{
    if (rowContains(g, row, needle))
        return row;
    if (g.parentRow(row).isValid() || g.childRowCount(row) == 0)
        return {};
    const int band = g.bandOf(g.childRow(row, 0));
    for (int i = 0; i < g.childRowCount(row); ++i) {
        const QModelIndex child = g.childRow(row, i);
        if (g.bandOf(child) == band && rowContains(g, child, needle))
            return child;
    }
    return {};
}

} // namespace

bool findInDetailGrid(Dialogs &dialogs, grid::EditableTreeModel &g, const QString &title,
                      DetailFind &state)
{
    const QString text = dialogs.input(QStringLiteral("Find What?"), title, state.findText);
    if (text.isEmpty())
        return false;
    state.findText = text;
    QList<QModelIndex> level = levelOf(g, {});
    int at = 0;
    if (text == state.previousFind && g.activeRow().isValid()) {
        const QModelIndex active = g.activeRow();
        level = levelOf(g, active);
        const int i = int(level.indexOf(active));
        at = i + 1 < level.size() ? i + 1 : qMax(0, i);
    }
    state.previousFind = text;
    const QString needle = text.toLower();
    for (;;) {
        QModelIndex found;
        {
            const ui::BusyCursor busy;
            for (; at < level.size() && !found.isValid(); ++at)
                found = matchIn(g, level[at], needle);
        }
        if (found.isValid()) {
            g.setActiveRow(found);
            g.setMarkedRow(found);
            return true;
        }
        if (g.topRowCount() == 0
            || !dialogs.askYesNo(QStringLiteral("Do you want to start from the top? ")))
            return false;
        level = levelOf(g, {});
        at = 0;
    }
}

QString shownDateText(const grid::BandColumn &column, const Variant &value, const QString &text)
{
    if (column.flag || column.key == QLatin1String("HDRDate") || value.isNull() || value.isEmpty())
        return text;
    if (column.kind != Recordset::FieldKind::Date
        && !column.key.contains(QLatin1String("DATE"), Qt::CaseInsensitive))
        return text;
    const QDateTime when = value.toDate();
    return when.isValid() ? text::paddedDate(when) : text;
}

bool deleteGridRows(grid::EditableTreeModel &g, Dialogs &dlg)
{
    QList<QModelIndex> rows = g.selectedRows();
    if (rows.isEmpty() && g.activeRow().isValid())
        rows = {g.activeRow()};
    if (rows.isEmpty()
        || !dlg.askYesNo(QStringLiteral("You have selected %1 row(s) for deletion. Choose Yes to "
                                        "delete the row(s) or No to exit.")
                             .arg(rows.size())))
        return false;
    const QList<QPersistentModelIndex> kept(rows.cbegin(), rows.cend());
    bool all = true;
    for (auto it = kept.crbegin(); it != kept.crend(); ++it)
        all = g.deleteRow(*it) && all;
    return all;
}

QStringList movedColumnOrder(QHeaderView &head, const grid::EditableTreeModel &model, int from,
                             int to)
{
    const QList<int> &shown = model.visibleColumns(0);
    QStringList order;
    for (int v = 0; v < head.count(); ++v) {
        const int logical = head.logicalIndex(v);
        if (logical >= 0 && logical < shown.size())
            order.append(model.columnKey(0, shown[logical]));
    }
    for (const QString &key : model.columnOrder(0))
        if (!order.contains(key, Qt::CaseInsensitive))
            order.append(key);
    const QSignalBlocker quiet(&head);
    head.moveSection(to, from);
    return order;
}

void keepColumnWidths(QHeaderView &head, std::function<grid::EditableTreeModel *()> model,
                      std::function<bool()> quiet, std::function<void()> save)
{
    QObject::connect(&head, &QHeaderView::sectionResized, &head,
                     [model = std::move(model), quiet = std::move(quiet),
                      save = std::move(save)](int section, int, int size) {
                         if (quiet())
                             return;
                         grid::EditableTreeModel *m = model();
                         if (!m || m->topRowCount() == 0)
                             return;
                         if (grid::BandColumn *column =
                                 m->column(0, m->keyAt(m->index(0, section)))) {
                             column->width = size;
                             save();
                         }
                     });
}

void movableSortableHeader(QHeaderView &head)
{
    head.setSectionsMovable(true);
    head.setSectionsClickable(true);
    head.setSortIndicatorShown(true);
    head.setSortIndicator(-1, Qt::AscendingOrder);
}

void showBandSort(QHeaderView &head, const grid::EditableTreeModel &model)
{
    const int sorted = model.visibleColumns(0).indexOf(model.columnIndex(0, model.sortColumn(0)));
    const QSignalBlocker quiet(&head);
    head.setSortIndicator(sorted,
                          model.sortDescending(0) ? Qt::DescendingOrder : Qt::AscendingOrder);
}

} // namespace quiv::desk::common
