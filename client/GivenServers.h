#pragma once

#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::client {

// What a window's logic was handed, as it uses it: a server that is missing raises as a
// connection that is not open (DataServerError, err::ConnectionFailed, the server's source);
// dialogs that are missing are the program's.
clsDataServer &businessServer(clsDataServer *data);
clsSYSServer &systemServer(clsSYSServer *sys);
Dialogs &dialogsOf(Dialogs *dialogs);

} // namespace quiv::client
