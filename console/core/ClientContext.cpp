/*
 * Keeps the first main window that claims the place; a release by any other window changes
 * nothing.
 */
#include "console/core/ClientContext.h"

#include <QMainWindow>

namespace quiv::console {

void ClientContext::claimMainWindow(QMainWindow *window)
{
    if (!m_mainWindow)
        m_mainWindow = window;
}

void ClientContext::releaseMainWindow(QMainWindow *window)
{
    if (m_mainWindow == window)
        m_mainWindow = nullptr;
}

} // namespace quiv::console
