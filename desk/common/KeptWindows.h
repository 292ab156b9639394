#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace quiv::desk::common {

// The windows of the client kept one of a kind, by name: the list windows a second opening
// brings forward instead of making another ("frmProductList", "Receipts"), and the windows a
// command acts on afterwards (the list whose context menu is up). The entry forms' one window
// for the run is SingleWindow's (EntryForm.h); everything else that must stay one lives here.
//
// A kept window is the owner's until it is gone: closing one that is deleted on close (or
// deleting it) frees its name, and the next opening makes it afresh. The owner never deletes a
// window itself; the window's parent, the main window's area or its own closing does.
//
//     bool made = false;
//     frmSearch *w = services.keptWindows().keep<frmSearch>(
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

    // The owner of the running client, which its start-up hands to every window it makes.
    static KeptWindows &programWide();

private:
    QHash<QString, QPointer<QWidget>> m_windows;
};

} // namespace quiv::desk::common
