#pragma once

// What this folder adds to the client's registries (forms by name, menu commands, context
// hooks, batch routines). desk/main.cpp calls each once at start-up; a test that opens these
// windows by name calls the ones it needs.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::lists {

// The context commands' hooks into the shared services and the lists (ContextHooks.cpp).
void registerContextHooks(common::ClientContext &context);
// The pick lists "frmInquiry" and "frmInquiry2" (PickList.cpp).
void registerPickLists(common::ClientContext &context);
// The report groups, reminders and warehouse transfer menu keys (ReportGroups.cpp).
void registerReportGroups(common::ClientContext &context);
// The batch lists' row selection of the context menu (frmSearch.cpp).
void registerSearchHooks(common::ClientContext &context);
// The user-defined fields window "frmUserDefined" (frmUserDefined.cpp).
void registerUserDefined(common::ClientContext &context);

} // namespace quiv::desk::lists
