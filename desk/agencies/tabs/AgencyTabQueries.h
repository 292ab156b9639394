#pragma once

#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

// The statements of the agency form's detail tabs.
namespace quiv::desk::agencies::tabs::queries {

// The rows a tab shows of one agency; empty for a tab without rows of its own.
QString tabStatement(int tab, qint64 agencyID);

// An amount of an agency's grant, `form` with "%1" for the table: of the grant row (tblGrant)
// for a pooled grant, of the agency's allotment (tblGrantXAgency) otherwise.
QString byGrantPool(const QString &form);
// What an agency's grants hold for it: "<total> AS TotalGrant, <used> AS Used, <left> AS
// Balance" of a statement over tblGrant and tblGrantXAgency (the Grants tab, the sign-in's list).
QString grantAmountColumns();

// A drop-down of a tab: stored value and shown text of each entry.
struct ListEntry
{
    Variant value;
    QString text;
};
// The entries of a tab's named list ("lstAddrType", "lstProdCat", ...).
QList<ListEntry> listEntries(PgConnection &conn, const QString &list);

// The columns of a tab's before-image, in the audit table's order (empty: no audit).
QStringList auditColumns(int tab);
// Writes one audit row of a tab with the before-image's values.
void writeAudit(PgConnection &conn, int tab, const QString &userName, const QString &editMode,
                const QList<Variant> &values);

// Whether a contact of any agency uses the portal name, letter case ignored.
bool onlineNameUsed(PgConnection &conn, const QString &name);
// The category's name when a reviewed, not picked-complete order of the agency uses it.
QString categoryInUse(PgConnection &conn, qint64 agencyID, qint64 productCatID);
// Links every product category the agency does not have yet; the number added.
int addAllCategories(PgConnection &conn, qint64 agencyID);
// The agency's inventory report that is not submitted yet; -1 when there is none.
qint64 openInventoryReport(PgConnection &conn, qint64 agencyID);
// A new portal password for a contact of the agency; false when no such contact.
bool setContactPassword(PgConnection &conn, qint64 agencyID, qint64 contactID,
                        const QString &password);

} // namespace quiv::desk::agencies::tabs::queries
