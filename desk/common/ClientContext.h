#pragma once

#include "desk/common/KeptWindows.h"
#include "desk/common/Services.h"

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
// kind (the list windows) are the context's own.
//
//     void registerDonorList(common::ClientContext &context)
//     {
//         MenuCommands::instance().add(QStringLiteral("mnuMaintDonor"),
//                                      [&context] { ShowDonorList(lists::searchServices(context)); });
//     }
class ClientContext
{
public:
    // The values of this moment; its `windows` is filled by the context.
    using Current = std::function<Services()>;

    explicit ClientContext(Current current) : m_current(std::move(current)) {}
    ClientContext(const ClientContext &) = delete;
    ClientContext &operator=(const ClientContext &) = delete;

    Services services();
    KeptWindows &keptWindows() { return m_windows; }

private:
    Current m_current;
    KeptWindows m_windows;
};

} // namespace quiv::desk::common
