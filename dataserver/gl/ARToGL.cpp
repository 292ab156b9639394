#include "dataserver/gl/ARToGL.h"

#include "dataserver/DataServerCore.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/PostingLock.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/gl/ARToGLStaging.h"
#include "dataserver/gl/InventoryGL.h"
#include "dataserver/gl/Ledger.h"
#include "dataserver/gl/PostGL.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/DateReading.h"
#include "platform/text/TextFormats.h"


namespace quiv::gl {
namespace {

using Icon = Dialogs::Icon;

const QString kBusy = QStringLiteral("Someone is already running Post AR To GL!");
const QString kCompleted = QStringLiteral("Post AR To GL Completed Successfully!");
// The savepoint before a run's tidying.
const QString kTidying = QStringLiteral("quiv_ar_to_gl_tidying");

// Sets how the session plans the statements it keeps, up to the end of the running transaction
// (outside a transaction: of the round trip it goes in).
PgConnection::Statement planCache(const char *mode)
{
    return {
        QStringLiteral("SELECT set_config('plan_cache_mode', '%1', true)").arg(QLatin1String(mode)),
        {}};
}

// Runs `work`, whose writes go in one round trip outside a transaction, and so run as one, and
// runs it again, whole, when the server gave it up for a serialization failure or a deadlock.
template<typename Work>
std::invoke_result_t<Work &> wholeOnRetry(Work &&work, int attempts = 3)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const DataServerError &e) {
            if (attempt >= attempts || e.kind() != ErrorKind::Retryable)
                throw;
        }
    }
}

// The run's hold on the posting is gone (its session was lost and another workstation has
// taken the posting over since): it stops without touching what the other run staged.
struct LostHold
{};

// What a run reads of the settings row and of the ledger's presence, once at its start.
struct RunSettings
{
    bool byConfirmedDate = false;
    bool ledgerInUse = false;
    QString companyRef; // "001" when the row has none
    bool glInventory = false;
    bool perWarehouse = false; // category accounts per warehouse (tblProductCatWhGL has rows)
    bool ledgerExists = false;
    Pending pending;
};

// The statement that reads them, sent with the taking of the posting flag; without values (the
// ledger's schema is the connection's), so that the session plans it once.
PgConnection::Statement settingsStatement(const PgConnection &c)
{
    return {
        // The ledger's company table is looked for in the catalogue: the information schema's
        // view of it cost more to plan than the rest of the run's first statement. Then whether
        // there are grant rows to post or to date, and credits to post.
        QStringLiteral("SELECT COALESCE(f.UseARConfirmedDate, 0), COALESCE(f.ZARNGLInUse, 0), "
                       "f.ZARNGLCoRef, COALESCE(f.UseGLInventory, 0), "
                       "EXISTS (SELECT 1 FROM tblProductCatWhGL), "
                       "EXISTS (SELECT 1 FROM pg_class t JOIN pg_namespace n ON n.oid = "
                       "t.relnamespace WHERE n.nspname = %3 AND t.relname = 'tblglcomp' AND "
                       "has_table_privilege(t.oid, 'SELECT, INSERT, UPDATE, DELETE, TRUNCATE, "
                       "REFERENCES, TRIGGER')), "
                       "EXISTS (SELECT 1 FROM tblOrderDetGrant WHERE %1) "
                       "OR EXISTS (SELECT 1 FROM tblOrderDetGrant WHERE GrantAppliedDate IS NULL) "
                       "OR EXISTS (SELECT 1 FROM tblOrderMiscGrant WHERE %1) "
                       "OR EXISTS (SELECT 1 FROM tblOrderMiscGrant WHERE GrantAppliedDate IS "
                       "NULL), EXISTS (SELECT 1 FROM tblOrderPayments WHERE %2) "
                       "FROM (SELECT 1) one LEFT JOIN LATERAL "
                       "(SELECT * FROM tblFoodBank ORDER BY FoodBankID LIMIT 1) f ON true")
            .arg(unposted(Unposted::Grant), unposted(Unposted::Credit),
                 sql::text(ledgerSchemaName(c.schema()))),
        {}};
}

RunSettings settingsOf(const Recordset &r)
{
    RunSettings s;
    s.byConfirmedDate = r.Fields(0).toLong() != 0;
    s.ledgerInUse = r.Fields(1).toLong() != 0;
    s.companyRef = r.Fields(2).toString();
    if (s.companyRef.isEmpty())
        s.companyRef = QStringLiteral("001");
    s.glInventory = r.Fields(3).toLong() != 0;
    s.perWarehouse = r.Fields(4).toBool();
    s.ledgerExists = r.Fields(5).toBool();
    s.pending.grants = r.Fields(6).toBool();
    s.pending.credits = r.Fields(7).toBool();
    return s;
}

// Amounts changed since their last posting make their order unposted again; an order that
// already is as it should be is not written. Statements without values, each planned once a
// session.
QList<PgConnection::Statement> prepareOrders(bool byConfirmedDate, const Pending &pending)
{
    QList<PgConnection::Statement> out;
    const QString dateColumn = byConfirmedDate ? QStringLiteral("o.ConfirmedDate")
                                               : QStringLiteral("o.PickUpDate");
    if (pending.grants) {
        out.append(
            {QStringLiteral(
                 "UPDATE tblOrderDetGrant g SET GrantAppliedDate = (SELECT o.PickUpDate FROM "
                 "tblOrder o JOIN tblOrderDet od ON od.OrderID = o.OrderID WHERE od.OrderDetID = "
                 "g.OrderDetID) WHERE g.GrantAppliedDate IS NULL"),
             {}});
        out.append(
            {QStringLiteral(
                 "UPDATE tblOrderMiscGrant g SET GrantAppliedDate = (SELECT o.PickUpDate FROM "
                 "tblOrder o JOIN tblOrderMisc m ON m.OrderID = o.OrderID WHERE m.OrderMiscID = "
                 "g.OrderMiscID) WHERE g.GrantAppliedDate IS NULL"),
             {}});
    }
    // Driven from the rows still to post, each read from its partial index, not from every
    // order.
    const QString lineGrants =
        QStringLiteral("SELECT od.OrderID FROM tblOrderDet od WHERE ")
        + drivenBy(QStringLiteral("od.OrderDetID"),
                   QStringLiteral("SELECT OrderDetID FROM tblOrderDetGrant WHERE ")
                       + unposted(Unposted::Grant));
    const QString miscGrants =
        QStringLiteral("SELECT m.OrderID FROM tblOrderMisc m WHERE ")
        + drivenBy(QStringLiteral("m.OrderMiscID"),
                   QStringLiteral("SELECT OrderMiscID FROM tblOrderMiscGrant WHERE ")
                       + unposted(Unposted::Grant));
    QStringList reopened;
    if (pending.grants)
        reopened << lineGrants << miscGrants;
    if (pending.credits)
        reopened << QStringLiteral("SELECT OrderID FROM tblOrderPayments WHERE CreditRecord <> 0 "
                                   "AND COALESCE(Amount, 0) <> COALESCE(PostedAmount, 0)");
    if (!reopened.isEmpty())
        out.append(
            {QStringLiteral("UPDATE tblOrder o SET PostedARTrans = 0 WHERE "
                            "o.PostedARTrans <> 0 AND ")
                 + drivenBy(QStringLiteral("o.OrderID"), reopened.join(QStringLiteral(" UNION "))),
             {}});
    out.append(
        {QStringLiteral("UPDATE tblOrder o SET PostedARTrans = 0, PostToGLDate = %1 WHERE "
                        "(o.PostedARTrans <> 0 OR o.PostToGLDate IS DISTINCT FROM %1) AND ")
                 .arg(dateColumn)
             + drivenBy(QStringLiteral("o.OrderID"),
                        QStringLiteral("SELECT OrderID FROM tblOrderDet WHERE ")
                            + unposted(Unposted::Line)
                            + QStringLiteral(" UNION SELECT OrderID FROM tblOrderMisc WHERE ")
                            + unposted(Unposted::Misc)),
         {}});
    return out;
}

// Orders whose stored sums disagree with their committed stock, and unposted credit memos.
const char *const kOrdersToResum =
    "SELECT o.OrderID FROM tblOrder o JOIN tblOrderDet od ON od.OrderID = o.OrderID "
    "JOIN tblLogDetDet d ON d.OrderDetID = od.OrderDetID "
    "WHERE o.PickedUp <> 0 AND o.PostedARTrans = 0 AND o.OrderType <> 'CreditMemo' "
    "GROUP BY o.OrderID, o.SumWeight, o.SumPCost, o.SumSFee "
    "HAVING COALESCE(o.SumWeight, 0) <> SUM(COALESCE(d.Quantity * d.Weight, 0)) "
    "OR COALESCE(o.SumPCost, 0) <> SUM(COALESCE(d.Quantity * d.PurchCost, 0)) "
    "OR COALESCE(o.SumSFee, 0) <> ROUND(SUM(COALESCE(d.Quantity * d.Weight * "
    "d.ServiceFee, 0))::numeric, 4) "
    "UNION SELECT OrderID FROM tblOrder WHERE PickedUp <> 0 AND PostedARTrans = 0 "
    "AND OrderType = 'CreditMemo' ORDER BY 1";

QDate askCutOff(ARToGLContext &ctx, bool &cancelled)
{
    const QDate proposed = proposedCutOff(ctx.today);
    for (;;) {
        const QString answer = ctx.dlg
                                   .input(QStringLiteral("Post AR to GL up to date"),
                                          QStringLiteral("AR to GL"), text::paddedDate(proposed))
                                   .trimmed();
        if (answer.isEmpty()) {
            cancelled = true;
            return {};
        }
        QString why;
        const QDate d = typedCutOff(answer, why);
        if (d.isValid())
            return d;
        ctx.dlg.inform(why, QStringLiteral("AR to GL"), Icon::Warning);
    }
}

} // namespace

QDate typedCutOff(const QString &text, QString &why)
{
    text::DateRule cutOff;
    cutOff.timeOfDay = false;
    cutOff.shortForms = false;
    cutOff.howToType = QStringLiteral("Type the cut-off date as mm/dd/yyyy.");
    const text::DateRead typed = text::readDate(text, cutOff);
    why = typed.refusal;
    return typed.date;
}

QDate proposedCutOff(const QDate &today)
{
    return QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
}

namespace {

// The credits of unposted picked-up orders paid to another account than their warehouse's cash
// account, each with whether the ledger's company `coRef` has that account. The company goes in
// as a literal, so that the session plans the statement once.
PgConnection::Statement creditAccountsStatement(const PgConnection &c, const QString &coRef)
{
    return {QStringLiteral(
                "SELECT o.OrderRef, o.OrderID, py.GLAcctID, "
                "EXISTS (SELECT 1 FROM %1.tblGLAcct a JOIN %1.tblGLComp co ON co.CoID = a.CoID "
                "WHERE co.CoRef = %2 AND a.AcctNo = COALESCE(py.GLAcctID, '')) AS Found "
                "FROM tblOrder o JOIN tblOrderPayments py ON py.OrderID = o.OrderID "
                "JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID "
                "WHERE o.PostedARTrans = 0 AND o.PickedUp <> 0 AND (py.GLAcctID <> w.GLCashAcct "
                "OR py.GLAcctID IS NULL) ORDER BY o.OrderID, py.PaymentID")
                .arg(ledger(c), sql::text(coRef)),
            {}};
}

// The first row of creditAccountsStatement whose account the ledger lacks, 1-based; 0 when the
// ledger has every one.
int firstUnknownCreditAccount(const Recordset &rows)
{
    const int found = rows.fieldIndex(QStringLiteral("Found"));
    for (int row = 0; row < rows.RecordCount(); ++row)
        if (!rows.value(row, found).toBool())
            return row + 1;
    return 0;
}

// Shows the clerk the order of that row (firstUnknownCreditAccount) on its credit tab.
void showUnknownCreditAccount(ARToGLContext &ctx, Recordset rows, int row)
{
    rows.setAbsolutePosition(row);
    ctx.dlg.inform(QStringLiteral("Please enter valid account numbers on the Credit tab "
                                  "of Order ")
                       + rows.Fields(QStringLiteral("OrderRef")).toString()
                       + QStringLiteral(" and then restart the AR to GL Process."),
                   {}, Icon::Critical);
    if (ctx.openCreditTab)
        ctx.openCreditTab(long(rows.Fields(QStringLiteral("OrderID")).toLong()));
}

} // namespace

bool Check_Credit_Accounts(ARToGLContext &ctx)
{
    PgConnection &c = ctx.ds.connection();
    try {
        if (!ledgerInUse(c))
            return true;
        const PgConnection::Statement check = creditAccountsStatement(c, companyRef(c));
        const Recordset rows = c.queryPrepared(check.sql);
        const int unknown = firstUnknownCreditAccount(rows);
        if (unknown > 0)
            showUnknownCreditAccount(ctx, rows, unknown);
        return unknown == 0;
    } catch (const DataServerError &) {
        return false;
    }
}

namespace {

// What a run carries from step to step: its hold on the posting, the step a failure is told
// under and where the registers go.
struct ARToGLRun
{
    ARToGLContext &ctx;
    PgConnection &c;
    const QString holder;
    const QDate cutOff;
    QString step{};
    // The session that holds the posting lock: while the run's statements go through it, the
    // posting is the run's (nobody takes a flag over from a session that holds the lock).
    quint64 heldSession = c.sessionNumber();
    QString mode = ctx.reportMode ? *ctx.reportMode : QString();

    // What the run staged goes, and the flag is given back, unless another run has taken the
    // posting over since this one lost its session.
    void clear()
    {
        bool ours = true;
        try {
            ours = c.sessionNumber() == heldSession || postingStillHeld(c, holder);
        } catch (const DataServerError &e) {
            // Unknown whose the posting is now: the staged rows go as the run's own.
            qWarning("Post AR To GL: the posting's holder not read: %s", qUtf8Printable(e.display()));
        }
        if (ours)
            clearGLInterfaceQuietly(c);
    }

    // Every step begins by making sure the posting is still this run's: asked again only when
    // the session is not the one that took it.
    void held()
    {
        // The staging and posting statements are kept by the session but their rows differ
        // from run to run by orders of magnitude: each is planned for the rows it is given,
        // never with a plan made for another run's. None is compiled to machine code: the
        // planner takes the few unposted rows found through a partial index for a table's
        // worth, and on a site of years of orders compiling would cost more than the run.
        if (c.transactionDepth() > 0)
            c.executeWithNext(QStringLiteral("SELECT set_config('plan_cache_mode', "
                                             "'force_custom_plan', true), set_config('jit', "
                                             "'off', true)"));
        if (c.sessionNumber() == heldSession)
            return;
        if (!postingStillHeld(c, holder))
            throw LostHold{};
        heldSession = c.sessionNumber();
    }

    // Where a register goes: asked for the detail register; later registers go where it went,
    // to a file named again, or, when none was chosen since the program started, where the
    // clerk says.
    std::optional<RegisterOutput> chooseOutput(const QString &file, bool askAlways)
    {
        if (!askAlways && !mode.isEmpty() && mode != QLatin1String("Export"))
            return RegisterOutput{mode, {}};
        if (!ctx.chooseOutput)
            return RegisterOutput{QStringLiteral("Preview"), {}};
        return ctx.chooseOutput(file, askAlways ? QString() : mode);
    }

    bool report(const QString &file, const QString &formula, const RegisterOutput &out)
    {
        return !ctx.runReport || ctx.runReport(file, formula, out);
    }

    bool abort()
    {
        ctx.dlg.inform(QStringLiteral("Aborting the post process!"), {}, Icon::None);
        clear();
        return false;
    }

    bool finish(const QString &postedOrders)
    {
        held();
        // The orders marked posted, the staging emptied and the posting given back (held
        // has just made sure that this session has it): one round trip.
        Clear_GLInterface(c, postedOrders, true);
        ctx.dlg.inform(kCompleted, {}, Icon::Information);
        return true;
    }

    bool post(const Recordset &settingsRow);
    bool transfer(const RunSettings &settings, const Stager &stager, bool lookUp,
                  const QList<Recordset> &staged);
    std::optional<bool> postToLedger(const QList<StagedEntry> &entries, SourceKinds kinds,
                                     bool lookUp, bool printed, const Recordset &lookedUp,
                                     const QString &companyRef, const QString &postedOrders);
};

// The orders prepared, their credits' accounts checked and the lines staged; then the transfer.
bool ARToGLRun::post(const Recordset &settingsRow)
{
    const RunSettings settings = settingsOf(settingsRow);
    // The orders prepared and, with them, the check of their credits' accounts: the check
    // reads what the preparation wrote, in one round trip.
    QList<PgConnection::Statement> prepare =
        prepareOrders(settings.byConfirmedDate, settings.pending);
    if (settings.ledgerInUse)
        prepare << creditAccountsStatement(c, settings.companyRef);
    // Then, when every account is there, what nets to zero marked, the empty credits gone
    // and the orders whose sums are to be made again read, in one round trip more of the
    // same transaction.
    QList<PgConnection::Statement> tidy = zeroSumLeftovers(settings.pending);
    tidy.append(
        {QStringLiteral("DELETE FROM tblOrderPayments WHERE OrderID <> 0 AND COALESCE(Amount, 0) "
                        "= 0 AND COALESCE(Discount, 0) = 0 AND COALESCE(GLARAcct, '') IN ('', "
                        "'0') AND EXISTS (SELECT 1 FROM tblOrder o WHERE o.OrderID = "
                        "tblOrderPayments.OrderID)"),
         {}});
    tidy.append({QString::fromLatin1(kOrdersToResum), {}});
    const Stager stager{ctx.userName, ctx.today, settings.companyRef};
    const bool perWarehouse = settings.perWarehouse;
    // Everything staged, read once for the registers' question and the posting, and with
    // it what the ledger has of the lines' company, codes, accounts, grants and projects:
    // in the staging's last round trip.
    const bool lookUp = settings.ledgerInUse && settings.ledgerExists;
    const PgConnection::Statement lookUps =
        lookUp ? stagedLedgerLookups(c) : PgConnection::Statement{};
    const QList<PgConnection::Statement> reads =
        stagedEntryReads(true, lookUp ? &lookUps : nullptr);
    QList<Recordset> staged;
    // The staging emptied, and the cut-off written for the registers, with the staging's
    // first statements.
    const QList<PgConnection::Statement> emptied{
        {QStringLiteral("WITH i AS (DELETE FROM tblGLInterface), d AS (DELETE FROM "
                        "tblGLInterfaceDet), s AS (DELETE FROM tblGLInterfaceSrc) INSERT INTO "
                        "tblGLInterfaceDet (GLInterfaceID, PickUpDate) VALUES (0, $1::date)"),
         {cutOff}}};
    auto stage = [&] {
        held();
        step = QStringLiteral("Load PCost & SFee");
        stageReceivables(c, stager, cutOff, perWarehouse, settings.pending,
                         settings.glInventory ? QList<PgConnection::Statement>() : reads, &staged,
                         emptied);
        if (settings.glInventory) {
            step = QStringLiteral("Build_InventoryGL");
            Build_InventoryGL(c, stager, cutOff, perWarehouse, ctx.today);
            staged = c.queryPreparedEach(reads);
        }
    };

    Recordset credits, resum;
    int unknownAccount = 0;
    bool stagedAlready = false;
    std::optional<DataServerError> stagingFailed;
    perform(c, [&] {
        stagedAlready = false;
        stagingFailed.reset();
        held();
        // The tidying goes in the same round trip, after a savepoint that the check rolls it
        // back to, with the commit, when an account is not there.
        QList<PgConnection::Statement> all = prepare;
        if (settings.ledgerInUse)
            all.append({QStringLiteral("SAVEPOINT ") + kTidying, {}});
        QList<Recordset> rows;
        try {
            rows = c.queryPreparedEach(all + tidy);
        } catch (const DataServerError &e) {
            for (const PgConnection::Statement &st : tidy)
                if (st.sql == e.statement())
                    step = QStringLiteral("Check_Credit_Accounts");
            throw;
        }
        credits = rows.at(prepare.size() - 1);
        // From here on a failure is told under the check's step.
        step = QStringLiteral("Check_Credit_Accounts");
        unknownAccount = settings.ledgerInUse ? firstUnknownCreditAccount(credits) : 0;
        if (unknownAccount > 0) {
            c.executeWithNext(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kTidying);
            return;
        }
        resum = rows.last();
        if (!resum.eof())
            return;
        // No order to sum again: the staging goes on in this transaction, as a step of its
        // own, so that when it fails or is refused the orders stay prepared.
        try {
            perform(c, stage);
            stagedAlready = true;
        } catch (const DataServerError &e) {
            if (e.kind() == ErrorKind::Retryable)
                throw;
            stagingFailed = e;
        }
    });
    if (stagingFailed)
        throw *stagingFailed;
    if (unknownAccount > 0) {
        showUnknownCreditAccount(ctx, credits, unknownAccount);
        clear();
        return false;
    }
    if (!stagedAlready) {
        for (Recordset r = resum; !r.eof(); r.MoveNext()) {
            const long orderID = long(r.Fields(0).toLong());
            step = QStringLiteral("Update Summary Fields - ") + QString::number(orderID);
            ctx.ds.Update_Sum_OrderDet(orderID);
        }
        step = QStringLiteral("Deleting from GLInterface");
        perform(c, stage);
    }
    return transfer(settings, stager, lookUp, staged);
}

// The registers offered and the staged lines posted to the ledger, or, without one, the orders
// marked posted after the register.
bool ARToGLRun::transfer(const RunSettings &settings, const Stager &stager, bool lookUp,
                         const QList<Recordset> &staged)
{
    const QString postedOrders = QStringLiteral("UPDATE tblOrder SET PostedARTrans = 1 WHERE "
                                                "PickedUp <> 0 AND PostedARTrans = 0 AND "
                                                "PostToGLDate < %1::date")
                                     .arg(sql::date(cutOff.addDays(1)));
    SourceKinds kinds = 0;
    Recordset lookedUp;
    const QList<StagedEntry> entries = entriesOf(staged, &kinds, lookUp ? &lookedUp : nullptr);
    if (entries.isEmpty()
        && c.query(QStringLiteral("SELECT 1 FROM tblGLInterface LIMIT 1")).eof()) {
        ctx.dlg.inform(QStringLiteral("No records to transfer to GL"), {}, Icon::Information);
        return finish(postedOrders);
    }

    // A register printed takes the clerk's time: the ledger is read again after it.
    bool printed = false;
    if (ctx.dlg.askYesNo(QStringLiteral("Do you want to print the Detail Transaction Register?"))) {
        printed = true;
        const QString detail = QStringLiteral("rptARtoGLDet.rpt");
        const std::optional<RegisterOutput> out = chooseOutput(detail, true);
        if (!out)
            return abort();
        mode = out->mode;
        if (ctx.reportMode)
            *ctx.reportMode = mode;
        if (!report(detail,
                    QStringLiteral("{tblGLInterface.GLDate}<=#") + text::paddedDate(cutOff)
                        + QStringLiteral(" 23:59:59#"),
                    *out)) {
            clear();
            return false;
        }
        if (!ctx.dlg.askYesNo(QStringLiteral("Did the register print correctly?")))
            return abort();
    }

    if (settings.ledgerInUse) {
        if (const std::optional<bool> done = postToLedger(entries, kinds, lookUp, printed, lookedUp,
                                                          stager.companyRef, postedOrders))
            return *done;
    } else {
        const std::optional<RegisterOutput> out =
            chooseOutput(QStringLiteral("rptARToGL.rpt"), false);
        if (!out)
            return abort();
        if (!report(QStringLiteral("rptARToGL.rpt"), QString(), *out)) {
            clear();
            return false;
        }
        step = QStringLiteral("Updating Posted Amounts - OrderDet");
        perform(c, [&] {
            held();
            markAllPosted(c);
        });
    }
    return finish(postedOrders);
}

// The entries posted batch by batch; nothing when the run is to finish as without a ledger.
std::optional<bool> ARToGLRun::postToLedger(const QList<StagedEntry> &entries, SourceKinds kinds,
                                            bool lookUp, bool printed, const Recordset &lookedUp,
                                            const QString &companyRef, const QString &postedOrders)
{
    LedgerLookups known;
    if (lookUp && !printed) {
        knowLedgerFrom(lookedUp, known);
    } else if (lookUp) {
        QList<QList<StagedLine>> all;
        for (const StagedEntry &e : entries)
            all << e.lines;
        knowLedger(c, all, known);
    }
    const bool companyThere = known.companyRead ? known.coID > 0 : Find_GLCompany(c, companyRef);
    if (!companyThere) {
        ctx.dlg.inform(QStringLiteral("I thought you said there was a GL to Post To (No "
                                      "Comp Ref and/or GL Installed)!!!\r\n\r\nPost AR "
                                      "to GL Aborted!"),
                       {}, Icon::Warning);
        clear();
        return false;
    }
    step = QStringLiteral("Posting");
    const Poster poster{ctx.userName, ctx.machine, ctx.now};
    // Entries post in batches, one transaction each: the batch's lines are read, written
    // to the ledger and their sources marked with a few statements, whatever its size. An entry the ledger
    // refuses stops the run; the entries before it stay posted.
    constexpr qsizetype kBatch = 200;
    bool finished = false;
    for (qsizetype at = 0; at < entries.size(); at += kBatch) {
        const QList<StagedEntry> batch = entries.mid(at, kBatch);
        QList<QList<StagedLine>> lines;
        for (const StagedEntry &e : batch)
            lines << e.lines;
        QString reason;
        const bool posted = wholeOnRetry([&] {
            held();
            LedgerLookups checked = known;
            // The ledger's lines written and their sources marked in one round trip,
            // outside a transaction, so that it runs as one with its commit. The write's
            // values are the batch's rows as a whole, which tell its plan nothing: it is
            // planned once a session, not once a batch; the marking for the rows it has.
            QList<PgConnection::Statement> write{planCache("force_generic_plan")};
            const qsizetype done = postEntries(c, lines, reason, poster, checked, &write);
            write.append(planCache("force_custom_plan"));
            const bool all = done == batch.size();
            const bool last = all && at + kBatch >= entries.size();
            // After the last batch, the run's end goes with it: the orders marked
            // posted, the staging emptied and the posting given back.
            markBatchPosted(c, batch.mid(0, done), kinds, write, last,
                            last ? clearGLInterfaceSteps(postedOrders, true)
                                 : QList<PgConnection::Statement>());
            finished = last;
            return all;
        });
        if (!posted) {
            ctx.dlg.inform(QStringLiteral("Post AR to GL Failed because ") + reason
                               + QStringLiteral("\r\nNO RECORDS WERE PROCESSED!"),
                           {}, Icon::Critical);
            if (ctx.dlg.askYesNo(QStringLiteral("Do you want to print a report of GL "
                                                "transactions that should have posted?")))
                if (const std::optional<RegisterOutput> out =
                        chooseOutput(QStringLiteral("rptARToGL.rpt"), false))
                    report(QStringLiteral("rptARToGL.rpt"), QString(), *out);
            clear();
            return false;
        }
    }
    if (finished) {
        ctx.dlg.inform(kCompleted, {}, Icon::Information);
        return true;
    }
    return std::nullopt;
}

} // namespace

bool PostARToGL(ARToGLContext &ctx)
{
    PgConnection &c = ctx.ds.connection();
    // A run cut off with its workstation (killed, or its session lost) keeps nobody waiting; one
    // that is still connected is waited for.
    const PostingGate gate = postingGate(c);
    if (!gate.cleared.isEmpty())
        ctx.dlg.inform(gate.clearedText(), {}, Icon::Information);
    if (gate.busy) {
        ctx.dlg.inform(kBusy, {}, Icon::Warning);
        return false;
    }
    if (!ctx.dlg.askYesNo(QStringLiteral("Do you want to Post AR To GL?")))
        return true;
    bool cancelled = false;
    const QDate cutOff = askCutOff(ctx, cancelled);
    if (cancelled)
        return true;
    const QString holder = ctx.userName + QStringLiteral(" on ") + ctx.machine;
    // The run's settings come with the flag.
    QList<Recordset> read;
    bool taken = false;
    try {
        taken = takePostingFlag(c, holder, {settingsStatement(c)}, read);
    } catch (const DataServerError &e) {
        showError(ctx.dlg, e);
        return false;
    }
    if (!taken) {
        const QString other = postingFlagHolder(c);
        ctx.dlg.inform(other.isEmpty() ? kBusy
                                       : kBusy + QStringLiteral("\n(") + other + QLatin1Char(')'),
                       {}, Icon::Warning);
        return false;
    }

    ARToGLRun run{ctx, c, holder, cutOff};
    try {
        return run.post(read.first());
    } catch (const LostHold &) {
        ctx.dlg.inform(QStringLiteral("This AR to GL run lost its connection to the server and "
                                      "another workstation has taken the posting over since. "
                                      "What this run posted stays posted; run AR to GL again "
                                      "for the rest."),
                       run.step, Icon::Warning);
        return false;
    } catch (const DataServerError &e) {
        run.clear();
        showError(ctx.dlg, e, Icon::None, run.step);
        return false;
    }
}

} // namespace quiv::gl
