#include "grid/clsExtendedMatching.h"

#include "grid/GridView.h"
#include "grid/TypeAheadRows.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace quiv::grid {

void clsRowLoop::LoopThroughRows(GridView &grid, int startRow, const QVariant &eventData)
{
    grid.fetchAll();
    for (int row = startRow < 0 ? 0 : startRow; row < grid.rowCount(); ++row) {
        bool cancel = false;
        emit RowFound(row, eventData, &cancel);
        if (cancel)
            return;
    }
    emit EndOfRows();
}

clsExtendedMatching::clsExtendedMatching(const QString &programTitle, QObject *parent)
    : QObject(parent), m_loop(new clsRowLoop(this))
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
    connect(m_loop, &clsRowLoop::RowFound, this, &clsExtendedMatching::onRowFound);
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

bool clsExtendedMatching::collect(int KeyAscii, int activeRow, int &start)
{
    dropPending();
    if (KeyAscii == vbKeyBack || KeyAscii == vbKeyEscape) {
        m_text.clear();
        return false;
    }
    const char32_t code = char32_t(KeyAscii);
    const QString ch = QString::fromUcs4(&code, 1);
    const qint64 now = m_clock();
    const bool quick = m_lastKey >= 0 && now - m_lastKey <= Threshold;
    m_lastKey = now;
    if (quick && !m_text.isEmpty()) {
        m_text += ch;
        start = activeRow;
    } else {
        m_text = ch;
        start = SearchStyle == 1 ? -1 : activeRow;
    }
    return true;
}

void clsExtendedMatching::ProcessKeypress(TypeAheadRows &rows, int KeyAscii)
{
    int start = -1;
    if (!collect(KeyAscii, rows.activeRow(), start))
        return;
    const int column = rows.searchColumn();
    if (column < 0)
        return;
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int row = start < 0 ? 0 : start; row < rows.rowCount(); ++row)
        if (rows.cellText(row, column).startsWith(m_text, cs)) {
            rows.activateAndMark(row);
            return;
        }
}

void clsExtendedMatching::ProcessKeypress(GridView &grid, int KeyAscii)
{
    int start = -1;
    if (!collect(KeyAscii, grid.activeRow(), start))
        return;

    m_column = grid.firstSortColumn();
    if (m_column < 0) {
        const QList<int> visible = grid.visibleColumnsInDisplayOrder();
        m_column = visible.isEmpty() ? -1 : visible.first();
    }
    if (m_column < 0)
        return;
    search(grid, start);
    if (m_found || !grid.isLoading())
        return;
    // The row may be among those still to come. Unsorted, they come after the rows searched.
    const auto retry = [this, &grid, start, searched = grid.rowCount()]() mutable {
        search(grid, grid.firstSortColumn() < 0 ? qMax(start, searched) : start);
        searched = grid.rowCount();
        if (m_found || !grid.isLoading())
            dropPending();
    };
    m_pendingRows = connect(&grid, &GridView::rowsLoaded, this, retry);
    m_pendingEnd = connect(&grid, &GridView::loadFinished, this, retry);
}

void clsExtendedMatching::search(GridView &grid, int start)
{
    m_found = false;
    m_grid = &grid;
    m_loop->LoopThroughRows(grid, start);
    m_grid = nullptr;
}

void clsExtendedMatching::dropPending()
{
    disconnect(m_pendingRows);
    disconnect(m_pendingEnd);
}

void clsExtendedMatching::onRowFound(int row, const QVariant &, bool *cancel)
{
    if (!m_grid)
        return;
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!m_grid->cellText(row, m_column).startsWith(m_text, cs))
        return;
    m_grid->setActiveRow(row);
    m_grid->markRow(row);
    m_found = true;
    *cancel = true;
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
