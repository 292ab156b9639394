#pragma once

#include <QString>

namespace quiv::schema {

class Stage;

// The two logins of a site besides the owner, who only upgrades. The workstations' staff login
// (quivdesk, quivengine) reads and writes the business data but cannot read password hashes or
// the web window's update login, and cannot write users, groups, rights, menus or connection
// records; it signs in and changes its password through the system schema's functions. The
// administrators' login (quivconsole) writes all of that. Neither owns anything, so neither
// changes the schema. Both are login roles without a password: the server's administrator gives
// them one, and may grant them to further login roles of the site.
inline const QString kStaffLogin = QStringLiteral("quiv_staff");
inline const QString kAdminLogin = QStringLiteral("quiv_admin");

// Creates the logins that the cluster lacks. A user without the right to create roles gets a
// warning.
void ensureSiteLogins(Stage &stage);

// The logins' rights on the system schema, given again on every upgrade.
void grantSystemRights(Stage &stage);

// The logins' rights on the business schema (and its ledger schema, when there is one), given
// again on every upgrade; both may take on the user query role.
void grantBusinessRights(Stage &stage);

} // namespace quiv::schema
