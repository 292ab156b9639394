/*
 * Fills the user-query windows' services from the running client, and falls back to a default
 * where a hook is unset.
 */
#include "desk/queries/UserQueryServices.h"

#include "dataserver/facade/clsDataServer.h"
#include "desk/common/ClientContext.h"
#include "desk/queries/UserQueryQueries.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/frmMain.h"

#include <QDialog>

namespace quiv::desk::queries {

PgConnection &UserQueryServices::conn() const { return dataServer().connection(); }

lists::InteropServices UserQueryServices::resultListServices() const
{
    if (listServices)
        return listServices();
    lists::SearchServices list;
    // Only the common base part is assigned; the members that SearchServices adds keep their
    // defaults.
    static_cast<common::Services &>(list) = *this;
    return lists::interopServices(list);
}

void UserQueryServices::exec(QDialog &dialog) const
{
    if (execDialog)
        execDialog(dialog);
    else
        dialog.exec();
}

UserQueryServices userQueryServices(common::ClientContext &context)
{
    UserQueryServices s;
    static_cast<common::Services &>(s) = context.services();
    // The hooks hold a reference to the context, so it must outlive every copy of these services.
    s.listServices = [&context] { return lists::interopServices(context); };
    s.refreshQueryMenu = [&context](const QString &group) {
        if (auto *main = qobject_cast<frmMain *>(context.mainWindow()))
            main->Refresh_QueryMenu(group);
    };
    // Read after the common services are copied, because programTitle comes from them.
    s.timeoutSeconds = queryTimeoutSeconds(s.programTitle);
    return s;
}

} // namespace quiv::desk::queries
