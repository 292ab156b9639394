#pragma once

#include "desk/common/Services.h"
#include "desk/lists/InteropListLogic.h"

#include <QString>

#include <functional>

class QDialog;

namespace quiv {
class PgConnection;
}

namespace quiv::desk::common {
class ClientContext;
}

namespace quiv::desk {
class FormRegistry;
}

namespace quiv::desk::queries {

// What the user-query windows need of the program beyond the common services.
struct UserQueryServices : common::Services
{
    // The result windows' list services; unset: the interop list's hooks over these services.
    std::function<lists::InteropServices()> listServices;
    // The main window lists a query group's queries again (BuildQueryMenu); unset: nothing.
    std::function<void(const QString &group)> refreshQueryMenu;
    // Runs a modal window until it closes; unset: QDialog::exec. Tests drive the window here.
    std::function<void(QDialog &dialog)> execDialog;
    // The time limit of a user query or pick list, in seconds.
    int timeoutSeconds = 60;

    PgConnection &conn() const;
    lists::InteropServices resultListServices() const;
    void exec(QDialog &dialog) const;
};

// The services of the running client, from its context.
UserQueryServices userQueryServices(common::ClientContext &context);

} // namespace quiv::desk::queries
