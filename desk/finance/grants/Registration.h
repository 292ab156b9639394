#pragma once

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::finance::grants {

// The manual grant application, opened by the order form as "frmOrderGrant".
void registerOrderGrantForm(common::ClientContext &context);

} // namespace quiv::desk::finance::grants

namespace quiv::desk::finance::grants {

// The grant list (menu "mnuMaintGrant", the window "ShowGrantList" of the context commands).
void registerGrantList(common::ClientContext &context);

} // namespace quiv::desk::finance::grants

namespace quiv::desk::finance::grants {

// "Grant Maintenance" ("frmGrant"), one window for the run.
void registerGrantForm(common::ClientContext &context);

} // namespace quiv::desk::finance::grants
