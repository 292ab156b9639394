#include "dataserver/gl/PostGL.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/gl/Ledger.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
    LedgerLookups known;
    return Post_GL(c, lines, errorText, poster, known);
}

bool Post_GL(PgConnection &c, const QList<StagedLine> &lines, QString &errorText,
             const Poster &poster, LedgerLookups &known)
{
    errorText = QStringLiteral("No Data to post.");
    if (lines.isEmpty())
        return true;
    const QString g = ledger(c);
    const QString coRef = lines.first().compRef;
    if (!known.companyRead || known.coRef.compare(coRef, Qt::CaseInsensitive) != 0) {
        known = LedgerLookups();
        known.companyRead = true;
        known.coRef = coRef;
        if (Find_GLCompany(c, coRef)) {
            const Recordset co = c.query(
                QStringLiteral("SELECT CoID FROM %1.tblGLComp WHERE CoRef = $1").arg(g), {coRef});
            known.coID = co.eof() ? -1 : long(co.Fields(0).toLong());
        }
    }
    errorText = QStringLiteral("No GL");
    if (known.coID == 0)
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
    if (known.coID < 0)
        return false;
    const long coID = known.coID;

    auto exists = [&](const QString &sql, const QList<Variant> &params) {
        return !c.query(sql.arg(g), params).eof();
    };
    Money debit = 0, credit = 0;
    for (const StagedLine &l : lines) {
        if (!known.codes.contains(l.tranCode.toUpper()))
            known.codes[l.tranCode.toUpper()] =
                exists(QStringLiteral("SELECT 1 FROM %1.tblGLCode WHERE CoID = $1 AND TranCode = $2"),
                       {coID, l.tranCode});
        if (!known.codes.value(l.tranCode.toUpper())) {
            errorText = QStringLiteral("Transaction Code not found ") + l.tranCode;
            return false;
        }
        if (!known.accounts.contains(l.acctNo.toUpper()))
            known.accounts[l.acctNo.toUpper()] = Find_GLAccount(c, l.acctNo, coID);
        if (known.accounts.value(l.acctNo.toUpper()) == 0) {
            errorText = QStringLiteral("Account not found ") + l.acctNo;
            return false;
        }
        if (l.grantID != 0) {
            if (!known.grants.contains(l.grantID))
                known.grants[l.grantID] = exists(
                    QStringLiteral("SELECT 1 FROM %1.tblGrant WHERE GrantID = $1"), {l.grantID});
            if (!known.grants.value(l.grantID)) {
                errorText = QStringLiteral("Grant Not Found ") + QString::number(l.grantID);
                return false;
            }
        }
        if (l.projectID != 0) {
            if (!known.projects.contains(l.projectID))
                known.projects[l.projectID] = exists(
                    QStringLiteral("SELECT 1 FROM %1.tblProject WHERE ProjectID = $1"),
                    {l.projectID});
            if (!known.projects.value(l.projectID)) {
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
    // Each run of lines of one header is written with one statement: the header found in the
    // ledger (or made), then its lines in their order.
    auto headerKey = [](const StagedLine &l) {
        return QStringList{withoutApostrophes(l.refNo).toUpper(), l.tranDate.toString(Qt::ISODate),
                           l.glDate.toString(Qt::ISODate), l.tranCode.toUpper(),
                           withoutApostrophes(l.comment).toUpper()}
            .join(QChar(0x1f));
    };
    const QString found =
        QStringLiteral("SELECT EntryID FROM %1.tblGLDaily WHERE CoID = $1 AND RefNo = $2 AND "
                       "TranDate = $3::date AND GLDate = $4::date AND TranCode = $5 AND "
                       "Comment = $6 ORDER BY EntryID LIMIT 1")
            .arg(g);
    const QString made =
        QStringLiteral("INSERT INTO %1.tblGLDaily (CoID, RefNo, SysDate, TranDate, GLDate, "
                       "TranCode, Comment, EnterBy) SELECT $1, $2, $7::timestamp, $3::date, "
                       "$4::date, $5, $6, $8::text WHERE NOT EXISTS (SELECT 1 FROM f) "
                       "RETURNING EntryID")
            .arg(g);
    // The lines of header h, from the JSON parameter `json`.
    auto detail = [&g](const char *json) {
        return QStringLiteral("INSERT INTO %1.tblGLDailyDet (CoID, EntryID, AcctID, Debit, "
                              "Credit, Remark, GrantID, ProjectID) SELECT $1, h.EntryID, u.a, "
                              "u.d::numeric, u.c::numeric, u.r, u.g, u.p FROM h, "
                              "json_to_recordset(%2::json) AS u(n integer, a integer, d text, "
                              "c text, r text, g integer, p integer) ORDER BY u.n")
            .arg(g, QLatin1String(json));
    };
    QHash<QString, long> headers;
    for (qsizetype at = 0; at < lines.size();) {
        const StagedLine &first = lines[at];
        const QString key = headerKey(first);
        QJsonArray rows;
        qsizetype next = at;
        for (; next < lines.size() && headerKey(lines[next]) == key; ++next) {
            const StagedLine &l = lines[next];
            rows.append(QJsonObject{{QStringLiteral("n"), int(next)},
                                    {QStringLiteral("a"), int(known.accounts.value(l.acctNo.toUpper()))},
                                    {QStringLiteral("d"), grants::moneyText(l.debit)},
                                    {QStringLiteral("c"), grants::moneyText(l.credit)},
                                    {QStringLiteral("r"), withoutApostrophes(l.remark)},
                                    {QStringLiteral("g"), int(l.grantID)},
                                    {QStringLiteral("p"), int(l.projectID)}});
        }
        const QString json = QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
        const long entry = headers.value(key);
        const Recordset r =
            entry != 0
                ? c.query(QStringLiteral("WITH h AS (SELECT $3::integer AS EntryID), d AS (")
                              + detail("$2") + QStringLiteral(") SELECT EntryID FROM h"),
                          {coID, json, qint64(entry)})
                : c.query(QStringLiteral("WITH f AS (") + found + QStringLiteral("), i AS (")
                              + made
                              + QStringLiteral("), h AS (SELECT EntryID FROM f UNION ALL SELECT "
                                               "EntryID FROM i), d AS (")
                              + detail("$9") + QStringLiteral(") SELECT EntryID FROM h"),
                          {coID, withoutApostrophes(first.refNo), first.tranDate, first.glDate,
                           first.tranCode, withoutApostrophes(first.comment), poster.now,
                           enterBy, json});
        headers.insert(key, long(r.Fields(0).toLong()));
        at = next;
    }
    errorText.clear();
    return true;
}

} // namespace quiv::gl
