/*
 * Lays a second table view over the left edge of a table and shows it while a kept column has
 * scrolled out on the left. Both views share one model and selection model, so a selection made in
 * one appears in the other. setColumns() attaches the models and calls sync(), which copies
 * widths, heights and hidden columns and ends in place(), the step that decides whether and where
 * the overlay stands. Scrolling sideways or resizing the viewport needs place() alone.
 */
#include "grid/FrozenColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace quiv::grid {

FrozenColumns::FrozenColumns(QTableView *table)
    : QObject(table), m_table(table), m_view(new QTableView(table))
{
    m_view->setObjectName(QStringLiteral("frozenColumns"));
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->verticalHeader()->hide();
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->hide();
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &FrozenColumns::place);
    connect(m_table->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &FrozenColumns::place);
    // The two vertical bars drive each other. This does not loop, because a scroll bar emits
    // valueChanged only when its value really changes.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged,
            m_view->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged,
            m_table->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this,
            &FrozenColumns::sync);
    connect(m_table->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { m_view->setRowHeight(row, size); });
    m_table->viewport()->installEventFilter(this);
}

void FrozenColumns::setColumns(const QList<int> &columns)
{
    m_columns = columns;
    // The model has to be set before the selection model: setModel() gives a view a new selection
    // model of its own, which the next step replaces with the table's.
    if (m_view->model() != m_table->model())
        m_view->setModel(m_table->model());
    if (m_view->selectionModel() != m_table->selectionModel() && m_table->selectionModel())
        m_view->setSelectionModel(m_table->selectionModel());
    m_view->setSelectionBehavior(m_table->selectionBehavior());
    m_view->setVerticalScrollMode(m_table->verticalScrollMode());
    sync();
}

void FrozenColumns::sync()
{
    const QAbstractItemModel *model = m_table->model();
    const int count = model ? model->columnCount() : 0;
    for (int c = 0; c < count; ++c) {
        // A kept column that the table itself hides stays hidden here too.
        const bool kept = m_columns.contains(c) && !m_table->isColumnHidden(c);
        m_view->setColumnHidden(c, !kept);
        if (kept)
            m_view->setColumnWidth(c, m_table->columnWidth(c));
    }
    m_view->verticalHeader()->setDefaultSectionSize(
        m_table->verticalHeader()->defaultSectionSize());
    const int rows = model ? model->rowCount() : 0;
    for (int r = 0; r < rows; ++r)
        m_view->setRowHeight(r, m_table->rowHeight(r));
    m_view->horizontalHeader()->setFixedHeight(m_table->horizontalHeader()->height());
    place();
}

void FrozenColumns::place()
{
    const QHeaderView *header = m_table->horizontalHeader();
    bool any = false;
    int left = 0; // where the leftmost kept column stands in the viewport
    int width = 0;
    for (int c : std::as_const(m_columns)) {
        if (c < 0 || !m_table->model() || c >= m_table->model()->columnCount()
            || m_table->isColumnHidden(c))
            continue;
        // Positions are relative to the viewport, so a column scrolled out has a negative one.
        // With kept columns at -30 and 50, left becomes -30 and the overlay shows; at 0 and 80 it
        // hides.
        const int at = m_table->columnViewportPosition(c);
        left = any ? std::min(left, at) : at;
        any = true;
        width += header->sectionSize(c);
    }
    // In sight: the table shows the columns itself.
    if (!any || left >= 0) {
        m_view->hide();
        return;
    }
    const QRect area = m_table->viewport()->geometry();
    const QRect top = header->geometry();
    // Starting at the header's top puts the overlay's own header over the table's. The width stops
    // at the viewport's, however wide the kept columns are together.
    m_view->setGeometry(area.x(), top.y(), std::min(width, area.width()),
                        top.height() + area.height());
    m_view->verticalScrollBar()->setValue(m_table->verticalScrollBar()->value());
    m_view->show();
    m_view->raise();
}

int FrozenColumns::coveredWidth() const { return m_view->isVisible() ? m_view->width() : 0; }

void FrozenColumns::reveal(const QModelIndex &cell)
{
    if (!cell.isValid() || m_columns.contains(cell.column()))
        return;
    const int covered = coveredWidth();
    const int left = m_table->columnViewportPosition(cell.column());
    // With 120 covered and the cell's column at 80, the bar goes back by 40 and the column comes
    // out at the overlay's edge.
    if (covered > 0 && left < covered) {
        QScrollBar *bar = m_table->horizontalScrollBar();
        bar->setValue(bar->value() - (covered - left));
    }
}

bool FrozenColumns::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed; the viewport still handles its own resize.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace quiv::grid
