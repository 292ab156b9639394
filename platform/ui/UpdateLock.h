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
        if (!m_window)
            return;
        m_window->setUpdatesEnabled(true);
        // A repaint the window system asked for while drawing was stopped was dropped, and the
        // parts marked for drawing since wait for a request that is not coming (the area under
        // a closed menu stayed as it was until the window was resized): draw the window now.
        if (m_window->isVisible())
            m_window->repaint();
    }
    UpdateLock(const UpdateLock &) = delete;
    UpdateLock &operator=(const UpdateLock &) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace quiv::ui
