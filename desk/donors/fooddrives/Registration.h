#pragma once

// What this folder adds to the client's registries. desk/main.cpp calls each once at start-up;
// a test that opens these windows by name calls the ones it needs.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::donors::fooddrives {

// The food drive list and its menu key "mnuMaintFoodDrive" (FoodDriveList.cpp).
void registerFoodDriveList(common::ClientContext &context);
// The food drive window "frmFoodDrive" (frmFoodDrive.cpp).
void registerFoodDriveForm(common::ClientContext &context);

} // namespace quiv::desk::donors::fooddrives
