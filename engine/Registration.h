#pragma once

#include <QString>

namespace quiv::engine {

// What --register wrote.
struct Registration
{
    QString busService; // <data>/dbus-1/services/org.quiv.Engine.service
    QString userUnit;   // <config>/systemd/user/quivengine.service
};

// Registers `program` with the user's session: the bus starts it on the first call to
// org.quiv.Engine, through the user unit where a service manager runs the session, else itself.
// Both files go to the XDG data and config folders and replace earlier ones. Raises
// std::runtime_error when a file cannot be written.
Registration registerEngine(const QString &program);

} // namespace quiv::engine
