/*
 * Carries out four desk commands: printing receipt documents and marking them printed, signing an
 * agency in by card, setting the transaction close and end dates, and charging a membership fee to
 * a list of agencies. Clock, connection, printing and permissions come from the BatchServices
 * passed in; the code keeps no state between calls. Questions to the user come before the
 * transaction that writes, so what was read earlier is narrowed, checked again or guarded by a
 * conflict clause at the moment of writing. The first three tell the user the outcome through
 * dialogs, while the fee run refuses by throwing. The dates set by one command decide whether the
 * fee run may date its orders today.
 */
#include "desk/batch/ActionCommands.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SettingsLock.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/batch/BatchQueries.h"
#include "desk/batch/OrderRunQueries.h"
#include "desk/common/Access.h"
#include "desk/common/Lookups.h"
#include "desk/common/SaveSettings.h"
#include "desk/lists/SearchLogic.h"
#include "desk/shell/FormRegistry.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <cmath>
#include <optional>

namespace quiv::desk::batch {
namespace {

using Icon = Dialogs::Icon;

// Shared by the commands here, so their reads and the writes inside perform go through the same
// connection.
PgConnection &conn(const BatchServices &s) { return s.common().dataServer().connection(); }

// ---- Print runs

struct Document
{
    const char *name;
    const char *report;
    // Column of tblLog that is 0 while the document is unprinted. It goes into SQL text and into
    // the report's filter by substitution, so it must stay a fixed name from documentOf and never
    // come from input.
    const char *flag;
    const char *question;
};

// The switch has no default, so a compiler can warn when a new kind lacks a case; DonorReceipt,
// and any value without a case, takes the return after it.
Document documentOf(ReceiptDocument kind)
{
    switch (kind) {
    case ReceiptDocument::Notice:
        return {"Notices", "rptDonorReceiptNotice.rpt", "PrintedNotice",
                "Did Notices print correctly ?"};
    case ReceiptDocument::BlueReceipt:
        return {"SH Blue Receipts", "rptSHBlueReceipt.rpt", "PrintedSHBlue",
                "Did Receipts print correctly ?"};
    case ReceiptDocument::DonorReceipt:
        break;
    }
    return {"Receipts", "rptDonorReceipt.rpt", "PrintedReceipt", "Did Receipts print correctly ?"};
}

// ---- Sign-in

struct Card
{
    long agencyID = 0;
    // Kept as text, because sign-in rows are looked up by the exact characters; "0012" and "12"
    // are different cards.
    QString card;
};

// Exact match on ID1. When several contacts carry the same value, the lowest ContactID decides the
// agency; nullopt lets the caller try the next kind of lookup.
std::optional<Card> contactCard(PgConnection &c, const QString &answer)
{
    const Recordset r = c.query(QStringLiteral("SELECT AgencyID, ID1 FROM tblAgencyContact "
                                               "WHERE ID1 = $1 ORDER BY ContactID LIMIT 1"),
                                {answer});
    if (r.eof())
        return std::nullopt;
    return Card{long(r.Fields(0).toLong()), r.Fields(1).toString()};
}

// The same lookup over the agencies' own CARD entries; if two agencies share a number, the lowest
// AgencyID wins.
std::optional<Card> agencyCard(PgConnection &c, const QString &answer)
{
    const Recordset r = c.query(QStringLiteral("SELECT AgencyID, AgencyAltID FROM tblAgencyAlt "
                                               "WHERE AgencyAltTypeID = 'CARD' AND AgencyAltID = $1 "
                                               "ORDER BY AgencyID LIMIT 1"),
                                {answer});
    if (r.eof())
        return std::nullopt;
    return Card{long(r.Fields(0).toLong()), r.Fields(1).toString()};
}

// The order is by text, so "10" comes before "9". Agency_SignIn numbers its choices by position in
// this list.
QStringList cardsOf(PgConnection &c, long agencyID)
{
    QStringList out;
    for (Recordset r = c.query(QStringLiteral("SELECT tblAgencyAlt.AgencyAltID FROM tblAgency "
                                              "JOIN tblAgencyAlt ON tblAgencyAlt.AgencyID = "
                                              "tblAgency.AgencyID WHERE tblAgencyAlt."
                                              "AgencyAltTypeID = 'CARD' AND tblAgency.AgencyID = $1 "
                                              "ORDER BY tblAgencyAlt.AgencyAltID"),
                               {qint64(agencyID)});
         !r.eof(); r.MoveNext())
        out.append(r.Fields(0).toString());
    return out;
}

// Used both when the agency has no card and when the number picked from the list is not one of
// those offered.
const QString kNoCard = QStringLiteral("Could not find a match on Card Number or the Agency has "
                                       "no Card Numbers assigned!");

// Does nothing when the form is not registered. The caller has stored the sign-in by then, so the
// missing window costs no data.
void Show_AgencySignIn(const common::Services &c, long agencyID)
{
    if (!c.forms || !c.forms->has(QStringLiteral("frmAgencySignIn")))
        return;
    FormRegistry &forms = *c.forms;
    OpenRequest r;
    r.selected = Variant(qint64(agencyID));
    forms.openModal(QStringLiteral("frmAgencySignIn"), r);
}

// ---- Period dates

const QString kPeriodTitle = QStringLiteral("Transaction Close/End Date");

// A date typed twice: nullopt when the dialogue ends.
std::optional<QDate> dateTwice(Dialogs &dlg, const QString &prompt, const QString &again,
                               const QString &mismatch, QDate proposed)
{
    // Each pass asks for both entries again. Only an empty entry or an unreadable second entry
    // ends the dialogue without a date.
    for (;;) {
        const QString first = dlg.input(prompt, kPeriodTitle, text::usDate(proposed));
        if (first.trimmed().isEmpty())
            return std::nullopt;
        const QDate d = lists::SearchLogic::parseDate(first.trimmed());
        if (!d.isValid()) {
            dlg.inform(QStringLiteral("Please enter a valid date!"), {}, Icon::Information);
            continue;
        }
        // A readable first entry becomes the next proposal: after 31 March and then 1 April, the
        // mismatch is told and the first prompt comes back offering 31 March.
        proposed = d;
        const QString second = dlg.input(again, kPeriodTitle);
        if (second.trimmed().isEmpty())
            return std::nullopt;
        const QDate d2 = lists::SearchLogic::parseDate(second.trimmed());
        // An unreadable second entry ends the dialogue, whereas a readable but different one
        // starts it over.
        if (!d2.isValid()) {
            dlg.inform(mismatch, {}, Icon::None);
            return std::nullopt;
        }
        if (d2 != d) {
            dlg.inform(mismatch, {}, Icon::Information);
            continue;
        }
        return d;
    }
}

// Any row of tblLogPhyInv that joins to a warehouse counts as a count in progress. One name is
// enough for the message; with several counts running, which one is named is not fixed.
std::optional<QString> countInProgress(PgConnection &c)
{
    const Recordset r = c.query(QStringLiteral(
        "SELECT WarehouseName FROM tblLogPhyInv INNER JOIN tblWarehouse "
        "ON tblLogPhyInv.WarehouseID = tblWarehouse.WarehouseID LIMIT 1"));
    if (r.eof())
        return std::nullopt;
    return r.Fields(0).toString();
}

// ---- Membership fees

[[noreturn]] void refuseFee(const QString &why)
{
    // Thrown inside the fee run's transaction, this also undoes the orders written so far. Being
    // noreturn, it lets each check stand as a plain if, with the code below relying on the
    // condition.
    throw DataServerError(err::InvalidProcedureCall, QStringLiteral("Apply_MembershipFee"), why);
}

// The next "MF" number when order references are typed by hand: one more than the greatest
// number after "MF"; taken under a lock held to the end of the run's transaction, so two
// clerks never get the same one.
qint64 nextMfNumber(PgConnection &c)
{
    // The schema name is part of the lock key, so installations in separate schemas of one
    // database do not normally wait for each other. The lock must be taken before the maximum is
    // read, otherwise two runs could read the same one.
    c.execute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(current_schema() || "
                             "':MFOrderRef'))"));
    // The pattern admits only digits after MF, in either case, so the cast never meets letters,
    // and numeric takes digit strings too long for an integer. With MF9, mf12 and MFA3 stored the
    // result is 13; with no match it is 1.
    return c.query(QStringLiteral("SELECT COALESCE(MAX(CAST(substr(OrderRef, 3) AS numeric)), 0) "
                                  "+ 1 FROM tblOrder WHERE OrderRef ~* '^MF[0-9]+$'"))
        .Fields(0)
        .toLong();
}

} // namespace

// ---- Print runs

void Print_ReceiptDocuments(const BatchServices &s, ReceiptDocument kind)
{
    const common::Services &c = s.common();
    const Document d = documentOf(kind);
    const QString flag = QLatin1String(d.flag);
    // Called twice: once to see whether there is anything to ask about, and again after the
    // answer, since the question may stay open for a long time.
    const auto dueNow = [&] {
        QList<qint64> due;
        for (Recordset r = conn(s).query(
                 QStringLiteral("SELECT LogID FROM tblLog WHERE %1 = 0 ORDER BY LogID").arg(flag));
             !r.eof(); r.MoveNext())
            due.append(r.Fields(0).toLong());
        return due;
    };
    // Nothing waits to be printed: no page of "No records." and no question whether it printed.
    const auto nothingToPrint = [&] {
        c.dlg().inform(QStringLiteral("There are no %1 to print.").arg(QLatin1String(d.name)), {},
                       Icon::Information);
    };
    if (dueNow().isEmpty())
        return nothingToPrint();
    if (!c.dlg().askYesNo(QStringLiteral("Receipts cannot be made during printing of ")
                          + QLatin1String(d.name)
                          + QStringLiteral(".  Are all receivers out of the receiving program ?")))
        return;
    // What the report prints is what is marked afterwards: receipts written meanwhile wait for
    // the next run.
    const QList<qint64> due = dueNow();
    // Another run may have printed and marked the same receipts while the question was open.
    if (due.isEmpty())
        return nothingToPrint();
    // The report selects by the flag, not by the key list. Because the keys were read first, a
    // receipt added in between stays unmarked and is due again, rather than being marked without
    // having been printed.
    if (!s.print(QLatin1String(d.report), QStringLiteral("{tblLog.%1} = False").arg(flag)))
        return;
    // Answering No leaves the flags at 0, so the same documents are due at the next run.
    if (!c.dlg().askYesNo(QLatin1String(d.question)))
        return;
    perform(conn(s), [&] {
        // A column name cannot be a bound parameter, hence the substitution; for notices it reads
        // SET PrintedNotice = 1, PrintFlag = 1 WHERE PrintedNotice = 0. The keys limit the update
        // to the rows read before printing, and the flag test passes over rows marked meanwhile.
        conn(s).execute(QStringLiteral("UPDATE tblLog SET %1 = 1, PrintFlag = 1 WHERE %1 = 0 "
                                       "AND LogID = ANY (CAST($1 AS integer[]))")
                            .arg(flag),
                        {queries::keyArray(due)});
    });
}

// ---- Agency sign-in

void Agency_SignIn(const BatchServices &s)
{
    const common::Services &c = s.common();
    Dialogs &dlg = c.dlg();
    const QString title = QStringLiteral("Agency Sign In");
    const QString answer =
        dlg.input(QStringLiteral("Enter the Card Number or Agency Ref to Sign In."), title).trimmed();
    if (answer.isEmpty())
        return;
    // The order decides ties: text that is both a contact's ID1 and an agency's card signs in the
    // contact's agency. Only when neither matches is the answer taken as an agency reference.
    std::optional<Card> found = contactCard(conn(s), answer);
    if (!found)
        found = agencyCard(conn(s), answer);
    if (!found) {
        long agency = 0;
        // On success this fills in the agency's key; on false the command ends with no message of
        // its own.
        if (!common::Find_Agency(c, answer, agency))
            return;
        const QStringList cards = cardsOf(conn(s), agency);
        if (cards.isEmpty()) {
            dlg.inform(kNoCard, {}, Icon::Warning);
            return;
        }
        if (cards.size() == 1) {
            // The conversion is only a test. The card goes on as text, so leading zeros survive.
            bool numeric = false;
            cards.first().toDouble(&numeric);
            if (!numeric) {
                dlg.inform(QStringLiteral("Expecting card number to be a number!"), {},
                           Icon::Information);
                return;
            }
            found = Card{agency, cards.first()};
        } else {
            QString choice;
            // Numbered from 1 for the user, while the list counts from 0.
            for (qsizetype i = 0; i < cards.size(); ++i)
                choice += QString::number(i + 1) + QStringLiteral(") ") + cards[i]
                          + QStringLiteral("\r\n");
            const QString picked =
                dlg.input(QStringLiteral("Select a Card Number:\r\n") + choice, title).trimmed();
            bool ok = false;
            const int n = picked.toInt(&ok);
            // With three cards, "2" takes cards[1], while "0", "4", letters or an empty answer are
            // refused with the no-card message.
            if (!ok || n < 1 || n > cards.size()) {
                dlg.inform(kNoCard, {}, Icon::Warning);
                return;
            }
            found = Card{agency, cards[n - 1]};
        }
    }
    // The card is passed on as read from the database, not as typed.
    Check_AgencySignIn(s, found->agencyID, found->card);
}

// The sign-in window opens whether the row was written now or already existed; only a refusal or a
// failed write keeps it shut.
void Check_AgencySignIn(const BatchServices &s, long agencyID, const QString &card)
{
    const common::Services &c = s.common();
    PgConnection &db = conn(s);
    const QDateTime now = s.currentTime();
    // Today starts at midnight by the service's clock, so a sign-in late yesterday does not count,
    // and the same agency with another card is a separate sign-in.
    const bool signedIn =
        !db.query(QStringLiteral("SELECT 1 FROM tblAgencySignIn WHERE AgencyID = $1 AND "
                                 "AgencyAltID = $2 AND SignInDate >= $3 LIMIT 1"),
                  {qint64(agencyID), card, Variant(now.date().startOfDay())})
             .eof();
    bool inserted = false;
    if (!signedIn) {
        const Recordset a = db.query(
            QStringLiteral("SELECT COALESCE(Suspended, 0) <> 0 OR COALESCE(Inactive, 0) <> 0 "
                           "FROM tblAgency WHERE AgencyID = $1"),
            {qint64(agencyID)});
        // An agency with no row is refused like a suspended one. Nulls in either column count as
        // not set. The test is made only before a new sign-in, not when today's row exists.
        if (a.eof() || a.Fields(0).toBool()) {
            c.dlg().inform(QStringLiteral("Agency is Suspended or Inactive. Cannot Sign in!"), {},
                           Icon::Warning);
            return;
        }
        // One row per agency, card and day, whoever signs it in at the same moment.
        inserted = perform(db, [&] {
            // With ON CONFLICT DO NOTHING a duplicate raises no error but affects 0 rows, so
            // comparing with 1 tells who really signed in.
            return db.execute(QStringLiteral("INSERT INTO tblAgencySignIn (AgencyID, AgencyAltID, "
                                             "SignInDate) VALUES ($1, $2, $3) "
                                             "ON CONFLICT DO NOTHING"),
                              {qint64(agencyID), card, Variant(now)})
                   == 1;
        });
    }
    // Reached by two routes: the row was found above, or another desk inserted it between that
    // query and this insert.
    if (!inserted)
        c.dlg().inform(QStringLiteral("Agency already signed in!"), {}, Icon::None);
    Show_AgencySignIn(c, agencyID);
}

// ---- Transaction period

void Set_TransactionDates(const BatchServices &s)
{
    const common::Services &c = s.common();
    Dialogs &dlg = c.dlg();
    if (!s.permitted(QStringLiteral("mnuActionsSetClose")))
        return;
    PgConnection &db = conn(s);
    const Recordset fb = queries::settings(db);
    // Without a settings row there are no dates to show or change.
    if (fb.eof())
        return;
    // These values serve the prompts, the proposal and the comparison only; the audit row takes
    // its own reading inside the transaction, as these may be out of date by then.
    const Variant storedClose = fb.Fields(QStringLiteral("TransCloseDate"));
    const Variant storedEnd = fb.Fields(QStringLiteral("TransEndDate"));
    if (!dlg.askYesNoDefaultNo(QStringLiteral("The current Orvindale Close date is ")
                               + text::usDate(storedClose.toDate())
                               + QStringLiteral(" and the End date is ")
                               + text::usDate(storedEnd.toDate())
                               + QStringLiteral("\r\n\r\nDo you want to set new Transaction "
                                                "Close/End Dates?")))
        return;
    const QDate today = s.currentTime().date();
    const QDate first(today.year(), today.month(), 1);
    // On 15 May a stored close of 31 March is before 30 April, so 30 April is proposed; a stored
    // close of 30 April, or none, leads to 1 May.
    const bool olderThanLastMonth =
        !storedClose.isNull() && storedClose.toDate().date() < first.addDays(-1);
    const std::optional<QDate> close =
        dateTwice(dlg, QStringLiteral("Enter the Transaction Close date:"),
                  QStringLiteral("Re-Enter the Transaction Close date:"),
                  QStringLiteral("Please enter the same Transaction Close date!"),
                  olderThanLastMonth ? first.addDays(-1) : first);
    if (!close)
        return;
    const bool openOrders =
        !db.query(QStringLiteral("SELECT 1 FROM tblOrder WHERE PickedUp = 0 AND PickUpDate <= $1 "
                                 "LIMIT 1"),
                  {Variant(close->startOfDay())})
             .eof();
    // Open orders are a warning that the user may override, unlike a physical inventory count,
    // which stops the command.
    if (openOrders
        && !dlg.askYesNoDefaultNo(
            QStringLiteral("ATTENTION! \r\n\r\nThere are open orders with pickup dates that are "
                           "less than or equal to ")
                + text::usDate(*close)
                + QStringLiteral(" and they are not confirmed. Please check the pickup dates for "
                                 "these orders and select Yes ONLY IF THE DATES ARE CORRECT! "),
            kPeriodTitle))
        return;
    const auto countMessage = [&](const QString &warehouse) {
        dlg.inform(QStringLiteral("There is a Physical Inventory in process at the ") + warehouse
                       + QStringLiteral(". Please update or clear this physical inventory and "
                                        "then set the close date."),
                   kPeriodTitle, Icon::None);
    };
    // Checked here to spare the user the remaining questions; the check inside the transaction is
    // the one that decides.
    if (const auto warehouse = countInProgress(db)) {
        countMessage(*warehouse);
        return;
    }
    // The proposal is 90 days on: a close of 30 April suggests 29 July.
    const std::optional<QDate> end =
        dateTwice(dlg, QStringLiteral("Enter the Transactions End date:"),
                  QStringLiteral("Re-Enter the Transactions End date:"),
                  QStringLiteral("Please enter the same Transactions End date!"),
                  close->addDays(90));
    if (!end)
        return;
    // The close day itself is already shut and the end day still open, as Apply_MembershipFee
    // tests them, so equal dates would leave no open day.
    if (*end <= *close) {
        dlg.inform(QStringLiteral("The End date cannot be less than or equal to the Close date!"),
                   {}, Icon::None);
        return;
    }
    // Compares the day alone, ignoring a stored time. A null never matches, so filling in a
    // missing date always counts as a change.
    const auto same = [](const Variant &stored, const QDate &d) {
        return !stored.isNull() && stored.toDate().date() == d;
    };
    if (same(storedClose, *close) && same(storedEnd, *end)) {
        dlg.inform(QStringLiteral("The dates are the same. No action taken."), {},
                   Icon::Information);
        return;
    }
    // The dates and their audit row together, from the dates stored at this moment; a count
    // started meanwhile still blocks it.
    const std::optional<QString> started = perform(db, [&]() -> std::optional<QString> {
        // The saves writing now finish first, and those after read the new dates.
        lockSettingsAlone(db);
        // Read again under a row lock, so that the audit records the dates being replaced even if
        // someone changed them during the dialogue.
        const Recordset was = db.query(QStringLiteral(
            "SELECT TransCloseDate, TransEndDate FROM tblFoodBank ORDER BY FoodBankID FOR UPDATE"));
        // Returned before anything is written, so the transaction ends without a change. The
        // message waits until perform has returned, as a dialog here would hold the locks while it
        // stays open.
        if (const auto warehouse = countInProgress(db))
            return warehouse;
        // There is no WHERE clause: each row of the table gets the same dates, while the audit
        // takes the old ones from the lowest FoodBankID.
        db.execute(QStringLiteral("UPDATE tblFoodbank SET TransCloseDate = $1, TransEndDate = $2"),
                   {Variant(close->startOfDay()), Variant(end->startOfDay())});
        // Drops the time of day but keeps a null as null, so the audit shows that no date was set.
        const auto day = [](const Variant &v) {
            return v.isNull() ? Variant::null() : Variant(v.toDate().date().startOfDay());
        };
        db.execute(QStringLiteral("INSERT INTO tblFoodbankAudit (TransactionDate, Comment, "
                                  "TransCloseDate, TransEndDate) VALUES ($1, $2, $3, $4)"),
                   {Variant(s.currentTime()),
                    QStringLiteral("The Orvindale Close/End dates before ") + c.userName
                        + QStringLiteral(" set them were:"),
                    was.eof() ? Variant::null() : day(was.Fields(0)),
                    was.eof() ? Variant::null() : day(was.Fields(1))});
        return std::nullopt;
    });
    if (started) {
        countMessage(*started);
        return;
    }
    // Optional, and called only after the transaction, when the new dates can be read.
    if (s.reloadSettings)
        s.reloadSettings();
    // The message quotes the dates as stored, not as typed.
    const Recordset now = queries::settings(db);
    dlg.inform(QStringLiteral("Orvindale Transaction Close/End dates set to ")
                   + text::usDate(now.Fields(QStringLiteral("TransCloseDate")).toDate())
                   + QStringLiteral(" and ")
                   + text::usDate(now.Fields(QStringLiteral("TransEndDate")).toDate())
                   + QStringLiteral(" respectively "),
               {}, Icon::Information);
}

// ---- Membership fees

int Apply_MembershipFee(const BatchServices &s, const QList<long> &agencies, double fee)
{
    const common::Services &c = s.common();
    // Charging agencies is an action of the Actions menu's: its right is checked here, where
    // the orders are written, whichever window asked. The refusal is the run's one message.
    const bool allowed = s.checkPermission
                             ? s.checkPermission(kMembershipFeeRight)
                             : common::Check_Permission(c, kMembershipFeeRight, false);
    // The refusals from here to the period check come before any number is drawn or the pointer
    // changed, so they leave nothing to undo.
    if (!allowed)
        refuseFee(QStringLiteral("You do not have permission to access this function! "
                                 "Membership Fee Not Applied!"));
    // A fee that is no number would be charged as NaN, whoever passed it: refused as the menu
    // command refuses a typed one.
    if (!std::isfinite(fee))
        refuseFee(QStringLiteral("Fee must be numeric, Membership Fee Not Applied!"));
    PgConnection &db = conn(s);
    // To the cent, halves away from zero; a negative fee is charged as it stands.
    const double amount = std::round(fee * 100.0) / 100.0;
    const Recordset charge = db.query(QStringLiteral("SELECT MiscChargeID, MiscChargeRef FROM "
                                                     "tblMiscCharge WHERE MiscChargeRef = 'MEMFEE'"));
    // The charge must be set up beforehand under this reference; its key goes on the misc line of
    // each order.
    if (charge.eof())
        refuseFee(QStringLiteral("There is no misc charge \"MEMFEE\"."));
    const Variant chargeID = charge.Fields(0);
    const QDateTime now = s.currentTime();
    // The orders are dated today: the open period, read afresh, must hold today, and the run's
    // transaction holds it (a period closed while the run draws its numbers refuses it).
    common::SaveSettings period({QStringLiteral("TransCloseDate"), QStringLiteral("TransEndDate")});
    // The object remembers what it read; hold later compares within the transaction and throws if
    // the dates have changed.
    period.read(db);
    const Variant close = period.value(QStringLiteral("TransCloseDate"));
    const Variant end = period.value(QStringLiteral("TransEndDate"));
    // With a close of 30 April and an end of 29 July, 30 April is shut, 1 May to 29 July is open
    // and 30 July is shut. A null date sets no limit on its side.
    const bool closed = (!close.isNull() && now.date() <= close.toDate().date())
                        || (!end.isNull() && now.date() > end.toDate().date());
    // The override passes over this test only; the dates are still held against change during the
    // run.
    if (closed && !s.transDatesOverride)
        refuseFee(QStringLiteral("Today is outside the open transaction period (")
                  + text::usDate(close.toDate()) + QStringLiteral(" to ")
                  + text::usDate(end.toDate()) + QStringLiteral("), Membership Fee Not Applied!"));
    // Comes after the checks, so an empty list is still refused without the right or outside the
    // period. It also keeps an empty IN () out of the SQL below.
    if (agencies.isEmpty())
        return 0;
    clsDataServer &data = c.dataServer();
    c.setPointer(true);
    try {
        // The order numbers first, each taken by a statement of its own: the counter every
        // clerk draws from is never held by the run's transaction. A run that fails leaves
        // their numbers unused.
        QStringList drawn;
        // One number per list entry, so drawn[i] belongs to agencies[i] in the loop below.
        for (qsizetype i = 0; i < agencies.size(); ++i) {
            Variant ref;
            if (!data.Get_NewRef(QStringLiteral("ORDER"), ref))
                refuseFee(QStringLiteral("No new order reference."));
            drawn << ref.toString().trimmed();
        }
        QStringList keys;
        // The keys are integers, so their joined digits can stand directly in the IN lists.
        for (const long agency : agencies)
            keys << QString::number(agency);
        const QString keyList = keys.join(QLatin1Char(','));
        // The whole run or nothing: a failure at any agency charges none of them, so the clerk
        // can run it again without charging an agency twice.
        perform(db, [&] {
            try {
                period.hold(db);
            } catch (const common::SettingsChanged &changed) {
                // Turned into the run's own error, so the caller gets one kind of refusal, and
                // throwing it abandons the transaction.
                refuseFee(changed.text + QStringLiteral(" Membership Fee Not Applied!"));
            }
            // The agencies and their parents, whose balances the fees change, in key order
            // as every writer locks them.
            db.query(QStringLiteral("SELECT AgencyID FROM tblAgency WHERE AgencyID IN (%1) OR "
                                    "AgencyID IN (SELECT ParentAgencyID FROM tblAgency WHERE "
                                    "AgencyID IN (%1)) ORDER BY AgencyID FOR NO KEY UPDATE")
                         .arg(keyList));
            // Filled on first need and then counted up here. If the greatest stored number is 41,
            // three agencies get MF42, MF43 and MF44; the lock from nextMfNumber keeps other runs
            // from taking them.
            std::optional<qint64> handNumber;
            // An agency listed twice gets two orders, as entries are not compared.
            for (qsizetype i = 0; i < agencies.size(); ++i) {
                bool numeric = false;
                const double value = drawn[i].toDouble(&numeric);
                QString number = drawn[i];
                // Blank, zero or non-numeric text means the counter gave no usable number. A
                // numeric one keeps its text, so "01234" becomes MF01234.
                if (!numeric || value == 0) {
                    handNumber = handNumber ? *handNumber + 1 : nextMfNumber(db);
                    number = QString::number(*handNumber);
                }
                const QString orderRef = QStringLiteral("MF") + number;
                // The order is written as already picked up, with its stages dated now and signed
                // by the user, so Set_TransactionDates does not count it among open orders. The
                // agency is billed itself, and the fee stands as both balance and misc total. The
                // returned key ties the misc line to it.
                const qint64 orderID =
                    db.query(QStringLiteral(
                                 "INSERT INTO tblOrder (OrderRef, EnteredBy, EnteredDate, "
                                 "WarehouseID, AgencyID, ContactName, PickedUp, PickUpDate, Void, "
                                 "Complete, BillToAgencyID, Balance, InvoiceDue, DiscountDue, "
                                 "DiscAmount, PostedARTrans, ShipViaID, SumMiscCost, PostToGLDate, "
                                 "ReviewedDate, ReleasedDate, PickedCompleteDate, ConfirmedDate, "
                                 "SelectedDate, DeliveredPUDate, ReviewedBy, ReleasedBy, "
                                 "PickedCompleteBy, ConfirmedBy, SelectedBy, DeliveredPUBy, "
                                 "EntryComplete, OrderType) VALUES ($1, $2, $3, $4, $5, "
                                 "'Membership Fee', 1, $3, 0, 0, $5, $6, $3, $3, 0, 0, "
                                 "'**NONE**', $6, $3, $3, $3, $3, $3, $3, $7, $2, $2, $2, $2, "
                                 "$2, $2, 1, 'Order') RETURNING OrderID"),
                             {orderRef, c.userName, Variant(now), qint64(c.warehouseID),
                              qint64(agencies[i]), amount, Variant(now.date().startOfDay())})
                        .Fields(0)
                        .toLong();
                // Not posted yet: the fee reaches the ledger with the next AR to GL run.
                db.execute(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID, "
                                          "MiscChargeID, Quantity, MiscRate, MiscCost, "
                                          "OrderMiscRef, NetForFC, PostedMiscCost) VALUES "
                                          "($1, $2, $3, 1, $4, $4, $5, 0, 0)"),
                           {orderID, qint64(data.Get_OrderLines(orderID) + 1), chargeID, amount,
                            orderRef});
                // The order's balance and its agency's follow the fee.
                if (!data.Update_Sum_OrderMisc(long(orderID)))
                    refuseFee(QStringLiteral("The fee of order %1 could not be summed.")
                                  .arg(orderRef));
            }
        });
    } catch (...) {
        // The pointer is put back for failures while drawing numbers as well as in the
        // transaction, and the error goes on to the caller unchanged.
        c.setPointer(false);
        throw;
    }
    c.setPointer(false);
    // Any failure has thrown by now, so the length of the list is the number of orders written.
    return int(agencies.size());
}

} // namespace quiv::desk::batch
