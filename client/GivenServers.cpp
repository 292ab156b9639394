/*
 * Turns the pointers a window was handed into references, so a null server becomes a
 * DataServerError at the point of use.
 */
#include "client/GivenServers.h"

#include "dataserver/DataServerError.h"

namespace quiv::client {

clsDataServer &businessServer(clsDataServer *data)
{
    if (!data)
        throw DataServerError(err::ConnectionFailed, clsDataServer::kSource,
                              QStringLiteral("The business database is not open."));
    return *data;
}

clsSYSServer &systemServer(clsSYSServer *sys)
{
    if (!sys)
        throw DataServerError(err::ConnectionFailed, clsSYSServer::kSource,
                              QStringLiteral("The system database is not open."));
    return *sys;
}

// The qualified name is needed because the parameter hides the function of the same name.
Dialogs &dialogsOf(Dialogs *dialogs) { return dialogs ? *dialogs : quiv::dialogs(); }

} // namespace quiv::client
