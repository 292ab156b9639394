#pragma once

#include <QString>
#include <QStringList>

// Folders that stand in for the Windows ones. Programs never write into their own folder.
namespace quiv::paths {

QString programDir();      // folder of the running program file
QString userDataDir();     // XDG data folder (the user folder under APPDATA)
QString userStateDir();    // XDG state folder: logs such as QUIVdebug.txt
QString tempDir();         // C:\Temp
QString systemConfigDir(); // "C:\Program Files\OrvindaleSvr": /etc/quiv or $QUIV_ETC_DIR

// Folders that may hold the programs' shared files (report definitions, help, the query tool's
// seed catalogue), in the order they are searched: beside the program (a build tree), the
// user's XDG data folder, the share folder of the program's installation prefix, then the
// system's XDG data folders ($XDG_DATA_DIRS). Each ends in /quiv but the first.
QStringList dataDirs();
// Where the files lie that a program reads "beside itself" (the query tool's seeds, the
// national network's lists, help, statement files): its own folder in a build tree; when it is
// installed (in a bin folder), its share folder: the prefix's, else the first system XDG data
// folder that has one.
QString programFilesDir();
// The workstation's connection file quivconsole.ini, in the order it is looked for: beside the
// program files (a build tree), in the user's config folder, in systemConfigDir().
QStringList connectionFiles(const QString &programFolder);
// The first of connectionFiles() that exists; the user's config folder's when none does, so
// that a message names where to put it.
QString connectionFile(const QString &programFolder);

// "\\server\<relative>": <root>/<server>/<relative>, the root /net or $QUIV_NET_ROOT. Empty when
// the server name is not a plain host name (it must not lead the path elsewhere).
QString serverPath(const QString &server, const QString &relative);
// A folder as the settings store it, on this machine: "\\server\<relative>" through
// serverPath, backslashes as slashes. Empty when it is not set, names no reachable server or is
// not a full path.
QString storedFolder(const QString &stored);

} // namespace quiv::paths
