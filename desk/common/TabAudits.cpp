/*
 * Finds a tab's audit entry in the caller's list, for the columns to read before a change and for
 * the audit row to write. Both use the same lookup, so the values written must follow the order of
 * the columns handed out.
 */
#include "desk/common/TabAudits.h"

#include "dataserver/Variant.h"
#include "desk/common/DetailGrid.h"

namespace quiv::desk::common {

namespace {

// The first entry for the tab wins; the pointer leads into the caller's list and holds only while
// that list is unchanged.
const TabAudit *auditOf(const QList<TabAudit> &audits, int tab)
{
    for (const TabAudit &a : audits)
        if (a.tab == tab)
            return &a;
    return nullptr;
}

} // namespace

QStringList tabAuditColumns(const QList<TabAudit> &audits, int tab)
{
    const TabAudit *a = auditOf(audits, tab);
    return a ? a->columns : QStringList();
}

void writeTabAudit(PgConnection &conn, const QList<TabAudit> &audits, int tab,
                   const QString &userName, const QString &editMode, const QList<Variant> &values)
{
    if (const TabAudit *a = auditOf(audits, tab))
        insertRowAudit(conn, QLatin1String(a->table), a->columns, userName, editMode, values);
}

} // namespace quiv::desk::common
