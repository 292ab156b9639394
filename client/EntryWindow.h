#pragma once

#include <QCloseEvent>

namespace quiv::client {

// The closing of a form of either program, over the widget class it is (QWidget, QDialog,
// QMainWindow): a close (the window's X, a command, the program ending) first asks mayClose(),
// the form's closing questions; kept open, the form shows what they left with closeRefused();
// let go, it runs its last steps in closing() and closes as its widget class does. A form
// answers the hooks it needs and writes no closeEvent of its own.
template<typename Widget>
class EntryWindow : public Widget
{
public:
    using Widget::Widget;

protected:
    // The closing questions; true when the window may close. Yes by default.
    virtual bool mayClose() { return true; }
    // The questions kept the window open.
    virtual void closeRefused() {}
    // The window closes: what it does last.
    virtual void closing() {}

    void closeEvent(QCloseEvent *event) final
    {
        if (!mayClose()) {
            event->ignore();
            closeRefused();
            return;
        }
        closing();
        Widget::closeEvent(event);
    }
};

} // namespace quiv::client
