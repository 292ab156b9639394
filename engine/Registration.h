#pragma once

#include <QString>
#include <QStringList>

namespace quiv::engine {

// What --register did.
struct Registration
{
    QString busService; // <data>/dbus-1/services/org.quiv.Engine.service, when written
    QString userUnit;   // <config>/systemd/user/quivengine.service, when written
    // The system's activation file that names the program already (the package's), so that
    // the user's session needs no files of its own; empty when there is none.
    QString systemService;
    QStringList removed; // the user's files of an earlier --register for the same program
};

// Registers `program` with the user's session: the bus starts it on the first call to
// org.quiv.Engine, through the user unit where a service manager runs the session, else itself.
// Both files go to the XDG data and config folders and replace earlier ones. A program that the
// system's own activation file names (an installed package) is registered already: nothing is
// written, and files of the user's that name it are removed, so none is left naming the program
// when its package goes. Raises std::runtime_error when a file cannot be written or removed.
Registration registerEngine(const QString &program);

} // namespace quiv::engine
