#pragma once

#include <QString>

namespace quiv::schema {

class Stage;

// The role the user queries run under: it logs in nowhere and may only read the views of the
// query templates and the columns their pick lists show. A client that may take it on (SET
// ROLE) runs every user query as it; one that may not still runs them read-only.
inline const QString kQueryRole = QStringLiteral("quiv_query");

// Creates the role when the cluster lacks it and lets the upgrade's user take it on. A user
// without the right to create roles gets a warning.
void ensureQueryRole(Stage &stage);

// The role's reading rights on the business schema: the template views and the table columns
// the templates' pick-list statements read. Nothing when the role does not exist.
void grantQueryRoleRights(Stage &stage);

} // namespace quiv::schema
