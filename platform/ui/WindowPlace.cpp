/*
 * Works out where a window goes before it is shown and applies it. placeOnScreen gathers the
 * window's size, its least size and an estimate of its frame, placedInside does the arithmetic on
 * rectangles that include that frame, and the result is split again into a client size and a frame
 * position. Nothing is kept between calls.
 */
#include "platform/ui/WindowPlace.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quiv::ui {

QRect placedInside(const QRect &wanted, const QSize &least, const QRect &room, int margin)
{
    if (room.isEmpty())
        return wanted;
    const QRect inner = room.adjusted(margin, margin, -margin, -margin);
    // `least` is applied last, so it wins over the room. In a room 1000 wide with a margin of 12
    // the inner width is 976: a wanted width of 1200 becomes 976, but with a least width of 1100
    // it becomes 1100 and starts at the room's edge.
    const QSize size = wanted.size().boundedTo(inner.size()).expandedTo(least);
    // Along one axis: inside the margins, or from the room's edge when it is too long for them.
    const auto along = [](int at, int length, int from, int span, int edge) {
        return length > span ? edge : std::clamp(at, from, from + span - length);
    };
    return QRect(QPoint(along(wanted.left(), size.width(), inner.left(), inner.width(), room.left()),
                        along(wanted.top(), size.height(), inner.top(), inner.height(), room.top())),
                 size);
}

void placeOnScreen(QWidget *window, const QWidget *over)
{
    if (!window)
        return;
    if (!over)
        over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen *screen = over ? over->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is not known before the window is shown: take the main window's, which the
    // same window manager draws.
    QMargins frame(0, 0, 0, 0);
    if (over && over->isVisible()) {
        const QRect outer = over->frameGeometry();
        const QRect inner = over->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    QSize size = window->size();
    // Until it is resized explicitly, a widget that was not shown yet has only a default size, so
    // the layout's hint is taken.
    if (!window->testAttribute(Qt::WA_Resized))
        size = window->sizeHint().expandedTo(window->minimumSizeHint());
    const QSize least =
        window->minimumSize().expandedTo(window->minimumSizeHint()).grownBy(frame);
    QRect wanted(QPoint(0, 0), size.grownBy(frame));
    wanted.moveCenter(over && over->isVisible() ? over->frameGeometry().center()
                                                 : screen->availableGeometry().center());
    const QRect outer = placedInside(wanted, least, screen->availableGeometry());
    const QRect client = outer.marginsRemoved(frame);
    // resize takes the size without the frame, move the corner with it, hence the two rectangles.
    window->resize(client.size());
    window->move(outer.topLeft());
}

} // namespace quiv::ui
