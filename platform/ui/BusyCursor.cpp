/*
 * Keeps at most one wait cursor on Qt's stack of override cursors, with a single flag telling
 * whether it is there. Repeated calls therefore stay balanced.
 */
#include "platform/ui/BusyCursor.h"

#include <QApplication>

namespace quiv::ui {
namespace {

bool g_hourglass = false;

bool hasWindows() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

} // namespace

void showHourglass()
{
    if (g_hourglass || !hasWindows())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    g_hourglass = true;
}

void restorePointer()
{
    if (!g_hourglass)
        return;
    g_hourglass = false;
    if (hasWindows())
        QApplication::restoreOverrideCursor();
}

bool hourglassShown() { return g_hourglass; }

PointerPause::PointerPause() : m_was(g_hourglass) { restorePointer(); }

// With nested pauses the inner one saw no hourglass, so only the outer one brings it back.
PointerPause::~PointerPause()
{
    if (m_was)
        showHourglass();
}

} // namespace quiv::ui
