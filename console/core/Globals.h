#pragma once

#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"

#include <QString>

#include <memory>

namespace quiv::console {

// Program-wide values of the administration program, set by start-up and sign-in and read by
// every window of it.
struct Globals
{
    QString gConnectSys; // system connection string (first line of quivconsole.ini)
    long gSysID = 1;     // current connection key
    QString gUserName;   // signed-in administrator
    std::unique_ptr<clsDataServer> gDataServer;
    std::unique_ptr<clsSYSServer> gSysServer;
    QString gConnectData;      // the data server's Connect_String
    QString gConnectDataAdmin; // business connection string of the current connection row
    QString gReportsPathAdmin; // ReportsPath of that row
    QString gEXEPath;          // EXEPath of that row
    QString gCustomerType;
    bool gUseBarCode = false;
    bool gAllowCodeDelete = false;
};

Globals &g();

} // namespace quiv::console
