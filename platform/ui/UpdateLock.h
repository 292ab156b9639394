#pragma once

#include <QPointer>
#include <QWidget>

namespace quiv::ui {

// Drawing of a window stops while the lock is held (a list being rebound under it); a window
// already stopped by an outer lock is left to that lock.
class UpdateLock
{
public:
    explicit UpdateLock(QWidget *window) : m_window(window)
    {
        if (m_window && m_window->updatesEnabled())
            m_window->setUpdatesEnabled(false);
        else
            m_window = nullptr;
    }
    ~UpdateLock()
    {
        if (m_window)
            m_window->setUpdatesEnabled(true);
    }
    UpdateLock(const UpdateLock &) = delete;
    UpdateLock &operator=(const UpdateLock &) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace quiv::ui
