#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace quiv::client {

// The windows of a program kept one of a kind, by name: the windows a second opening brings
// forward instead of making another ("frmProductList", "frmUser"), and the windows a command
// acts on afterwards (the list whose context menu is up).
//
// A kept window is the owner's until it is gone: closing one that is deleted on close (or
// deleting it) frees its name, and the next opening makes it afresh. The owner never deletes a
// window itself; the window's parent, the main window's area or its own closing does.
//
//     bool made = false;
//     frmSearch *w = keptWindows.keep<frmSearch>(
//         QStringLiteral("Transfers"), [&] { return new frmSearch(services, parent); }, &made);
class KeptWindows
{
public:
    KeptWindows() = default;
    KeptWindows(const KeptWindows &) = delete;
    KeptWindows &operator=(const KeptWindows &) = delete;

    // The window kept under `name`; nullptr when none was kept, it is gone or is of another
    // class.
    template<typename Window>
    Window *find(const QString &name) const
    {
        return dynamic_cast<Window *>(m_windows.value(name).data());
    }

    // The window kept under `name`, made by `make` when there is none; `made` (when given)
    // says whether this call made it. A `make` that gives nullptr keeps nothing.
    template<typename Window, typename Make>
    Window *keep(const QString &name, Make &&make, bool *made = nullptr)
    {
        Window *window = find<Window>(name);
        const bool fresh = !window;
        if (fresh) {
            window = make();
            put(name, window);
        }
        if (made)
            *made = fresh && window;
        return window;
    }

    // Keeps `window` under `name` in place of what was there; nullptr frees the name.
    void put(const QString &name, QWidget *window);

private:
    QHash<QString, QPointer<QWidget>> m_windows;
};

} // namespace quiv::client
