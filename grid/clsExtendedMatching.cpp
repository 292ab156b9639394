#include "grid/clsExtendedMatching.h"

#include "grid/GridView.h"
#include "grid/TypeAheadRows.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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

bool clsExtendedMatching::collect(int KeyAscii, int activeRow, int rowCount, int &start)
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
    const bool hasNext = activeRow >= 0 && activeRow + 1 < rowCount;
    if (SearchStyle == 0 && m_text == ch) {
        // The same key again steps to the next row that begins with it.
        start = hasNext ? activeRow + 1 : 0;
    } else if (quick) {
        // A longer text that still fits the active row keeps it.
        m_text += ch;
        start = activeRow < 0 ? 0 : activeRow;
    } else {
        m_text = ch;
        start = SearchStyle == 0 && hasNext ? activeRow + 1 : 0;
    }
    return true;
}

bool clsExtendedMatching::wrapsToTop() const
{
    return SearchStyle == 0 && m_text.toUcs4().size() == 1;
}

void clsExtendedMatching::ProcessKeypress(TypeAheadRows &rows, int KeyAscii)
{
    int start = 0;
    if (!collect(KeyAscii, rows.activeRow(), rows.rowCount(), start))
        return;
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
    int start = 0;
    if (!collect(KeyAscii, grid.activeRow(), grid.rowCount(), start))
        return;

    m_column = grid.typeAheadColumn();
    if (m_column < 0)
        return;
    search(grid, start);
    if (!m_found && start > 0 && wrapsToTop())
        search(grid, 0);
    if (m_found || !grid.isLoading())
        return;
    // The row may be among those still to come. In the order they arrive, they come after the
    // rows searched.
    const auto arrived = [&grid] {
        return grid.proxyModel()->inArrivalOrder() ? grid.totalRowCount() : 0;
    };
    const auto retry = [this, &grid, start, arrived, searched = arrived()]() mutable {
        search(grid, qMax(start, searched));
        searched = arrived();
        if (m_found || !grid.isLoading())
            dropPending();
    };
    m_pendingRows = connect(&grid, &GridView::rowsLoaded, this, retry);
    m_pendingEnd = connect(&grid, &GridView::loadFinished, this, retry);
}

void clsExtendedMatching::search(GridView &grid, int start)
{
    const int row = grid.findRowBeginning(
        m_column, m_text, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive, start);
    m_found = row >= 0;
    if (!m_found)
        return;
    grid.setActiveRow(row);
    grid.markRow(row);
}

void clsExtendedMatching::dropPending()
{
    disconnect(m_pendingRows);
    disconnect(m_pendingEnd);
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
