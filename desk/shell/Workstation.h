#pragma once

#include <QString>

namespace quiv {
class Dialogs;
}

namespace quiv::desk {

// modSecurity.Get_MachineName: the workstation's host name (no socket library to start here).
QString Get_MachineName();

// frmSplash's "Delete UGD Files": after a Yes, every grid layout file of the user folder goes.
void deleteLayoutFiles(Dialogs &dialogs, const QString &folder);

} // namespace quiv::desk
