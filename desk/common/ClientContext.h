#pragma once

#include "desk/common/BatchActions.h"
#include "desk/common/CodeWatch.h"
#include "desk/common/KeptWindows.h"
#include "desk/common/PickTargets.h"
#include "desk/common/Services.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace quiv::desk::common {

// What every window of the running client is made with. The program's start-up (desk/main.cpp)
// builds the one context of the run and hands it to the registrations, which make their forms
// and lists with it; a window keeps the context it was made with and hands it on to what it
// opens. Nothing below the start-up reads the program-wide values itself.
//
// services() gives the servers, the signed-in user, the warehouse, the report component and the
// main window's hooks as they stand when asked: a window made before the sign-in, or one kept for
// the whole run, works for the user and the warehouse of the moment. The windows kept one of a
// kind (the list windows), the forms opened by name, the menu keys' commands and the main window
// are the context's own.
//
//     void registerDonorList(common::ClientContext &context)
//     {
//         context.menu().add(QStringLiteral("mnuMaintDonor"),
//                            [&context] { ShowDonorList(lists::searchServices(context)); });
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
    // The forms the registrations add and the windows open by name.
    FormRegistry &forms() { return m_forms; }
    // The menu keys' commands the registrations add and the main window and menu tree run.
    MenuCommands &menu() { return m_menu; }
    // The watch over the setup codes that the windows made with this context follow.
    CodeWatch &codeWatch() { return m_codes; }
    // The lists' batch routines the registrations add and the list buttons start.
    BatchActions &batchActions() { return m_batch; }
    // The entry forms open now that take a pick list's choice.
    PickTargets &pickTargets() { return m_picks; }

    // The one object of type T that the registrations keep for this context (a window kept for
    // the run and the names it is opened by): made by `make` (a new T) at the first call, the
    // same one at every later call, destroyed with the context before the registries it added
    // itself to. Each context registers its own, so a second context (a test's) is never
    // served by the windows of the first.
    template<class T, class Make>
    T &registration(Make &&make)
    {
        std::shared_ptr<void> &kept = m_registrations[std::type_index(typeid(T))];
        if (!kept)
            kept = std::shared_ptr<T>(make());
        return *static_cast<T *>(kept.get());
    }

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
    FormRegistry m_forms;
    MenuCommands m_menu;
    CodeWatch m_codes;
    BatchActions m_batch;
    PickTargets m_picks;
    QPointer<QMainWindow> m_mainWindow;
    // Declared last: gone before the registries and the watch its objects point at.
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_registrations;
};

// Opens a window of the context by name modally, as a master record's logic opens the schedule
// or the user-defined editor; the call returns when the window has closed.
inline std::function<bool(const QString &name, const OpenRequest &request)>
modalOpener(ClientContext &context)
{
    return [&context](const QString &name, const OpenRequest &request) {
        return context.forms().openModal(name, request);
    };
}

} // namespace quiv::desk::common
