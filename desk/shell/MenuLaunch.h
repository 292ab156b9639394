#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quiv {
class Dialogs;
}

namespace quiv::desk {

// The menu commands that start a companion program or open a web page: the payables and
// general-ledger programs of the general-ledger package, the administration program, the
// bar-code printing page of the database server and the on-line ordering portal's page.
class MenuLaunchLogic
{
public:
    struct Services
    {
        Dialogs *dialogs = nullptr;
        // Settings row: command lines of the payables and general-ledger programs, the company
        // in the general-ledger database, the food bank's key in the portal.
        QString apLaunch; // ZARNAPEXELaunch
        QString glLaunch; // ZARNGLEXELaunch
        QString glCoRef;  // ZARNGLCoRef
        QString foodBankRef;
        QString serverName;  // gServerName
        QString storedPath;  // gStoredPath: the shared program folder
        QString connectData; // gConnectData
        QString userName;
        QString programTitle;
        QString portalHost; // host of the on-line ordering portal (a client setting)
        // Starts a program without waiting for it; false when it could not be started.
        std::function<bool(const QString &program, const QStringList &arguments)> startProgram;
        // Opens a web address in the desktop's browser; false when it could not be handed over.
        std::function<bool(const QString &address)> openUrl;
        // Where a program of this system is (its full path); empty: not found there.
        std::function<QString(const QString &name)> findProgram;
    };

    explicit MenuLaunchLogic(Services services);

    // "mnuLaunchAP", "mnuLaunchGL", "mnuLaunchBarCode", "mnuLaunchOOL", "mnuLaunchQAC",
    // "mnuLaunchOFR"; false for another key.
    bool run(const QString &key);
    static const QStringList &keys();
    // Whether a key's command can do anything: the payables and ledger programs only when
    // their command line is set.
    bool available(const QString &key) const;

    // The companion program and its arguments: the command line of the settings column, then
    // the server, the general-ledger company and the user. Empty when the column is empty.
    QStringList companionCommand(const QString &launchColumn) const;
    // Host of the bar-code page: the server name without its instance, else the server part of
    // the business connection; empty when neither names one.
    static QString barCodeHost(const QString &serverName, const QString &connectData);
    static QString barCodeAddress(const QString &host);
    static QString portalAddress(const QString &portalHost, const QString &foodBankRef);

private:
    void startCompanion(const QString &launchColumn);
    void open(const QString &address);
    void failed(int number, const QString &description);

    Services m_s;
};

// A program of this system: beside the running program, in the build tree's folder of its
// own (`./quiv run`), then on the PATH (an install). Empty when none is found.
QString findSiblingProgram(const QString &name, const QString &ownFolder);

} // namespace quiv::desk
