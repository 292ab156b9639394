/*
 * Replaces or drops a name's entry without deleting the window it held.
 */
#include "client/KeptWindows.h"

namespace quiv::client {

void KeptWindows::put(const QString &name, QWidget *window)
{
    if (window)
        m_windows.insert(name, window);
    else
        m_windows.remove(name);
}

} // namespace quiv::client
