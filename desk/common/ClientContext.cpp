/*
 * Assembles the services from the callback's current values and the context's own registries,
 * which are written last and so replace whatever the callback put there.
 */
#include "desk/common/ClientContext.h"

#include "desk/shell/frmMain.h"

namespace quiv::desk::common {

Services ClientContext::services()
{
    Services s = m_current ? m_current(*this) : Services{};
    s.windows = &m_windows;
    s.mainWindow = m_mainWindow;
    s.forms = &m_forms;
    s.menu = &m_menu;
    s.batchActions = &m_batch;
    s.pickTargets = &m_picks;
    return s;
}

void ClientContext::claimMainWindow(QMainWindow *window)
{
    // The QPointer turns null when its window is destroyed, which lets a later window claim the
    // place.
    if (!m_mainWindow)
        m_mainWindow = window;
}

void ClientContext::showStatus(const QString &text) const
{
    if (auto *main = qobject_cast<frmMain *>(m_mainWindow.data()))
        main->setStatusText(text);
}

} // namespace quiv::desk::common
