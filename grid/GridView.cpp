#include "grid/GridView.h"

#include "grid/ColumnCaptions.h"
#include "grid/Spelling.h"

#include <QEventLoop>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>

#include <memory>

namespace quiv::grid {
namespace {

// Keeps a row's mark visible when the row is also selected.
class MarkDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant bg = index.data(Qt::BackgroundRole);
        if (bg.canConvert<QColor>() && bg.value<QColor>().isValid()) {
            option->palette.setColor(QPalette::Highlight, bg.value<QColor>());
            const QVariant fg = index.data(Qt::ForegroundRole);
            const bool ownText = fg.canConvert<QColor>() && fg.value<QColor>().isValid();
            option->palette.setColor(QPalette::HighlightedText,
                                     ownText ? fg.value<QColor>() : QColor(Qt::black));
        }
    }
};

// Sorts on the model's kept sort keys: a sort compares every row many times, and reading a
// value afresh each time made sorting a long list take seconds. Filters on the text a cell
// shows.
class SortProxy : public QSortFilterProxyModel
{
public:
    SortProxy(RecordsetModel *model, QObject *parent)
        : QSortFilterProxyModel(parent), m_model(model)
    {}

    QString filter(int column) const { return m_filters.value(column); }
    bool filtered() const { return !m_filters.isEmpty(); }
    void setFilter(int column, const QString &text)
    {
        if (text.isEmpty())
            m_filters.remove(column);
        else
            m_filters.insert(column, text);
        invalidateFilter();
    }
    bool clearFilters()
    {
        if (m_filters.isEmpty())
            return false;
        m_filters.clear();
        invalidateFilter();
        return true;
    }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        return m_model->lessThan(left.row(), right.row(), left.column());
    }

    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        for (auto f = m_filters.cbegin(); f != m_filters.cend(); ++f) {
            if (!m_model->displayText(sourceRow, f.key()).contains(f.value(), Qt::CaseInsensitive))
                return false;
        }
        return true;
    }

private:
    RecordsetModel *m_model;
    QHash<int, QString> m_filters;
};

SortProxy *sortProxy(QSortFilterProxyModel *proxy) { return static_cast<SortProxy *>(proxy); }

} // namespace

GridView::GridView(QWidget *parent)
    : QTableView(parent), m_model(new RecordsetModel(this)), m_proxy(new SortProxy(m_model, this)),
      m_resizeTimer(new QTimer(this))
{
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(RecordsetModel::RawRole);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setDynamicSortFilter(true);
    setModel(m_proxy);
    setItemDelegate(new MarkDelegate(this));

    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);

    m_resizeTimer->setSingleShot(true);
    m_resizeTimer->setInterval(300);
    connect(m_resizeTimer, &QTimer::timeout, this, &GridView::userLayoutChanged);

    QHeaderView *header = horizontalHeader();
    connect(header, &QHeaderView::sectionMoved, this, [this] { userChange(true); });
    connect(header, &QHeaderView::sectionResized, this, [this] { userChange(false); });
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this] { userChange(true); });
    // A sort orders every row that has arrived. Rows still to come are placed as they arrive,
    // not sorted again with every page (that kept the window busy for seconds on a long list);
    // once the last has arrived the order is checked on ranks worked out on another thread.
    connect(m_proxy, &QSortFilterProxyModel::layoutChanged, this, [this] {
        const bool sorted = m_proxy->sortColumn() >= 0;
        m_model->setFetchAllAsLoaded(sorted || isFiltered());
        if (sorted && m_model->isLoading())
            m_proxy->setDynamicSortFilter(false);
    });
    connect(m_model, &RecordsetModel::rowsLoaded, this, [this](int rows) {
        // The sort keys of rows waiting for their places are made as they come, not all at
        // the end.
        if (!m_proxy->dynamicSortFilter() && m_proxy->sortColumn() >= 0)
            m_model->sortKeys(m_proxy->sortColumn());
        emit rowsLoaded(rows);
    });
    connect(m_model, &RecordsetModel::loadFinished, this, &GridView::finishLoad);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &GridView::dropPendingSort);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (previous.isValid())
                    clearMark(previous.row());
                emit activeRowChanged(current.isValid() ? current.row() : -1);
            });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowOpened(index.row());
    });
}

void GridView::userChange(bool immediate)
{
    if (m_applying > 0 || !m_model->isBound())
        return;
    if (immediate) {
        m_resizeTimer->stop();
        emit userLayoutChanged();
    } else {
        m_resizeTimer->start();
    }
}

void GridView::setRecordset(const Recordset &rs)
{
    bind([&] { m_model->setRecordset(rs); });
}

void GridView::setQuery(std::shared_ptr<PgConnection> connection, const QString &sql,
                        const QStringList &frame)
{
    // A failing statement leaves the model empty: the columns go back to their defaults all
    // the same, then the failure goes to the caller.
    bind([&] { m_model->load(std::move(connection), sql, 200, frame); });
}

void GridView::bind(const std::function<void()> &fill)
{
    ++m_applying;
    const auto done = qScopeGuard([this] { --m_applying; });
    m_resizeTimer->stop();
    QHeaderView *header = horizontalHeader();
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_proxy->sort(-1);
    m_proxy->setDynamicSortFilter(true); // a sorted load may have left it off
    // New rows: a filter typed over the old ones goes.
    const bool wasFiltered = sortProxy(m_proxy)->clearFilters();
    m_model->setFetchAllAsLoaded(false);
    std::exception_ptr failure;
    try {
        fill();
    } catch (...) {
        failure = std::current_exception();
    }
    // A reset keeps the sections' old places: put them back in their own order.
    for (int logical = 0; logical < header->count(); ++logical) {
        header->showSection(logical);
        const int visual = header->visualIndex(logical);
        if (visual != logical)
            header->moveSection(visual, logical);
    }
    checkColumnsFirst();
    resizeColumnsToContents();
    for (int c = 0; c < header->count(); ++c)
        header->resizeSection(c, qBound(40, header->sectionSize(c), 400));
    emit layoutInitialising();
    if (wasFiltered)
        emit filterChanged();
    if (failure)
        std::rethrow_exception(failure);
}

int GridView::rowCount() const { return m_proxy->rowCount(); }

int GridView::totalRowCount() const { return m_model->totalRows(); }

void GridView::fetchAll() { m_model->fetchAll(); }

// Ordering a long list on the window's thread kept it from its events for most of a second, so
// the rows of a sorted load are ranked on a thread of their own; the view then checks its order
// and, if need be, sorts on the ranks.
void GridView::finishLoad(bool complete)
{
    if (m_proxy->dynamicSortFilter()) {
        emit loadFinished(complete);
        return;
    }
    const int column = m_proxy->sortColumn();
    if (column < 0) {
        m_model->fetchAll();
        m_proxy->setDynamicSortFilter(true);
        emit loadFinished(complete);
        return;
    }
    m_sortPending = true;
    const quint64 generation = ++m_sortGeneration;
    auto ranks = std::make_shared<QList<int>>();
    QThread *worker = QThread::create([keys = m_model->sortKeys(column), ranks] {
        *ranks = RecordsetModel::rankKeys(keys);
    });
    // The thread ends on its own also when the grid has gone.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, generation, column, ranks, complete] {
        if (generation != m_sortGeneration)
            return;
        m_model->setSortRanks(column, std::move(*ranks));
        settleSort(generation, complete);
    });
    worker->start(QThread::LowPriority);
}

// The rows not yet in the view go in a slice per turn of the event loop (all at once, with the
// sort after them, held the window for a tenth of a second), then the whole is put in order.
void GridView::settleSort(quint64 generation, bool complete)
{
    if (generation != m_sortGeneration)
        return;
    constexpr int kSlice = 10000;
    if (m_model->fetchSome(kSlice)) {
        QTimer::singleShot(0, this, [this, generation, complete] {
            settleSort(generation, complete);
        });
        return;
    }
    m_sortPending = false;
    // Ordering it all again only when a row is out of place spares the window a sort of every
    // row.
    if (!inSortedOrder())
        m_proxy->setDynamicSortFilter(true); // sorts again, now on the ranks
    emit sortSettled();
    emit loadFinished(complete);
}

bool GridView::inSortedOrder() const
{
    const int column = m_proxy->sortColumn();
    if (column < 0)
        return true;
    const bool descending = m_proxy->sortOrder() == Qt::DescendingOrder;
    int previous = -1;
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const int source = m_proxy->mapToSource(m_proxy->index(row, column)).row();
        if (previous >= 0
            && (descending ? m_model->lessThan(previous, source, column)
                           : m_model->lessThan(source, previous, column)))
            return false;
        previous = source;
    }
    return true;
}

void GridView::dropPendingSort()
{
    if (!m_sortPending)
        return;
    ++m_sortGeneration;
    m_sortPending = false;
    m_proxy->setDynamicSortFilter(true);
    emit sortSettled();
}

void GridView::cancelLoad()
{
    m_model->cancelLoad();
    dropPendingSort();
}

bool GridView::waitForLoad()
{
    QPointer<GridView> self(this);
    const bool complete = m_model->waitForLoad();
    if (!self)
        return false;
    if (m_sortPending) {
        QEventLoop loop;
        connect(this, &GridView::sortSettled, &loop, &QEventLoop::quit);
        // No user input meanwhile: a click could close the window that owns this grid.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!self)
            return false;
    }
    return complete;
}

int GridView::columnCount() const { return m_model->columnCount(); }

int GridView::activeRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void GridView::setActiveRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    if (column < 0 || isColumnHidden(column)) {
        const QList<int> visible = visibleColumnsInDisplayOrder();
        column = visible.isEmpty() ? 0 : visible.first();
    }
    const QModelIndex index = m_proxy->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                 | QItemSelectionModel::Rows);
    scrollTo(index);
}

int GridView::sourceRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= rowCount())
        return -1;
    return m_proxy->mapToSource(m_proxy->index(viewRow, 0)).row();
}

Variant GridView::cellValue(int row, int column) const
{
    return m_model->value(sourceRow(row), column);
}

void GridView::setCellValue(int row, int column, const Variant &value)
{
    m_model->setValue(sourceRow(row), column, value);
}

// Check columns are the grid's own, in no layout file: they stay first on screen, also when a
// refill or a layout put the query's columns back in their places.
void GridView::checkColumnsFirst()
{
    QHeaderView *header = horizontalHeader();
    int place = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->isCheckColumn(c))
            header->moveSection(header->visualIndex(c), place++);
}

int GridView::addBlankColumn(const QString &key, const QString &caption)
{
    return m_model->addBlankColumn(key, caption);
}

int GridView::addCheckColumn(const QString &key, const QString &caption, bool editable)
{
    const int column = m_model->addCheckColumn(key, caption);
    if (column < 0)
        return -1;
    m_model->setColumnEditable(column, editable);
    // First on screen: the ticks are what the user works with. Not a change of the user's.
    ++m_applying;
    const auto done = qScopeGuard([this] { --m_applying; });
    horizontalHeader()->moveSection(horizontalHeader()->visualIndex(column), 0);
    resizeColumnToContents(column);
    return column;
}

QString GridView::cellText(int row, int column) const
{
    const int source = sourceRow(row);
    return source < 0 ? QString() : m_model->displayText(source, column);
}

void GridView::setColumnFilter(int column, const QString &text)
{
    if (column < 0 || column >= columnCount() || columnFilter(column) == text)
        return;
    SortProxy *proxy = sortProxy(m_proxy);
    proxy->setFilter(column, text);
    // Every row that has arrived is filtered, and the rows still to come join as they arrive.
    m_model->setFetchAllAsLoaded(proxy->filtered() || m_proxy->sortColumn() >= 0);
    if (proxy->filtered())
        m_model->fetchAll();
    emit filterChanged();
}

QString GridView::columnFilter(int column) const { return sortProxy(m_proxy)->filter(column); }

bool GridView::isFiltered() const { return sortProxy(m_proxy)->filtered(); }

void GridView::clearFilters()
{
    if (!sortProxy(m_proxy)->clearFilters())
        return;
    m_model->setFetchAllAsLoaded(m_proxy->sortColumn() >= 0);
    emit filterChanged();
}

int GridView::shownRowCount() const { return isFiltered() ? m_proxy->rowCount() : totalRowCount(); }

GridFilterRow *GridView::filterRow()
{
    if (!m_filterRow)
        m_filterRow = new GridFilterRow(this, parentWidget());
    return m_filterRow;
}

QList<int> GridView::visibleColumnsInDisplayOrder() const
{
    QList<int> columns;
    const QHeaderView *header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

int GridView::firstSortColumn() const
{
    const int column = m_proxy->sortColumn();
    return column >= 0 && column < columnCount() ? column : -1;
}

void GridView::spellCaptions(const QString &statement)
{
    const QHash<QString, QString> spelling = spellingOf(statement);
    for (int c = 0; c < columnCount(); ++c) {
        const QString key = columnKey(c);
        if (caption(c) == columnCaption(key) && key == key.toLower() && spelling.contains(key))
            m_model->setCaption(c, spelling.value(key));
    }
}

void GridView::hideIdColumns()
{
    ++m_applying;
    for (int c = 0; c < columnCount(); ++c)
        if (caption(c).right(2).toUpper() == QLatin1String("ID"))
            setColumnHidden(c, true);
    --m_applying;
}

void GridView::markRow(int row, const QColor &colour)
{
    m_model->setRowBackground(sourceRow(row), colour);
}

void GridView::clearMark(int row) { m_model->setRowBackground(sourceRow(row), QColor()); }

QColor GridView::rowMark(int row) const { return m_model->rowBackground(sourceRow(row)); }

QList<int> GridView::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString GridView::copyText() const
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return {};
    QList<int> columns;
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c))
            columns.append(c);
    const QLatin1String tab("\t"), newline("\r\n");
    QString text;
    for (int c : columns)
        text += caption(c) + tab;
    text += newline;
    for (int r : rows) {
        for (int c : columns)
            text += cellText(r, c) + tab;
        text += newline;
    }
    return text;
}

GridLayout GridView::captureLayout() const
{
    GridLayout::Band band;
    const QHeaderView *header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        GridLayout::Column c;
        c.key = columnKey(logical);
        c.hidden = header->isSectionHidden(logical);
        c.width = c.hidden ? -1 : header->sectionSize(logical);
        c.caption = caption(logical);
        band.columns.append(c);
    }
    const int sort = firstSortColumn();
    if (sort >= 0) {
        band.sortColumn = columnKey(sort);
        band.sortDescending = m_proxy->sortOrder() == Qt::DescendingOrder;
    }
    GridLayout layout;
    layout.bands.append(band);
    return layout;
}

void GridView::applyLayout(const GridLayout &layout)
{
    if (layout.bands.isEmpty())
        return;
    ++m_applying;
    const auto done = qScopeGuard([this] { --m_applying; });
    const GridLayout::Band &band = layout.bands.first();
    QHeaderView *header = horizontalHeader();
    QList<int> placed;
    for (const GridLayout::Column &c : band.columns) {
        const int logical = columnIndex(c.key);
        if (logical < 0 || placed.contains(logical))
            continue;
        header->moveSection(header->visualIndex(logical), int(placed.size()));
        placed.append(logical);
        if (!c.caption.isEmpty())
            m_model->setCaption(logical, c.caption);
        if (c.width > 0)
            header->resizeSection(logical, c.width);
        header->setSectionHidden(logical, c.hidden);
    }
    checkColumnsFirst();
    const int sort = columnIndex(band.sortColumn);
    if (sort >= 0)
        sortByColumn(sort, band.sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool GridView::saveLayout(const QString &path) const { return captureLayout().save(path); }

bool GridView::loadLayout(const QString &path)
{
    const GridLayout layout = GridLayout::load(path);
    if (layout.isEmpty())
        return false;
    applyLayout(layout);
    return true;
}

GridFilterRow::GridFilterRow(GridView *grid, QWidget *parent)
    : QWidget(parent), m_grid(grid), m_viewport(grid->viewport()), m_strip(new QWidget(this))
{
    setObjectName(grid->objectName() + QStringLiteral("_filter"));
    QLineEdit probe;
    setFixedHeight(probe.sizeHint().height());
    QHeaderView *header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &GridFilterRow::scheduleRelayout);
    connect(header, &QHeaderView::sectionMoved, this, &GridFilterRow::scheduleRelayout);
    connect(header, &QHeaderView::geometriesChanged, this, &GridFilterRow::scheduleRelayout);
    connect(header, &QHeaderView::sectionCountChanged, this, &GridFilterRow::scheduleRelayout);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridFilterRow::relayout);
    connect(grid, &GridView::layoutInitialising, this, &GridFilterRow::rebuild);
    connect(grid->recordsetModel(), &QAbstractItemModel::modelReset, this, &GridFilterRow::rebuild);
    // A filter cleared by the grid (new rows) empties its box.
    connect(grid, &GridView::filterChanged, this, [this] {
        for (int c = 0; c < m_boxes.size(); ++c) {
            const QString text = m_grid->columnFilter(c);
            if (m_boxes[c]->text() != text) {
                const QSignalBlocker quiet(m_boxes[c]);
                m_boxes[c]->setText(text);
            }
        }
    });
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    installEventFilter(this);
    rebuild();
}

QLineEdit *GridFilterRow::box(int column) const
{
    if (column < 0 || column >= m_boxes.size() || m_boxes[column]->isHidden())
        return nullptr;
    return m_boxes[column];
}

void GridFilterRow::rebuild()
{
    qDeleteAll(m_boxes);
    m_boxes.clear();
    if (!m_grid)
        return;
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        auto *box = new QLineEdit(m_strip);
        box->setObjectName(QStringLiteral("filter_") + m_grid->columnKey(c));
        box->setPlaceholderText(QStringLiteral("Filter"));
        box->setToolTip(QStringLiteral("Shows the rows whose ") + m_grid->caption(c)
                        + QStringLiteral(" contains this text; Esc clears it"));
        box->setText(m_grid->columnFilter(c));
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, c](const QString &text) {
            if (m_grid)
                m_grid->setColumnFilter(c, text);
        });
        m_boxes.append(box);
    }
    relayout();
}

void GridFilterRow::scheduleRelayout()
{
    // The header tells of a change before it has finished it (a hidden section is first made
    // narrow): place the boxes once it is done.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &GridFilterRow::relayout, Qt::QueuedConnection);
}

void GridFilterRow::relayout()
{
    m_pending = false;
    if (!m_grid)
        return;
    const QHeaderView *header = m_grid->horizontalHeader();
    const QWidget *viewport = m_grid->viewport();
    const QWidget *top = window();
    const int left = viewport->mapTo(top, QPoint()).x() - mapTo(top, QPoint()).x();
    m_strip->setGeometry(left, 0, viewport->width(), height());
    for (int c = 0; c < m_boxes.size(); ++c) {
        QLineEdit *box = m_boxes[c];
        if (c >= header->count() || header->isSectionHidden(c)) {
            // A hidden column filters nothing: its box could not be seen to clear it.
            box->clear();
            box->hide();
            continue;
        }
        box->setGeometry(header->sectionViewportPosition(c), 0, header->sectionSize(c), height());
        box->show();
    }
}

bool GridFilterRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        if (auto *box = qobject_cast<QLineEdit *>(watched); box && m_boxes.contains(box)) {
            box->clear();
            return true;
        }
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show
        || event->type() == QEvent::Move)
        if (watched == m_grid || watched == m_viewport || watched == this)
            scheduleRelayout();
    return QWidget::eventFilter(watched, event);
}

} // namespace quiv::grid
