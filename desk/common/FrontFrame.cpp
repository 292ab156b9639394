/*
 * Shows windows through their MDI frame where they have one, and reports when the user moves from
 * one frame to another.
 */
#include "desk/common/FrontFrame.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace quiv::desk::common {

FrontFrame::FrontFrame(QWidget *window)
    : m_frame(qobject_cast<QMdiSubWindow *>(window->parentWidget()) ? window->parentWidget()
                                                                    : window)
{
    m_frame->show();
    window->show();
}

void FrontFrame::raise() const
{
    m_frame->raise();
    m_frame->activateWindow();
}

void showInFront(QWidget *window, const std::function<void()> &load)
{
    // Constructing it already shows the window, so load runs on a visible widget before the raise.
    const FrontFrame front(window);
    if (load)
        load();
    front.raise();
}

void watchFrameLeft(QMdiSubWindow *frame, QObject *context, std::function<void()> left)
{
    QMdiArea *area = frame ? frame->mdiArea() : nullptr;
    if (!area)
        return;
    // Held by shared pointer so the handler can update it between signals; the QPointer turns null
    // if that frame is destroyed.
    auto last = std::make_shared<QPointer<QMdiSubWindow>>(area->activeSubWindow());
    QObject::connect(area, &QMdiArea::subWindowActivated, context,
                     [frame, last, left = std::move(left)](QMdiSubWindow *now) {
                         // A null activation leaves the remembered frame alone, so frame, none,
                         // frame is no departure, while frame, none, other is one.
                         if (!now)
                             return;
                         const bool wentAway = *last == frame && now != frame;
                         *last = now;
                         if (wentAway)
                             left();
                     });
}

} // namespace quiv::desk::common
