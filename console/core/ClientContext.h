#pragma once

#include "dataserver/ServersFwd.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>

namespace quiv::console {

// The signed-in connection as the administration program's windows work on it.
struct ClientValues
{
    clsSYSServer *sys = nullptr;   // the system database
    clsDataServer *data = nullptr; // the business database of the current connection row
    QString userName;              // signed-in administrator
    long sysID = 1;                // current connection key
    QString connectSys;            // system connection string
    QString connectData;           // the business database's connection string
    bool allowCodeDelete = false;
};

// What every window of the administration program is made with. The program's start-up
// (console/main.cpp) builds the one context of the run and hands it to the shell's window
// registration; the main window it makes hands the context on to every window it opens. Nothing
// below the start-up reads the program-wide values itself.
//
// values() gives the servers and the signed-in user as they stand when asked: the main window
// asks at each of its commands, a form when it is made.
class ClientContext
{
public:
    using Current = std::function<ClientValues()>;

    explicit ClientContext(Current current) : m_current(std::move(current)) {}
    ClientContext(const ClientContext &) = delete;
    ClientContext &operator=(const ClientContext &) = delete;

    ClientValues values() const { return m_current ? m_current() : ClientValues{}; }

    // The program's main window while one is open: the first one made claims it, and gives it
    // up when it goes.
    QMainWindow *mainWindow() const { return m_mainWindow; }
    void claimMainWindow(QMainWindow *window);
    void releaseMainWindow(QMainWindow *window);

private:
    Current m_current;
    QPointer<QMainWindow> m_mainWindow;
};

} // namespace quiv::console
