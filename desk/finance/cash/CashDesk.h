#pragma once

#include "dataserver/ServersFwd.h"

#include <QString>

namespace quiv::desk::finance::cash {

// What every cash window works with: the data server, the dialogs it asks through, the signed-in
// user and the warehouse of the session.
struct CashDesk
{
    clsDataServer *data = nullptr;
    Dialogs *dialogs = nullptr;
    QString userName;
    long warehouseID = 0;
};

} // namespace quiv::desk::finance::cash
