/*
 * Joins a Qt tree view to a band model. Clicks and drags on the header or on caption lines become
 * calls on the model, and the model's resets and active row come back as expansion, spans, sort
 * arrow and cursor. After a reset, afterReset reopens rows, spans labels, shows the sort and then
 * places the cursor. Two counters break the feedback loops: while m_syncing is above 0, cursor
 * moves are not written to the model, and while either it or applying is, size changes are not
 * announced as the user's.
 */
#include "grid/BandTreeView.h"

#include "grid/BandTreeModel.h"
#include "grid/GridLayout.h"
#include "grid/TreeCursor.h"
#include "grid/TypeAheadRows.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>

#include <functional>

namespace quiv::grid {
namespace {

using ShownBandRows = ShownTreeRows<BandTreeView, BandTreeModel, &BandTreeView::bandModel>;

} // namespace

BandTreeView::BandTreeView(QWidget *parent)
    : QTreeView(parent), m_typeAhead(std::make_unique<ShownBandRows>(this))
{
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setWordWrap(false);
    setExpandsOnDoubleClick(false);
    // Sorting goes through the model's toggleSort; with Qt's own sorting on, a header click would
    // call the model's sort() too.
    setSortingEnabled(false);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(-1, Qt::AscendingOrder);

    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
        // A section past band 0's columns (room for a child band's) sorts nothing.
        const int column = m_model ? int(m_model->visibleColumns(0).value(section, -1)) : -1;
        if (column < 0)
            return;
        m_model->toggleSort(0, column);
        showSortIndicator();
        emit userLayoutChanged();
    });
    connect(header(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        if (!m_model || applying > 0)
            return;
        // The model holds the order; the header goes back to showing sections in place.
        ++applying;
        // Moving the section back emits sectionMoved again, and applying makes that inner call
        // return at once. Logical and visual positions then agree, which every use of a section
        // number as an index into visibleColumns(0) relies on.
        header()->moveSection(to, from);
        --applying;
        QList<int> widths;
        for (int s = 0; s < header()->count(); ++s)
            widths.append(header()->sectionSize(s));
        // Widths travel with their columns: 80, 120, 60 with the first section dragged to the last
        // place become 120, 60, 80. They are set after the model has taken the new order.
        widths.move(from, to);
        m_model->moveVisibleColumn(0, from, to);
        ++applying;
        for (int s = 0; s < widths.size() && s < header()->count(); ++s)
            header()->resizeSection(s, widths[s]);
        --applying;
        emit userLayoutChanged();
    });
    connect(header(), &QHeaderView::sectionResized, this, [this] {
        if (applying == 0 && m_syncing == 0)
            emit userLayoutChanged();
    });
    connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_model && m_model->lineKind(index) == BandTreeModel::DataLine)
            emit rowDoubleClicked();
    });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        // Keyed by the line's internal pointer, because a QModelIndex does not outlive a model
        // reset.
        m_expanded.insert(i.internalPointer());
        // The child bands' lines are laid out after this signal.
        QTimer::singleShot(0, this, [this] { growColumns(); });
    });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex &i) { m_expanded.remove(i.internalPointer()); });
}

// Defined here, where TypeAheadRows is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
BandTreeView::~BandTreeView() = default;

void BandTreeView::setBandModel(BandTreeModel *model)
{
    m_model = model;
    setModel(model);
    // Connected after setModel, so the view's own reset slot, connected in there, runs first. The
    // other way round it would wipe the expansion and spans that afterReset restores.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { afterReset(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { spanLabels(); });
    connect(model, &BandTreeModel::activeRowChanged, this, [this] { followActiveRow(); });
}

void BandTreeView::afterReset()
{
    // Rows of the same bind open again as they were (a column change resets the lines).
    if (m_model->generation() != m_generation) {
        m_generation = m_model->generation();
        m_expanded.clear();
    }
    setRootIsDecorated(m_model->bandCount() > 1);
    ++m_syncing;
    // The set is copied and emptied, then filled again by the expanded signal as rows reopen, so
    // pointers of lines that are gone drop out. The walk goes down only through open rows; one
    // left open under a closed parent is forgotten.
    const QSet<const void *> open = m_expanded;
    m_expanded.clear();
    const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex i = m_model->index(r, 0, parent);
            if (open.contains(i.internalPointer())) {
                setExpanded(i, true);
                walk(i);
            }
        }
    };
    walk({});
    --m_syncing;
    spanLabels();
    showSortIndicator();
    // Must come after m_syncing is lowered again, since followActiveRow does nothing while it is
    // raised.
    followActiveRow();
}

void BandTreeView::spanLabels()
{
    if (!m_model)
        return;
    // The view drops its spans on a reset, so they are set anew after each one and after a layout
    // change.
    for (const QModelIndex &line : m_model->labelLines())
        setFirstColumnSpanned(line.row(), line.parent(), true);
}

void BandTreeView::showSortIndicator()
{
    if (!m_model || m_model->bandCount() == 0)
        return;
    const int column = m_model->sortColumn(0);
    // The model names a column, the header wants a position: with visible columns 2, 0, 3 a sort
    // on column 3 marks section 2. An unsorted band or a hidden sort column gives -1, which shows
    // no arrow.
    const int section = column < 0 ? -1 : int(m_model->visibleColumns(0).indexOf(column));
    header()->setSortIndicator(section, m_model->sortDescending(0) ? Qt::DescendingOrder
                                                                   : Qt::AscendingOrder);
}

QList<QModelIndex> BandTreeView::shownRows() const
{
    QList<QModelIndex> rows;
    if (!m_model)
        return rows;
    const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex i = m_model->index(r, 0, parent);
            // Skips the caption line and whatever is below it; only data lines are listed and
            // descended into.
            if (m_model->lineKind(i) != BandTreeModel::DataLine)
                continue;
            rows.append(i);
            if (isExpanded(i))
                walk(i);
        }
    };
    walk({});
    return rows;
}

void BandTreeView::sizeColumns(const std::function<void(int column, int widest)> &size)
{
    if (!m_model)
        return;
    ++applying;
    // A third of the view, but at least 120: a viewport of 900 allows 300, one of 300 still allows
    // 120.
    const int widest = qMax(120, viewport()->width() / 3);
    for (int c = 0; c < m_model->columnCount(); ++c)
        size(c, widest);
    --applying;
}

void BandTreeView::fitColumns()
{
    sizeColumns([this](int c, int widest) {
        resizeColumnToContents(c);
        const int caption = header()->sectionSizeHint(c);
        // The cap wins over the caption: with a limit of 300, contents of 90 under a caption of
        // 110 give 110, and contents of 450 give 300.
        setColumnWidth(c, qMin(widest, qMax(columnWidth(c), caption)));
    });
}

void BandTreeView::growColumns()
{
    sizeColumns([this](int c, int widest) {
        if (isColumnHidden(c))
            return;
        const int wanted = qMin(widest, sizeHintForColumn(c));
        if (wanted > columnWidth(c))
            setColumnWidth(c, wanted);
    });
}

void BandTreeView::followActiveRow()
{
    if (!m_model || m_syncing)
        return;
    const QModelIndex row = m_model->activeRow();
    ++m_syncing;
    const auto done = qScopeGuard([this] { --m_syncing; });
    // A row under a closed parent cannot be seen, so each ancestor is opened before the cursor
    // goes there.
    for (QModelIndex up = row.parent(); up.isValid(); up = up.parent())
        expand(up);
    const QModelIndex current = currentIndex();
    // Keeps the cursor in the column it was in, or the first when there is no current cell.
    const QModelIndex cell = row.siblingAtColumn(current.isValid() ? current.column() : 0);
    putCursor(*this, cell.isValid() ? cell : row);
}

QModelIndex BandTreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTreeView::moveCursor(action, modifiers);
    if (!m_model || (action != MoveUp && action != MoveDown))
        return next;
    const QModelIndex start = currentIndex();
    // Step on from each caption line as from a row, until a row or the end of the list.
    while (next.isValid() && m_model->lineKind(next) != BandTreeModel::DataLine) {
        const QModelIndex here = next;
        // QTreeView steps from the current index, so the caption line is made current for a moment
        // and the start put back below. From a row followed by a label and a header line, Down
        // takes three steps to the next row; if none follows, the cursor stays at start.
        setCurrentIndexQuietly(here);
        next = QTreeView::moveCursor(action, modifiers);
        if (next == here)
            break;
    }
    setCurrentIndexQuietly(start);
    return next.isValid() && m_model->lineKind(next) == BandTreeModel::DataLine ? next : start;
}

void BandTreeView::setCurrentIndexQuietly(const QModelIndex &index)
{
    ++m_syncing;
    // NoUpdate leaves the selection alone, and the raised m_syncing keeps currentChanged from
    // making the index the model's active row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    --m_syncing;
}

void BandTreeView::mousePressEvent(QMouseEvent *event)
{
    // Caption lines never become the current row; a click on a band's header line sorts it.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!m_model || !index.isValid() || m_model->lineKind(index) == BandTreeModel::DataLine) {
        QTreeView::mousePressEvent(event);
        return;
    }
    // The press is not passed to QTreeView, which would move the current index and selection to
    // the caption line.
    event->accept();
    if (event->button() != Qt::LeftButton || m_model->lineKind(index) != BandTreeModel::HeaderLine)
        return;
    const int band = m_model->bandOf(index);
    const int column = m_model->visibleColumns(band).value(index.column(), -1);
    if (column < 0)
        return;
    m_model->toggleSort(band, column);
    emit userLayoutChanged();
}

void BandTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click on a caption line came as a press already.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (m_model && index.isValid() && m_model->lineKind(index) != BandTreeModel::DataLine) {
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void BandTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    if (m_syncing || !m_model || !current.isValid())
        return;
    if (m_model->lineKind(current) != BandTreeModel::DataLine)
        return;
    // If the model answers with activeRowChanged, followActiveRow returns at once instead of
    // moving the cursor again.
    ++m_syncing;
    m_model->setActiveRow(current);
    --m_syncing;
}

void BandTreeView::applyLayout(const GridLayout &layout)
{
    if (!m_model)
        return;
    // A layout saved with more bands than the model has is applied only as far as both reach.
    const int bands = int(std::min<qsizetype>(layout.bands.size(), m_model->bandCount()));
    m_model->beginColumnChanges();
    for (int b = 0; b < bands; ++b) {
        QStringList order;
        for (const GridLayout::Column &c : layout.bands[b].columns) {
            order.append(c.key);
            m_model->setColumnHidden(b, c.key, c.hidden);
        }
        m_model->setColumnOrder(b, order);
    }
    m_model->endColumnChanges();
    for (int b = 0; b < bands; ++b) {
        const GridLayout::Band &band = layout.bands[b];
        const int column = m_model->columnIndex(b, band.sortColumn);
        if (column >= 0)
            m_model->sortBand(b, column, band.sortDescending);
    }
    if (bands > 0) {
        // Read after order and hidden columns are applied, because widths belong to positions:
        // with A, B, C and B hidden, the width of C goes to section 1. Hidden columns have no
        // section and are passed over.
        const QList<int> shown = m_model->visibleColumns(0);
        ++applying;
        for (const GridLayout::Column &c : layout.bands[0].columns) {
            const int section = int(shown.indexOf(m_model->columnIndex(0, c.key)));
            if (c.width > 0 && section >= 0)
                setColumnWidth(section, c.width);
        }
        --applying;
    }
    showSortIndicator();
}

} // namespace quiv::grid
