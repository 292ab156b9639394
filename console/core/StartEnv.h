#pragma once

#include <QString>

#include <functional>

namespace quiv::console {

// Where start-up looks for its files and how it reaches its windows; tests replace the parts.
struct StartEnv
{
    QString programDir; // paths::programFilesDir: quivconsole.ini, ExecuteFile.txt, upgrade files
    QString version;    // program version string
    std::function<void()> showSplash;
    std::function<void()> showSignIn;
    std::function<void(const QString &connection, const QString &status)> splashProgress;
    std::function<void()> unloadSplash;
    std::function<void(const QString &url)> openUrl; // update report page
    // A line for the terminal that started the program, when start-up ends it.
    std::function<void(const QString &line)> note;

    static StartEnv standard();
};

// Opens a web page in the desktop's browser.
void OpenURL(const QString &address);

} // namespace quiv::console
