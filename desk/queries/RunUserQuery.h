#pragma once

#include "desk/queries/UserQueryServices.h"

#include <QString>

namespace quiv::desk::lists {
class frmSearchIrop;
}

namespace quiv::desk::queries {

// The menu keys of the user queries: "mnuQueryEdit" + group opens the group's setup window
// (modal); "mnuQuery" + the query's key runs the query into a new result window, which is
// returned (nullptr when none opened: a query that is gone or not the user's says "Bad", one
// that fails its checks says why).
lists::frmSearchIrop *RunUserQuery(const UserQueryServices &services, const QString &key);

// "&Edit Columns" of a result window: the display columns and ranges of the query `key`; after
// "&OK" the result window `shown` (the active one) closes and the query runs again.
void editQueryColumns(const UserQueryServices &services, const QString &key,
                      lists::frmSearchIrop *shown);

} // namespace quiv::desk::queries
