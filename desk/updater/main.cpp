#include "desk/updater/UpdateLogic.h"
#include "platform/ui/MessageBoxDialogs.h"

#include <QApplication>
#include <QDir>

// quivupdater <path of the new quivdesk>: started by quivdesk, which ends right after.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quivupdater"));
    quiv::MessageBoxDialogs dialogs(QStringLiteral("quivupdater"));

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString target =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quivdesk"));
    const quiv::updater::UpdateResult result =
        quiv::updater::replaceProgram(arguments.value(0), target);
    dialogs.inform(result.message, {},
                   result.ok ? quiv::Dialogs::Icon::Information : quiv::Dialogs::Icon::Critical);
    return result.ok ? 0 : 1;
}
