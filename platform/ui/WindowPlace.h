#pragma once

#include <QRect>

class QWidget;

namespace quiv::ui {

// Space kept between a window and the edges of what it opens in (the screen, the main window's
// work area), so that its frame and title bar are never against an edge or past it.
inline constexpr int kWindowMargin = 12;

// The geometry a window of `wanted` takes in `room`: no larger than the room less `margin` on
// each side, though never below `least`, and moved in so that it keeps the margin from every
// edge. One that cannot keep the margins (larger than the room) starts at the room's top left.
QRect placedInside(const QRect &wanted, const QSize &least, const QRect &room,
                   int margin = kWindowMargin);

// Places a top-level window before it is shown (a form shown modally, a dialog of its own):
// centred on `over` (its parent window when null), shrunk and moved so that it lies inside the
// available area of that window's screen, frame and title bar included.
void placeOnScreen(QWidget *window, const QWidget *over = nullptr);

} // namespace quiv::ui
