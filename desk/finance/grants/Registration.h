#pragma once

namespace quiv::desk::finance::grants {

// The manual grant application, opened by the order form as "frmOrderGrant".
void registerOrderGrantForm();

} // namespace quiv::desk::finance::grants

namespace quiv::desk::finance::grants {

// The grant list (menu "mnuMaintGrant", the window "ShowGrantList" of the context commands).
void registerGrantList();

} // namespace quiv::desk::finance::grants

namespace quiv::desk::finance::grants {

// "Grant Maintenance" ("frmGrant"), one window for the run.
void registerGrantForm();

} // namespace quiv::desk::finance::grants
