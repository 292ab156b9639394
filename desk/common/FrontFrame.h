#pragma once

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

} // namespace quiv::desk::common
