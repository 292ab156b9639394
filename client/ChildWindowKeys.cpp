#include "client/ChildWindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

namespace quiv::client {

namespace {

enum class Step { None, Close, Next, Previous };

Step stepOf(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const bool back = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    if (mods != Qt::ControlModifier && !back)
        return Step::None;
    switch (key.key()) {
    case Qt::Key_F4:
        return back ? Step::None : Step::Close;
    case Qt::Key_F6:
    case Qt::Key_Tab:
        return back ? Step::Previous : Step::Next;
    case Qt::Key_Backtab: // Shift+Tab as the keyboard gives it
        return Step::Previous;
    default:
        return Step::None;
    }
}

// Installed on the application, so that it sees each key where it is first sent, the focused
// control, before the shortcuts, that control and the area's own filter there (which takes
// Ctrl+Tab from every control in the area and only marks a window until Ctrl is let go).
class ChildWindowKeys : public QObject
{
public:
    explicit ChildWindowKeys(QMdiArea &area) : QObject(&area), m_area(area)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != m_area.window())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Step step = stepOf(*key);
        if (step == Step::None)
            return false;
        if (type == QEvent::ShortcutOverride) {
            // Ctrl+F4 before the child's system menu, whose Close may have it as a shortcut.
            event->accept();
            return true;
        }
        if (key->key() != Qt::Key_F4 && key->key() != Qt::Key_F6 && tabControlTakes(widget, key))
            return true;
        act(step);
        return true;
    }

private:
    // A tab control around the focus turns its pages on Ctrl+Tab, as it does outside an area.
    static bool tabControlTakes(QWidget *focus, QKeyEvent *key)
    {
        for (QWidget *w = focus; w && !qobject_cast<QMdiSubWindow *>(w) && !w->isWindow();
             w = w->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
                // Straight to the control, past the filters that would take the key again.
                key->accept();
                static_cast<QObject *>(tabs)->event(key);
                if (key->isAccepted())
                    return true;
            }
        }
        return false;
    }

    void act(Step step)
    {
        switch (step) {
        case Step::Close:
            // A kept child that was closed is only hidden: it is no longer open.
            if (QMdiSubWindow *sub = m_area.currentSubWindow(); sub && !sub->isHidden())
                sub->close();
            break;
        case Step::Next:
            m_area.activateNextSubWindow();
            break;
        case Step::Previous:
            m_area.activatePreviousSubWindow();
            break;
        case Step::None:
            break;
        }
    }

    QMdiArea &m_area;
};

} // namespace

void bindChildWindowKeys(QMdiArea &area) { new ChildWindowKeys(area); }

} // namespace quiv::client
