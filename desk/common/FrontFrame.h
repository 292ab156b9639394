#pragma once

#include <functional>

class QMdiSubWindow;
class QObject;
class QWidget;

namespace quiv::desk::common {

// A window brought in front in two steps, for a window that fills itself once it is on screen
// and before it comes to the top:
//
//     const common::FrontFrame front(list); // the frame (the main window's, if any) and the list
//     list->Setup_Grid();
//     front.raise();                        // the frame on top and active
class FrontFrame
{
public:
    explicit FrontFrame(QWidget *window);
    void raise() const;

private:
    QWidget *m_frame;
};

// Shows a window in front: its frame in the main window when it has one, else the window itself.
// `load` (when given) fills it once it is on screen and before it comes to the front, so a list
// reads its rows at the size it is shown in.
void showInFront(QWidget *window, const std::function<void()> &load = {});

// Calls `left` (while `context` lives) when another frame of the frame's area becomes the active
// one right after it: the user went to another window. The frame only loses its active look when
// the program loses the focus, and a message of the program's own activates no other frame.
void watchFrameLeft(QMdiSubWindow *frame, QObject *context, std::function<void()> left);

} // namespace quiv::desk::common
