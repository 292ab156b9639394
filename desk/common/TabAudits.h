#pragma once

#include "dataserver/ServersFwd.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quiv {
class Variant;
} // namespace quiv

// The before-images the agency and donor detail tabs keep of a row they change.
namespace quiv::desk::common {

// The audit of one tab: its audit table and the row's columns in that table's order.
struct TabAudit
{
    int tab;
    const char *table;
    QStringList columns;
};

// The columns of a tab's before-image among `audits`; empty when the tab keeps none.
QStringList tabAuditColumns(const QList<TabAudit> &audits, int tab);
// Writes one audit row of a tab with the before-image's values; nothing for a tab without one.
void writeTabAudit(PgConnection &conn, const QList<TabAudit> &audits, int tab,
                   const QString &userName, const QString &editMode, const QList<Variant> &values);

} // namespace quiv::desk::common
