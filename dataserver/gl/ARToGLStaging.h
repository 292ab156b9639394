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

// The rows of a kind whose amounts differ from what was posted of them, as a condition on the
// row `alias` names (empty: the table's own columns): order lines (purchase cost or service
// fee), misc charges, grant applications, credits (amount or discount). Each has a partial index
// with this very condition.
enum class Unposted { Line, Misc, Grant, Credit };
QString unposted(Unposted kind, const QString &alias = QString());
// "`column` = ANY (ARRAY(`keys`))": a statement over a table with years of history starts from
// the few keys `keys` selects (from a partial index) instead of reading the whole table, as the
// planner cannot count the rows of a partial index's condition and takes them for nearly all.
QString drivenBy(const QString &column, const QString &keys);

// Whether there are grant rows still to post (or to date) and credits still to post: most runs
// have neither, and a statement over a kind that is not there would find nothing, so it is not
// sent.
struct Pending
{
    bool grants = true;
    bool credits = true;
};

// Marks posted, without staging anything, what still has to post and nets to zero: the grant
// rows of one order line, grant and cost type (of one misc charge and grant), and the receipt
// lines of one receipt, product and received date (the ReceivedDate as stored, time and all).
// Only those rows are marked. Its statements go with the caller's next statement in its
// transaction (or its COMMIT).
void markZeroSumLeftovers(PgConnection &c, const Pending &pending = {});
// Those statements, for a caller that sends them with others; none has values, so that the
// session plans each once.
QList<PgConnection::Statement> zeroSumLeftovers(const Pending &pending = {});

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
// With `after` (statements that only read), those go in the same round trip after the staging's
// last statement, their rows in `afterRows` (left as they were when the staging is refused);
// `before` goes first in it.
void stageReceivables(PgConnection &c, const Stager &s, const QDate &cutOff, bool perWarehouse,
                      const Pending &pending = {}, const QList<PgConnection::Statement> &after = {},
                      QList<Recordset> *afterRows = nullptr,
                      const QList<PgConnection::Statement> &before = {});

// The kinds of source rows (tblGLInterfaceSrc.SrcKind, 1 to 10) as bits: bit k for kind k.
using SourceKinds = unsigned;
constexpr SourceKinds kEveryKind = ~0u;

// Adds to the posted twins of the source rows the condition picks exactly what was recorded for
// them, and removes those source rows: one statement, whatever the number of rows.
void markSourcesWhere(PgConnection &c, const QString &condition, const QList<Variant> &params);
// The statement of markSourcesWhere, for a caller that sends it with others; it writes the
// twins of `kinds` only, so the rows the condition picks must be of those kinds.
QString markSourcesText(const QString &condition, SourceKinds kinds = kEveryKind);
// The condition for markSourcesWhere that picks the source rows whose group (the comma-separated
// `keys` columns and both accounts) comes to nothing and need not be staged, among the rows
// `filter` picks (empty: all). Rows with a Null key are never picked, as they match no group.
QString zeroSumGroups(const QString &keys, const QString &filter);

// A journal entry as staged: its key and its lines.
struct StagedEntry
{
    EntryKey key;
    QList<StagedLine> lines;
};
// The statements that read every staged entry with its lines at once (the kinds of the source
// rows staged as well with `withKinds`, `alongside` last), for a caller that sends them with
// others, and the entries of their rows: in staging order (that of their first line), each with
// its lines in theirs. A line lacking a part of its key (a Null) belongs to no entry and is not
// posted. With `kinds`, the kinds read; with `alongsideRows`, the rows of `alongside`.
QList<PgConnection::Statement> stagedEntryReads(bool withKinds,
                                                const PgConnection::Statement *alongside = nullptr);
QList<StagedEntry> entriesOf(const QList<Recordset> &rows, SourceKinds *kinds = nullptr,
                             Recordset *alongsideRows = nullptr);
// Adds to the posted twins of the source rows of the batch's entries exactly what was staged for
// them, then removes their staged lines and source rows: one round trip for the batch. The
// caller's transaction (outside one, that round trip runs as one). `kinds`: at least the kinds
// of the batch's source rows; `before` and `after`, the statements that go first and last in
// that round trip. With `last`, the batch holds every entry not yet posted: what is left staged
// of the entries is the batch's, found without matching the batch's keys, with statements the
// session plans once.
void markBatchPosted(PgConnection &c, const QList<StagedEntry> &batch,
                     SourceKinds kinds = kEveryKind,
                     const QList<PgConnection::Statement> &before = {}, bool last = false,
                     const QList<PgConnection::Statement> &after = {});
// The same for everything staged.
void markAllPosted(PgConnection &c);

} // namespace quiv::gl
