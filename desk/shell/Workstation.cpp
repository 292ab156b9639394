/*
 * Reads the workstation's host name through QSysInfo and, once the user has agreed, deletes the
 * layout files of one given folder.
 */
#include "desk/shell/Workstation.h"

#include "platform/dialogs/Dialogs.h"

#include <QDir>
#include <QSysInfo>

namespace quiv::desk {

QString Get_MachineName() { return QSysInfo::machineHostName().trimmed(); }

void deleteLayoutFiles(Dialogs &dialogs, const QString &folder)
{
    if (!dialogs.askYesNo(QStringLiteral("Do you want to delete the UGD files?")))
        return;
    QDir dir(folder);
    // Hidden files are matched too; subfolders are not searched.
    for (const QString &name : dir.entryList({QStringLiteral("*.ugd")}, QDir::Files | QDir::Hidden))
        dir.remove(name);
    dialogs.inform(QStringLiteral("Your UGD files have been deleted!"), {}, Dialogs::Icon::None);
}

} // namespace quiv::desk
