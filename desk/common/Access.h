#pragma once

#include "desk/common/Services.h"

#include <QString>

namespace quiv::desk::common {

// Whether the signed-in user may use a function (a menu or tab key of the permission catalogue):
// procGetPermission on the system database with the key, the user and the connection as
// parameters. A refusal resets the main window's pointer and, when asked, says so.
bool Check_Permission(const Services &s, const QString &key, bool showMessage);

// Takes the application lock of a record for the signed-in user (true also when the user holds
// it already); a lock held by someone else is refused with a message naming that user and the
// machine they work on. The key is used without surrounding blanks.
bool Lock_Record(const Services &s, const QString &tableName, const QString &key);
// Releases the user's lock; any failure is ignored.
void Unlock_Record(const Services &s, const QString &tableName, const QString &key);

// The per-user data folder (layouts, report copies, exports), made when missing; no trailing
// separator. When it cannot be made: a folder of the user's under the temporary folder.
QString Get_UserFolder(const QString &userName);

} // namespace quiv::desk::common
