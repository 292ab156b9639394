/*
 * Fills the standard start-up environment and lets the desktop open addresses; tolerant mode has
 * QUrl correct small slips in what was typed.
 */
#include "console/core/StartEnv.h"

#include "console/core/Program.h"
#include "platform/settings/Paths.h"

#include <QDesktopServices>
#include <QUrl>

namespace quiv::console {

StartEnv StartEnv::standard()
{
    StartEnv env;
    env.programDir = paths::programFilesDir();
    env.version = programVersion();
    env.openUrl = OpenURL;
    return env;
}

void OpenURL(const QString &address)
{
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

} // namespace quiv::console
