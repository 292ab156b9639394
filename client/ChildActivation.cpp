/*
 * Filters the events of the area's child windows and, when one is hidden, queues a check that
 * brings the topmost child still showing to the front. The filter consumes nothing, so the windows
 * handle their events as usual.
 */
#include "client/ChildActivation.h"

#include "client/SubWindowWatch.h"

#include <QEvent>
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
        // Installing twice installs once.
        watchSubWindows(area, *this, [this](QMdiSubWindow *sub) { sub->installEventFilter(this); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Hidden by its own closing or hiding, not by the main window's.
        if (event->type() == QEvent::Hide) {
            // Deferred to the event loop so that the hiding is finished before the area is asked
            // for its current child.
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
        // StackingOrder lists the bottom child first, so the search runs backwards from the top.
        for (auto it = stacked.crbegin(); it != stacked.crend(); ++it)
            if (!(*it)->isHidden() && !(*it)->isMinimized()) {
                m_area.setActiveSubWindow(*it);
                return;
            }
    }

    QMdiArea &m_area;
};

} // namespace

// Owned by the area, which deletes it.
void activateNextOnClose(QMdiArea &area) { new ChildActivation(area); }

} // namespace quiv::client
