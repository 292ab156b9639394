#pragma once

#include "desk/common/KeptWindows.h"
#include "desk/common/Services.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

namespace quiv::desk::common {

// What every window of the running client is made with. The program's start-up (desk/main.cpp)
// builds the one context of the run and hands it to the registrations, which make their forms
// and lists with it; a window keeps the context it was made with and hands it on to what it
// opens. Nothing below the start-up reads the program-wide values itself.
//
// services() gives the servers, the signed-in user, the warehouse, the report component and the
// main window's hooks as they stand when asked: a window made before the sign-in, or one kept for
// the whole run, works for the user and the warehouse of the moment. The windows kept one of a
// kind (the list windows) and the main window are the context's own.
//
//     void registerDonorList(common::ClientContext &context)
//     {
//         MenuCommands::instance().add(QStringLiteral("mnuMaintDonor"),
//                                      [&context] { ShowDonorList(lists::searchServices(context)); });
//     }
class ClientContext
{
public:
    // The values of this moment; its `windows` and `mainWindow` are filled by the context. A
    // hook of the values that reaches the main window asks the context when it runs.
    using Current = std::function<Services(const ClientContext &context)>;

    explicit ClientContext(Current current) : m_current(std::move(current)) {}
    ClientContext(const ClientContext &) = delete;
    ClientContext &operator=(const ClientContext &) = delete;

    Services services();
    KeptWindows &keptWindows() { return m_windows; }

    // The program's main window while one is open: the first one made claims it, and it is
    // given up when that window is destroyed.
    QMainWindow *mainWindow() const { return m_mainWindow; }
    void claimMainWindow(QMainWindow *window);
    // The main window's status pane "Status" (the list windows' record counts); nothing while
    // no main window of the client is open.
    void showStatus(const QString &text) const;

private:
    Current m_current;
    KeptWindows m_windows;
    QPointer<QMainWindow> m_mainWindow;
};

} // namespace quiv::desk::common
