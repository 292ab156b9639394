#pragma once

#include <QString>

namespace quiv::schema {

class Stage;

// The web window's update login: a login role with the password given to the upgrade, or else
// the one the portal's settings row holds (tblFoodbankPortal.OWWUser), or else a random one made
// for the site, which the row then holds; created when missing, given the new password when the
// row held none, and given the owner's rights on the business schema on every upgrade. Failures
// (a user without the right to create roles) are warnings.
void ensurePortalLogin(Stage &stage, const QString &login, const QString &password);

// The owner's rights of the login on everything the business schema holds now, and on what the
// upgrade's user creates there later (views and routines are made after the login). Nothing
// when the role does not exist.
void grantPortalLoginRights(Stage &stage, const QString &login);

} // namespace quiv::schema
