#include "grid/GridView.h"

#include "grid/ColumnCaptions.h"
#include "grid/Spelling.h"

#include <QApplication>
#include <QEventLoop>
#include <QGlyphRun>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QThread>
#include <QTimer>

#include <memory>

namespace quiv::grid {
namespace {

// Paints the grid's cells as the common styles paint them, a row's mark staying visible while
// the row is selected. A cell of plain text (nearly every cell of a list) is laid out once where
// the general path lays its text out four times over (sizes, places, eliding, drawing), and its
// glyphs are kept for the repaints that show it again: a screen of new rows costs about half of
// what the general path costs, a screen shown before about a third. The background and the focus
// frame still come from the style; a check box, a cell being edited, text over several lines or a
// style that paints items its own way take the general path.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        QStyleOptionViewItem opt = option;
        if (!paintsPlainText(style) || !initTextOption(&opt, index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        painter->setClipRect(opt.rect,
                             painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        if (!opt.text.isEmpty()) {
            QPalette::ColorGroup group =
                opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
            if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
                group = QPalette::Inactive;
            painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected
                                                         ? QPalette::HighlightedText
                                                         : QPalette::Text));
            drawText(painter, opt, style);
        }
        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(opt);
            focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            const QPalette::ColorGroup group =
                opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
            focus.backgroundColor = opt.palette.color(
                group, opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        keepMark(option, index.data(Qt::BackgroundRole), index.data(Qt::ForegroundRole));
    }

private:
    // The row's mark as the colour of its selection, its own text colour (or black) on it.
    static void keepMark(QStyleOptionViewItem *option, const QVariant &bg, const QVariant &fg)
    {
        if (!bg.canConvert<QColor>() || !bg.value<QColor>().isValid())
            return;
        option->palette.setColor(QPalette::Highlight, bg.value<QColor>());
        const bool ownText = fg.canConvert<QColor>() && fg.value<QColor>().isValid();
        option->palette.setColor(QPalette::HighlightedText,
                                 ownText ? fg.value<QColor>() : QColor(Qt::black));
    }

    // The styles whose items are the common style's: background, text, focus frame.
    static bool paintsPlainText(const QStyle *style)
    {
        const QString name = style->name();
        return name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
               || name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
    }

    // What the general path would make of a cell of plain text; false for any other cell.
    bool initTextOption(QStyleOptionViewItem *opt, const QModelIndex &index) const
    {
        if (!index.isValid() || (opt->features & QStyleOptionViewItem::WrapText)
            || (opt->state & QStyle::State_Editing) || index.data(Qt::CheckStateRole).isValid()
            || index.data(Qt::DecorationRole).isValid() || index.data(Qt::FontRole).isValid())
            return false;
        const QVariant text = index.data(Qt::DisplayRole);
        if (text.isValid() && text.userType() != QMetaType::QString)
            return false;
        opt->index = index;
        if (text.isValid()) {
            opt->features |= QStyleOptionViewItem::HasDisplay;
            opt->text = *static_cast<const QString *>(text.constData());
            for (const QChar c : std::as_const(opt->text))
                if (c.unicode() < 0x20 || c == QChar::LineSeparator
                    || c == QChar::ParagraphSeparator)
                    return false; // more than one line, or tabs: the general layout
        }
        const QVariant alignment = index.data(Qt::TextAlignmentRole);
        if (alignment.isValid())
            opt->displayAlignment = Qt::Alignment(alignment.toInt());
        const QVariant fg = index.data(Qt::ForegroundRole);
        if (fg.canConvert<QBrush>())
            opt->palette.setBrush(QPalette::Text, qvariant_cast<QBrush>(fg));
        const QVariant bg = index.data(Qt::BackgroundRole);
        opt->backgroundBrush = qvariant_cast<QBrush>(bg);
        keepMark(opt, bg, fg);
        return true;
    }

    // One line of text in the cell as the common style places it: inside the focus frame's
    // margins, aligned, elided when it does not fit. The glyphs of a text are kept for the next
    // repaint, which mostly shows the same texts in the same columns.
    void drawText(QPainter *painter, const QStyleOptionViewItem &opt, const QStyle *style) const
    {
        const int margin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        if (opt.font != m_shapedFont || m_shaped.size() > kShapedTexts) {
            m_shaped.clear();
            m_shapedFont = opt.font;
        }
        const ShapeKey key{opt.text,          textRect.width(),
                           textRect.height(), int(opt.displayAlignment),
                           opt.textElideMode, opt.direction};
        auto shaped = m_shaped.constFind(key);
        if (shaped == m_shaped.cend())
            shaped = m_shaped.insert(key, shape(opt, textRect));
        for (const QGlyphRun &run : shaped->runs)
            painter->drawGlyphRun(QPointF(textRect.x(), textRect.y() + shaped->top), run);
    }

    struct Shaped
    {
        QList<QGlyphRun> runs;
        int top = 0; // of the text's line, from the top of its rectangle
    };

    static Shaped shape(const QStyleOptionViewItem &opt, const QRect &textRect)
    {
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        QTextLayout layout(opt.text, opt.font);
        layout.setTextOption(textOption);
        const auto layOut = [&layout, &textRect] {
            layout.beginLayout();
            QTextLine line = layout.createLine();
            if (line.isValid()) {
                line.setLineWidth(textRect.width());
                line.setPosition(QPointF(0, 0));
            }
            layout.endLayout();
            return line;
        };
        const QTextLine line = layOut();
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                 layout.boundingRect().size().toSize(), textRect);
        if (line.isValid() && line.naturalTextWidth() > textRect.width()) {
            layout.setText(
                QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, textRect.width()));
            layOut();
        }
        return {layout.glyphRuns(), placed.top() - textRect.top()};
    }

    struct ShapeKey
    {
        QString text;
        int width;
        int height;
        int alignment;
        Qt::TextElideMode elide;
        Qt::LayoutDirection direction;
        bool operator==(const ShapeKey &) const = default;
        friend size_t qHash(const ShapeKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.text, k.width, k.height, k.alignment);
        }
    };
    // A few screens of texts.
    static constexpr qsizetype kShapedTexts = 4096;
    mutable QHash<ShapeKey, Shaped> m_shaped;
    mutable QFont m_shapedFont;
};

// The row numbers down the left. With no row shown they keep the width of the first row's
// number, so the columns, their headers and what is lined up with them stay where they were.
class RowNumbers : public QHeaderView
{
public:
    explicit RowNumbers(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        // As a table view's own.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override
    {
        QSize hint = QHeaderView::sizeHint();
        if (count() == 0 && model())
            hint.setWidth(sectionSizeFromContents(0).width());
        return hint;
    }
};

} // namespace

GridView::GridView(QWidget *parent)
    : QTableView(parent), m_model(new RecordsetModel(this)), m_proxy(new GridRows(m_model, this)),
      m_resizeTimer(new QTimer(this))
{
    setVerticalHeader(new RowNumbers(this));
    setModel(m_proxy);
    setItemDelegate(new CellDelegate(this));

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
    // A sort orders every row that has arrived, and those still to come as they arrive.
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [this] { m_model->setFetchAllAsLoaded(m_proxy->sortColumn() >= 0 || isFiltered()); });
    // A sort, a moved or hidden column may give type-ahead another column.
    connect(header, &QHeaderView::sortIndicatorChanged, this, &GridView::prepareTypeAhead);
    connect(header, &QHeaderView::sectionMoved, this, &GridView::prepareTypeAhead);
    connect(header, &QHeaderView::sectionResized, this, &GridView::prepareTypeAhead);
    connect(m_model, &RecordsetModel::rowsLoaded, this, &GridView::rowsLoaded);
    connect(m_model, &RecordsetModel::loadFinished, this, &GridView::finishLoad);
    connect(m_proxy, &GridRows::sortSettled, this, &GridView::sortSettledAfterLoad);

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
    // New rows: a filter typed over the old ones goes.
    const bool wasFiltered = m_proxy->clearFilters();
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
    prepareTypeAhead();
    if (wasFiltered)
        emit filterChanged();
    if (failure)
        std::rethrow_exception(failure);
}

int GridView::rowCount() const { return m_proxy->rowCount(); }

int GridView::totalRowCount() const { return m_model->totalRows(); }

void GridView::fetchAll() { m_model->fetchAll(); }

// A sorted or filtered view takes every row that has arrived; loadFinished tells of the rows in
// their places, ranked away from the window's thread.
void GridView::finishLoad(bool complete)
{
    if (m_proxy->sortColumn() >= 0 || isFiltered())
        m_model->fetchAll();
    if (!m_proxy->isSortPending()) {
        emit loadFinished(complete);
        return;
    }
    m_loadEndPending = true;
    m_loadComplete = complete;
}

void GridView::sortSettledAfterLoad()
{
    if (!m_loadEndPending)
        return;
    m_loadEndPending = false;
    emit sortSettled();
    // Given up for new rows: those have a load of their own.
    if (m_proxy->sortColumn() >= 0 && !m_model->isLoading())
        emit loadFinished(m_loadComplete);
}

void GridView::cancelLoad() { m_model->cancelLoad(); }

bool GridView::waitForLoad()
{
    QPointer<GridView> self(this);
    const bool complete = m_model->waitForLoad();
    if (!self)
        return false;
    while (m_proxy->isSortPending()) {
        QEventLoop loop;
        connect(m_proxy, &GridRows::sortSettled, &loop, &QEventLoop::quit);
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

int GridView::sourceRow(int viewRow) const { return m_proxy->sourceRow(viewRow); }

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

void GridView::placeColumnSecond(const QString &key)
{
    const int column = columnIndex(key);
    if (column < 0)
        return;
    QHeaderView *header = horizontalHeader();
    // The first column a reader sees: not hidden, not a key column ("...ID") that lists hide.
    const auto unseen = [&](int visual) {
        const int logical = header->logicalIndex(visual);
        return header->isSectionHidden(logical)
               || caption(logical).right(2).toUpper() == QLatin1String("ID");
    };
    int first = 0;
    while (first < header->count() && unseen(first))
        ++first;
    if (first >= header->count() || header->logicalIndex(first) == column)
        return;
    ++m_applying;
    const auto done = qScopeGuard([this] { --m_applying; });
    const int from = header->visualIndex(column);
    header->moveSection(from, from < first ? first : first + 1);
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

PrintedList GridView::printedList()
{
    fetchAll();
    PrintedList list;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
            list.title = w->windowTitle();
            break;
        }
    const QList<int> columns = visibleColumnsInDisplayOrder();
    for (int c : columns) {
        list.captions.append(shownCaption(caption(c)));
        list.rightAligned.append(
            m_model->rowCount() > 0
            && (m_model->data(m_model->index(0, c), Qt::TextAlignmentRole).toInt()
                & Qt::AlignRight));
    }
    for (int r = 0; r < rowCount(); ++r) {
        QStringList row;
        for (int c : columns)
            row.append(cellText(r, c));
        list.rows.append(row);
    }
    return list;
}

void GridView::setColumnFilter(int column, const QString &text)
{
    if (column < 0 || column >= columnCount() || columnFilter(column) == text)
        return;
    m_proxy->setFilter(column, text);
    // Every row that has arrived is filtered, and the rows still to come join as they arrive.
    m_model->setFetchAllAsLoaded(m_proxy->filtered() || m_proxy->sortColumn() >= 0);
    if (m_proxy->filtered())
        m_model->fetchAll();
    emit filterChanged();
}

QString GridView::columnFilter(int column) const { return m_proxy->filter(column); }

bool GridView::isFiltered() const { return m_proxy->filtered(); }

void GridView::clearFilters()
{
    if (!m_proxy->clearFilters())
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

int GridView::typeAheadColumn() const
{
    // Unsorted, the first column is searched even when it is hidden.
    const int sorted = firstSortColumn();
    if (sorted >= 0)
        return sorted;
    return columnCount() > 0 ? 0 : -1;
}

void GridView::prepareTypeAhead()
{
    if (m_typeAheadPending)
        return;
    m_typeAheadPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_typeAheadPending = false;
            if (m_model->isBound())
                m_model->prepareMatchKeys(typeAheadColumn());
        },
        Qt::QueuedConnection);
}

int GridView::findRowBeginning(int column, const QString &text, Qt::CaseSensitivity cs, int from)
{
    if (column < 0 || column >= columnCount() || text.isEmpty())
        return -1;
    from = qMax(from, 0);
    // In the order they arrived the view's rows are the model's: the rows not in the view yet
    // are searched where they lie, and only the rows up to the one found come into it.
    if (m_proxy->inArrivalOrder()) {
        const int row = m_model->findPrefix(column, text, cs, from);
        if (row >= 0)
            m_model->fetchThrough(row);
        return row;
    }
    const int rows = rowCount();
    const QString folded = text.toCaseFolded();
    const auto matches = [&](int viewRow) {
        const int source = m_proxy->sourceRow(viewRow);
        return cs == Qt::CaseSensitive
                   ? m_model->displayText(source, column).startsWith(text, Qt::CaseSensitive)
                   : m_model->matchKey(source, column).startsWith(folded);
    };
    // Sorted on the column as its text reads, the rows beginning with the text lie together:
    // the first of them is found by halving.
    if (cs == Qt::CaseInsensitive && m_proxy->isSortedOn(column) && m_model->sortsAsShown(column)) {
        const bool ascending = m_proxy->sortOrder() == Qt::AscendingOrder;
        // Ascending: the rows before them sort below the text. Descending: above it without
        // beginning with it (a missing value sorts above every text).
        const auto before = [&](int viewRow) {
            const QVariant &key = m_model->sortKey(m_proxy->sourceRow(viewRow), column);
            if (key.userType() != QMetaType::QString)
                return !ascending;
            const QString &k = *static_cast<const QString *>(key.constData());
            return ascending ? k < folded : k > folded && !k.startsWith(folded);
        };
        int low = 0, high = rows;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (before(mid))
                low = mid + 1;
            else
                high = mid;
        }
        const int row = qMax(low, from);
        return row < rows && matches(row) ? row : -1;
    }
    for (int row = from; row < rows; ++row)
        if (matches(row))
            return row;
    return -1;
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
