/*
 * Maps window names to opener functions in one process-wide table. Registering a name again
 * replaces its opener, and opening an unknown name only logs a warning and returns false.
 */
#include "console/core/WindowHost.h"

#include <QDebug>
#include <QHash>

namespace quiv::console {
namespace {

QHash<QString, WindowOpener> &openers()
{
    // Created on first call, so it exists whenever the first registration comes.
    static QHash<QString, WindowOpener> registered;
    return registered;
}

} // namespace

void registerWindow(const QString &name, WindowOpener open)
{
    openers().insert(name, std::move(open));
}

bool openWindow(const QString &name)
{
    const WindowOpener open = openers().value(name);
    if (!open) {
        qWarning().noquote() << "openWindow:" << name << "is not registered";
        return false;
    }
    open();
    return true;
}

} // namespace quiv::console
