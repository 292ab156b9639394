/*
 * Does the database work that belongs to a user's sign-in: it names the sessions, clears the
 * user's leftover record locks and empty placements, and writes follow-up reminders for site
 * visits and agency pickups. identifySession() gives the sessions the name by which
 * clearOwnRecordLocks() on another workstation recognises a running client, so both build it with
 * the same helpers. The two reminder jobs each work in one transaction, report a database error in
 * a dialog and return normally; the other jobs let it pass to the caller. The user, the clock and
 * the connections come from the shared Services value.
 */
#include "desk/shell/SignInJobs.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/ReceiptLineUpkeep.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quiv::desk {
namespace {

const QString kSessionPrefix = QStringLiteral("quivdesk ");
constexpr int kSessionNameMax = 63; // the server keeps no more of a session's name

// Marks the agencies whose visit falls due and hands them back, in one statement: a second
// sign-in of the same user waits for the first and then finds them marked. The mark is compared
// at its own precision, or a visit time with fractions of a second would never count as sent.
const char *const kMarkDueAgencies = R"sql(
UPDATE tblAgency SET DateMonitoredSent = NextMonitored
WHERE AssignedTo = $1 AND NextMonitored <= $2
  AND (DateMonitoredSent IS NULL OR DateMonitoredSent <> NextMonitored::timestamp(0))
RETURNING AgencyID, AgencyName, Addr1, City, State, Zip, Phone, FaxNumber, Contact,
          NextMonitored, LastMonitored, AssignedTo)sql";

// Takes all reminders as one JSON array, so a single statement writes them however many there are.
// The ordinality column keeps the array's order for the insert.
const char *const kInsertVisitReminders = R"sql(
INSERT INTO tblFollowUp (AgencyID, TransDate, ActionID, Synopsis, RealDate, Comment,
                         FollowUpUser, Completed, SolicitorID, CCTo, UserID)
SELECT r.AgencyID, $2::timestamp, 'Visit', r.Synopsis, $3::timestamp, r.Comment,
       r.FollowUpUser, 0, 0, '', r.FollowUpUser
FROM ROWS FROM (json_to_recordset($1::json)
                AS (AgencyID integer, Synopsis text, Comment text, FollowUpUser text))
     WITH ORDINALITY AS r(AgencyID, Synopsis, Comment, FollowUpUser, n)
ORDER BY r.n)sql";

// The review weekday's claim: one statement, so two workstations cannot both take it.
const char *const kClaimPickupReview = R"sql(
UPDATE tblFoodBank SET agencyPickupBeingReviewed = 1
WHERE agencyPickupBeingReviewed = 0 AND agencyPickupReviewDay = $1
  AND agencyPickupLastReviewed < $2
RETURNING 1)sql";

// The three findings of the last seven days ($1: the window's first day), zero-pound entries
// first, then too few entries, then none, each as one "Call" reminder. The entering agency of a
// portal entry is the one whose reference follows the portal's eight-character prefix.
const char *const kInsertPickupReminders = R"sql(
WITH entries AS (
  SELECT l.*, a.AgencyID AS EnteringAgencyID
  FROM tblLog l
  JOIN tblAgency a ON length(l.EnteredBy) > 8 AND a.AgencyRef = substr(l.EnteredBy, 9)::citext
),
findings AS (
  SELECT 1 AS Kind, x.AgencyID, x.DonorID, 'Entries with zero pounds' AS Synopsis,
         'The Agency entered a pre-receipt with zero total pounds usually indicating there was '
         'no product to pickup for donor ' || COALESCE(d.DonorRef, '') || '.' AS Comment
  FROM entries e
  JOIN tblAgencyXDonor x ON x.DonorID = e.DonorID AND x.AgencyID = e.EnteringAgencyID
  LEFT JOIN tblDonor d ON d.DonorID = x.DonorID
  WHERE e.TotalPounds = 0 AND e.EntryOrigin = 'OWWAgencyPickup'
    AND e.LogDate >= $1::timestamp
  UNION ALL
  SELECT 2, x.AgencyID, x.DonorID, 'Not Enough Entries',
         'Should have been ' || MAX(x.numberOfPickupsPerWeek) || ' entries. We only found '
         || COUNT(e.LogRef) || ' for donor ' || COALESCE(d.DonorRef, '')
  FROM tblAgencyXDonor x
  LEFT JOIN tblDonor d ON d.DonorID = x.DonorID
  LEFT JOIN entries e ON e.DonorID = x.DonorID AND e.EnteringAgencyID = x.AgencyID
  WHERE (e.EntryOrigin = 'OWWAgencyPickup' AND e.LogDate >= $1)
     OR (e.EntryOrigin IS NULL AND e.LogDate IS NULL)
  GROUP BY x.AgencyID, x.DonorID, d.DonorRef
  HAVING COUNT(e.LogRef) >= 1 AND COUNT(e.LogRef) < MAX(x.numberOfPickupsPerWeek)
  UNION ALL
  SELECT 3, x.AgencyID, x.DonorID, 'No Entries',
         'Should have been ' || MAX(x.numberOfPickupsPerWeek) || ' entries. We found none for '
         'donor ' || COALESCE(d.DonorRef, '') || '.'
  FROM tblAgencyXDonor x
  JOIN tblAgency a ON a.AgencyID = x.AgencyID
  LEFT JOIN tblDonor d ON d.DonorID = x.DonorID
  WHERE NOT EXISTS (SELECT 1 FROM entries e
                    WHERE e.DonorID = x.DonorID AND e.EnteringAgencyID = x.AgencyID
                      AND e.EntryOrigin = 'OWWAgencyPickup' AND e.LogDate >= $1)
  GROUP BY a.AgencyRef, x.AgencyID, x.DonorID, d.DonorRef
)
INSERT INTO tblFollowUp (AgencyID, TransDate, FollowUpUser, RealDate, ActionID, Synopsis,
                         Comment, UserID, Completed, SolicitorID, CCTo)
SELECT f.AgencyID, $2::timestamp, COALESCE(NULLIF(a.AssignedTo, ''), $3::citext),
       $2::timestamp, 'Call', f.Synopsis, f.Comment, $3::citext, 0, 0, ''
FROM findings f
LEFT JOIN tblAgency a ON a.AgencyID = f.AgencyID
ORDER BY f.Kind, f.AgencyID, f.DonorID)sql";

// Clears the claim and records the time of the review together. That time is what keeps the review
// from running again on the same day, because the claim asks for a last review before today.
const char *const kReleasePickupReview = R"sql(
UPDATE tblFoodBank SET agencyPickupBeingReviewed = 0, agencyPickupLastReviewed = $1)sql";

// Another running client of the user is a session named for the user on another workstation.
const char *const kClearOwnLocks = R"sql(
DELETE FROM tblRecordLocks
WHERE UserName = $1
  AND NOT EXISTS (SELECT 1 FROM pg_stat_activity
                  WHERE datname = current_database() AND left(application_name, $4) = $2
                    AND application_name <> $3))sql";

// Reads a column by row number and name, leaving the recordset's current row where it is.
QString textOf(const Recordset &r, int row, const char *column)
{
    return r.value(row, r.fieldIndex(QLatin1String(column))).toString();
}

} // namespace

SignInJobs::SignInJobs(Services services) : m_s(std::move(services)) {}

Dialogs &SignInJobs::dlg() const { return m_s.dialogs ? *m_s.dialogs : quiv::dialogs(); }

QString SignInJobs::sessionUserPrefix(const QString &userName)
{
    // Hashing gives each user name, whatever its length or characters, 12 plain hex digits, so the
    // prefix has a fixed length. Lower-casing first makes "Anna" and "ANNA" the same user.
    const QByteArray digest =
        QCryptographicHash::hash(userName.toLower().toUtf8(), QCryptographicHash::Md5)
            .toHex()
            .left(12);
    return kSessionPrefix + QString::fromLatin1(digest) + QLatin1Char(' ');
}

QString SignInJobs::sessionName(const QString &userName, const QString &machineName)
{
    QString machine;
    // Keeps printable ASCII without blanks. The server would replace other characters in the
    // session name, and the stored name would then no longer equal the one computed here for
    // comparison.
    for (QChar c : machineName)
        if (c.unicode() > 32 && c.unicode() < 127)
            machine += c;
    const QString prefix = sessionUserPrefix(userName);
    // The prefix takes 9 + 12 + 1 = 22 characters, which leaves 41 of the 63 for the machine name.
    // Cutting here keeps the computed name equal to the one the server holds.
    return prefix + machine.left(kSessionNameMax - int(prefix.size()));
}

void SignInJobs::identifySession()
{
    const QList<Variant> name{sessionName(m_s.userName, m_s.machineName)};
    // The last argument, false, makes the setting last for the whole session; true would end it
    // with the current transaction.
    const QString sql = QStringLiteral("SELECT set_config('application_name', $1, false)");
    m_s.data->connection().query(sql, name);
    // The system server's connection is optional and is named only when it is open.
    if (m_s.sys && m_s.sys->isOpen())
        m_s.sys->connection().query(sql, name);
}

// Returns the number of locks deleted. It is 0 when there were none, and also when the user has a
// client running on another workstation, as the statement then deletes nothing and that client
// keeps its locks.
int SignInJobs::clearOwnRecordLocks()
{
    const QString prefix = sessionUserPrefix(m_s.userName);
    // The prefix length goes along as $4 so that the server cuts each session name to exactly the
    // part that identifies the user before comparing it with $2.
    return int(m_s.data->connection().execute(
        QLatin1String(kClearOwnLocks),
        {m_s.userName, prefix, sessionName(m_s.userName, m_s.machineName), qint64(prefix.size())}));
}

int SignInJobs::removeEmptyPlacements()
{
    return int(stock::removeEmptyPlacements(m_s.data->connection()));
}

int SignInJobs::Create_MonitoringReminders(const Recordset &settingsRow)
{
    // The lead time in days. A missing column, an empty recordset, a null and a 0 all mean that no
    // visit reminders are wanted.
    const Variant lead =
        settingsRow.hasField(QStringLiteral("NextMonitoredLeadTime")) && !settingsRow.eof()
            ? settingsRow.Fields(QStringLiteral("NextMonitoredLeadTime"))
            : Variant();
    if (lead.isNull() || lead.isEmpty() || lead.toLong() == 0)
        return 0;

    PgConnection &c = m_s.data->connection();
    try {
        // Marking the agencies and inserting their reminders must succeed or fail together. If the
        // marks stayed without the reminders, those visits would count as sent and nobody would be
        // told.
        Transaction t(c);
        const QDate today = m_s.now.date();
        // With a lead of 7 on 1 March the limit is 8 March. There is no lower limit, so overdue
        // visits not yet marked are included. Once an agency's NextMonitored changes, it differs
        // from the mark and the agency can fall due again.
        const Recordset due =
            c.query(QLatin1String(kMarkDueAgencies), {m_s.userName, today.addDays(lead.toLong())});
        QJsonArray rows;
        for (int i = 0; i < due.RecordCount(); ++i) {
            const QString name = textOf(due, i, "AgencyName");
            const QString comment =
                name + QStringLiteral(" is due to be monitored on ")
                + text::localShortDate(
                    due.value(i, due.fieldIndex(QStringLiteral("NextMonitored"))).toDate())
                + QStringLiteral(", last monitored on ")
                + text::localShortDate(
                    due.value(i, due.fieldIndex(QStringLiteral("LastMonitored"))).toDate())
                + QStringLiteral(".\r\n\r\n") + name + QStringLiteral("\r\n")
                + textOf(due, i, "Addr1") + QStringLiteral("\r\n") + textOf(due, i, "City")
                + QLatin1Char(',') + textOf(due, i, "State") + QLatin1Char(' ')
                + textOf(due, i, "Zip") + QStringLiteral("\r\nPhone ") + textOf(due, i, "Phone")
                + QStringLiteral(" Fax ") + textOf(due, i, "FaxNumber")
                + QStringLiteral(" Contact ") + textOf(due, i, "Contact");
            // The keys are in lower case because the server folds the unquoted column names of the
            // record definition, such as AgencyID, to lower case and matches the JSON keys against
            // those.
            rows.append(
                QJsonObject{{QStringLiteral("agencyid"), due.value(i, 0).toLong()},
                            {QStringLiteral("synopsis"), QStringLiteral("Site Visit ") + name},
                            {QStringLiteral("comment"), comment},
                            {QStringLiteral("followupuser"), textOf(due, i, "AssignedTo")}});
        }
        if (!rows.isEmpty())
            c.execute(QLatin1String(kInsertVisitReminders),
                      {QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)),
                       naiveDateTime(today), m_s.now});
        t.commit();
        return int(rows.size());
    } catch (const DataServerError &e) {
        dlg().inform(numberedText(e, Joiner::Blank) + QStringLiteral("\nSend Next Monitored"), {},
                     Dialogs::Icon::None);
        // The caller gets the same 0 as when no visit is due; only the dialog tells the two apart.
        return 0;
    }
}

// Returns the number of reminders written, where 0 means the review ran and found nothing. The
// result is -1 when it did not run or failed: no permission, another weekday, already done today,
// or a database error.
int SignInJobs::Review_AgencyPickups()
{
    // A missing permission callback counts as no permission.
    if (!m_s.hasPermission || !m_s.hasPermission(QStringLiteral("mnuAgencyPickupR2O")))
        return -1;

    const QDate today = m_s.now.date();
    // Qt numbers Monday 1 to Sunday 7. The remainder turns Sunday into 0 + 1 = 1, Monday into 2
    // and Saturday into 7.
    const int weekday = today.dayOfWeek() % 7 + 1; // Sunday = 1
    PgConnection &c = m_s.data->connection();
    try {
        Transaction t(c);
        // The claim, the reminders and the release share one transaction, so a second workstation
        // waits on the row lock. After the commit it sees the claim flag at 0 again, but the new
        // review time makes its own claim find no row.
        if (c.query(QLatin1String(kClaimPickupReview), {qint64(weekday), naiveDateTime(today)})
                .eof())
            return -1;
        // A pair expecting 3 pickups a week gets "Not Enough Entries" for 2 entries and "No
        // Entries" for none. Zero-pound entries count towards that number and also bring a
        // reminder of their own. Each reminder goes to the user assigned to the agency, or to the
        // signed-in user when none is assigned.
        const qint64 written = c.execute(QLatin1String(kInsertPickupReminders),
                                         {naiveDateTime(today.addDays(-7)), m_s.now, m_s.userName});
        c.execute(QLatin1String(kReleasePickupReview), {m_s.now});
        t.commit();
        return int(written);
    } catch (const DataServerError &e) {
        // Rolled back: the claim is released and the next permitted sign-in runs the review.
        dlg().inform(numberedText(e, Joiner::Dash) + QStringLiteral("\nReview Agency Pickups"), {},
                     Dialogs::Icon::None);
        return -1;
    }
}

bool SignInJobs::hasDueReminders()
{
    // The limit is built from tomorrow's date because reminders can carry a time of day; with
    // today's date, one stamped later today would be missed.
    const QDateTime tomorrow = naiveDateTime(m_s.now.date().addDays(1));
    return !m_s.data->connection()
                .query(QStringLiteral("SELECT 1 FROM tblFollowUp WHERE TransDate <= $1 "
                                      "AND FollowUpUser = $2 AND Completed = 0 LIMIT 1"),
                       {tomorrow, m_s.userName})
                .eof();
}

} // namespace quiv::desk
