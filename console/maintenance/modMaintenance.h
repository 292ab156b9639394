#pragma once

#include "dataserver/ServersFwd.h"

#include <QString>

namespace quiv::console {

// Maintenance commands of the main window's Actions menu that do their work in the database
// themselves. Each multi-statement command runs in one transaction: a failure is shown and
// leaves nothing half-done.

// The one user who may run "Set Pallet IDs by Warehouse" and "Create Blank Database": the
// setting "MaintenanceUserName" (application "quivconsole", section "Settings"); nobody when
// it is empty.
QString maintenanceUserName();

// "Enable/Disable Logins": the switch LoginsDisabled of every connection row; the first row
// decides which way it goes.
void EnableDisableLogins(clsSYSServer &sys, Dialogs &dialogs);

// "&Reset AR To GL Flag": after a question, empties the staged journal lines and clears the
// flag; refused while a posting holds its lock.
void ResetARToGLFlag(clsDataServer &data, Dialogs &dialogs);

// "Set Last Donation": LastDonation of every donor, recomputed.
void SetLastDonation(clsDataServer &data, Dialogs &dialogs);

// "Update SumInventory": old picked-up order lines get the value of their committed stock as
// SumInventory and GLPostedInventory.
void UpdateSumInventory(clsDataServer &data, Dialogs &dialogs);

// "Set Pallet IDs by Warehouse", for the maintenance user only: switches the database over to
// pallet tracking. A second run adds no second dock location and hands out no pallet number
// twice.
void SetPalletIDsByWarehouse(clsDataServer &data, Dialogs &dialogs, const QString &userName,
                             const QString &maintenanceUser);

// "Create Blank Database", for the maintenance user only: the site's statement files
// "ClearRsANDOs.txt" and (when asked for) "ClearAll.txt" of the program's folder.
void CreateBlankDatabase(clsDataServer &data, Dialogs &dialogs, const QString &userName,
                         const QString &maintenanceUser, const QString &programDir);

} // namespace quiv::console
