/*
 * Stages what a bank deposit's payments still owe the ledger as pairs of credit and debit lines,
 * then posts them in a second call. Both calls go through Post_CashReceiptsToGL and share the
 * three staging tables and the posting flag: the slip call fills the tables and leaves the flag
 * set, and the posting call does nothing unless it finds the flag set. The posting call takes the
 * payment keys from the staging, locks those payments, stages them afresh, and only then posts,
 * marks and sums them. Once a call has the flag, its failure paths empty the staging and give the
 * flag back.
 */
#include "dataserver/gl/CashPosting.h"

#include "dataserver/AgencyLock.h"
#include "dataserver/DataServerCore.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/PostingLock.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/gl/ARToGLStaging.h"
#include "dataserver/gl/Ledger.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::gl {
namespace {

using Icon = Dialogs::Icon;

// The deposit's payments: $1 date, $2 reference, $3 cash account; $5 the keys of the payments
// to take, Null for all of them.
const char *const kDeposit =
    "p.PayDate::date = $1::date AND ($2::text = '' OR p.DepositRef = $2::citext) "
    "AND ($3::text = '' OR p.GLAcctID = $3::citext) "
    "AND ($5::integer[] IS NULL OR p.PaymentID = ANY($5::integer[])) ";

// A staged amount whose account is blank would reach no ledger account: nothing is staged,
// and the message names each setting to fill.
void refuseBlankAccounts(PgConnection &c)
{
    // Each CASE gives Null when its setting is filled in, so only gaps survive the WHERE. Grouping
    // by the text gives one entry per setting with its checks behind it: discounts on checks 101
    // and 102 from one warehouse without GLDiscAcct read "..., needed by check 101, 102". A
    // payment without a check number shows as its key, such as #57.
    QStringList missing;
    for (Recordset r = c.query(QStringLiteral(
             "SELECT m.what, string_agg(DISTINCT COALESCE(NULLIF(p.CheckNo, ''), '#' || "
             "p.PaymentID), ', ') FROM tblGLInterfaceSrc s JOIN tblOrderPayments p ON "
             "p.PaymentID = s.SrcID LEFT JOIN tblOrder o ON o.OrderID = p.OrderID "
             "LEFT JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID "
             "CROSS JOIN LATERAL (VALUES (CASE WHEN COALESCE(btrim(p.GLARAcct), '') = '' THEN "
             "'the receivables account of the check (Cash Receipts)' END), (CASE WHEN "
             "s.SrcKind = 6 AND COALESCE(btrim(p.GLAcctID), '') = '' THEN 'the cash account "
             "of the check (Cash Receipts)' END), (CASE WHEN s.SrcKind = 7 AND "
             "COALESCE(btrim(w.GLDiscAcct), '') = '' THEN format('the GLDiscAcct account of "
             "warehouse \"%s\" (Warehouses)', COALESCE(w.WarehouseName, '#' || "
             "o.WarehouseID)) END)) m(what) WHERE m.what IS NOT NULL GROUP BY m.what "
             "ORDER BY 1"));
         !r.eof(); r.MoveNext())
        missing << r.Fields(0).toString() + QStringLiteral(", needed by check ")
                       + r.Fields(1).toString();
    if (missing.isEmpty())
        return;
    throw DataServerError(err::NoCurrentRecord, QStringLiteral("Post To GL"),
                          QStringLiteral("Nothing was staged or posted: these general-ledger "
                                         "accounts are not filled in:\n- ")
                              + missing.join(QStringLiteral("\n- "))
                              + QStringLiteral("\nFill them in and post the deposit again."));
}

// Stages the deposit's unposted amounts as its payments now hold them; `only` (an array of keys)
// narrows it to those payments.
void stage(PgConnection &c, const Stager &s, const Deposit &d, const Variant &only)
{
    // The order here fixes $1 to $5 for kDeposit and the insert into tblGLInterfaceSrc; $4, the
    // company, is used by the insert alone. What is staged is the difference from what was posted
    // before: a payment of 100.00 with 80.00 posted stages 20.00, and one since lowered to 50.00
    // stages -30.00. Equal amounts stage nothing, and a discount counts only on a payment that has
    // an order.
    const QList<Variant> p{d.date, d.ref, d.cashAccount, s.companyRef, only};
    const QString deposit = QString::fromLatin1(kDeposit);
    // The posting call stages the same deposit a second time, so the slip's rows must go first or
    // each amount would be there twice.
    c.execute(QStringLiteral("DELETE FROM tblGLInterface; DELETE FROM tblGLInterfaceDet; "
                             "DELETE FROM tblGLInterfaceSrc"));
    // Which source row each amount came from: kind 6 the amount, 7 the discount.
    c.execute(QStringLiteral(
                  "INSERT INTO tblGLInterfaceSrc (CompRef, RefNo, TranDate, GLDate, TranCode, "
                  "Comment, DebitAcct, CreditAcct, SrcKind, SrcID, Amount) "
                  "SELECT $4, p.DepositRef, p.PayDate::date, p.PayDate::date, 'CR', 'Post AR To "
                  "GL - Cash Receipt', p.GLAcctID, p.GLARAcct, k.kind, p.PaymentID, "
                  "CASE k.kind WHEN 6 THEN COALESCE(p.Amount, 0) - COALESCE(p.PostedAmount, 0) "
                  "ELSE COALESCE(p.Discount, 0) - COALESCE(p.PostedDiscount, 0) END "
                  "FROM tblOrderPayments p CROSS JOIN (VALUES (6), (7)) k(kind) "
                  "WHERE (p.CreditRecord = 0 OR COALESCE(p.OrderID, 0) = 0) AND ")
                  + deposit
                  + QStringLiteral("AND CASE k.kind WHEN 6 THEN COALESCE(p.Amount, "
                                   "0) <> COALESCE(p.PostedAmount, 0) ELSE COALESCE(p.OrderID, "
                                   "0) <> 0 AND COALESCE(p.Discount, 0) <> "
                                   "COALESCE(p.PostedDiscount, 0) END"),
              p);
    // Per payment and kind: the receivable (or misc) credit line, then the cash or discount
    // debit line.
    c.execute(QStringLiteral(
                  "INSERT INTO tblGLInterface (CompRef, RefNo, TranDate, GLDate, TranCode, "
                  "Comment, AcctNo, Debit, Credit, Remark, GrantID, ProjectID) "
                  "SELECT $1, s.RefNo, s.TranDate, s.GLDate, 'CR', s.Comment, "
                  "CASE side.n WHEN 1 THEN p.GLARAcct WHEN 2 THEN CASE s.SrcKind WHEN 6 THEN "
                  "p.GLAcctID ELSE w.GLDiscAcct END END, "
                  "CASE side.n WHEN 1 THEN 0 ELSE s.Amount END, "
                  "CASE side.n WHEN 1 THEN s.Amount ELSE 0 END, "
                  "CASE side.n WHEN 1 THEN $2::text || ':' || CASE WHEN COALESCE(p.OrderID, 0) = 0 "
                  "THEN '' ELSE 'Agy: ' || COALESCE(a.AgencyRef, '') || ' ' END || 'Ck: ' || "
                  "COALESCE(p.CheckNo, '') || ' Rem: ' || COALESCE(p.Comment, '') ELSE $2::text END, "
                  "CASE WHEN side.n = 2 AND COALESCE(p.OrderID, 0) = 0 THEN 0 ELSE "
                  "COALESCE(p.GrantID, 0) END, CASE WHEN side.n = 2 AND COALESCE(p.OrderID, 0) "
                  "= 0 THEN 0 ELSE COALESCE(p.ProjectID, 0) END "
                  "FROM tblGLInterfaceSrc s JOIN tblOrderPayments p ON p.PaymentID = s.SrcID "
                  "LEFT JOIN tblOrder o ON o.OrderID = p.OrderID "
                  "LEFT JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID "
                  "LEFT JOIN tblAgency a ON a.AgencyID = o.AgencyID "
                  "CROSS JOIN (VALUES (1), (2)) side(n) "
                  "ORDER BY p.PaymentID, s.SrcKind, side.n"),
              {s.companyRef, s.userName});
    // Has to follow the insert into tblGLInterfaceSrc, which it reads. A blank discount account
    // therefore matters only when a discount is really staged. Its exception ends the staging
    // before the detail rows and, in the posting call, before anything reaches the ledger.
    refuseBlankAccounts(c);
    // The slip's detail rows: the whole amount and discount of each payment.
    const bool withLedger = ledgerInUse(c) && ledgerExists(c);
    // A payment with both kinds staged gets two rows, one with the amount and a zero discount, the
    // other the reverse. GLInterfaceID is the highest matching line's key, or 0 when no line
    // matches. The grant and project lookups are put into the text only when the ledger is there,
    // since the statement would otherwise name tables that do not exist; an empty literal takes
    // their place.
    c.execute(
        sql::compose(
            QStringLiteral(
                "INSERT INTO tblGLInterfaceDet (GLInterfaceID, CashAccount, CheckNo, AgencyRef, "
                "AgencyName, OrderRef, PickUpDate, Discount, Amount, GrantRef, ProjectRef) SELECT "
                "COALESCE((SELECT MAX(i.TransactionID) FROM tblGLInterface i WHERE i.RefNo = "
                "p.DepositRef AND i.TranDate = p.PayDate::date AND i.AcctNo IN (p.GLAcctID, "
                "p.GLARAcct) AND (i.Debit = p.Amount OR i.Credit = p.Amount) AND i.GrantID = "
                "COALESCE(p.GrantID, 0) AND i.ProjectID = COALESCE(p.ProjectID, 0)), 0), $1, "
                "p.CheckNo, a.AgencyRef, a.AgencyName, o.OrderRef, o.PickUpDate, CASE s.SrcKind "
                "WHEN 7 THEN p.Discount ELSE 0 END, CASE s.SrcKind WHEN 6 THEN p.Amount ELSE 0 "
                "END, %1, %2 FROM tblGLInterfaceSrc s JOIN tblOrderPayments p ON p.PaymentID = "
                "s.SrcID LEFT JOIN tblOrder o ON o.OrderID = p.OrderID LEFT JOIN tblAgency a ON "
                "a.AgencyID = o.AgencyID ORDER BY s.SrcRowID"),
            {withLedger ? inLedger(c, QStringLiteral("COALESCE((SELECT GrantRef FROM "
                                                     "%1.tblGrant WHERE GrantID = p.GrantID), '')"))
                        : QStringLiteral("''"),
             withLedger ? inLedger(c, QStringLiteral("COALESCE((SELECT ProjectRef FROM "
                                                     "%1.tblProject WHERE ProjectID = "
                                                     "p.ProjectID), '')"))
                        : QStringLiteral("''")}),
        {d.cashAccount});
}

// The payments the slip staged, locked in key order, as an array of their keys.
Variant lockStagedPayments(PgConnection &c)
{
    // PostgreSQL does not allow FOR UPDATE beside an aggregate, so the inner query locks and the
    // outer one collects. The COALESCE matters: array_agg over no rows gives Null, which stage()
    // reads as "all payments of the deposit", while the empty array takes none. A payment deleted
    // since the slip simply drops out.
    return c
        .query(QStringLiteral("SELECT COALESCE(array_agg(PaymentID ORDER BY PaymentID), '{}') "
                              "FROM (SELECT PaymentID FROM tblOrderPayments WHERE PaymentID IN "
                              "(SELECT SrcID FROM tblGLInterfaceSrc WHERE SrcKind IN (6, 7)) "
                              "ORDER BY PaymentID FOR UPDATE) locked"))
        .Fields(0);
}

} // namespace

void lockDepositDay(PgConnection &c, const QDate &date, bool exclusive)
{
    // The day's text is hashed to the 64-bit key of an advisory lock, so different days normally
    // do not block each other. Both modes must build the same text with the same seed, or they
    // would not exclude one another. A function name cannot be a bound parameter, hence the
    // composed %1.
    c.query(sql::compose(QStringLiteral("SELECT %1(hashtextextended('quiv deposit day ' || "
                                        "$1::date::text, 20572))"),
                         {exclusive ? QStringLiteral("pg_advisory_xact_lock")
                                    : QStringLiteral("pg_advisory_xact_lock_shared")}),
            {date});
}

bool Post_CashReceiptsToGL(DataServerCore &ds, Dialogs &dlg, const Poster &poster,
                           const Deposit &deposit, bool slip,
                           const std::function<bool(const QString &)> &printUnposted)
{
    PgConnection &c = ds.connection();
    auto clear = [&c] { clearGLInterfaceQuietly(c); };
    if (slip) {
        const PostingGate gate = postingGate(c);
        // A cleared flag is only reported; the run goes on and tries to take the flag itself.
        if (!gate.cleared.isEmpty())
            dlg.inform(gate.clearedText(), {}, Icon::Information);
        // When the gate is busy the flag is not even tried for. The second test still counts, as
        // another run may take the flag after the gate was read.
        if (gate.busy
            || !takePostingFlag(c, poster.userName + QStringLiteral(" on ") + poster.machine)) {
            dlg.inform(QStringLiteral("Someone is already running Post To GL!"), {},
                       Icon::Warning);
            // Leaves without clear(): the staging and the flag belong to the other run, and
            // clear() would empty its tables.
            return false;
        }
        try {
            const Stager s{poster.userName, poster.now.date(), companyRef(c)};
            perform(c, [&] {
                // Taken before the payments are read, so that no check written under the shared
                // lock changes halfway through the staging.
                lockDepositDay(c, deposit.date, true);
                // The Null key list takes every payment that meets the deposit's conditions.
                stage(c, s, deposit, Variant::null());
            });
            // No clear() here: the staged rows and the flag have to last until the posting call.
            return true;
        } catch (const DataServerError &e) {
            // Clears before the message, so that the flag is not held while the clerk reads it.
            clear();
            dlg.inform(numberedText(e, QStringLiteral(" ' ")), {}, Icon::None);
            return false;
        }
    }

    // Without the flag there is no slip staging to work from, so the call ends without a message
    // and touches nothing.
    if (!postingFlagSet(c))
        return false;
    try {
        const bool inUse = ledgerInUse(c);
        // Checked before any payment is locked. The refusal also drops the slip's staging, so the
        // slip call has to be run again before the next try.
        if (inUse && !Find_GLCompany(c, companyRef(c))) {
            dlg.inform(QStringLiteral("I thought you said there was a GL to Post To (No Comp "
                                      "Ref)!!!"),
                       {}, Icon::Warning);
            clear();
            return false;
        }
        QString reason;
        bool empty = false;
        const Stager stager{poster.userName, poster.now.date(), companyRef(c)};
        const bool posted = perform(c, [&] {
            // The slip's checks as they stand now, under their locks: a check changed or deleted
            // since the slip was printed posts what it holds, never what was staged.
            lockDepositDay(c, deposit.date, true);
            // The argument is evaluated before stage() starts, which is essential: the keys come
            // from tblGLInterfaceSrc, and stage() empties it. A payment entered after the slip is
            // not among the keys and stays unposted; one changed from 100.00 to 120.00 posts the
            // 120.00.
            stage(c, stager, deposit, lockStagedPayments(c));
            if (inUse) {
                // Lines alike in everything but their amounts go to the ledger as one. The debit
                // lines carry just the user's name as remark, so cash of 100.00 and 50.00 with the
                // same reference, date, account, grant and project becomes one debit of 150.00.
                // MIN(TransactionID) keeps the staging order.
                const QList<StagedLine> lines = linesOf(c.query(QStringLiteral(
                    "SELECT CompRef, RefNo, TranDate, GLDate, TranCode, Comment, AcctNo, "
                    "SUM(Debit) AS Debit, SUM(Credit) AS Credit, Remark, GrantID, ProjectID FROM "
                    "tblGLInterface GROUP BY CompRef, RefNo, TranDate, GLDate, TranCode, Comment, "
                    "AcctNo, Remark, GrantID, ProjectID ORDER BY MIN(TransactionID)")));
                empty = lines.isEmpty();
                // A refusal leaves the body here, before any payment is marked or any order
                // summed.
                if (!empty && !Post_GL(c, lines, reason, poster))
                    return false;
            }
            // Each order comes once, however many of its payments are staged; misc cash has no
            // order and no sum to recompute.
            QList<qint64> orders;
            for (Recordset o = c.query(QStringLiteral(
                     "SELECT DISTINCT p.OrderID FROM tblGLInterfaceSrc s JOIN tblOrderPayments p "
                     "ON p.PaymentID = s.SrcID WHERE COALESCE(p.OrderID, 0) <> 0 ORDER BY 1"));
                 !o.eof(); o.MoveNext())
                orders.append(o.Fields(0).toLong());
            // Every agency of the deposit's orders before any of the orders, as the lock order
            // has them: the sums of one order then never wait for an agency while this run
            // holds another agency's order.
            if (!orders.isEmpty())
                lockAgenciesThenOrders(c, orders, QStringLiteral("OrderID"));
            // Also runs when the ledger is not in use: the payments then count as posted without
            // any journal lines.
            markAllPosted(c);
            for (qint64 o : orders)
                ds.Update_Sum_Payment(long(o));
            return true;
        });
        // The body returns false only when Post_GL refuses the lines, so `reason` is the ledger's
        // own.
        if (!posted) {
            dlg.inform(QStringLiteral("Post AR to GL Failed because ") + reason
                           + QStringLiteral("\r\nNO RECORDS WERE PROCESSED!"),
                       {}, Icon::Critical);
            // The refused lines are still staged: the report lists them.
            if (dlg.askYesNo(QStringLiteral("Do you want to print a report of GL transactions "
                                            "that should have posted?"))
                && printUnposted)
                printUnposted(QStringLiteral("rptARToGL.rpt"));
            // Only after the report, which needs the staged lines that this deletes.
            clear();
            return false;
        }
        // `empty` is set only with the ledger in use. It is no failure: the success message
        // follows as well.
        if (empty)
            dlg.inform(QStringLiteral("No records to transfer to GL"), {}, Icon::Information);
        clear();
        dlg.inform(QStringLiteral("Post AR To GL Completed Successfully!"), {}, Icon::Information);
        return true;
    } catch (const DataServerError &e) {
        clear();
        dlg.inform(numberedText(e, QStringLiteral(" ' ")), {}, Icon::None);
        return false;
    }
}

} // namespace quiv::gl
