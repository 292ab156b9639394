#pragma once

#include "dataserver/gl/GLStaging.h"

namespace quiv::gl {

// The journal entry of staged lines: they agree in these.
struct EntryKey
{
    QString compRef, refNo;
    QDate tranDate, glDate;
    QString tranCode, comment;
};

// Marks posted, without staging anything, what nets to zero: grant rows of one order line (or
// misc charge) and grant, and the unposted inventory value of receipt lines.
void markZeroSumLeftovers(PgConnection &c);

// Records in tblGLInterfaceSrc every unposted receivable amount of picked-up orders dated
// before the day after `cutOff` (order lines, misc charges, grants, credits and their
// discounts), with its accounts: per warehouse and category when `perWarehouse`, else per
// category. Then stages one pair of lines (credit first) per order, date and accounts. Purchase
// cost, service fee and discount pairs that come to 0 are not staged and their rows are marked
// at once; misc, grant and credit pairs are staged whatever they come to. Raises when an
// account that no placeholder replaces is missing.
void stageReceivables(PgConnection &c, const Stager &s, const QDate &cutOff, bool perWarehouse);

// Adds to the posted twins of the source rows the condition picks exactly what was recorded for
// them, and removes those source rows.
void markSourcesWhere(PgConnection &c, const QString &condition, const QList<Variant> &params);

// Journal entries of the staged lines, in staging order.
QList<EntryKey> stagedEntries(PgConnection &c);
QList<StagedLine> entryLines(PgConnection &c, const EntryKey &e);
// Adds to the posted twins of the entry's source rows exactly what was staged for them, then
// removes the entry's staged lines and source rows. The caller's transaction.
void markEntryPosted(PgConnection &c, const EntryKey &e);
// The same for everything staged.
void markAllPosted(PgConnection &c);

} // namespace quiv::gl
