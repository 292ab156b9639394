#pragma once

#include "desk/lists/SearchLogic.h"

class QWidget;

namespace quiv::desk::lists {
class frmSearchIrop;
}

namespace quiv::desk::donors::fooddrives {

// The food drives in the interop list window kept for the program run: "Food Drives" (active)
// and "Inactive Food Drives"; its rows and "   &New Drive" open "frmFoodDrive". Every call
// shows the active drives again.
lists::frmSearchIrop *ShowFoodDriveList(const lists::SearchServices &services,
                                        QWidget *parent = nullptr);

} // namespace quiv::desk::donors::fooddrives
