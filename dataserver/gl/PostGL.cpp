/*
 * Checks staged entries against the general ledger and writes those that pass as headers with
 * detail lines. The checks go through a LedgerLookups that remembers one company's codes,
 * accounts, grants and projects; it can be filled ahead with a single query, and whatever it lacks
 * is looked up when a line needs it. Writing takes the account numbers from the same lookups, so
 * an entry must be checked before it is written. The error text is set ahead of each risky step,
 * so that it already names the failure if the step returns early or throws.
 */
#include "dataserver/gl/PostGL.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/gl/Ledger.h"

#include <QHash>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quiv::gl {
namespace {

// Used both for the texts written and for the key that headers are matched by, so the two agree:
// "Mother's Day" is stored and searched as "Mothers Day". Using it on one side only would make a
// new header at each posting.
QString withoutApostrophes(QString s) { return s.remove(QLatin1Char('\'')); }

} // namespace

// Gives an amount without idle zeros for messages: 12.5000 becomes 12.5.
QString amountText(Money amount)
{
    // The trimming relies on a decimal point in this text. It stops the loop at "100." for
    // 100.0000, whereas a bare "100" would shrink to "1".
    QString t = amount.decimalText();
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    // A negative amount that is nothing, such as -0.0000, has been cut down to "-0" by now.
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// Answers false both when the company is missing and when the question could not be asked, so a
// caller cannot tell the two apart.
bool Find_GLCompany(PgConnection &c, const QString &coRef)
{
    try {
        // The tests run from left to right and stop at the first that fails, so the company table
        // is not queried where the ledger is unused or absent.
        if (!ledgerInUse(c) || !ledgerExists(c))
            return false;
        return !c.query(inLedger(c, QStringLiteral("SELECT 1 FROM %1.tblGLComp WHERE CoRef = $1")),
                        {coRef})
                    .eof();
    } catch (const std::exception &) {
        return false;
    }
}

// Returns 0 when the company has no such account. LedgerLookups keeps the same 0, and checkEntry
// reads it as not found.
long Find_GLAccount(PgConnection &c, const QString &acctNo, long coID)
{
    // Asked once a line when an entry's accounts were not read ahead: one plan a session.
    const Recordset r = c.queryPrepared(inLedger(c, QStringLiteral("SELECT AcctID FROM "
                                                                   "%1.tblGLAcct WHERE CoID = $1 "
                                                                   "AND AcctNo = $2")),
                                        {coID, acctNo});
    return r.eof() ? 0 : long(r.Fields(0).toLong());
}

bool Post_GL(PgConnection &c, const QList<StagedLine> &lines, QString &errorText,
             const Poster &poster)
{
    // Starts with nothing known and is dropped afterwards, so each call asks the ledger afresh. To
    // post several entries, pass one LedgerLookups along instead.
    LedgerLookups known;
    return Post_GL(c, lines, errorText, poster, known);
}

// Gathers the distinct values of all entries and fetches them in one round trip instead of one
// query for each new value. It is only a head start: when it returns early, `known` stays as it
// was and checkEntry asks for itself.
void knowLedger(PgConnection &c, const QList<QList<StagedLine>> &entries, LedgerLookups &known)
{
    QString coRef;
    bool first = true;
    QSet<QString> codeSeen, accountSeen;
    QSet<long> grantSeen, projectSeen;
    QJsonArray codes, accounts, grantIDs, projectIDs;
    for (const QList<StagedLine> &lines : entries)
        for (const StagedLine &l : lines) {
            if (first)
                coRef = l.compRef;
            else if (coRef.compare(l.compRef, Qt::CaseInsensitive) != 0)
                return; // several companies: each entry looks up its own
            first = false;
            // Values are compared in upper case but sent as first written, because the query
            // compares them as citext. The accounts 40a and 40A are therefore asked for once, and
            // both find the answer under 40A.
            if (!codeSeen.contains(l.tranCode.toUpper())) {
                codeSeen.insert(l.tranCode.toUpper());
                codes.append(l.tranCode);
            }
            if (!accountSeen.contains(l.acctNo.toUpper())) {
                accountSeen.insert(l.acctNo.toUpper());
                accounts.append(l.acctNo);
            }
            // An ID of 0 means the line has no grant, or no project below, and is not looked up.
            if (l.grantID != 0 && !grantSeen.contains(l.grantID)) {
                grantSeen.insert(l.grantID);
                grantIDs.append(qint64(l.grantID));
            }
            if (l.projectID != 0 && !projectSeen.contains(l.projectID)) {
                projectSeen.insert(l.projectID);
                projectIDs.append(qint64(l.projectID));
            }
        }
    if (first || coRef.isEmpty())
        return;
    // Each list travels as one JSON text, so the statement stays the same for any number of values
    // and its prepared plan can be used again.
    auto json = [](const QJsonArray &a) {
        return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    };
    // Each value asked for comes back once, with what the ledger has of it (Null: nothing). The
    // session keeps the statement: what it asks for comes as values.
    knowLedgerFrom(
        c.queryPrepared(
            inLedger(
                c,
                QStringLiteral(
                    "WITH co AS (SELECT (SELECT CoID FROM %1.tblGLComp WHERE CoRef = $1 LIMIT 1) "
                    "AS CoID) SELECT 'o' AS kind, NULL::text AS v, co.CoID::bigint AS found FROM "
                    "co UNION ALL SELECT 'x', x.v, (SELECT 1 FROM %1.tblGLCode g WHERE g.CoID = "
                    "co.CoID AND g.TranCode = x.v::citext LIMIT 1) FROM co, "
                    "json_array_elements_text($2::json) x(v) UNION ALL SELECT 'a', a.v, (SELECT "
                    "g.AcctID FROM %1.tblGLAcct g WHERE g.CoID = co.CoID AND g.AcctNo = "
                    "a.v::citext LIMIT 1) FROM co, json_array_elements_text($3::json) a(v) UNION "
                    "ALL SELECT 'g', t.v, (SELECT 1 FROM %1.tblGrant g WHERE g.GrantID = "
                    "t.v::integer LIMIT 1) FROM json_array_elements_text($4::json) t(v) UNION ALL "
                    "SELECT 'p', t.v, (SELECT 1 FROM %1.tblProject g WHERE g.ProjectID = "
                    "t.v::integer LIMIT 1) FROM json_array_elements_text($5::json) t(v)")),
            {coRef, json(codes), json(accounts), json(grantIDs), json(projectIDs)}),
        known, coRef);
}

// Does the work of knowLedger from the staging table itself, without the lines having been read
// first. It only builds the statement; its rows have the same three columns (kind, value, what was
// found) and are meant for knowLedgerFrom with no company given, as the company comes in the row
// of kind 'o'.
PgConnection::Statement stagedLedgerLookups(const PgConnection &c)
{
    // The lines of the entries as stagedEntryReads reads them; the company when they all have
    // the same one (else Null, and each entry looks up its own). Without values: the session
    // plans it once, and it reads the staged lines once, whatever their number.
    return {
        inLedger(
            c,
            QStringLiteral(
                "WITH l AS MATERIALIZED (SELECT CompRef, TranCode, AcctNo, GrantID, ProjectID "
                "FROM tblGLInterface WHERE CompRef IS NOT NULL AND RefNo IS NOT NULL AND "
                "TranDate IS NOT NULL AND GLDate IS NOT NULL AND TranCode IS NOT NULL AND "
                "Comment IS NOT NULL), "
                "co AS (SELECT c.r, (SELECT CoID FROM %1.tblGLComp WHERE CoRef = c.r LIMIT 1) AS "
                "CoID FROM (SELECT CASE WHEN count(DISTINCT CompRef) = 1 THEN min(CompRef) END AS "
                "r FROM l) c) "
                "SELECT 'o' AS kind, co.r::text AS v, co.CoID::bigint AS found FROM co "
                "UNION ALL SELECT 'x', x.v::text, (SELECT 1 FROM %1.tblGLCode g WHERE g.CoID = "
                "co.CoID AND g.TranCode = x.v LIMIT 1) FROM co, (SELECT DISTINCT TranCode AS v "
                "FROM l) x "
                "UNION ALL SELECT 'a', a.v::text, (SELECT g.AcctID FROM %1.tblGLAcct g WHERE "
                "g.CoID = co.CoID AND g.AcctNo = a.v LIMIT 1) FROM co, (SELECT DISTINCT AcctNo AS "
                "v FROM l) a "
                "UNION ALL SELECT 'g', t.v::text, (SELECT 1 FROM %1.tblGrant g WHERE g.GrantID = "
                "t.v LIMIT 1) FROM (SELECT DISTINCT GrantID AS v FROM l WHERE GrantID <> 0) t "
                "UNION ALL SELECT 'p', t.v::text, (SELECT 1 FROM %1.tblProject g WHERE "
                "g.ProjectID = t.v LIMIT 1) FROM (SELECT DISTINCT ProjectID AS v FROM l WHERE "
                "ProjectID <> 0) t")),
        {}};
}

// Reads rows of kind 'o' for the company, 'x' for codes, 'a' for accounts, 'g' for grants and 'p'
// for projects. Values that were not found are kept too, as false or 0, so that the checks need
// not ask for them again.
void knowLedgerFrom(Recordset r, LedgerLookups &known, const QString &coRef)
{
    // Filled apart and handed over only at the end, so a result without a usable company leaves
    // the caller's lookups untouched.
    LedgerLookups read;
    read.companyRead = true;
    read.coRef = coRef;
    for (; !r.eof(); r.MoveNext()) {
        const QString kind = r.Fields(0).toString();
        const QString v = r.Fields(1).toString();
        const Variant found = r.Fields(2);
        if (kind == QLatin1String("o")) {
            // Without a company from the caller the row names it. Staged lines of several
            // companies give a NULL here, which leaves the reference empty and ends in the early
            // return below.
            if (coRef.isEmpty())
                read.coRef = v;
            read.coID = found.isNull() ? 0 : long(found.toLong());
        } else if (kind == QLatin1String("x"))
            read.codes[v.toUpper()] = !found.isNull();
        else if (kind == QLatin1String("a"))
            read.accounts[v.toUpper()] = found.isNull() ? 0 : long(found.toLong());
        else if (kind == QLatin1String("g"))
            read.grants[long(v.toLongLong())] = !found.isNull();
        else
            read.projects[long(v.toLongLong())] = !found.isNull();
    }
    // No company named, or one the ledger lacks: the checks say so.
    if (read.coRef.isEmpty() || read.coID == 0)
        return;
    // Replaces what was known rather than adding to it, since codes and accounts hold for one
    // company only.
    known = read;
}

namespace {

// The checks of Post_GL on one entry's lines, writing nothing.
bool checkEntry(PgConnection &c, const QList<StagedLine> &lines, QString &errorText,
                LedgerLookups &known)
{
    // An entry without lines passes with this text still standing; Post_GL and postEntries each
    // deal with it afterwards.
    errorText = QStringLiteral("No Data to post.");
    if (lines.isEmpty())
        return true;
    const QString coRef = lines.first().compRef;
    // Consecutive entries of one company share what was looked up. Another company discards all of
    // it, because an account number found for the first would give the wrong AcctID for the
    // second.
    if (!known.companyRead || known.coRef.compare(coRef, Qt::CaseInsensitive) != 0) {
        known = LedgerLookups();
        known.companyRead = true;
        known.coRef = coRef;
        if (Find_GLCompany(c, coRef)) {
            const Recordset co = c.query(
                inLedger(c, QStringLiteral("SELECT CoID FROM %1.tblGLComp WHERE CoRef = $1")),
                {coRef});
            // The -1 marks a company that was found a moment ago but gives no row now. It leads to
            // "Company not found" further down, while a coID of 0 leads to "No GL".
            known.coID = co.eof() ? -1 : long(co.Fields(0).toLong());
        }
    }
    errorText = QStringLiteral("No GL");
    if (known.coID == 0)
        return false;

    // A line the staging could not fill.
    for (const StagedLine &l : lines) {
        // All lines go through these tests before any code or account is looked up, so an empty
        // field on the last line is reported ahead of an unknown account on the first. Within a
        // line the first failing test gives the text.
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

    // Asked once a line when the entry's values were not read ahead: one plan a session each.
    auto exists = [&](const QString &sql, const QList<Variant> &params) {
        return !c.queryPrepared(inLedger(c, sql), params).eof();
    };
    Money debit, credit;
    for (const StagedLine &l : lines) {
        // The answer is stored whether or not the code exists, so a code repeated on a hundred
        // lines costs one query at most.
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
        // A line without an account number ends here as well, unless the ledger has an account
        // with an empty number, since the tests above do not cover it.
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
    // The totals are rounded, not the lines: three debits of 33.3333 make 99.9999, which rounds to
    // 100.00 and balances a credit of 100. The message shows the unrounded totals, for example
    // CR=100 DB=99.5.
    if (debit.roundedToCent() != credit.roundedToCent()) {
        errorText = QStringLiteral("Entries out of balance CR=") + amountText(credit)
                    + QStringLiteral(" DB=") + amountText(debit);
        return false;
    }
    errorText.clear();
    return true;
}

// Writes the lines of checked entries, in their order, with one statement: one header per
// reference, dates, code and comment, found in the ledger as it stood before (the first one) or
// made once, however many runs of lines of the entries have it.
// With `out`, the statement is added to it for the caller to send instead of being run.
void writeEntries(PgConnection &c, const QList<QList<StagedLine>> &entries, const Poster &poster,
                  const LedgerLookups &known, QList<PgConnection::Statement> *out = nullptr)
{
    // Upper case mirrors the citext comparison the statement makes for reference, code and
    // comment. The separator keeps neighbouring parts from running together, so "AB" with "C" and
    // "A" with "BC" stay two keys.
    auto headerKey = [](const StagedLine &l) {
        return QStringList{withoutApostrophes(l.refNo).toUpper(), l.tranDate.toString(Qt::ISODate),
                           l.glDate.toString(Qt::ISODate), l.tranCode.toUpper(),
                           withoutApostrophes(l.comment).toUpper()}
            .join(QChar(0x1f));
    };
    QHash<QString, int> headerOf;
    QJsonArray headers, rows;
    for (const QList<StagedLine> &lines : entries)
        for (const StagedLine &l : lines) {
            const QString key = headerKey(l);
            auto h = headerOf.constFind(key);
            if (h == headerOf.constEnd()) {
                // The number is the header's position in the array, taken before it is appended:
                // the first header is 0, the next new one 1. Detail rows point to their header by
                // it.
                h = headerOf.insert(key, int(headers.size()));
                // The short names here and in the rows below must match the column lists of
                // json_to_recordset in the statement; a name that does not match would arrive as
                // NULL.
                headers.append(QJsonObject{{QStringLiteral("h"), *h},
                                           {QStringLiteral("r"), withoutApostrophes(l.refNo)},
                                           {QStringLiteral("t"), l.tranDate.toString(Qt::ISODate)},
                                           {QStringLiteral("gd"), l.glDate.toString(Qt::ISODate)},
                                           {QStringLiteral("x"), l.tranCode},
                                           {QStringLiteral("m"), withoutApostrophes(l.comment)}});
            }
            // "n" keeps the order of the lines for the final ORDER BY. The amounts go as text and
            // are cast to numeric in the database, so no digit is lost to a floating-point JSON
            // number. The account must be in `known` already, or 0 would be written as its AcctID.
            rows.append(
                QJsonObject{{QStringLiteral("n"), int(rows.size())},
                            {QStringLiteral("h"), *h},
                            {QStringLiteral("a"), int(known.accounts.value(l.acctNo.toUpper()))},
                            {QStringLiteral("d"), l.debit.decimalText()},
                            {QStringLiteral("c"), l.credit.decimalText()},
                            {QStringLiteral("r"), withoutApostrophes(l.remark)},
                            {QStringLiteral("g"), int(l.grantID)},
                            {QStringLiteral("p"), int(l.projectID)}});
        }
    // Happens when no entry passed or all were empty; then nothing is run and nothing is added to
    // `out`.
    if (rows.isEmpty())
        return;
    auto json = [](const QJsonArray &a) {
        return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    };
    // Needed as a plain value, because pg_get_serial_sequence takes the table's name as text. The
    // statement looks up each header, draws a number only for those not found, inserts these, and
    // joins the details to whichever number applies: if header 0 exists as entry 812 and header 1
    // is new, rows with h = 0 go to 812 and the others to the number drawn. Details take that
    // number from the drawing step, as the new header row is not yet visible within the same
    // statement.
    const QString g = ledger(c);
    // New headers take their numbers in the order of their first line, as one by one they would.
    PgConnection::Statement write{
        inLedger(
            c,
            QStringLiteral(
                "WITH k AS (SELECT * FROM json_to_recordset($2::json) AS k(h integer, r citext, t "
                "date, gd date, x citext, m citext)), f AS (SELECT k.h, (SELECT d.EntryID FROM "
                "%1.tblGLDaily d WHERE d.CoID = $1 AND d.RefNo = k.r AND d.TranDate = k.t AND "
                "d.GLDate = k.gd AND d.TranCode = k.x AND d.Comment = k.m ORDER BY d.EntryID "
                "LIMIT 1) AS Found FROM k), q AS MATERIALIZED (SELECT pg_get_serial_sequence($6, "
                "'entryid')::regclass AS s), n AS MATERIALIZED (SELECT h, nextval((SELECT s FROM "
                "q))  AS EntryID FROM (SELECT h FROM f WHERE Found IS NULL ORDER BY h) o), i AS "
                "(INSERT INTO %1.tblGLDaily (EntryID, CoID, RefNo, SysDate, TranDate, GLDate, "
                "TranCode, Comment, EnterBy) SELECT n.EntryID, $1, k.r, $4::timestamp, k.t, k.gd, "
                "k.x, k.m, $5::text FROM n JOIN k ON k.h = n.h ORDER BY n.EntryID), e AS (SELECT "
                "f.h, COALESCE(f.Found, n.EntryID) AS EntryID FROM f LEFT JOIN n ON n.h = f.h) "
                "INSERT INTO %1.tblGLDailyDet (CoID, EntryID, AcctID, Debit, Credit, Remark, "
                "GrantID, ProjectID) SELECT $1, e.EntryID, u.a, u.d::numeric, u.c::numeric, u.r, "
                "u.g, u.p FROM json_to_recordset($3::json) AS u(n integer, h integer, a integer, "
                "d text, c text, r text, g integer, p integer) JOIN e ON e.h = u.h ORDER BY u.n")),
        {qint64(known.coID), json(headers), json(rows), poster.now,
         poster.userName + QLatin1Char(';') + poster.machine, g + QStringLiteral(".tblGLDaily")}};
    // Nothing has reached the ledger when this path returns; a failure of the write shows only
    // when the caller sends the statement.
    if (out)
        out->append(write);
    else
        c.execute(write.sql, write.params);
}

} // namespace

// Returns false with the reason when a check refuses the entry, and nothing is written then. An
// entry without lines returns true but keeps a text, so a true result does not always mean that
// something was posted.
bool Post_GL(PgConnection &c, const QList<StagedLine> &lines, QString &errorText,
             const Poster &poster, LedgerLookups &known)
{
    if (!checkEntry(c, lines, errorText, known))
        return false;
    if (lines.isEmpty()) {
        errorText = QStringLiteral("No Data to post.");
        return true;
    }
    // Stays with the caller if the write throws; it is cleared only once the write has returned.
    errorText = QStringLiteral("Error posting to GL");
    writeEntries(c, {lines}, poster, known);
    errorText.clear();
    return true;
}

// Writes the entries ahead of the first one refused and returns how many passed, which is also the
// index of the refused one. With five entries and the third refused, two are written, 2 is
// returned and the text tells why the third failed; the last two are not looked at.
qsizetype postEntries(PgConnection &c, const QList<QList<StagedLine>> &entries, QString &errorText,
                      const Poster &poster, LedgerLookups &known,
                      QList<PgConnection::Statement> *write)
{
    qsizetype checked = 0;
    while (checked < entries.size() && checkEntry(c, entries[checked], errorText, known))
        ++checked;
    // Put aside because the text is about to be overwritten for the write, and is given back once
    // that has succeeded.
    const QString refused = errorText;
    errorText = QStringLiteral("Error posting to GL");
    // All passed entries share one statement, so lines of different entries with the same
    // reference, dates, code and comment come under one header. When the first entry is refused
    // the list is empty and nothing is written.
    writeEntries(c, entries.mid(0, checked), poster, known, write);
    errorText = checked < entries.size() ? refused : QString();
    return checked;
}

} // namespace quiv::gl
