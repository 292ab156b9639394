#include "client/ChildActivation.h"

#include <QChildEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace quiv::client {

namespace {

class ChildActivation : public QObject
{
public:
    explicit ChildActivation(QMdiArea &area) : QObject(&area), m_area(area)
    {
        // Children are framed on the area's viewport.
        area.viewport()->installEventFilter(this);
        for (QMdiSubWindow *sub : area.subWindowList())
            sub->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A frame is a whole sub-window only by the time it is polished; installing twice
        // installs once.
        if ((event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            && watched == m_area.viewport()) {
            if (auto *sub =
                    qobject_cast<QMdiSubWindow *>(static_cast<QChildEvent *>(event)->child()))
                sub->installEventFilter(this);
            return false;
        }
        // Hidden by its own closing or hiding, not by the main window's.
        if (event->type() == QEvent::Hide) {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(watched); sub && sub->isHidden())
                QTimer::singleShot(0, this, [this] { activateFront(); });
        }
        return false;
    }

private:
    void activateFront()
    {
        if (!m_area.isVisible())
            return;
        if (QMdiSubWindow *current = m_area.currentSubWindow(); current && !current->isHidden())
            return;
        const QList<QMdiSubWindow *> stacked = m_area.subWindowList(QMdiArea::StackingOrder);
        for (auto it = stacked.crbegin(); it != stacked.crend(); ++it)
            if (!(*it)->isHidden() && !(*it)->isMinimized()) {
                m_area.setActiveSubWindow(*it);
                return;
            }
    }

    QMdiArea &m_area;
};

} // namespace

void activateNextOnClose(QMdiArea &area) { new ChildActivation(area); }

} // namespace quiv::client
