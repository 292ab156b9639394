#pragma once

#include "dataserver/UserQueryFrame.h"

#include <QString>

namespace quiv::schema {

class Stage;

// The role the user queries run under (the data server runs the queries as it).
inline const QString &kQueryRole = kUserQueryRole;

// Creates the role when the cluster lacks it and lets the upgrade's user take it on. A user
// without the right to create roles gets a warning.
void ensureQueryRole(Stage &stage);

// The role's reading rights on the business schema: the template views and the table columns
// the templates' pick-list statements read. Nothing when the role does not exist.
void grantQueryRoleRights(Stage &stage);

} // namespace quiv::schema
