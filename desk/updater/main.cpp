#include "desk/updater/UpdateLogic.h"
#include "platform/ui/MessageBoxDialogs.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>

namespace {

// Started where no window can open (a terminal without a display): the texts go to the
// terminal instead of ending the program.
bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

// quivupdater <path of the new quivdesk in the shared program folder> <the site's version>:
// started by quivdesk, which ends right after.
int main(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> app;
    if (haveDisplay())
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quivupdater"));

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString target =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quivdesk"));
    quiv::updater::DebianPackages packages;
    const quiv::updater::UpdateResult result =
        quiv::updater::updateWorkstation(arguments.value(0), arguments.value(1), target, packages);
    if (haveDisplay()) {
        quiv::MessageBoxDialogs dialogs(QStringLiteral("quivupdater"));
        dialogs.inform(result.message, {},
                       result.ok ? quiv::Dialogs::Icon::Information
                                 : quiv::Dialogs::Icon::Critical);
    } else {
        std::fprintf(stderr, "quivupdater: %s\n", qPrintable(result.message));
    }
    return result.ok ? 0 : 1;
}
