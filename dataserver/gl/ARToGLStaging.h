#pragma once

#include "dataserver/gl/GLStaging.h"

#include <QStringList>

namespace quiv::gl {

// The journal entry of staged lines: they agree in these.
struct EntryKey
{
    QString compRef, refNo;
    QDate tranDate, glDate;
    QString tranCode, comment;
};

// Marks posted, without staging anything, what still has to post and nets to zero: the grant
// rows of one order line, grant and cost type (of one misc charge and grant), and the receipt
// lines of one receipt, product, category and day. Only those rows are marked.
void markZeroSumLeftovers(PgConnection &c);

// Every account that a source row still to be staged lacks (none, or a blank), as the setting
// to fill ("the GLSharedMaint account of product category "Canned" (Product Categories), needed
// by 1001"); empty when none is missing.
QStringList missingAccounts(PgConnection &c, bool perWarehouse);
// Raises, naming those settings, when one is missing: a line is never staged for an account
// that is not there.
void refuseMissingAccounts(PgConnection &c, bool perWarehouse);

// Records in tblGLInterfaceSrc every unposted receivable amount of picked-up orders dated
// before the day after `cutOff` (order lines, misc charges, grants, credits and their
// discounts), with its accounts: per warehouse and category when `perWarehouse`, else per
// category. Then stages one pair of lines (credit first) per order, date and accounts. Purchase
// cost, service fee and discount pairs that come to 0 are not staged and their rows are marked
// at once; misc, grant and credit pairs are staged whatever they come to. Raises, before a line
// is staged, when a pair to stage lacks an account (refuseMissingAccounts).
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
