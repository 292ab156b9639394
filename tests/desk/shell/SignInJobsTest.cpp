/*
 * Runs the jobs that follow a sign-in against a real test database: reminders for monitoring
 * visits, the weekly review of agency pickups, the removal of empty placements and the clearing of
 * left-over record locks. Helpers insert rows and hand back their keys, a job is run, and the
 * tables are read again to see what it wrote. Several tests run a job a second time, because these
 * jobs must not repeat work already marked as done. The clock, the permissions and the dialogs
 * come from the shared fixture, so dates are counted from its fixed day.
 */
#include "desk/shell/SignInJobs.h"
#include "dataserver/PgConnection.h"
#include "tests/desk/shell/DeskFixture.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QThread>

namespace quiv::test {
namespace {

using desk::SignInJobs;

class SignInJobsTest : public DeskTest
{
protected:
    SignInJobsTest() { openServers(); }

    // Builds a new object for each call, so nothing carries over between two runs except what the
    // database holds. That is how the tests imitate a later sign-in.
    SignInJobs jobs(const QString &user = QStringLiteral("ann"),
                    const QString &machine = QStringLiteral("ws-front"))
    {
        // The callback looks into the fixture's permissions when it is called, not when it is
        // made, so a test can grant or withdraw a right between runs.
        return SignInJobs({g.gDataServer.get(), g.gSysServer.get(), &dialogs, user, machine,
                           [this](const QString &key) { return permissions.contains(key); }, now});
    }

    // Reads the row anew each time; a test that updates tblFoodBank sees its change only by
    // calling this again after the update.
    Recordset settingsRow()
    {
        return db.data_db().query(QStringLiteral("SELECT * FROM tblFoodBank"));
    }

    // Returns the first column of the first row, so the statement must end in a RETURNING clause
    // that names the key.
    long insert(const QString &sql, const QList<Variant> &params = {})
    {
        return long(db.data_db().query(sql, params).Fields(0).toLong());
    }

    // The name is derived from the reference, so "1001" becomes "Pantry 1001" in the expected
    // texts. It is passed as $6 although it stands second in the column list; the parameter list
    // below follows the $ numbers, not the columns.
    long agency(const QString &ref, const QString &assignedTo, const Variant &next,
                const Variant &last = Variant::null(), const Variant &sent = Variant::null())
    {
        return insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, Addr1, City, "
                                     "State, Zip, Phone, FaxNumber, Contact, AssignedTo, "
                                     "NextMonitored, LastMonitored, DateMonitoredSent) VALUES "
                                     "($1, $6, '1 Elm St', 'Dale', 'OH', '44101', "
                                     "'555-0100', '555-0101', 'Pat', $2, $3, $4, $5) "
                                     "RETURNING AgencyID"),
                      {ref, assignedTo, next, last, sent, QStringLiteral("Pantry ") + ref});
    }

    // Sorted by FollowUpID, so rows come in the order they were written. The tests address the
    // columns by position: 1 is TransDate, 3 Synopsis, 4 Comment and 5 FollowUpUser. Inserting a
    // column here shifts them.
    Recordset reminders()
    {
        return db.data_db().query(QStringLiteral(
            "SELECT AgencyID, TransDate, ActionID, Synopsis, Comment, FollowUpUser, UserID, "
            "Completed, SolicitorID, CCTo, RealDate FROM tblFollowUp ORDER BY FollowUpID"));
    }
};

TEST_F(SignInJobsTest, MonitoringRemindersOncePerPlannedVisit)
{
    const QDate today = now.date();
    // With a lead time of 14 days, a visit 10 days ahead is due and one 20 days ahead is not yet.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET NextMonitoredLeadTime = 14"));
    const long due = agency(QStringLiteral("1001"), QStringLiteral("ann"), today.addDays(10),
                            today.addDays(-170));
    agency(QStringLiteral("1002"), QStringLiteral("ann"), today.addDays(20));
    // Three things are tried at once: a visit already 3 days late still counts, "ANN" matches the
    // user ann in spite of its case, and a sent mark from an earlier visit, 100 days back, does
    // not stand for the visit now planned.
    const long overdue = agency(QStringLiteral("1003"), QStringLiteral("ANN"), today.addDays(-3),
                                today.addDays(-200), today.addDays(-100));
    // Inside the lead time at 5 days, but assigned to another user, so it must not appear among
    // ann's reminders.
    agency(QStringLiteral("1004"), QStringLiteral("bob"), today.addDays(5));
    // A planned visit with fractions of a second: its mark must still count as sent.
    const long precise = insert(QStringLiteral(
        "INSERT INTO tblAgency (AgencyRef, AgencyName, AssignedTo, NextMonitored) VALUES "
        "('1005', 'Shelter', 'ann', '2024-03-09 10:00:00.500') RETURNING AgencyID"));

    EXPECT_EQ(jobs().Create_MonitoringReminders(settingsRow()), 3);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const Recordset r = reminders();
    ASSERT_EQ(r.RecordCount(), 3);
    QList<qint64> agencies;
    for (int i = 0; i < 3; ++i)
        agencies.append(r.value(i, 0).toLong());
    // Sorting makes the comparison independent of the order the job wrote in. The expected list
    // relies on keys that grow with each insert.
    std::sort(agencies.begin(), agencies.end());
    EXPECT_EQ(agencies, (QList<qint64>{due, overdue, precise}));

    // This query leaves out AgencyID, so its columns sit one place lower than in reminders():
    // Synopsis is 2 here and 3 there.
    const Recordset first = db.data_db().query(
        QStringLiteral("SELECT TransDate, ActionID, Synopsis, Comment, FollowUpUser, UserID, "
                       "Completed, SolicitorID, CCTo, RealDate FROM tblFollowUp "
                       "WHERE AgencyID = $1"),
        {qint64(due)});
    // The comment text holds dates in the default locale's short format, so the expectation
    // formats them the same way instead of spelling out one country's style.
    const QLocale locale;
    EXPECT_EQ(first.Fields(0).toDate(), naiveDateTime(today));
    EXPECT_EQ(first.Fields(1).toString(), QStringLiteral("Visit"));
    EXPECT_EQ(first.Fields(2).toString(), QStringLiteral("Site Visit Pantry 1001"));
    EXPECT_EQ(first.Fields(3).toString(),
              QStringLiteral("Pantry 1001 is due to be monitored on %1, last monitored on %2."
                             "\r\n\r\nPantry 1001\r\n1 Elm St\r\nDale,OH 44101\r\n"
                             "Phone 555-0100 Fax 555-0101 Contact Pat")
                  .arg(locale.toString(today.addDays(10), QLocale::ShortFormat),
                       locale.toString(today.addDays(-170), QLocale::ShortFormat)));
    EXPECT_EQ(first.Fields(4).toString(), QStringLiteral("ann"));
    EXPECT_EQ(first.Fields(5).toString(), QStringLiteral("ann"));
    EXPECT_EQ(first.Fields(6).toLong(), 0);
    EXPECT_EQ(first.Fields(7).toLong(), 0);
    EXPECT_EQ(first.Fields(8).toString(), QString());
    EXPECT_EQ(first.Fields(9).toDate(), now);
    // The agency has no LastMonitored value, so the sentence is written with nothing between "on"
    // and the full stop rather than failing on the null.
    EXPECT_TRUE(db.data_db()
                    .query(QStringLiteral("SELECT Comment FROM tblFollowUp WHERE AgencyID = $1"),
                           {qint64(precise)})
                    .Fields(0)
                    .toString()
                    .contains(QStringLiteral(", last monitored on .\r\n")));
    // The two dates are compared inside the database, at its own precision, so no rounding on the
    // way to the program can hide a difference.
    EXPECT_TRUE(db.data_db()
                    .query(QStringLiteral("SELECT DateMonitoredSent = NextMonitored FROM "
                                          "tblAgency WHERE AgencyID = $1"),
                           {qint64(due)})
                    .Fields(0)
                    .toBool());

    // The next sign-in finds them sent; a lead time of 0 switches the reminders off.
    EXPECT_EQ(jobs().Create_MonitoringReminders(settingsRow()), 0);
    // Moving the visit by a day makes it differ from its sent mark, so it would be due again. The
    // 0 below is therefore owed to the lead time and not to the mark.
    db.data_db().execute(QStringLiteral("UPDATE tblAgency SET NextMonitored = NextMonitored + "
                                        "interval '1 day' WHERE AgencyID = $1"),
                         {qint64(due)});
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET NextMonitoredLeadTime = 0"));
    EXPECT_EQ(jobs().Create_MonitoringReminders(settingsRow()), 0);
    EXPECT_EQ(reminders().RecordCount(), 3);
}

class PickupReviewTest : public SignInJobsTest
{
protected:
    // Sets up one case for each finding. D1 expects 3 pickups a week and has one entry in it,
    // since the other is 10 days old. D3 has its one entry, but with zero pounds. D2 expects 0 and
    // its entry carries a name too short to belong to an agency, so it counts as having none.
    PickupReviewTest()
    {
        permissions = {QStringLiteral("mnuAgencyPickupR2O")};
        // 4 March 2024 is a Monday: the default review day 2.
        const long d1 = donor(QStringLiteral("D1"));
        const long d2 = donor(QStringLiteral("D2"));
        const long d3 = donor(QStringLiteral("D3"));
        const long a1 = agency(QStringLiteral("1001"), QStringLiteral("carl"), Variant::null());
        const long a2 = agency(QStringLiteral("1002"), QString(), Variant::null());
        link(a1, d1, 3);
        link(a2, d2, 0);
        link(a1, d3, 1);
        const QDate today = now.date();
        entry(d1, QStringLiteral("OWWPORTL1001"), today.addDays(-2), 50);
        entry(d3, QStringLiteral("OWWPORTL1001"), today.addDays(-1), 0);
        entry(d2, QStringLiteral("1002"), today.addDays(-1), 20);          // too short: nobody's
        entry(d1, QStringLiteral("OWWPORTL1001"), today.addDays(-10), 40); // before the week
    }

    // The reference doubles as the name, which is why the findings can be expected to say "donor
    // D1" whichever of the two they print.
    long donor(const QString &ref)
    {
        return insert(QStringLiteral("INSERT INTO tblDonor (DonorRef, DonorName) VALUES ($1, $2) "
                                     "RETURNING DonorID"),
                      {ref, ref});
    }
    void link(long agencyID, long donorID, int perWeek)
    {
        db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyXDonor (AgencyID, DonorID, "
                                            "numberOfPickupsPerWeek) VALUES ($1, $2, $3)"),
                             {qint64(agencyID), qint64(donorID), perWeek});
    }
    // LogRef is put together from the donor's key and the date, so entries differ as long as no
    // donor gets two on the same day.
    void entry(long donorID, const QString &enteredBy, const QDate &date, double pounds)
    {
        db.data_db().execute(QStringLiteral("INSERT INTO tblLog (LogRef, LogType, DonorID, "
                                            "EnteredBy, EntryOrigin, LogDate, TotalPounds) "
                                            "VALUES ($5, 'PreReceipt', $1, $2, "
                                            "'OWWAgencyPickup', $3, $4)"),
                             {qint64(donorID), enteredBy, date, pounds,
                              QStringLiteral("P%1-%2").arg(donorID).arg(date.toString())});
    }
    Recordset review()
    {
        return db.data_db().query(QStringLiteral(
            "SELECT agencyPickupBeingReviewed, agencyPickupLastReviewed FROM tblFoodBank"));
    }
};

TEST_F(PickupReviewTest, WritesItsFindingsOncePerReviewDay)
{
    EXPECT_EQ(jobs().Review_AgencyPickups(), 3);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const Recordset r = reminders();
    ASSERT_EQ(r.RecordCount(), 3);
    const QStringList synopses{QStringLiteral("Entries with zero pounds"),
                               QStringLiteral("Not Enough Entries"), QStringLiteral("No Entries")};
    const QStringList comments{
        QStringLiteral("The Agency entered a pre-receipt with zero total pounds usually "
                       "indicating there was no product to pickup for donor D3."),
        QStringLiteral("Should have been 3 entries. We only found 1 for donor D1"),
        QStringLiteral("Should have been 0 entries. We found none for donor D2.")};
    // D3 and D1 are linked to the agency assigned to carl, so he gets both. D2's agency is
    // assigned to nobody, and its finding falls to the signed-in user ann.
    const QStringList followUpUsers{QStringLiteral("carl"), QStringLiteral("carl"),
                                    QStringLiteral("ann")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.value(i, 2).toString(), QStringLiteral("Call"));
        EXPECT_EQ(r.value(i, 3).toString(), synopses[i]);
        EXPECT_EQ(r.value(i, 4).toString(), comments[i]);
        EXPECT_EQ(r.value(i, 5).toString(), followUpUsers[i]);
        EXPECT_EQ(r.value(i, 6).toString(), QStringLiteral("ann"));
        EXPECT_EQ(r.value(i, 1).toDate(), now);
    }
    EXPECT_EQ(review().Fields(0).toLong(), 0);
    EXPECT_EQ(review().Fields(1).toDate(), now);

    // Done for today; on another weekday, or without the right, it does not run either.
    EXPECT_EQ(jobs().Review_AgencyPickups(), -1);
    // The last review is set back seven days, so the date no longer holds the review up; the
    // fixture's Monday is day 2, and day 3 is what stops it.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET agencyPickupLastReviewed = "
                                        "'2024-02-26', agencyPickupReviewDay = 3"));
    EXPECT_EQ(jobs().Review_AgencyPickups(), -1);
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET agencyPickupReviewDay = 2"));
    // Day and date would now allow a run, which leaves the missing right as the reason for the -1.
    permissions.clear();
    EXPECT_EQ(jobs().Review_AgencyPickups(), -1);
    EXPECT_EQ(reminders().RecordCount(), 3);
}

TEST_F(PickupReviewTest, AFailedReviewWritesNothingAndReleasesItsClaim)
{
    // Findings are written with the action 'Call', so this constraint makes the database refuse
    // them and the review fails while it is under way.
    db.data_db().execute(QStringLiteral("ALTER TABLE tblFollowUp ADD CONSTRAINT no_calls "
                                        "CHECK (ActionID <> 'Call')"));
    EXPECT_EQ(jobs().Review_AgencyPickups(), -1);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.texts().at(0).endsWith(QStringLiteral("\nReview Agency Pickups")));
    EXPECT_EQ(reminders().RecordCount(), 0);
    // A claim left at 1, or a review date of today, could keep the next attempt from running. Both
    // are checked here, and the run after the constraint is dropped proves it by returning its 3
    // findings.
    EXPECT_EQ(review().Fields(0).toLong(), 0);
    EXPECT_EQ(review().Fields(1).toDate().date(), QDate(2001, 7, 1));

    db.data_db().execute(QStringLiteral("ALTER TABLE tblFollowUp DROP CONSTRAINT no_calls"));
    EXPECT_EQ(jobs().Review_AgencyPickups(), 3);
}

TEST_F(SignInJobsTest, EmptyPlacementsGoUnlessCommittedOrLocked)
{
    const long free = insert(QStringLiteral("INSERT INTO tblLog (LogRef, WarehouseID) VALUES "
                                            "('R1', 1) RETURNING LogID"));
    const long held = insert(QStringLiteral("INSERT INTO tblLog (LogRef, WarehouseID) VALUES "
                                            "('R2', 1) RETURNING LogID"));
    // Packing is used as a label saying why a line stays. The first line is the one to go:
    // quantity 0, no order line, no food box and no lock. The others each differ from it in one
    // respect that protects them.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, Quantity, "
                       "OrderDetID, FBODetID, Packing) VALUES "
                       "($1, 5, 1, 0, 0, 0, 'goes'), ($1, 5, 1, 3, 0, 0, 'stock'), "
                       "($1, 5, 1, 0, 77, 0, 'order line'), ($1, 5, 1, 0, 0, 88, 'food box'), "
                       "($2, 5, 1, 0, 0, 0, 'receipt locked'), "
                       "($1, 6, 2, 0, 0, 0, 'line locked by receipt'), "
                       "($1, 7, 2, 0, 0, 0, 'line locked by warehouse')"),
        {qint64(free), qint64(held)});
    // A lock on tblLog is keyed by the receipt alone, one on tblLogDet by three parts joined with
    // colons. The second row puts the receipt's key before product 6 and category 2; the third
    // puts warehouse 1 before product 7 and category 2.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblRecordLocks (TableName, UserName, KeyField1) VALUES "
                       "('tblLog', 'bob', $1), ('tblLogDet', 'bob', $2 || ':6:2'), "
                       "('tblLogDet', 'bob', '1:7:2')"),
        {QString::number(held), QString::number(free)});

    EXPECT_EQ(jobs().removeEmptyPlacements(), 1);
    EXPECT_EQ(db.data_db()
                  .query(QStringLiteral("SELECT string_agg(Packing, ',' ORDER BY LogDetDetID) "
                                        "FROM tblLogDetDet"))
                  .Fields(0)
                  .toString(),
              QStringLiteral("stock,order line,food box,receipt locked,line locked by receipt,"
                             "line locked by warehouse"));
}

TEST_F(SignInJobsTest, LocksAreClearedForThisWorkstationOnly)
{
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblRecordLocks (TableName, UserName, KeyField1) VALUES "
                       "('tblOrder', 'ann', '12'), ('tblOrder', 'bob', '13')"));
    auto locksOf = [this](const char *user) {
        return db.data_db()
            .query(QStringLiteral("SELECT count(*) FROM tblRecordLocks WHERE UserName = $1"),
                   {QString::fromLatin1(user)})
            .Fields(0)
            .toLong();
    };
    SignInJobs here = jobs();
    here.identifySession();

    // Ann still works on another workstation: her locks may be that one's.
    auto elsewhere = std::make_unique<PgConnection>();
    elsewhere->open(db.dataConnect());
    // The false makes the name last for the whole session instead of one transaction. The user is
    // written "Ann" while the lock says 'ann', so the job has to recognise her regardless of case.
    elsewhere->query(QStringLiteral("SELECT set_config('application_name', $1, false)"),
                     {SignInJobs::sessionName(QStringLiteral("Ann"), QStringLiteral("ws-back"))});
    EXPECT_EQ(here.clearOwnRecordLocks(), 0);
    EXPECT_EQ(locksOf("ann"), 1);

    // Once that one has ended, they are this workstation's left-overs.
    elsewhere.reset();
    // The server needs a moment to notice that a connection has closed, and until then the job
    // rightly clears nothing. The loop tries every 20 ms, stops at the first call that removes a
    // lock and gives up after about 5 seconds.
    QElapsedTimer waited;
    waited.start();
    while (here.clearOwnRecordLocks() == 0 && waited.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_EQ(locksOf("ann"), 0);
    EXPECT_EQ(locksOf("bob"), 1);
    // PostgreSQL cuts application_name to 63 bytes in a standard build, so a longer name would no
    // longer match when it is compared; a machine name of 200 characters must be shortened
    // beforehand.
    EXPECT_TRUE(
        SignInJobs::sessionName(QStringLiteral("ann"), QString(200, QLatin1Char('w'))).size()
        <= 63);
}

} // namespace
} // namespace quiv::test
