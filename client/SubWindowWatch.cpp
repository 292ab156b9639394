/*
 * Hands an area's sub-windows to a callback through an event filter on its viewport: the
 * constructor covers those already there, eventFilter those polished later.
 */
#include "client/SubWindowWatch.h"

#include <QChildEvent>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace quiv::client {

namespace {

class SubWindowWatch : public QObject
{
public:
    SubWindowWatch(QMdiArea &area, QObject &owner, std::function<void(QMdiSubWindow *)> framed)
        : QObject(&owner), m_viewport(area.viewport()), m_framed(std::move(framed))
    {
        // Children are framed on the area's viewport.
        m_viewport->installEventFilter(this);
        for (QMdiSubWindow *sub : area.subWindowList())
            m_framed(sub);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ChildPolished, unlike ChildAdded, comes when the child is fully constructed, so the cast
        // can already recognise a QMdiSubWindow.
        if (event->type() == QEvent::ChildPolished && watched == m_viewport)
            if (auto *sub =
                    qobject_cast<QMdiSubWindow *>(static_cast<QChildEvent *>(event)->child()))
                m_framed(sub);
        // False lets the viewport handle the event as usual.
        return false;
    }

private:
    QObject *m_viewport;
    std::function<void(QMdiSubWindow *)> m_framed;
};

} // namespace

void watchSubWindows(QMdiArea &area, QObject &owner, std::function<void(QMdiSubWindow *)> framed)
{
    // No variable holds it: `owner`, its QObject parent, deletes it.
    new SubWindowWatch(area, owner, std::move(framed));
}

} // namespace quiv::client
