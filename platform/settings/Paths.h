#pragma once

#include <QString>

// Folders that stand in for the Windows ones. Programs never write into their own folder.
namespace quiv::paths {

QString programDir();      // folder of the running program file
QString userDataDir();     // XDG data folder (the user folder under APPDATA)
QString userStateDir();    // XDG state folder: logs such as QUIVdebug.txt
QString tempDir();         // C:\Temp
QString systemConfigDir(); // "C:\Program Files\OrvindaleSvr": /etc/quiv or $QUIV_ETC_DIR

// "\\server\<relative>": <root>/<server>/<relative>, the root /net or $QUIV_NET_ROOT. Empty when
// the server name is not a plain host name (it must not lead the path elsewhere).
QString serverPath(const QString &server, const QString &relative);

} // namespace quiv::paths
