#include "desk/common/FrontFrame.h"

#include <QMdiSubWindow>
#include <QWidget>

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

} // namespace quiv::desk::common
