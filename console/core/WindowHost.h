#pragma once

#include <QString>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace quiv::client {
class KeptWindows;
}

namespace quiv::console {

class ClientContext;

// The window that holds the program's child windows (the main window), as the areas below the
// shell see it: they put their forms into it without including it.
class WindowHost
{
public:
    virtual ~WindowHost() = default;

    virtual QMdiArea *mdiArea() const = 0;
    // Puts a form into the MDI area. A kept form is only hidden when the user closes it.
    virtual QMdiSubWindow *addChild(QWidget *form, bool deleteOnClose) = 0;
    // Brings a child window forward, restoring it when minimised.
    virtual void bringToFront(QWidget *form) = 0;
    // The windows the program keeps one of a kind: a second opening brings the kept one
    // forward.
    virtual client::KeptWindows &keptWindows() = 0;
    // The context the window was made with, for the windows it opens.
    virtual ClientContext &context() = 0;
};

// Windows opened by name, for an area that opens a window of an area above it (the sign-in
// opens the main window). The area that builds the window registers it; main() calls the
// registrations.
using WindowOpener = std::function<void()>;
void registerWindow(const QString &name, WindowOpener open);
// Opens the window registered under the name; false when none is.
bool openWindow(const QString &name);

} // namespace quiv::console
