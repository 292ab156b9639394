#include "dataserver/gl/PostGL.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/gl/Ledger.h"

#include <QHash>

namespace quiv::gl {
namespace {

QString withoutApostrophes(QString s) { return s.remove(QLatin1Char('\'')); }

} // namespace

QString amountText(Money amount)
{
    QString t = grants::moneyText(amount);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

bool Find_GLCompany(PgConnection &c, const QString &coRef)
{
    try {
        if (!ledgerInUse(c) || !ledgerExists(c))
            return false;
        return !c.query(QStringLiteral("SELECT 1 FROM %1.tblGLComp WHERE CoRef = $1").arg(ledger(c)),
                        {coRef})
                    .eof();
    } catch (const std::exception &) {
        return false;
    }
}

long Find_GLAccount(PgConnection &c, const QString &acctNo, long coID)
{
    const Recordset r = c.query(QStringLiteral("SELECT AcctID FROM %1.tblGLAcct WHERE CoID = $1 "
                                               "AND AcctNo = $2")
                                    .arg(ledger(c)),
                                {coID, acctNo});
    return r.eof() ? 0 : long(r.Fields(0).toLong());
}

bool Post_GL(PgConnection &c, const QList<StagedLine> &lines, QString &errorText,
             const Poster &poster)
{
    errorText = QStringLiteral("No Data to post.");
    if (lines.isEmpty())
        return true;
    const QString g = ledger(c);
    errorText = QStringLiteral("No GL");
    if (!Find_GLCompany(c, lines.first().compRef))
        return false;

    // A line the staging could not fill.
    for (const StagedLine &l : lines) {
        const struct
        {
            bool bad;
            const char *text;
        } tests[] = {
            {l.compRef.isEmpty(), "Invalid data type Company Ref"},
            {l.tranDate.isNull(), "Invalid data type Transaction Date"},
            {l.glDate.isNull(), "Invalid data type GL Date"},
            {l.tranCode.isEmpty(), "Invalid data type Tran Code"},
        };
        for (const auto &t : tests)
            if (t.bad) {
                errorText = QString::fromLatin1(t.text);
                return false;
            }
    }

    errorText = QStringLiteral("Company not found");
    const Recordset co = c.query(
        QStringLiteral("SELECT CoID FROM %1.tblGLComp WHERE CoRef = $1").arg(g),
        {lines.first().compRef});
    if (co.eof())
        return false;
    const long coID = long(co.Fields(0).toLong());

    QHash<QString, bool> codes;
    QHash<QString, long> accounts;
    QHash<long, bool> grantsFound, projects;
    auto exists = [&](const QString &sql, const QList<Variant> &params) {
        return !c.query(sql.arg(g), params).eof();
    };
    Money debit = 0, credit = 0;
    for (const StagedLine &l : lines) {
        if (!codes.contains(l.tranCode.toUpper()))
            codes[l.tranCode.toUpper()] =
                exists(QStringLiteral("SELECT 1 FROM %1.tblGLCode WHERE CoID = $1 AND TranCode = $2"),
                       {coID, l.tranCode});
        if (!codes.value(l.tranCode.toUpper())) {
            errorText = QStringLiteral("Transaction Code not found ") + l.tranCode;
            return false;
        }
        if (!accounts.contains(l.acctNo.toUpper()))
            accounts[l.acctNo.toUpper()] = Find_GLAccount(c, l.acctNo, coID);
        if (accounts.value(l.acctNo.toUpper()) == 0) {
            errorText = QStringLiteral("Account not found ") + l.acctNo;
            return false;
        }
        if (l.grantID != 0) {
            if (!grantsFound.contains(l.grantID))
                grantsFound[l.grantID] = exists(
                    QStringLiteral("SELECT 1 FROM %1.tblGrant WHERE GrantID = $1"), {l.grantID});
            if (!grantsFound.value(l.grantID)) {
                errorText = QStringLiteral("Grant Not Found ") + QString::number(l.grantID);
                return false;
            }
        }
        if (l.projectID != 0) {
            if (!projects.contains(l.projectID))
                projects[l.projectID] = exists(
                    QStringLiteral("SELECT 1 FROM %1.tblProject WHERE ProjectID = $1"),
                    {l.projectID});
            if (!projects.value(l.projectID)) {
                errorText = QStringLiteral("Project Not Found ") + QString::number(l.projectID);
                return false;
            }
        }
        debit += l.debit;
        credit += l.credit;
    }
    if (grants::roundCents(debit) != grants::roundCents(credit)) {
        errorText = QStringLiteral("Entries out of balance CR=") + amountText(credit)
                    + QStringLiteral(" DB=") + amountText(debit);
        return false;
    }

    errorText = QStringLiteral("Error posting to GL");
    const QString enterBy = poster.userName + QLatin1Char(';') + poster.machine;
    QHash<QString, long> headers;
    for (const StagedLine &l : lines) {
        const QString refNo = withoutApostrophes(l.refNo);
        const QString comment = withoutApostrophes(l.comment);
        const QString key = QStringList{refNo.toUpper(), l.tranDate.toString(Qt::ISODate),
                                        l.glDate.toString(Qt::ISODate), l.tranCode.toUpper(),
                                        comment.toUpper()}
                                .join(QChar(0x1f));
        long entryID = headers.value(key);
        if (entryID == 0) {
            const Recordset found = c.query(
                QStringLiteral("SELECT EntryID FROM %1.tblGLDaily WHERE CoID = $1 AND RefNo = $2 "
                               "AND TranDate = $3::date AND GLDate = $4::date AND TranCode = $5 "
                               "AND Comment = $6 ORDER BY EntryID LIMIT 1")
                    .arg(g),
                {coID, refNo, l.tranDate, l.glDate, l.tranCode, comment});
            entryID = found.eof()
                          ? long(c.query(QStringLiteral("INSERT INTO %1.tblGLDaily (CoID, RefNo, "
                                                        "SysDate, TranDate, GLDate, TranCode, "
                                                        "Comment, EnterBy) VALUES ($1, $2, $3, "
                                                        "$4::date, $5::date, $6, $7, $8) "
                                                        "RETURNING EntryID")
                                             .arg(g),
                                         {coID, refNo, poster.now, l.tranDate, l.glDate,
                                          l.tranCode, comment, enterBy})
                                     .Fields(0)
                                     .toLong())
                          : long(found.Fields(0).toLong());
            headers.insert(key, entryID);
        }
        c.execute(QStringLiteral("INSERT INTO %1.tblGLDailyDet (CoID, EntryID, AcctID, Debit, "
                                 "Credit, Remark, GrantID, ProjectID) VALUES ($1, $2, $3, "
                                 "$4::numeric, $5::numeric, $6, $7, $8)")
                      .arg(g),
                  {coID, entryID, accounts.value(l.acctNo.toUpper()),
                   grants::moneyText(l.debit), grants::moneyText(l.credit),
                   withoutApostrophes(l.remark), l.grantID, l.projectID});
    }
    errorText.clear();
    return true;
}

} // namespace quiv::gl
