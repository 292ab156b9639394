#pragma once

// What this folder adds to the client's registries. desk/main.cpp calls each once at start-up;
// a test that opens these windows by name calls the ones it needs.

namespace quiv::desk::donors::fooddrives {

// The food drive list and its menu key "mnuMaintFoodDrive" (FoodDriveList.cpp).
void registerFoodDriveList();
// The food drive window "frmFoodDrive" (frmFoodDrive.cpp).
void registerFoodDriveForm();

} // namespace quiv::desk::donors::fooddrives
