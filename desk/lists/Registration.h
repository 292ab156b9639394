#pragma once

// What this folder adds to the client's registries (forms by name, menu commands, context
// hooks, batch routines). desk/main.cpp calls each once at start-up; a test that opens these
// windows by name calls the ones it needs.

namespace quiv::desk::lists {

// The context commands' hooks into the shared services and the lists (ContextHooks.cpp).
void registerContextHooks();
// The pick lists "frmInquiry" and "frmInquiry2" (PickList.cpp).
void registerPickLists();
// The report groups, reminders and warehouse transfer menu keys (ReportGroups.cpp).
void registerReportGroups();
// The batch lists' row selection of the context menu (frmSearch.cpp).
void registerSearchHooks();
// The user-defined fields window "frmUserDefined" (frmUserDefined.cpp).
void registerUserDefined();

} // namespace quiv::desk::lists
