#include "desk/common/ClientContext.h"

namespace quiv::desk::common {

Services ClientContext::services()
{
    Services s = m_current ? m_current(*this) : Services{};
    s.windows = &m_windows;
    s.mainWindow = m_mainWindow;
    return s;
}

void ClientContext::claimMainWindow(QMainWindow *window)
{
    if (!m_mainWindow)
        m_mainWindow = window;
}

} // namespace quiv::desk::common
