#include "dataserver/gl/GLStaging.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/PostingLock.h"
#include "dataserver/Recordset.h"

#include <iterator>

namespace quiv::gl {

QString companyRef(PgConnection &c)
{
    const Recordset r = c.query(
        QStringLiteral("SELECT ZARNGLCoRef FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"));
    const QString ref = r.eof() ? QString() : r.Fields(0).toString();
    return ref.isEmpty() ? QStringLiteral("001") : ref;
}

bool ledgerInUse(PgConnection &c)
{
    const Recordset r = c.query(QStringLiteral(
        "SELECT COALESCE(ZARNGLInUse, 0) FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"));
    return !r.eof() && r.Fields(0).toLong() != 0;
}

QString defaultReference(const QDate &today, const QString &tranCode)
{
    return QString::number(today.year()) + QString::number(today.month())
           + QString::number(today.day()) + tranCode;
}

StagedLine stagedLine(const Stager &s, const QString &tranCode, const QDate &tranDate,
                      const QDate &glDate, const QString &comment, const QString &acctNo,
                      Money debit, Money credit, const QString &refNo, long grantID,
                      long projectID, const QString &remarkText)
{
    StagedLine l;
    l.compRef = s.companyRef.isEmpty() ? QStringLiteral("001") : s.companyRef;
    l.refNo = refNo.isEmpty() ? defaultReference(s.today, tranCode) : refNo;
    l.tranDate = tranDate;
    l.glDate = glDate;
    l.tranCode = tranCode;
    l.comment = comment;
    l.acctNo = acctNo;
    l.debit = debit;
    l.credit = credit;
    l.remark = remarkText.isEmpty() ? s.userName : s.userName + QLatin1Char(':') + remarkText;
    l.grantID = grantID;
    l.projectID = projectID;
    return l;
}

long insertStagedLine(PgConnection &c, const StagedLine &l)
{
    return long(
        c.query(QStringLiteral("INSERT INTO tblGLInterface (CompRef, RefNo, TranDate, GLDate, "
                               "TranCode, Comment, AcctNo, Debit, Credit, Remark, GrantID, "
                               "ProjectID) VALUES ($1, $2, $3::date, $4::date, $5, $6, $7, "
                               "$8::numeric, $9::numeric, $10, $11, $12) RETURNING TransactionID"),
                {l.compRef, l.refNo, l.tranDate, l.glDate, l.tranCode, l.comment, l.acctNo,
                 l.debit.decimalText(), l.credit.decimalText(), l.remark, l.grantID, l.projectID})
            .Fields(0)
            .toLong());
}

long Add_GLInterface(PgConnection &c, const Stager &s, const QString &tranCode,
                     const QDate &tranDate, const QDate &glDate, const QString &comment,
                     const QString &acctNo, Money debit, Money credit, const QString &refNo,
                     long grantID, long projectID, const QString &remarkText)
{
    return insertStagedLine(c, stagedLine(s, tranCode, tranDate, glDate, comment, acctNo, debit,
                                          credit, refNo, grantID, projectID, remarkText));
}

QList<StagedLine> linesOf(Recordset r)
{
    QList<StagedLine> out;
    if (!r.isOpen())
        return out;
    const char *const names[] = {"CompRef", "RefNo",  "TranDate", "GLDate",  "TranCode",
                                 "Comment", "AcctNo", "Debit",    "Credit",  "Remark",
                                 "GrantID", "ProjectID", "TransactionID"};
    int at[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i) {
        at[i] = r.fieldIndex(QLatin1String(names[i]));
        // Every column but the row's key is needed; Fields names the missing one.
        if (at[i] < 0 && i + 1 < std::size(names))
            r.Fields(QLatin1String(names[i]));
    }
    const auto field = [&r, &at](int row, int i) {
        return at[i] < 0 ? Variant() : r.value(row, at[i]);
    };
    const int rows = r.RecordCount();
    out.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        StagedLine l;
        l.compRef = field(row, 0).toString();
        l.refNo = field(row, 1).toString();
        l.tranDate = field(row, 2).toDate().date();
        l.glDate = field(row, 3).toDate().date();
        l.tranCode = field(row, 4).toString();
        l.comment = field(row, 5).toString();
        l.acctNo = field(row, 6).toString();
        l.debit = field(row, 7).toMoney();
        l.credit = field(row, 8).toMoney();
        l.remark = field(row, 9).toString();
        l.grantID = long(field(row, 10).toLong());
        l.projectID = long(field(row, 11).toLong());
        l.transactionID = long(field(row, 12).toLong());
        out << l;
    }
    return out;
}

namespace {

// Gives the posting lock back when this session holds it; a session holding none gets a
// warning from the server, nothing more.
QString unlockHeldSql()
{
    return QStringLiteral("SELECT pg_advisory_unlock(%1) FROM pg_locks WHERE locktype = "
                          "'advisory' AND pid = pg_backend_pid() AND granted LIMIT 1")
        .arg(postingLockKeySql());
}

} // namespace

bool takePostingFlag(PgConnection &c, const QString &holder)
{
    QList<Recordset> none;
    return takePostingFlag(c, holder, {}, none);
}

bool takePostingFlag(PgConnection &c, const QString &holder,
                     const QList<PgConnection::Statement> &alongside, QList<Recordset> &rows)
{
    // The lock first, then the flag only where the lock was had: one statement.
    QList<PgConnection::Statement> steps{
        {QStringLiteral("WITH l AS (SELECT pg_try_advisory_lock(%1) AS got), "
                        "u AS (UPDATE tblFoodBank SET ARToGLInProcess = 1, ARToGLHolder = $1, "
                        "ARToGLTaken = LOCALTIMESTAMP(0) WHERE COALESCE(ARToGLInProcess, 0) = 0 "
                        "AND (SELECT got FROM l) RETURNING 1) "
                        "SELECT (SELECT got FROM l), (SELECT count(*) FROM u)")
             .arg(postingLockKeySql()),
         {holder}}};
    steps << alongside;
    QList<Recordset> results;
    try {
        results = c.queryPreparedEach(steps);
    } catch (...) {
        c.query(unlockHeldSql());
        throw;
    }
    const bool locked = results.first().Fields(0).toBool();
    const bool taken = locked && results.first().Fields(1).toLong() > 0;
    if (locked && !taken)
        c.query(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(postingLockKeySql()));
    rows = results.mid(1);
    return taken;
}

QString postingFlagHolder(PgConnection &c)
{
    const Recordset r = c.query(QStringLiteral(
        "SELECT ARToGLHolder, to_char(ARToGLTaken, 'YYYY-MM-DD HH24:MI') FROM tblFoodBank "
        "WHERE COALESCE(ARToGLInProcess, 0) <> 0 ORDER BY FoodBankID LIMIT 1"));
    if (r.eof() || r.Fields(0).toString().isEmpty())
        return {};
    return r.Fields(0).toString() + QStringLiteral(" since ") + r.Fields(1).toString();
}

namespace {

// Looking for the lock reads every session's locks of the server.
QString unlockSql(bool lockHeld)
{
    return lockHeld ? QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(postingLockKeySql())
                    : unlockHeldSql();
}

// The staging emptied and the flag given back, after `first` when there is one: one statement.
QList<PgConnection::Statement> clearSteps(const QString &first)
{
    QList<PgConnection::Statement> steps;
    if (!first.isEmpty())
        steps.append({first, {}});
    steps.append({QStringLiteral("WITH i AS (DELETE FROM tblGLInterface), d AS (DELETE FROM "
                                 "tblGLInterfaceDet), s AS (DELETE FROM tblGLInterfaceSrc) "
                                 "UPDATE tblFoodBank SET ARToGLInProcess = 0, ARToGLHolder = "
                                 "NULL, ARToGLTaken = NULL"),
                  {}});
    return steps;
}

} // namespace

QList<PgConnection::Statement> clearGLInterfaceSteps(const QString &first, bool lockHeld)
{
    // The lock goes back last, once the rest is done.
    return clearSteps(first) << PgConnection::Statement{unlockSql(lockHeld), {}};
}

void Clear_GLInterface(PgConnection &c, const QString &first, bool lockHeld)
{
    if (c.transactionDepth() == 0) {
        // Sent together outside a transaction, the statements run as one (a failure undoes them
        // all), each planned once a session; the lock goes back last, once the rest is done, in
        // the same round trip.
        c.queryPreparedEach(clearGLInterfaceSteps(first, lockHeld));
        return;
    }
    const QString unlock = unlockSql(lockHeld);
    const QList<PgConnection::Statement> steps = clearSteps(first);
    {
        Transaction tx(c);
        c.queryPreparedEach(steps);
        tx.commit();
    }
    c.query(unlock);
}

void clearGLInterfaceQuietly(PgConnection &c)
{
    try {
        Clear_GLInterface(c);
    } catch (const DataServerError &) {
        // The flag stays set, but without the lock its run counts as gone: the next posting of
        // any workstation, this one's too, clears it and says so, instead of every workstation
        // being refused for as long as this session lives.
        try {
            c.query(unlockHeldSql());
        } catch (const DataServerError &e) {
            // The lock then goes with the session.
            qWarning("The ledger posting's lock not given back: %s", qUtf8Printable(e.display()));
        }
    }
}

} // namespace quiv::gl
