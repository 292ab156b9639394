// Agency inventory reports: the period of a new report, its prefilled lines, the lines grid, the
// line editor, submission and deletion, and the agency form's inventory tab.
#include "dataserver/PgConnection.h"
#include "desk/agencies/inventory/AgencyInvDetLogic.h"
#include "desk/agencies/inventory/AgencyInvLogic.h"
#include "desk/agencies/inventory/frmAgencyInventory.h"
#include "desk/agencies/inventory/frmAgencyInventoryDet.h"
#include "desk/agencies/tabs/AgencyTabs.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "tests/desk/common/CommonFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <thread>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::agencies::inventory;

namespace quiv::test {
namespace {

// Hour and minute default to zero, so a bare date means midnight at its start. The period tests
// lean on this: a period ending at(2024, 3, 31) is over before a pick-up at 10:00 on that day.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return naiveDateTime(QDate(y, m, d), QTime(h, min));
}

// Fixture for the report logic, its windows and the agency tab. Helpers write orders, reports and
// lines straight into the database, the logic under test runs over injected services with a fixed
// clock and a scripted product pick, and results are mostly read back by SQL, so that a wrong
// write cannot hide behind what the logic shows.
class AgencyInventory : public CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        dry = insert(QStringLiteral("INSERT INTO tblProductCat (ProductCatRef, ProductCatName, "
                                    "EnableAgencyInv) VALUES ('DRY', 'Dry goods', 1) "
                                    "RETURNING ProductCatID"));
        produce = insert(QStringLiteral("INSERT INTO tblProductCat (ProductCatRef, "
                                        "ProductCatName, EnableAgencyInv) VALUES ('PRO', "
                                        "'Produce', 1) RETURNING ProductCatID"));
        // Enabled for reports, but not linked to the agency below.
        boxes = insert(QStringLiteral("INSERT INTO tblProductCat (ProductCatRef, ProductCatName, "
                                      "EnableAgencyInv) VALUES ('FB', 'Food Box', 1) "
                                      "RETURNING ProductCatID"));
        // The opposite case: linked to the agency below, but without EnableAgencyInv.
        hidden = insert(QStringLiteral("INSERT INTO tblProductCat (ProductCatRef, "
                                       "ProductCatName) VALUES ('HID', 'Bakery') "
                                       "RETURNING ProductCatID"));
        agency = insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES "
                                       "('A1', 'Hope Pantry') RETURNING AgencyID"));
        // A category is offered for a new report when it is both enabled and linked. With this
        // loop only dry and produce meet both conditions, so the category list holds these two
        // after its first entry.
        for (qint64 cat : {dry, produce, hidden})
            db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, "
                                                "ProductCatID) VALUES ($1, $2)"),
                                 {agency, cat});
    }

    // Gives back the new ProductID. The name is built from the ref, so a test can expect "Name of
    // BEANS" in a label without storing it.
    qint64 product(const QString &ref, qint64 category, bool inactive = false)
    {
        return insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, "
                                     "ProductCatID, Packing, Inactive) VALUES ($1, $2, $3, "
                                     "'12/1', $4) RETURNING ProductID"),
                      {ref, QStringLiteral("Name of ") + ref, category, inactive ? 1 : 0});
    }

    // An order of the agency picked up at `pickup` with one line per (product, quantity).
    void order(const QDateTime &pickup, const QList<QPair<qint64, int>> &lines,
               qint64 forAgency = 0)
    {
        // The order is written as already picked up. An agency of 0 stands for the fixture's own
        // agency.
        const qint64 id = insert(QStringLiteral("INSERT INTO tblOrder (AgencyID, PickUpDate, "
                                                "PickedUp) VALUES ($1, $2, 1) "
                                                "RETURNING OrderID"),
                                 {forAgency ? forAgency : agency, pickup});
        for (const auto &[p, q] : lines)
            db.data_db().execute(QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductID, "
                                                "Quantity) VALUES ($1, $2, $3)"),
                                 {id, p, q});
    }

    // The defaults make a finished report: submitted and closed to changes, so it serves as a
    // prior report and does not count as the agency's open one. Pass an invalid QVariant as
    // `submitted` for an open report, and category 0 for a report over all categories.
    qint64 report(qint64 category, const QDateTime &begin, const QDateTime &end,
                  const QDateTime &reportDate = at(2024, 1, 31, 9),
                  const QVariant &submitted = at(2024, 3, 1, 8), int closed = 1)
    {
        return insert(QStringLiteral("INSERT INTO tblAgencyInv (AgencyID, ProductCatID, "
                                     "BeginInvDate, EndInvDate, ReportDate, DateSubmitted, "
                                     "ClosedToChanges) VALUES ($1, $2, $3, $4, $5, $6, $7) "
                                     "RETURNING AgencyInvID"),
                      {agency, category, begin, end, reportDate,
                       submitted.isValid() ? Variant(submitted.toDateTime()) : Variant::null(),
                       closed});
    }

    // The counts go by position: begin cases, begin units, received, ending cases, ending units,
    // damaged. A caller that passes its own list must give all six, since each is read by index.
    qint64 line(qint64 report, qint64 product, QList<int> counts = {0, 0, 0, 0, 0, 0})
    {
        return insert(
            QStringLiteral("INSERT INTO tblAgencyInvDet (AgencyInvID, ProductID, "
                           "BeginCaseCount, BeginUnitCount, CasesReceived, "
                           "EndingCaseCount, EndingUnitCount, DamagedCount) VALUES "
                           "($1, $2, $3, $4, $5, $6, $7, $8) RETURNING AgencyInvDetID"),
            {report, product, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]});
    }

    // Starts from the fixture's services and swaps in another data server or dialog script where a
    // test plays a second clerk. The pointers are not owned here, so the caller's objects must
    // outlive the logic built on them.
    AgencyInvLogic::Services services(clsDataServer *server = nullptr, Dialogs *d = nullptr)
    {
        AgencyInvLogic::Services s;
        s.common = CommonDb::services();
        if (server)
            s.common.data = server;
        if (d)
            s.common.dialogs = d;
        // Reads the member at each call, so a test can move the time by assigning `clock`, without
        // building new services.
        s.now = [this] { return clock; };
        // Answers for the pick window: whatever it is asked, it returns the product ID the test
        // put into `picked`.
        s.pickList = [this](const QString &, const QString &) { return picked; };
        return s;
    }

    // Opens a report as the agency form would: agency and key are set first, then Pop_frmForm
    // loads by them. The key is a stored AgencyInvID or the text NewAgencyInv.
    std::unique_ptr<AgencyInvLogic> open(const Variant &key, clsDataServer *server = nullptr,
                                         Dialogs *d = nullptr)
    {
        auto f = std::make_unique<AgencyInvLogic>(services(server, d));
        f->setPassSelectedAgency(agency);
        f->setPassSelectedAgencyInv(key);
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(f->Pop_frmForm());
        return f;
    }

    // Position of a category in the list, as categoryChosen takes a position and not an ID.
    // Category 0 looks up the entry for all categories; -1 means the category is not offered.
    int indexOf(const AgencyInvLogic &f, qint64 category)
    {
        for (int i = 0; i < f.report().categories.size(); ++i)
            if (f.report().categories[i].id == category)
                return i;
        return -1;
    }

    // The report's lines: ref -> BeginCase/BeginUnit/Received, in key order.
    QStringList linesOf(qint64 report)
    {
        QStringList out;
        // The line key gives the order in which the lines were written, so the tests can also
        // check that order. A line for BEANS with 7 cases received and nothing at the beginning
        // reads "BEANS 0/0/7".
        Recordset r = db.data_db().query(
            QStringLiteral("SELECT p.ProductRef, l.BeginCaseCount, l.BeginUnitCount, "
                           "l.CasesReceived FROM tblAgencyInvDet l JOIN tblProduct p "
                           "ON p.ProductID = l.ProductID WHERE l.AgencyInvID = $1 "
                           "ORDER BY l.AgencyInvDetID"),
            {report});
        for (; !r.eof(); r.MoveNext())
            out.append(QStringLiteral("%1 %2/%3/%4")
                           .arg(r.Fields(0).toString())
                           .arg(r.Fields(1).toLong())
                           .arg(r.Fields(2).toLong())
                           .arg(r.Fields(3).toLong()));
        return out;
    }

    qint64 count(const QString &sql) { return dataValue(sql).toLong(); }

    // Finds a line by the ref shown in the grid and returns an invalid index if there is none.
    // Look the row up again after an action that may read the grid anew, rather than keeping an
    // index across it.
    QModelIndex rowOf(grid::EditableTreeModel &g, const QString &ref)
    {
        for (const QModelIndex &r : g.allRows())
            if (g.value(r, QStringLiteral("Product Ref")).toString() == ref)
                return r;
        return {};
    }

    qint64 dry = 0, produce = 0, boxes = 0, hidden = 0, agency = 0;
    // What the logic takes for now. It shows up as the period of a report without a predecessor,
    // as ReportDate and as DateSubmitted.
    QDateTime clock = at(2024, 4, 2, 10, 30);
    long picked = 0;
};

TEST_F(AgencyInventory, ANewReportsPeriodFollowsTheLatestReportOfItsCategory)
{
    // The later period is inserted first, so the newest row of the category is not its latest
    // report. Taking the last one inserted would give December 2023 instead of February 2024.
    report(dry, at(2023, 12, 1), at(2024, 1, 31));
    report(dry, at(2023, 11, 1), at(2023, 11, 30));
    report(produce, at(2024, 3, 1), at(2024, 3, 15));
    auto f = open(Variant(QStringLiteral("NewAgencyInv")));
    // Only the categories enabled for reports, after "All ProductCat".
    ASSERT_EQ(f->report().categories.size(), 3);
    EXPECT_EQ(f->report().categories[0].text, QStringLiteral("All ProductCat"));
    EXPECT_EQ(f->report().categories[1].text, QStringLiteral("Dry goods"));
    EXPECT_EQ(f->report().categories[2].text, QStringLiteral("Produce"));

    struct Row
    {
        qint64 category;
        QDateTime begin, end;
        const char *why;
    };
    // Begin is the day after the prior report's end, and End is the last day of Begin's month.
    // From 31 January this gives 1 to 29 February 2024, from 15 March it gives 16 to 31 March. The
    // reports on dry and produce do not serve as predecessors for all categories, so the last row
    // falls back to the clock for both ends.
    const Row rows[] = {
        {dry, at(2024, 2, 1), at(2024, 2, 29), "31 January: the rest of a leap February"},
        {produce, at(2024, 3, 16), at(2024, 3, 31), "15 March: the rest of March"},
        {0, clock, clock, "no report over all categories: now, with a message"},
    };
    for (const Row &r : rows) {
        // Cleared for each row, so that the message check below speaks of this choice alone.
        dialogs.clear();
        f->categoryChosen(indexOf(*f, r.category));
        EXPECT_EQ(f->report().begin, r.begin) << r.why;
        EXPECT_EQ(f->report().end, r.end) << r.why;
        EXPECT_EQ(dialogs.wasShown(QStringLiteral("There is no prior agency inventory, please "
                                                  "set correct Begin End Inventory Dates.")),
                  r.category == 0)
            << r.why;
        if (r.category == 0) {
            // Must be fatal: the next line indexes the first entry.
            ASSERT_EQ(dialogs.shown().size(), 1);
            EXPECT_EQ(dialogs.shown()[0].icon, Dialogs::Icon::Critical) << "the error icon";
        }
    }
}

TEST_F(AgencyInventory, AddInventoryRefusesAnIncompleteHeaderAndWritesNothing)
{
    auto f = open(Variant(QStringLiteral("NewAgencyInv")));
    // No category has been chosen yet, so this is the first thing refused, and the logic asks for
    // the focus to go back to the category box.
    f->Command1_Click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Please select Product Category")});
    EXPECT_TRUE(f->wantsCategoryFocus());

    f->categoryChosen(indexOf(*f, dry));
    struct Row
    {
        QDateTime begin, end;
        const char *message;
    };
    // The first row has an empty Begin. In the second, Begin is 00:01 and End 00:00 of the same
    // day: the times count in the comparison, and one minute is enough to be refused.
    const Row rows[] = {
        {{}, at(2024, 3, 31), "Begin and End Inventory may not be empty"},
        {at(2024, 3, 31, 0, 1), at(2024, 3, 31),
         "End Inventory must be a day after Begin "
         "Inventory."},
    };
    for (const Row &r : rows) {
        dialogs.clear();
        f->beginChanged(r.begin);
        f->endChanged(r.end);
        f->Command1_Click();
        EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(r.message)});
        // A refused header leaves the report new, so the same window can try again with the next
        // row.
        EXPECT_TRUE(f->isNew());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyInv")), 0);

    // Equal values pass.
    dialogs.clear();
    f->beginChanged(at(2024, 3, 31));
    f->endChanged(at(2024, 3, 31));
    f->Command1_Click();
    EXPECT_FALSE(f->isNew());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyInv")), 1);
}

TEST_F(AgencyInventory, AddInventoryListsPickedUpAndCarriedProductsInOneTransaction)
{
    // Each product stands for one way onto the new report or one reason to stay off it: ordered,
    // ordered and carried, carried only, ended empty, nothing received in the period, another
    // category, picked up too late.
    const qint64 beans = product(QStringLiteral("BEANS"), dry);
    const qint64 rice = product(QStringLiteral("RICE"), dry);
    const qint64 oats = product(QStringLiteral("OATS"), dry);
    const qint64 salt = product(QStringLiteral("SALT"), dry);
    const qint64 flour = product(QStringLiteral("FLOUR"), dry);
    const qint64 apples = product(QStringLiteral("APPLES"), produce);
    const qint64 late = product(QStringLiteral("LATE"), dry);
    // Ends on 29 February, so the new report covers 1 March to 31 March, both at midnight.
    const qint64 prior = report(dry, at(2024, 2, 1), at(2024, 2, 29));
    line(prior, rice, {0, 0, 0, 5, 2, 0});  // ordered again: its ending counts begin
    line(prior, oats, {0, 0, 0, 3, 0, 0});  // not ordered: carried
    line(prior, salt, {9, 0, 9, 0, 0, 0});  // ended empty: no line
    line(prior, beans, {0, 0, 0, 0, 0, 0}); // ordered, ended empty: begins at 0

    // BEANS is on two orders in the period and must become a single line with 3 + 4 = 7 received.
    // FLOUR has quantity 0 here and its other 5 lie before Begin, so it gets no line; APPLES
    // belongs to produce.
    order(at(2024, 3, 5, 14), {{beans, 3}, {flour, 0}, {apples, 6}});
    order(at(2024, 3, 20, 9), {{beans, 4}, {rice, 2}});
    // End is midnight at the start of 31 March, so a pick-up at 10:00 lies outside the period and
    // LATE gets no line.
    order(at(2024, 3, 31, 10), {{late, 8}});  // later on End's day
    order(at(2024, 2, 29, 12), {{flour, 5}}); // before Begin

    auto f = open(Variant(QStringLiteral("NewAgencyInv")));
    f->categoryChosen(indexOf(*f, dry));
    // Fatal checks on the period first, as the expected lines below mean nothing for another one.
    ASSERT_EQ(f->report().priorReportID, prior);
    ASSERT_EQ(f->report().begin, at(2024, 3, 1));
    ASSERT_EQ(f->report().end, at(2024, 3, 31));
    f->commentChanged(QStringLiteral("typed before the header"));
    // Taken right before the click, so that the difference covers the whole of Add Inventory and
    // not the opening of the report.
    const qint64 statements = data->connection().statementCount();
    f->Command1_Click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(f->isNew());
    // The lines are written set-based, whatever their number.
    EXPECT_LT(data->connection().statementCount() - statements, 20);

    // Products ordered in the period come first, then those merely carried over. RICE begins with
    // the prior ending counts 5 and 2 and has 2 received; OATS brings its 3 cases along with
    // nothing received; SALT ended at zero and was not ordered, so it is left out.
    EXPECT_EQ(linesOf(f->reportID()),
              (QStringList{QStringLiteral("BEANS 0/0/7"), QStringLiteral("RICE 5/2/2"),
                           QStringLiteral("OATS 3/0/0")}));
    const Recordset h = db.data_db().query(
        QStringLiteral("SELECT ClosedToChanges, Username, Comment, ReportDate, ProductCatID "
                       "FROM tblAgencyInv WHERE AgencyInvID = $1"),
        {f->reportID()});
    EXPECT_EQ(h.Fields("ClosedToChanges").toLong(), 1);
    EXPECT_EQ(h.Fields("Username").toString(), QStringLiteral("ann"));
    // The comment typed before the click is not written with the header.
    EXPECT_EQ(h.Fields("Comment").toString(), QString());
    EXPECT_EQ(h.Fields("ReportDate").toDate(), clock);
    EXPECT_EQ(h.Fields("ProductCatID").toLong(), dry);
    // Closed to the agency and without a submission date, the report reads as not submitted. With
    // ClosedToChanges 0 the status is another one, as the submission test shows.
    EXPECT_EQ(f->report().status, QStringLiteral("NOT SUBMITTED"));
    EXPECT_TRUE(f->report().statusShown);
    EXPECT_EQ(f->lines().grid().topRowCount(), 3);
}

// The report stays for products to be added by hand or for its deletion, as the message says; the
// comment typed before Add Inventory is not lost but waits in the box to be saved.
TEST_F(AgencyInventory, AReportWithoutProductsIsStoredAndSaysSo)
{
    auto f = open(Variant(QStringLiteral("NewAgencyInv")));
    // Produce has no earlier report, so the period becomes the clock's time at both ends. Equal
    // ends are accepted, and no order falls into them.
    f->categoryChosen(indexOf(*f, produce));
    f->commentChanged(QStringLiteral("Counted by Sue's team"));
    f->Command1_Click();
    // Two messages from two steps: the first comes from choosing the category, the second from Add
    // Inventory.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("There is no prior agency inventory, please set "
                                          "correct Begin End Inventory Dates."),
                           QStringLiteral("No products were ordered in this period. Please Add "
                                          "Products or Delete this Inventory.")}));
    ASSERT_FALSE(f->isNew());
    EXPECT_EQ(f->report().status, QStringLiteral("NOT SUBMITTED"));
    EXPECT_EQ(f->lines().grid().topRowCount(), 0);
    const QString stored =
        QStringLiteral("SELECT Comment FROM tblAgencyInv WHERE AgencyInvID = $1");
    // The comment is in the box but not yet in the table, which is why the report counts as
    // changed until it is saved below.
    EXPECT_EQ(dataValue(stored, {f->reportID()}).toString(), QString());
    EXPECT_EQ(f->report().comment, QStringLiteral("Counted by Sue's team"));
    EXPECT_TRUE(f->isChanged());
    // Button 0 saves and lets the window close.
    EXPECT_EQ(f->cmdAction_Click(0), AgencyInvLogic::After::Close);
    EXPECT_EQ(dataValue(stored, {f->reportID()}).toString(),
              QStringLiteral("Counted by Sue's team"));

    // Without a typed comment nothing waits to be saved.
    db.data_db().execute(QStringLiteral("DELETE FROM tblAgencyInv"));
    // The first report had to be deleted before this: it was not submitted, and an agency with
    // such a report gets that one shown instead of a new one.
    auto g = open(Variant(QStringLiteral("NewAgencyInv")));
    g->categoryChosen(indexOf(*g, produce));
    g->Command1_Click();
    ASSERT_FALSE(g->isNew());
    EXPECT_FALSE(g->isChanged());
}

TEST_F(AgencyInventory, AFailureWhileLinesAreBuiltLeavesNeitherHeaderNorLine)
{
    // Gives the report one product, so that at least one line insert is tried and the trigger
    // fires.
    order(at(2024, 4, 1, 12), {{product(QStringLiteral("BEANS"), dry), 3}});
    // Raises an error at each insert of a line while leaving the header table alone. The header
    // can thus be written before the failure, and the counts below show whether it was rolled back
    // together with the lines.
    db.data_db().execute(
        QStringLiteral("CREATE FUNCTION refuse_line() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'disk full'; END $$; "
                       "CREATE TRIGGER refuse_line BEFORE INSERT ON tblAgencyInvDet "
                       "FOR EACH ROW EXECUTE FUNCTION refuse_line()"));
    auto f = open(Variant(QStringLiteral("NewAgencyInv")));
    f->categoryChosen(indexOf(*f, dry));
    // There is no prior report, so the period is set by hand to take in the order of 1 April at
    // 12:00.
    f->beginChanged(at(2024, 4, 1));
    f->endChanged(at(2024, 4, 30));
    // Drops the message about the missing prior report, leaving just the one from the click.
    dialogs.clear();
    f->Command1_Click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Error adding products to inventory.")});
    // After the rollback the logic must not hold on to the key of a header that no longer exists;
    // staying new is what makes the retry below possible.
    EXPECT_TRUE(f->isNew());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyInv")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyInvDet")), 0);

    // Mended, the same window stores the report once.
    db.data_db().execute(QStringLiteral("DROP TRIGGER refuse_line ON tblAgencyInvDet"));
    dialogs.clear();
    // The retry works only if the failed transaction was really ended, because PostgreSQL refuses
    // further statements in a transaction that has failed until it is rolled back. A count of one
    // also shows that the first try left no header behind.
    f->Command1_Click();
    EXPECT_FALSE(f->isNew());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyInv")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyInvDet")), 1);
}

// Plays two clerks with two connections and two threads. The first holds the agency row in an open
// transaction while the second presses Add Inventory; once the first commits, the second must find
// that report and show it instead of adding another.
TEST_F(AgencyInventory, TwoStaffStartingReportsAtOnceGiveTheAgencyOneOpenReport)
{
    // The first clerk's report is being written, its transaction holding the agency row.
    PgConnection &first = db.data_db();
    first.execute(QStringLiteral("BEGIN"));
    // FOR UPDATE keeps the row locked until COMMIT, and another transaction that wants the same
    // lock has to wait that long.
    first.query(QStringLiteral("SELECT AgencyID FROM tblAgency WHERE AgencyID = $1 FOR UPDATE"),
                {agency});
    // Without DateSubmitted this report is an open one, which is what the second clerk must come
    // upon.
    const qint64 theirs = insert(QStringLiteral("INSERT INTO tblAgencyInv (AgencyID, "
                                                "ClosedToChanges) VALUES ($1, 1) "
                                                "RETURNING AgencyInvID"),
                                 {agency});

    // The second clerk needs a connection of its own, since a transaction is not blocked by its
    // own locks, and a dialog script of its own, since the click runs on another thread. Both are
    // declared before the logic that points to them, so they are destroyed after it.
    ScriptedDialogs otherDialogs;
    clsDataServer other;
    other.setDialogs(&otherDialogs);
    other.Set_SysID(1);
    other.OpenCon_Data();
    auto f = open(Variant(QStringLiteral("NewAgencyInv")), &other, &otherDialogs);
    f->categoryChosen(0);
    f->beginChanged(at(2024, 4, 1));
    f->endChanged(at(2024, 4, 1));
    // On a thread of its own because the click may wait for the row lock. On the main thread the
    // COMMIT below would then never be reached.
    std::thread second([&] { f->Command1_Click(); });
    // Gives the click time to reach the lock. Nothing synchronises the two: on a slow machine the
    // click may run after the COMMIT, and the expectations still hold, but the waiting is then not
    // exercised.
    QThread::msleep(300);
    first.execute(QStringLiteral("COMMIT"));
    // The logic's state may be read only after this, as the thread writes it until then.
    second.join();

    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyInv")), 1);
    // The second window has switched to the first clerk's report.
    EXPECT_EQ(f->reportID(), theirs);
    EXPECT_TRUE(otherDialogs.wasShown(QStringLiteral("This agency already has an inventory "
                                                     "report that is not submitted; it is shown "
                                                     "instead.")));
}

TEST_F(AgencyInventory, TheGridListsTheLinesOfItsOwnReportOnly)
{
    const qint64 beans = product(QStringLiteral("BEANS"), dry);
    const qint64 rice = product(QStringLiteral("RICE"), dry);
    // Both reports share agency, period and ReportDate. Lines fetched by any of these instead of
    // the report's key would appear in both grids.
    const QDateTime same = at(2024, 3, 1, 9, 15);
    const qint64 a = report(dry, at(2024, 2, 1), at(2024, 2, 29), same);
    const qint64 b = report(produce, at(2024, 2, 1), at(2024, 2, 29), same);
    line(a, beans);
    line(b, rice);
    // std::pair deduces const char* for both texts, so the braced list has one element type
    // although the strings differ in length.
    for (const auto &[key, ref] : {std::pair{a, "BEANS"}, std::pair{b, "RICE"}}) {
        auto f = open(Variant(key));
        grid::EditableTreeModel &g = f->lines().grid();
        // Fatal, as the next check reads the first row.
        ASSERT_EQ(g.topRowCount(), 1);
        EXPECT_EQ(g.value(g.topRow(0), QStringLiteral("Product Ref")).toString(),
                  QLatin1String(ref));
        // Keys hidden; counts and comment editable, the rest locked.
        EXPECT_TRUE(g.column(0, QStringLiteral("AgencyInvDetID"))->hidden);
        EXPECT_TRUE(g.column(0, QStringLiteral("ProductName"))->locked);
        EXPECT_FALSE(g.column(0, QStringLiteral("DamagedCount"))->locked);
        EXPECT_EQ(g.column(0, QStringLiteral("ExtraColumn"))->caption, QStringLiteral("  "));
    }
}

TEST_F(AgencyInventory, AGridEditIsCheckedAndWrittenAtOnceByTheLinesKey)
{
    const qint64 beans = product(QStringLiteral("BEANS"), dry);
    const qint64 r = report(dry, at(2024, 2, 1), at(2024, 2, 29), at(2024, 3, 1), at(2024, 3, 2));
    // All counts start at 1, so that a written 0 and a refused edit, which leaves 1, can be told
    // apart.
    const qint64 l = line(r, beans, {1, 1, 1, 1, 1, 1});
    auto f = open(Variant(r));
    EXPECT_TRUE(f->report().submittedShown); // a submitted report stays editable
    grid::EditableTreeModel &g = f->lines().grid();
    const QModelIndex row = g.topRow(0);

    struct Row
    {
        const char *column;
        QString typed;
        Variant stored; // Empty: refused
        const char *message;
    };
    const QString longText(151, QLatin1Char('x'));
    // Halves go to the even neighbour: 2.5 is stored as 2 and 3.5 as 4. A question mark counts as
    // 0. Negative numbers pass here, though the line editor refuses them, and 3000000000 is
    // refused because it exceeds 2147483647, the largest 32-bit integer.
    const Row rows[] = {
        {"EndingCaseCount", QStringLiteral("12"), Variant(qint64(12)), nullptr},
        {"EndingUnitCount", QStringLiteral("2.5"), Variant(qint64(2)), nullptr},
        {"DamagedCount", QStringLiteral("3.5"), Variant(qint64(4)), nullptr},
        {"BeginCaseCount", QStringLiteral("?"), Variant(qint64(0)), nullptr},
        {"CasesReceived", QStringLiteral("-5"), Variant(qint64(-5)), nullptr},
        {"CasesReceived", QStringLiteral("12000"), Variant(qint64(12000)), nullptr},
        {"CasesReceived", QStringLiteral("3000000000"), {}, "The number is too large for a count."},
        {"BeginUnitCount", QStringLiteral("abc"), {}, "Value must be numeric."},
        {"Comment", QStringLiteral("Don't"), Variant(QStringLiteral("Don't")), nullptr},
        {"Comment", longText, {}, "The comment may hold at most 150 characters."},
    };
    for (const Row &c : rows) {
        dialogs.clear();
        const QString column = QLatin1String(c.column);
        // Read afresh for each row because the rows build on one another: when 3000000000 is
        // refused, CasesReceived must still hold the 12000 of the row before. The column name is
        // put into the text since a bound parameter can stand only for a value.
        const Variant was = dataValue(
            QStringLiteral("SELECT %1 FROM tblAgencyInvDet WHERE AgencyInvDetID = $1").arg(column),
            {l});
        // Counts on the data server's connection. The read of `now` falls between this and the
        // second count, so it must not go through that connection, or the difference would be more
        // than the one update.
        const qint64 statements = data->connection().statementCount();
        g.editValue(row, column, Variant(c.typed));
        const Variant now = dataValue(
            QStringLiteral("SELECT %1 FROM tblAgencyInvDet WHERE AgencyInvDetID = $1").arg(column),
            {l});
        // An empty Variant marks a refused edit: the stored value stays as it was and the message
        // is the only one.
        if (c.stored.isEmpty()) {
            EXPECT_EQ(now.toString(), was.toString()) << c.column << " " << c.typed.toStdString();
            EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(c.message)});
        } else {
            EXPECT_EQ(now.toString(), c.stored.toString()) << c.typed.toStdString();
            EXPECT_EQ(data->connection().statementCount() - statements, 1);
            EXPECT_FALSE(g.isPending(row));
            // The grid has to show the value as stored and not as typed, 4 after typing 3.5.
            EXPECT_EQ(g.value(row, column).toString(), c.stored.toString());
        }
    }
}

TEST_F(AgencyInventory, GridDeletesOneLineAtATimeAndItsPickGivesAProductNotOnTheReport)
{
    const qint64 beans = product(QStringLiteral("BEANS"), dry);
    const qint64 rice = product(QStringLiteral("RICE"), dry);
    // From another category than the report's, and still accepted as a pick further down.
    const qint64 salt = product(QStringLiteral("SALT"), produce);
    const qint64 r = report(dry, at(2024, 2, 1), at(2024, 2, 29));
    line(r, beans, {1, 0, 0, 0, 0, 0});
    line(r, rice);
    auto f = open(Variant(r));
    grid::EditableTreeModel &g = f->lines().grid();
    // One text made of all product rows, in fixed order so that two readings can be compared. It
    // shows that a pick changes which product the line points to and leaves the product table
    // alone.
    const QString products = QStringLiteral("SELECT string_agg(ProductID || ProductRef || "
                                            "ProductName || ProductCatID, ',' ORDER BY "
                                            "ProductID) FROM tblProduct");
    const QString master = dataValue(products).toString();

    // The pick: a product on the report is refused, another one replaces the line's product.
    g.setActiveRow(rowOf(g, QStringLiteral("RICE")));
    picked = long(beans);
    EXPECT_FALSE(f->lines().lookupProduct());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("This product is already on this inventory.")});
    picked = long(salt);
    // The active row is not set again: after the refusal the RICE line is still the active one,
    // and this pick goes to it.
    EXPECT_TRUE(f->lines().lookupProduct());
    // SALT stands in RICE's place because the line keeps its key and only its product changes.
    EXPECT_EQ(linesOf(r),
              (QStringList{QStringLiteral("BEANS 1/0/0"), QStringLiteral("SALT 0/0/0")}));
    EXPECT_EQ(dataValue(products).toString(), master);
    picked = 0; // closed without a choice
    g.setActiveRow(rowOf(g, QStringLiteral("SALT")));
    EXPECT_FALSE(f->lines().lookupProduct());

    dialogs.clear();
    g.setSelectedRows(g.allRows());
    // No answer is queued, since several rows are refused before any question is asked.
    EXPECT_FALSE(f->lines().deleteRows());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Please delete one row at a time!")});
    EXPECT_EQ(linesOf(r).size(), 2);

    // One line, with counts, goes after the question.
    g.setSelectedRows({rowOf(g, QStringLiteral("BEANS"))});
    g.setActiveRow(rowOf(g, QStringLiteral("BEANS")));
    // Answers are queued before the call, because the question is asked and answered inside it.
    dialogs.queueYes();
    // BEANS has a beginning count of 1 and is deleted all the same. The line editor refuses such a
    // line, so the two ways of deleting follow different rules.
    EXPECT_TRUE(f->lines().deleteRows());
    EXPECT_EQ(linesOf(r), QStringList{QStringLiteral("SALT 0/0/0")});
    EXPECT_EQ(g.topRowCount(), 1);
}

TEST_F(AgencyInventory, SubmitStampsTheReportAndDeleteTakesItWithItsLines)
{
    const qint64 beans = product(QStringLiteral("BEANS"), dry);
    // Open to changes and without a submission date, which gives the status for an agency that is
    // still entering.
    const qint64 entering =
        report(dry, at(2024, 2, 1), at(2024, 2, 29), at(2024, 3, 1), QVariant(), 0);
    line(entering, beans);
    auto f = open(Variant(entering));
    EXPECT_EQ(f->report().status, QStringLiteral("AGENCY IS ENTERING INVENTORY"));

    dialogs.queueNo();
    // Button 5 submits. A No to its question keeps the window open and writes no date.
    EXPECT_EQ(f->cmdAction_Click(5), AgencyInvLogic::After::Stay);
    EXPECT_TRUE(dataValue(QStringLiteral("SELECT DateSubmitted FROM tblAgencyInv")).isNull());
    // Submits the same report twice, a day apart. The second time must replace the first date, so
    // an earlier submission does not lock the report.
    for (const QDateTime &when : {at(2024, 4, 2, 10, 30), at(2024, 4, 3, 8, 5)}) {
        clock = when;
        auto again = open(Variant(entering), nullptr, nullptr);
        // Typed but not saved separately: submitting has to store the comment along with the date.
        again->commentChanged(QStringLiteral("Counted by Sue"));
        dialogs.clear();
        dialogs.queueYes();
        EXPECT_EQ(again->cmdAction_Click(5), AgencyInvLogic::After::Close);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Are you ready to submit this "
                                                              "agency inventory record?")});
        const Recordset h = db.data_db().query(
            QStringLiteral("SELECT DateSubmitted, Username, Comment, ClosedToChanges "
                           "FROM tblAgencyInv"));
        EXPECT_EQ(h.Fields(0).toDate(), when);
        EXPECT_EQ(h.Fields(1).toString(), QStringLiteral("ann"));
        EXPECT_EQ(h.Fields(2).toString(), QStringLiteral("Counted by Sue"));
        // Submitting leaves ClosedToChanges as it was, and the status below depends on that.
        EXPECT_EQ(h.Fields(3).toLong(), 0);
    }
    // Submitted, yet still "entering" as the agency keeps the report open.
    EXPECT_EQ(open(Variant(entering))->report().status,
              QStringLiteral("AGENCY IS ENTERING INVENTORY"));

    dialogs.clear();
    dialogs.queueYes();
    // Button 1 deletes after its question. Both tables are counted, as a header deleted alone
    // would leave lines without a report.
    EXPECT_EQ(open(Variant(entering))->cmdAction_Click(1), AgencyInvLogic::After::Close);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyInv")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyInvDet")), 0);
}

TEST_F(AgencyInventory, AFailedSaveAtClosingKeepsTheWindowAndItsEdits)
{
    const qint64 r = report(dry, at(2024, 2, 1), at(2024, 2, 29));
    auto f = open(Variant(r));
    // Too long a comment is refused, not cut.
    f->commentChanged(QString(151, QLatin1Char('y')));
    dialogs.queueYes();
    // False means the window must not close. The answer was to save, the save failed, and closing
    // would lose the text.
    EXPECT_FALSE(f->Form_Unload());
    EXPECT_TRUE(f->isChanged());
    EXPECT_EQ(f->report().comment.size(), 151);

    // The report went meanwhile: the save says so and the window stays.
    f->commentChanged(QStringLiteral("Don't forget the freezer"));
    // Removes the row behind the window's back. An update that matches no row is no error in
    // PostgreSQL, so the save cannot rely on an exception to learn that the report is gone.
    db.data_db().execute(QStringLiteral("DELETE FROM tblAgencyInv"));
    dialogs.clear();
    dialogs.queueYes();
    EXPECT_FALSE(f->Form_Unload());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Error updating inventory header")));
    EXPECT_EQ(f->report().comment, QStringLiteral("Don't forget the freezer"));

    // Saved, a comment keeps its apostrophe.
    const qint64 kept = report(dry, at(2024, 3, 1), at(2024, 3, 31));
    // A second report, as the first window's row no longer exists. Apostrophes survive in the
    // report's comment, while the line editor drops them from a line's comment.
    auto g = open(Variant(kept));
    g->commentChanged(QStringLiteral("Don't forget the freezer"));
    EXPECT_EQ(g->cmdAction_Click(0), AgencyInvLogic::After::Close);
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT Comment FROM tblAgencyInv WHERE AgencyInvID = $1"), {kept})
            .toString(),
        QStringLiteral("Don't forget the freezer"));
}

// ---- the line editor

class LineEditor : public AgencyInventory
{
protected:
    // Opens the line editor on a line key, or on kNew for a line to be added. Key, report and
    // agency are handed over before Pop_frmForm, which loads by them.
    std::unique_ptr<AgencyInvDetLogic> editor(const Variant &key, qint64 report,
                                              clsDataServer *server = nullptr, Dialogs *d = nullptr)
    {
        AgencyInvDetLogic::Services s{CommonDb::services()};
        if (server)
            s.common.data = server;
        if (d)
            s.common.dialogs = d;
        auto e = std::make_unique<AgencyInvDetLogic>(s);
        e->setOpening(key, report, agency);
        EXPECT_TRUE(e->Pop_frmForm());
        return e;
    }

    // Position of a product in the editor's box. The box has one entry ahead of the products, so
    // the first product is at 1, not 0; -1 means it is not offered.
    static int entryOf(const AgencyInvDetLogic &e, const QString &ref)
    {
        for (int i = 0; i < e.line().products.size(); ++i)
            if (e.line().products[i].ref == ref)
                return i + 1;
        return -1;
    }
};

TEST_F(LineEditor, OffersOrderedProductsNotOnTheReportAndChecksEachCount)
{
    const qint64 beans = product(QStringLiteral("BEANS"), dry);
    const qint64 on = product(QStringLiteral("ONREPORT"), dry);
    const qint64 old = product(QStringLiteral("INACTIVE"), dry, true);
    const qint64 box = product(QStringLiteral("BOX"), boxes);
    const qint64 apples = product(QStringLiteral("APPLES"), produce);
    product(QStringLiteral("NEVER"), dry);
    // Four years before the report's period: a product is offered if it was ever ordered, whatever
    // the date. NEVER is left out of the order and so stays off the list.
    order(at(2020, 1, 1), {{beans, 1}, {on, 1}, {old, 1}, {box, 1}, {apples, 1}});
    const qint64 r = report(dry, at(2024, 2, 1), at(2024, 2, 29));
    line(r, on);
    auto e = editor(Variant(AgencyInvDetLogic::kNew), r);
    // Of the six products only BEANS is left. ONREPORT already has a line, INACTIVE is inactive,
    // BOX is a food box, APPLES belongs to another category and NEVER was not ordered.
    ASSERT_EQ(e->line().products.size(), 1);
    EXPECT_EQ(e->line().products[0].ref, QStringLiteral("BEANS"));
    EXPECT_FALSE(e->line().saveEnabled);
    EXPECT_FALSE(e->line().deleteEnabled);
    // A report over every category offers the other categories too, never food boxes.
    const qint64 all = report(0, at(2024, 2, 1), at(2024, 2, 29));
    // BEANS, APPLES and ONREPORT, the last because its line is on the other report.
    EXPECT_EQ(editor(Variant(AgencyInvDetLogic::kNew), all)->line().products.size(), 3);

    EXPECT_EQ(e->cmdButton_Click(0), AgencyInvDetLogic::After::Stay);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("You must select a product.")});

    // Choosing a product is what enables Save and fills the labels.
    e->productChosen(entryOf(*e, QStringLiteral("BEANS")));
    EXPECT_TRUE(e->line().saveEnabled);
    EXPECT_EQ(e->line().LabelDetail[1], QStringLiteral("Name of BEANS"));
    struct Row
    {
        int field;
        const char *typed;
        const char *message; // nullptr: accepted
    };
    const Row rows[] = {
        {0, "10000", "Value must be between 0 and 9999."},
        {1, "-1", "Value must be between 0 and 9999."},
        {2, "abc", "Value must be numeric."},
        {2, "1e1", "Value must be numeric."},
        {2, "nan", "Value must be numeric."},
        {3, "9999", nullptr},
        {4, "2.5", nullptr},
        {5, "3.5", nullptr},
    };
    for (const Row &c : rows) {
        dialogs.clear();
        EXPECT_EQ(e->fieldLeft(c.field, QLatin1String(c.typed)), c.message == nullptr) << c.typed;
        if (c.message) {
            EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(c.message)});
            // The refused text is dropped, the field shows 0 again and asks for the focus back.
            EXPECT_EQ(e->line().txtFields[size_t(c.field)], QStringLiteral("0"));
            EXPECT_EQ(e->focusWanted(), c.field);
        }
    }
    // One character over the limit. The refusal comes at Save, which keeps the editor open.
    e->fieldLeft(AgencyInvDetLogic::kComment, QString(151, QLatin1Char('z')));
    dialogs.clear();
    EXPECT_EQ(e->cmdButton_Click(0), AgencyInvDetLogic::After::Stay);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Error saving changes.")});
    // 150 characters once its apostrophes are gone fit the line.
    e->fieldLeft(AgencyInvDetLogic::kComment,
                 QStringLiteral("Don't stack") + QString(139, QLatin1Char('\'')));
    // The text typed has 11 + 139 = 150 characters, 140 of them apostrophes; the ten that remain
    // are stored as "Dont stack".
    EXPECT_EQ(e->cmdButton_Click(0), AgencyInvDetLogic::After::Close);
    const Recordset l = db.data_db().query(
        QStringLiteral("SELECT BeginCaseCount, BeginUnitCount, CasesReceived, EndingCaseCount, "
                       "EndingUnitCount, DamagedCount, Comment FROM tblAgencyInvDet "
                       "WHERE AgencyInvID = $1 AND ProductID = $2"),
        {r, beans});
    ASSERT_FALSE(l.eof());
    EXPECT_EQ(l.Fields(3).toLong(), 9999);
    // Rounded to the even neighbour as in the grid: 2.5 becomes 2, and 3.5 in the next field
    // becomes 4.
    EXPECT_EQ(l.Fields(4).toLong(), 2);
    EXPECT_EQ(l.Fields(5).toLong(), 4);
    EXPECT_EQ(l.Fields(6).toString(), QStringLiteral("Dont stack"));
}

TEST_F(LineEditor, TwoStaffAddingOneProductGiveOneLine)
{
    const qint64 beans = product(QStringLiteral("BEANS"), dry);
    order(at(2020, 1, 1), {{beans, 1}});
    const qint64 r = report(dry, at(2024, 2, 1), at(2024, 2, 29));
    ScriptedDialogs otherDialogs;
    clsDataServer other;
    other.setDialogs(&otherDialogs);
    other.Set_SysID(1);
    other.OpenCon_Data();
    auto mine = editor(Variant(AgencyInvDetLogic::kNew), r);
    // Opened before the first editor saves, so both still offer BEANS. A check made at opening
    // cannot catch the duplicate; it has to be caught when the second one saves. The saves run one
    // after the other, so no thread is needed.
    auto theirs = editor(Variant(AgencyInvDetLogic::kNew), r, &other, &otherDialogs);
    for (AgencyInvDetLogic *e : {mine.get(), theirs.get()}) {
        e->productChosen(entryOf(*e, QStringLiteral("BEANS")));
        e->fieldLeft(2, QStringLiteral("4"));
    }
    EXPECT_EQ(mine->cmdButton_Click(0), AgencyInvDetLogic::After::Close);
    // The second editor stays open with the error, and the first clerk's line is the one kept.
    EXPECT_EQ(theirs->cmdButton_Click(0), AgencyInvDetLogic::After::Stay);
    EXPECT_EQ(otherDialogs.texts(), QStringList{QStringLiteral("Error saving changes.")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyInvDet")), 1);
}

TEST_F(LineEditor, ALineWithInventoryIsNotDeleted)
{
    const qint64 r = report(dry, at(2024, 2, 1), at(2024, 2, 29));
    const qint64 counted = line(r, product(QStringLiteral("BEANS"), dry), {1, 0, 0, 0, 0, 0});
    // Has ending and damaged counts only. These do not stop a deletion, while the beginning case
    // of the other line does.
    const qint64 ending = line(r, product(QStringLiteral("RICE"), dry), {0, 0, 0, 4, 4, 1});
    auto e = editor(Variant(counted), r);
    EXPECT_TRUE(e->line().deleteEnabled);
    EXPECT_EQ(e->line().txtFields[0], QStringLiteral("1"));
    // Refused without a question, and yet the editor closes.
    EXPECT_EQ(e->cmdButton_Click(2), AgencyInvDetLogic::After::Close);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("You cannot delete this detail, "
                                                          "product has inventory.")});
    dialogs.clear();
    dialogs.queueYes();
    EXPECT_EQ(editor(Variant(ending), r)->cmdButton_Click(2), AgencyInvDetLogic::After::Close);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Do you want to delete this product "
                                                          "record from this inventory?")});
    EXPECT_EQ(linesOf(r), QStringList{QStringLiteral("BEANS 1/0/0")});

    // Nothing changed: Save closes without writing; a change left unsaved asks at closing.
    auto again = editor(Variant(counted), r);
    EXPECT_EQ(again->cmdButton_Click(0), AgencyInvDetLogic::After::Close);
    // The same text the field already held. Leaving the field counts as a change even so, and
    // closing therefore asks.
    again->fieldLeft(0, QStringLiteral("1"));
    dialogs.clear();
    dialogs.queueNo();
    // No discards the change and lets the window close.
    EXPECT_TRUE(again->Form_Unload());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Do you want to save changes?")});
}

// ---- the windows

void leave(QWidget *w)
{
    // Sends the focus-out event directly, so the handlers run before this returns and do not
    // depend on whether the test window really has the focus. The event is not taken over by
    // sendEvent, so it can live on the stack.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

TEST_F(AgencyInventory, TheReportWindowShowsANewReportThenTheStoredOne)
{
    const qint64 beans = product(QStringLiteral("BEANS"), dry);
    order(at(2024, 4, 1, 12), {{beans, 6}});
    // From here the widgets are tested: they must pass input on to the logic and show its state
    // after each step.
    frmAgencyInventory form(services());
    form.setPassSelectedAgency(agency);
    form.setPassSelectedAgencyInv(Variant(QStringLiteral("NewAgencyInv")));
    ASSERT_TRUE(form.Pop_frmForm());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Agency Inventory"));
    EXPECT_EQ(form.txtFields[0]->text(), QStringLiteral("Hope Pantry"));
    // A new report shows Add Inventory alone; the grid and the panel appear once the report is
    // stored.
    EXPECT_TRUE(form.Command1->isVisible());
    EXPECT_FALSE(form.Picture1->isVisible());
    EXPECT_FALSE(form.gridOpen->isVisible());
    EXPECT_FALSE(form.dtpFields[0]->isVisible());
    EXPECT_EQ(form.cmbFields1->count(), 3);

    // The category is taken when the box is left; the period then follows.
    form.cmbFields1->setCurrentIndex(1);
    // Setting the index in code does not take the category over; the box has to lose the focus
    // first.
    leave(form.cmbFields1);
    // No earlier report exists, so the period starts at the clock's time. It is rebuilt from date
    // and time as a local date-time, the kind the edit box holds.
    EXPECT_EQ(form.dtpFields[2]->dateTime(), QDateTime(clock.date(), clock.time()));
    // Widened by hand so that the order of 1 April at 12:00 falls inside.
    form.dtpFields[2]->setDateTime(QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    form.dtpFields[3]->setDateTime(QDateTime(QDate(2024, 4, 30), QTime(0, 0)));
    form.Command1->click();
    EXPECT_FALSE(form.logic().isNew());
    EXPECT_FALSE(form.Command1->isVisible());
    EXPECT_TRUE(form.Picture1->isVisible());
    EXPECT_TRUE(form.gridOpen->isVisible());
    // The category is fixed once the report is stored, since its lines were chosen by it.
    EXPECT_FALSE(form.cmbFields1->isEnabled());
    EXPECT_EQ(form.cmbFields1->currentText(), QStringLiteral("Dry goods"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("NOT SUBMITTED"));
    EXPECT_FALSE(form.cmdAction[3]->isVisible());
    EXPECT_EQ(form.cmdAction[5]->text(), QStringLiteral("     Su&bmit"));
    EXPECT_EQ(linesOf(form.logic().reportID()), QStringList{QStringLiteral("BEANS 0/0/6")});
    EXPECT_EQ(form.gridOpen->model()->rowCount(), 1);

    dialogs.queueYes();
    form.cmdAction[5]->click();
    // The window closes by itself after a submission that was answered with Yes.
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(dataValue(QStringLiteral("SELECT DateSubmitted FROM tblAgencyInv")).isNull());
}

TEST_F(AgencyInventory, TheLineEditorTakesAProductAndRefusesABadCount)
{
    const qint64 beans = product(QStringLiteral("BEANS"), dry);
    order(at(2020, 1, 1), {{beans, 1}});
    const qint64 r = report(dry, at(2024, 2, 1), at(2024, 2, 29));
    frmAgencyInventoryDet editor({CommonDb::services()});
    // The opening values go to the logic, and the window is filled from it afterwards.
    editor.logic().setOpening(Variant(AgencyInvDetLogic::kNew), r, agency);
    ASSERT_TRUE(editor.Pop_frmForm());
    editor.show();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Inventory Detail"));
    EXPECT_TRUE(editor.cmbFields0->isVisible());
    EXPECT_FALSE(editor.LabelDetail[0]->isVisible());
    EXPECT_FALSE(editor.cmdButton[0]->isEnabled());
    EXPECT_FALSE(editor.cmdButton[2]->isEnabled());
    // The entry ahead of the products and BEANS.
    ASSERT_EQ(editor.cmbFields0->count(), 2);

    editor.cmbFields0->setCurrentIndex(1);
    leave(editor.cmbFields0);
    EXPECT_TRUE(editor.cmdButton[0]->isEnabled());
    EXPECT_EQ(editor.LabelDetail[1]->text(), QStringLiteral("Name of BEANS"));
    EXPECT_EQ(editor.txtFields[0]->text(), QStringLiteral("0"));

    editor.txtFields[2]->setText(QStringLiteral("abc"));
    leave(editor.txtFields[2]);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Value must be numeric.")});
    EXPECT_EQ(editor.txtFields[2]->text(), QStringLiteral("0"));
    editor.txtFields[2]->setText(QStringLiteral("8"));
    // Field 2 is the cases received, so the 8 shows up as the last number of the stored line.
    leave(editor.txtFields[2]);
    editor.cmdButton[0]->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(linesOf(r), QStringList{QStringLiteral("BEANS 0/0/8")});
}

// ---- the agency form's tab

TEST_F(AgencyInventory, TheAgencyFormsInventoryTabOpensTheReportWindow)
{
    const qint64 beans = product(QStringLiteral("BEANS"), dry);
    const qint64 submitted =
        report(dry, at(2024, 1, 1), at(2024, 1, 31), at(2024, 2, 1), at(2024, 2, 2));
    line(submitted, beans);
    // Collects what the tab asks to open. The windows themselves are replaced by showModal below,
    // so only the request and its passed key are checked.
    QList<OpenRequest> opened;
    agencies::tabs::AgencyTabs::Services s;
    s.common = CommonDb::services();
    s.agencyID = [this] { return agency; };
    s.editMode = [] { return QStringLiteral("Update"); };
    s.showModal = [&](const QString &name, const OpenRequest &r) {
        EXPECT_EQ(name, QStringLiteral("frmAgencyInventory"));
        opened.append(r);
        // Reports the window as shown and closed, after which the tab reads its grid again.
        return true;
    };
    s.hasForm = [](const QString &) { return true; };
    agencies::tabs::AgencyTabs tabs(s);
    const int tab = agencies::tabs::AgencyTabs::kInventory;
    ASSERT_TRUE(agencies::tabs::AgencyTabs::isGridTab(tab));
    ASSERT_TRUE(tabs.bind(tab));
    grid::EditableTreeModel &g = tabs.grid();
    ASSERT_EQ(g.topRowCount(), 1);
    EXPECT_EQ(g.value(g.topRow(0), QStringLiteral("ProductCatName")).toString(),
              QStringLiteral("Dry goods"));
    EXPECT_EQ(tabs.addCaption(), QStringLiteral("&Add Inventory"));
    EXPECT_TRUE(tabs.canAddRows());
    // The lines band has its add button too; adding there does nothing, so it stays greyed.
    EXPECT_EQ(tabs.addCaption(1), QStringLiteral("&Add Inventory Detail"));
    EXPECT_FALSE(tabs.canAddRows(1));

    // Adding without an open report starts a new one; with one, that one opens.
    tabs.addRow(0);
    // Over all categories and without a submission date: now the agency has an open report, and
    // adding again must pass its key instead of NewAgencyInv.
    const qint64 open = report(0, at(2024, 2, 1), at(2024, 2, 29), at(2024, 3, 1), QVariant());
    tabs.addRow(0);
    tabs.addRow(1); // the lines band: nothing
    // Two requests from three calls, because the one on the lines band opens nothing.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].pass.value(QStringLiteral("PassSelectedAgencyInv")).toString(),
              QStringLiteral("NewAgencyInv"));
    EXPECT_EQ(opened[1].pass.value(QStringLiteral("PassSelectedAgencyInv")).toLongLong(), open);
    EXPECT_EQ(g.topRowCount(), 2); // read again after the window closed

    // A report row opens its report; a line row opens nothing.
    g.setExpanded(g.topRow(0), true);
    tabs.openRow(g.childRow(g.topRow(0), 0));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("This row does not activate a form!")});
    tabs.openRow(g.topRow(0));
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2].pass.value(QStringLiteral("PassSelectedAgencyInv")).toLongLong(),
              submitted);
    // Reports are not deleted from this tab; both are still stored afterwards.
    EXPECT_FALSE(tabs.deleteRows());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyInv")), 2);
}

} // namespace
} // namespace quiv::test
