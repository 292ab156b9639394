#pragma once

#include <QString>

#include <memory>

namespace quiv {
class Recordset;
class clsDataServer;
class clsSYSServer;
} // namespace quiv

namespace quiv::desk {

// The program's values the sign-in reads and sets, each pointing at the program's own: the
// servers start-up opens (perhaps after the sign-in window is made, hence the owners) and the
// values of the user who signs in. The program's start-up points them (signInValues() of
// Globals.h); every one is set.
struct SignInValues
{
    std::unique_ptr<clsDataServer> *data = nullptr;
    std::unique_ptr<clsSYSServer> *sys = nullptr;
    long *sysID = nullptr;
    QString *connectData = nullptr;

    QString *userName = nullptr;
    QString *machineName = nullptr;
    long *warehouseID = nullptr;
    QString *warehouseName = nullptr;
    bool *transDatesOverride = nullptr;
    QString *reportsPath = nullptr;
    QString *customReportsPath = nullptr;
    Recordset *settings = nullptr; // the settings row
    Recordset *user = nullptr;     // the user's tblUser row with its rights flags
};

} // namespace quiv::desk
