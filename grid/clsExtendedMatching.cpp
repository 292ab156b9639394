#include "grid/clsExtendedMatching.h"

#include "grid/GridView.h"
#include "grid/TypeAheadRows.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>

namespace quiv::grid {

clsExtendedMatching::clsExtendedMatching(const QString &programTitle, QObject *parent)
    : QObject(parent)
{
    const QString title =
        programTitle.isEmpty() ? QCoreApplication::applicationName() : programTitle;
    bool ok = false;
    const int delay =
        settings::getSetting(title, QStringLiteral("Settings"), QStringLiteral("KeyDelay"))
            .trimmed()
            .toInt(&ok);
    if (ok)
        Threshold = delay;
    m_clock = [] {
        static QElapsedTimer timer;
        if (!timer.isValid())
            timer.start();
        return timer.elapsed();
    };
}

void clsExtendedMatching::ProcessKeycode(int keyCode)
{
    if (keyCode != 0)
        dropPending();
    switch (keyCode) {
    case vbKeyUp:
    case vbKeyDown:
    case vbKeyLeft:
    case vbKeyRight:
    case vbKeyTab:
    case vbKeyEscape:
    case vbKeyBack:
    case vbKeyPageDown:
    case vbKeyPageUp:
        m_text.clear();
        break;
    default:
        break;
    }
}

bool clsExtendedMatching::collect(int KeyAscii, Start &start)
{
    dropPending();
    if (KeyAscii == vbKeyBack || KeyAscii == vbKeyEscape) {
        m_text.clear();
        return false;
    }
    const char32_t code = char32_t(KeyAscii);
    const QString ch = QString::fromUcs4(&code, 1);
    const qint64 now = m_clock();
    const bool quick = m_lastKey >= 0 && now - m_lastKey <= Threshold && !m_text.isEmpty();
    m_lastKey = now;
    if (SearchStyle == 0 && m_text == ch) {
        // The same key again steps to the next row that begins with it.
        start = Start::AfterActive;
    } else if (quick) {
        // A longer text that still fits the active row keeps it.
        m_text += ch;
        start = Start::AtActive;
    } else {
        m_text = ch;
        start = SearchStyle == 0 ? Start::AfterActive : Start::Top;
    }
    return true;
}

int clsExtendedMatching::startRow(Start start, int activeRow, int rowCount)
{
    switch (start) {
    case Start::Top:
        return 0;
    case Start::AtActive:
        return activeRow < 0 ? 0 : activeRow;
    case Start::AfterActive:
        return activeRow >= 0 && activeRow + 1 < rowCount ? activeRow + 1 : 0;
    }
    return 0;
}

bool clsExtendedMatching::wrapsToTop() const
{
    return SearchStyle == 0 && m_text.toUcs4().size() == 1;
}

void clsExtendedMatching::ProcessKeypress(TypeAheadRows &rows, int KeyAscii)
{
    Start where = Start::Top;
    if (!collect(KeyAscii, where))
        return;
    const int start = startRow(where, rows.activeRow(), rows.rowCount());
    const int column = rows.searchColumn();
    if (column < 0)
        return;
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const auto find = [&](int from) {
        for (int row = from; row < rows.rowCount(); ++row)
            if (rows.cellText(row, column).startsWith(m_text, cs)) {
                rows.activateAndMark(row);
                return true;
            }
        return false;
    };
    if (!find(start) && start > 0 && wrapsToTop())
        find(0);
}

void clsExtendedMatching::ProcessKeypress(GridView &grid, int KeyAscii)
{
    // Keys typed while an earlier one waits for rows join its keys; otherwise the keys start
    // afresh from the active row.
    const bool waiting = m_pending;
    Start start = Start::Top;
    if (!collect(KeyAscii, start))
        return;
    if (!waiting) {
        m_keys.clear();
        m_anchor = grid.sourceRow(grid.activeRow());
    }
    m_keys.append({m_text, start, wrapsToTop()});
    search(grid);
    if (!grid.isLoading())
        return;
    // The rows still to come may hold an earlier match, or move the rows found (a sorted list
    // ranks them as they arrive): the keys are searched again as rows come and once every row
    // has its place, so that they land where they land on the whole list.
    m_pending = true;
    const auto again = [this, &grid] {
        // Rows that wait for their sorted places are searched once they have them.
        if (grid.isLoading() && grid.proxyModel()->isSortPending())
            return;
        search(grid);
        if (!grid.isLoading())
            dropPending();
    };
    m_pendingRows = connect(&grid, &GridView::rowsLoaded, this, again);
    m_pendingEnd = connect(&grid, &GridView::loadFinished, this, again);
    m_pendingSort = connect(grid.proxyModel(), &GridRows::sortSettled, this, again);
    m_pendingReset = connect(grid.recordsetModel(), &QAbstractItemModel::modelAboutToBeReset, this,
                             [this] { dropPending(); });
    // Keys typed before another sort or filter was chosen landed where the user saw them land:
    // the keys after it go on from there, as on a list that had every row.
    m_pendingResort = connect(grid.horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
                              [this] { dropPending(); });
    m_pendingFilter = connect(&grid, &GridView::filterChanged, this, [this] { dropPending(); });
    // A row the user makes active meanwhile stays so.
    m_pendingMove = connect(&grid, &GridView::activeRowChanged, this, [this] {
        if (!m_activating)
            dropPending();
    });
}

void clsExtendedMatching::search(GridView &grid)
{
    const int column = grid.typeAheadColumn();
    if (column < 0)
        return;
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // In the order they came, the rows that have arrived but are not in the view yet are rows
    // after the active one too.
    const bool arrival = grid.proxyModel()->inArrivalOrder();
    const int rows = arrival ? grid.totalRowCount() : grid.rowCount();
    // In the order they came, rows only join at the end: what a key's search found below its
    // start stays, and a search that found nothing goes on from the rows it had looked at.
    const bool kept = arrival && m_searchedColumn == column;
    m_searchedColumn = arrival ? column : -1;
    int active = grid.proxyModel()->rowOf(m_anchor);
    bool found = false;
    for (Key &key : m_keys) {
        const int start = startRow(key.start, active, rows);
        if (!kept || key.from != start) {
            key.from = start;
            key.searched = start;
            key.row = -1;
            key.top = -2;
        }
        if (key.row < 0 && key.searched < rows) {
            key.row = grid.findRowBeginning(column, key.text, cs, key.searched);
            key.searched = rows;
        }
        int row = key.row;
        // A search that found nothing below its start is tried again from the top; the rows
        // above it are there for good.
        if (row < 0 && start > 0 && key.wraps) {
            if (key.top == -2)
                key.top = grid.findRowBeginning(column, key.text, cs, 0);
            row = key.top;
        }
        if (row >= 0) {
            active = row;
            found = true;
        }
    }
    if (found && (grid.activeRow() != active || !grid.rowMark(active).isValid())) {
        m_activating = true;
        grid.setActiveRow(active);
        m_activating = false;
        grid.markRow(active);
    }
}

void clsExtendedMatching::dropPending()
{
    m_pending = false;
    disconnect(m_pendingRows);
    disconnect(m_pendingEnd);
    disconnect(m_pendingSort);
    disconnect(m_pendingReset);
    disconnect(m_pendingMove);
    disconnect(m_pendingResort);
    disconnect(m_pendingFilter);
}

int clsExtendedMatching::keyCodeOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace:
        return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return vbKeyTab;
    case Qt::Key_Escape:
        return vbKeyEscape;
    case Qt::Key_PageUp:
        return vbKeyPageUp;
    case Qt::Key_PageDown:
        return vbKeyPageDown;
    case Qt::Key_Left:
        return vbKeyLeft;
    case Qt::Key_Up:
        return vbKeyUp;
    case Qt::Key_Right:
        return vbKeyRight;
    case Qt::Key_Down:
        return vbKeyDown;
    default:
        return 0;
    }
}

} // namespace quiv::grid
