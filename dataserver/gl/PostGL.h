#pragma once

#include "dataserver/gl/GLStaging.h"

#include <QDateTime>
#include <QHash>

namespace quiv::gl {

// Who posts: stamped on the ledger's journal headers.
struct Poster
{
    QString userName;
    QString machine;
    QDateTime now;
};

// Amounts as the ledger messages show them: a point, no trailing zeros ("0.3", "100").
QString amountText(Money amount);

// True when the ledger is in use and holds the company `coRef`.
bool Find_GLCompany(PgConnection &c, const QString &coRef);
// The ledger's AcctID of an account number of a company; 0 when there is none.
long Find_GLAccount(PgConnection &c, const QString &acctNo, long coID);

// Writes staged lines into the ledger's daily journal: one header per journal entry (found
// again when the ledger has it already), one line per staged line. Everything is checked
// first: company, codes, accounts, grants, projects and the balance of the debits against the
// credits to the cent; a failure writes nothing and gives false with the reason in
// `errorText`. No lines: true with "No Data to post.". Runs in the caller's transaction, so the
// caller marks its source rows in the same one; a failed write raises.
bool Post_GL(PgConnection &c, const QList<StagedLine> &lines, QString &errorText,
             const Poster &poster);

// What Post_GL reads from the ledger besides the journal: kept across the entries posted in one
// transaction, so that each entry after the first costs one statement.
struct LedgerLookups
{
    bool companyRead = false;
    QString coRef;
    long coID = 0; // 0: no ledger or company; -1: the company is gone from the ledger
    QHash<QString, bool> codes;
    QHash<QString, long> accounts;
    QHash<long, bool> grants, projects;
};
// Reads at once, for the lines of `entries`, what Post_GL would look up in the ledger line by
// line: the company (when all the lines have the same one), the codes, accounts, grants and
// projects; each entry's checks then need no statement. For a caller that has found the ledger
// in use and there; a company the ledger lacks leaves `known` as it was (the checks say so).
void knowLedger(PgConnection &c, const QList<QList<StagedLine>> &entries, LedgerLookups &known);
// The statement that reads what knowLedger reads, for the staged lines of every entry
// (stagedEntryReads), for a caller to send with that read; for a ledger that is there.
PgConnection::Statement stagedLedgerLookups(const PgConnection &c);
// The rows of that statement into `known`, as knowLedger leaves it (`coRef`: the company the
// rows were read for, when they do not name it).
void knowLedgerFrom(Recordset rows, LedgerLookups &known, const QString &coRef = QString());
// Post_GL with the look-ups of the entries before it in the caller's transaction.
bool Post_GL(PgConnection &c, const QList<StagedLine> &lines, QString &errorText,
             const Poster &poster, LedgerLookups &known);

// Post_GL of entries one after the other, as far as the first one it refuses: the lines of
// those before are written with one statement, whatever their number. Gives how many were
// written; when fewer than all, `errorText` holds why the next one was refused. With `write`,
// the statement writing those lines is added to it, for the caller to send with its own in one
// round trip, instead of being run here.
qsizetype postEntries(PgConnection &c, const QList<QList<StagedLine>> &entries, QString &errorText,
                      const Poster &poster, LedgerLookups &known,
                      QList<PgConnection::Statement> *write = nullptr);

} // namespace quiv::gl
