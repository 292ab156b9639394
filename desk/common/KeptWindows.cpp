#include "desk/common/KeptWindows.h"

namespace quiv::desk::common {

void KeptWindows::put(const QString &name, QWidget *window)
{
    if (window)
        m_windows.insert(name, window);
    else
        m_windows.remove(name);
}

KeptWindows &KeptWindows::programWide()
{
    static KeptWindows windows;
    return windows;
}

} // namespace quiv::desk::common
