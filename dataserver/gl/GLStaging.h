#pragma once

#include "dataserver/PgConnection.h"
#include "platform/money/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quiv::gl {

// One journal line as staged in tblGLInterface.
struct StagedLine
{
    QString compRef;
    QString refNo;
    QDate tranDate;
    QDate glDate;
    QString tranCode;
    QString comment;
    QString acctNo;
    Money debit;
    Money credit;
    QString remark;
    long grantID = 0;
    long projectID = 0;
    long transactionID = 0; // its row in tblGLInterface; 0 before it is written
};

// Who stages: the signed-in user, the workstation's date and the settings row's company.
struct Stager
{
    QString userName;
    QDate today;
    QString companyRef; // "001" when the settings row has none
};

// The settings row's ZARNGLCoRef, "001" when it is Null or empty.
QString companyRef(PgConnection &c);
// True when the settings row's ZARNGLInUse is set.
bool ledgerInUse(PgConnection &c);

// "201735AR": the day's year, month and day without leading zeros, and the code.
QString defaultReference(const QDate &today, const QString &tranCode);
// The staged line that Add_GLInterface writes: an empty reference becomes the day's; the
// remark is the user's name, with ":" and the text when there is one.
StagedLine stagedLine(const Stager &s, const QString &tranCode, const QDate &tranDate,
                      const QDate &glDate, const QString &comment, const QString &acctNo,
                      Money debit, Money credit, const QString &refNo, long grantID,
                      long projectID, const QString &remarkText);
// Writes one staged line; returns its TransactionID.
long insertStagedLine(PgConnection &c, const StagedLine &line);
long Add_GLInterface(PgConnection &c, const Stager &s, const QString &tranCode,
                     const QDate &tranDate, const QDate &glDate, const QString &comment,
                     const QString &acctNo, Money debit, Money credit, const QString &refNo,
                     long grantID, long projectID, const QString &remarkText);

// Staged lines of a recordset with the columns of tblGLInterface.
QList<StagedLine> linesOf(Recordset rows);

// The single-runner flag ARToGLInProcess. Taken with one conditional update, holder and time
// recorded, while this session holds the posting lock; false when another run holds it or a
// run that was cut off left it set (an administrator resets it).
bool takePostingFlag(PgConnection &c, const QString &holder);
// The same, with `alongside` (statements that only read) sent in the same round trip, whatever
// the outcome; their rows in `rows`.
bool takePostingFlag(PgConnection &c, const QString &holder,
                     const QList<PgConnection::Statement> &alongside, QList<Recordset> &rows);
// "ann on ws-3 since 2026-03-01 09:30", empty when free or unknown.
QString postingFlagHolder(PgConnection &c);
// Empties the staging tables and gives the flag and the posting lock back, in one transaction
// (outside a transaction, in one round trip); `first`, a statement without parameters, runs
// before them in that transaction. With `lockHeld`, for a run that knows this session holds the
// posting lock: the lock is given back without first looking whether the session has it.
void Clear_GLInterface(PgConnection &c, const QString &first = QString(), bool lockHeld = false);
// Its statements, for a caller outside a transaction that sends them after its own in one
// round trip, which then runs as one (a failure undoes it all).
QList<PgConnection::Statement> clearGLInterfaceSteps(const QString &first, bool lockHeld);
// The same on the way out of a run that already failed: a failure here is not reported, the
// run's own is. When the clear fails too, the posting lock is still given back, so that the
// flag left set counts as abandoned.
void clearGLInterfaceQuietly(PgConnection &c);

} // namespace quiv::gl
