#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/shell/SignInValues.h"

#include <QString>

#include <array>
#include <memory>

namespace quiv::desk {

// Program-wide values of the staff client, set by start-up and sign-in and read by its windows.
// Logic classes take what they need in their Services struct instead of reading these.
struct Globals
{
    // Start-up
    QString gServerName;
    QString gConnectSys; // system connection string
    QString gStoredPath; // shared program folder of the connection record
    std::unique_ptr<clsDataServer> gDataServer;
    std::unique_ptr<clsSYSServer> gSysServer;
    bool gAutoVoidRunning = false;
    bool gClosing = false;

    // Signed-in user
    QString gUserName;
    long gSysID = 1;
    long gWarehouseID = 0;
    QString gWarehouseName;
    QString gMachineName;
    bool gTransDatesOverride = false;
    QString gReportsPath;
    QString gCustomReportsPath;
    QString gConnectData;
    Recordset rstFoodBank; // the settings row
    Recordset rstUser;     // the user's tblUser row with its rights flags

    // Context state of the context menus: what is under the pointer.
    long gSelectedID = 0;
    // The records of the rows selected with it in the list the menu came from (several when the
    // clerk selected several); empty otherwise. Set for the one command chosen.
    QList<long> gSelectedIDs;
    long gSelectedLogID = 0; // the receipt of a "Location/Receipt" choice
    long gSelectedDetailID = 0;
    QString gSelectedCodeID;
    QString gInteropFilter;

    // The main window's code lists (Adodc1): row sources of the agency and donor forms' combo
    // boxes, read once when it loads.
    std::array<Recordset, 16> Adodc1;
};

Globals &g();

// The sign-in's view of these values.
SignInValues signInValues(Globals &values);

} // namespace quiv::desk
