/*
 * Keeps the one Globals instance, built on the first call of g(), and lends the sign-in pointers
 * to its fields. What the sign-in writes through them is therefore what the windows read, and the
 * Globals must outlive the SignInValues.
 */
#include "desk/shell/Globals.h"

namespace quiv::desk {

Globals &g()
{
    static Globals globals;
    return globals;
}

SignInValues signInValues(Globals &values)
{
    SignInValues v;
    v.data = &values.gDataServer;
    v.sys = &values.gSysServer;
    v.sysID = &values.gSysID;
    v.connectData = &values.gConnectData;
    v.userName = &values.gUserName;
    v.machineName = &values.gMachineName;
    v.warehouseID = &values.gWarehouseID;
    v.warehouseName = &values.gWarehouseName;
    v.transDatesOverride = &values.gTransDatesOverride;
    v.reportsPath = &values.gReportsPath;
    v.customReportsPath = &values.gCustomReportsPath;
    v.settings = &values.rstFoodBank;
    v.user = &values.rstUser;
    return v;
}

} // namespace quiv::desk
