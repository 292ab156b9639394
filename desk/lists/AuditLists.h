#pragma once

#include "desk/lists/SearchLogic.h"

#include <QString>

namespace quiv {
class PgConnection;
}

namespace quiv::desk::lists {

class frmSearch;

// The records an audit list is about: the parent record and, for the detail lists, the detail
// row (by key or by code).
struct AuditSelection
{
    long selectedID = 0;
    long selectedDetID = 0;
    QString selectedCodeID{};
};

// The audit trail of one record or detail row: each audit row with its user, date and edit
// mode and, column by column, the stored value where the record no longer holds it. Columns
// that this database's audit or base table lacks are left out. Empty for an unknown key.
QString auditQuery(PgConnection &db, const QString &key, const AuditSelection &selection);
// "Agency Audits For" and the like; empty for an unknown key.
QString auditCaptionPrefix(const QString &key);
// The caption: the prefix and the parent record's name ("Audits" for an unknown key).
QString auditCaption(PgConnection &db, const QString &key, long id);

// Opens a new read-only list window of the audit trail (no buttons, no entry form).
frmSearch *Show_Audits(const SearchServices &services, const QString &key, long id,
                       const AuditSelection &selection, QWidget *parent = nullptr);

// The text an agency list shows where a stored web-portal password differs from the current
// one: never the password itself.
inline const char *kPasswordChanged = "Password changed";

} // namespace quiv::desk::lists
