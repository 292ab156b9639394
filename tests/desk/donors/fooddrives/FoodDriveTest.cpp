/*
 * Runs the food drive logic, its window and the list of drives against a database, and checks both
 * what the clerk is told and what rows are left in the tables. The fixture's SetUp stores a
 * warehouse, two donors and the starting counters; a test then inserts drives and receipts by
 * plain SQL, opens a FoodDriveLogic or frmFoodDrive on one of them and sends it the commands its
 * buttons would send. Answers to questions are queued on the scripted dialogs before the command
 * that asks for them. Printing, showing the list, picking a donor and opening a receipt go to
 * callbacks that record the call in the fixture's members, so no other window is needed. The last
 * test stands apart and checks only the menu and the form registry.
 */
#include "dataserver/PgConnection.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/donors/fooddrives/FoodDriveList.h"
#include "desk/donors/fooddrives/FoodDriveLogic.h"
#include "desk/donors/fooddrives/Registration.h"
#include "desk/donors/fooddrives/frmFoodDrive.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"
#include "reports/ReportDefinition.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/fixtures/StockRows.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>
#include <thread>

namespace quiv::test {
namespace {

using desk::donors::fooddrives::FoodDriveLogic;
using desk::donors::fooddrives::frmFoodDrive;
namespace fd = desk::donors::fooddrives;

// Fixed dates, because the SQL conditions below spell them out as '2026-03-01' and '2026-03-31'. A
// change here has to be made there and in receipt() too.
const QDate kBegin{2026, 3, 1};
const QDate kEnd{2026, 3, 31};
const QString kDeleteQuestion = QStringLiteral("Are you sure you want to delete this Food Drive?");

// Googletest builds a new fixture object for each test, so the recorded calls at the end of the
// class start out empty every time.
class FoodDriveDb : public CommonDb
{
protected:
    void SetUp() override
    {
        // The base goes first: everything after it inserts through the database that the base
        // provides.
        CommonDb::SetUp();
        StockRows rows(db);
        wh = rows.warehouse();
        rows.defaultLocation(wh, rows.location(wh, QStringLiteral("DOCK")));
        cat = rows.category();
        donorA = donor("DA");
        donorB = donor("DB");
        // The counters hold the last number used. From 200 the first new drive gets 201, and from
        // 1500 the first pre-receipt written by the logic gets 1501.
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET FoodDriveRef = 200, "
                                            "ReceiptRef = 1500, ReceiptRefBegin = 1000"));
    }

    long donor(const char *ref)
    {
        // The reference serves as the name as well. The city matters later: a pre-receipt added
        // for this donor is expected to carry it as OriginCity.
        return long(insert(QStringLiteral("INSERT INTO tblDonor (DonorRef, DonorName, City, "
                                          "DefDeliveryMethodID, ReceiptTypeID, "
                                          "DefRecDonationType) VALUES ($1, $1, 'Oakton', "
                                          "'Truck', 3, 'Retail') RETURNING DonorID"),
                           {QString::fromLatin1(ref)}));
    }
    // A stored drive; inactive as given (Null for none).
    long drive(const QString &ref, const QString &name, const Variant &inactive = Variant(0))
    {
        // Written past the logic, so the FoodDriveRef counter does not move and the caller chooses
        // the reference. Each stored drive runs from kBegin to kEnd.
        return long(insert(QStringLiteral("INSERT INTO tblFoodDrive (foodDriveRef, name, "
                                          "beginDate, endDate, inactive) VALUES ($1, $2, $3, $4, "
                                          "$5) RETURNING foodDriveID"),
                           {ref, name, kBegin, kEnd, inactive}));
    }
    // A pre-receipt of a drive.
    long receipt(long driveID, const QString &ref, long donorID, double pounds)
    {
        // The container columns are left to their table defaults, which the tests expect to read
        // as 0. The reference is the caller's, so the ReceiptRef counter stays where it was.
        return long(insert(QStringLiteral("INSERT INTO tblLog (LogRef, LogType, WarehouseID, "
                                          "DonorID, LogDate, FoodDriveID, FoodDrive, TotalPounds) "
                                          "VALUES ($1, 'PreReceipt', $2, $3, '2026-03-01', $4, 1, "
                                          "$5) RETURNING LogID"),
                           {ref, qint64(wh), qint64(donorID), qint64(driveID), pounds}));
    }
    long count(const QString &table, const QString &where = QStringLiteral("TRUE"))
    {
        // The condition is joined in as SQL text, not bound, so text and dates in it need their
        // own quotes. Left out, it becomes TRUE and the whole table is counted.
        return long(dataValue(QStringLiteral("SELECT count(*) FROM ") + table
                              + QStringLiteral(" WHERE ") + where)
                        .toLong());
    }
    QString counter()
    {
        return dataValue(QStringLiteral("SELECT FoodDriveRef FROM tblFoodBank")).toString();
    }

    // A null argument keeps the fixture's own dialogs or connection; only a second workstation
    // passes its own. The callbacks hold this, so the services must not be used after the fixture
    // is gone.
    FoodDriveLogic::Services driveServices(Dialogs *answers = nullptr,
                                           clsDataServer *server = nullptr)
    {
        FoodDriveLogic::Services s;
        s.common = services();
        s.common.warehouseID = wh;
        if (answers)
            s.common.dialogs = answers;
        if (server)
            s.common.data = server;
        s.printReport = [this](const QString &formula) { printed.append(formula); };
        s.showList = [this] { ++listShown; };
        // Keeps the list's name and its query for later comparison and answers at once with
        // picked, where 0 stands for a list closed without a choice.
        s.pickList = [this](const QString &name, const QString &sql) {
            picks.append(name + QLatin1Char('|') + sql);
            return picked;
        };
        s.openReceipt = [this](long logID) { receiptsOpened.append(logID); };
        return s;
    }
    std::unique_ptr<FoodDriveLogic> opened(const Variant &selected, Dialogs *answers = nullptr,
                                           clsDataServer *server = nullptr)
    {
        auto f = std::make_unique<FoodDriveLogic>(driveServices(answers, server));
        // EXPECT and not ASSERT, since an ASSERT can only be used in a function returning void. If
        // opening fails the test is marked failed but still gets an object to work with.
        EXPECT_TRUE(f->Pop_frmForm(selected));
        return f;
    }
    std::unique_ptr<FoodDriveLogic> newDrive() { return opened(Variant(FoodDriveLogic::kNewVerb)); }
    // The window opened on a stored drive and shown on the screen.
    bool shown(frmFoodDrive &form, long driveID)
    {
        desk::OpenRequest request;
        request.selected = Variant(qint64(driveID));
        // Opening is a step of its own before show(), so a drive that cannot be opened never
        // reaches the screen and the caller's ASSERT ends the test.
        if (!form.Pop_frmForm(request))
            return false;
        form.show();
        // Showing a window is asynchronous. Without this wait the grid might have no final
        // geometry yet when a test clicks into it.
        return QTest::qWaitForWindowExposed(&form);
    }

    // The names of the drives a list window shows, once it has read them.
    static QStringList driveNames(desk::lists::frmSearchIrop *w)
    {
        // The rows arrive after the window is up, so counting them before the load has ended could
        // miss some.
        w->gridInterop->waitForLoad();
        QStringList out;
        const int c = w->gridInterop->columnIndex(QStringLiteral("name"));
        for (int r = 0; r < w->gridInterop->rowCount(); ++r)
            out << w->gridInterop->cellText(r, c);
        return out;
    }

    long wh = 0;
    long cat = 0;
    long donorA = 0;
    long donorB = 0;
    long picked = 0;
    QStringList picks;
    QStringList printed;
    QList<long> receiptsOpened;
    int listShown = 0;
};

// The reference is taken from the counter when the new drive is opened, not when it is saved.
// Starting at 200, two openings give 201 and 202 although no drive is ever stored.
TEST_F(FoodDriveDb, EachNewDriveUsesUpTheNextReferenceAndWorkstationsNeverShareOne)
{
    auto first = newDrive();
    EXPECT_EQ(first->boxes().txtFields[fd::kRef], QStringLiteral("201"));
    EXPECT_EQ(counter(), QStringLiteral("201"));
    // The reference and the dates filled in at opening do not count as edits, so closing the
    // untouched drive is allowed without a save.
    EXPECT_FALSE(first->isChanged());
    EXPECT_TRUE(first->addingNew());
    EXPECT_EQ(first->boxes().DTPFields[fd::kBegin], QDate::currentDate());
    EXPECT_FALSE(first->boxes().copyEnabled);
    EXPECT_FALSE(first->boxes().detailsEnabled);

    // Closed unsaved: its number stays used.
    EXPECT_TRUE(first->Form_Unload());
    EXPECT_EQ(newDrive()->boxes().txtFields[fd::kRef], QStringLiteral("202"));
    // Opening a new drive moves the counter but inserts no row; the row comes with the first save.
    EXPECT_EQ(count(QStringLiteral("tblFoodDrive")), 0);

    // Two workstations starting a drive at the same moment.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET FoodDriveRef = 200"));
    QStringList refs;
    std::mutex m;
    std::vector<std::thread> clerks;
    for (int i = 0; i < 2; ++i)
        clerks.emplace_back([&] {
            // Each thread has its own connection and its own dialogs, as two workstations would. A
            // shared connection would not put the two counter updates in competition in the
            // database.
            clsDataServer server;
            ScriptedDialogs says;
            server.setDialogs(&says);
            server.Set_SysID(1);
            server.OpenCon_Data();
            FoodDriveLogic f(driveServices(&says, &server));
            f.Pop_frmForm(Variant(FoodDriveLogic::kNewVerb));
            // The lock guards only the shared list. Opening the drive stays outside it, or the two
            // threads would take turns and the test would prove nothing.
            const std::lock_guard lock(m);
            refs.append(f.boxes().txtFields[fd::kRef]);
        });
    for (std::thread &t : clerks)
        t.join();
    // Which thread finishes first is open, so the references are sorted before they are compared.
    refs.sort();
    EXPECT_EQ(refs, (QStringList{QStringLiteral("201"), QStringLiteral("202")}));
    EXPECT_EQ(counter(), QStringLiteral("202"));
}

// A save checks the name and the order of the dates before it writes. Each refusal gives exactly
// one message and leaves the table as it was.
TEST_F(FoodDriveDb, SaveRefusesAnEmptyNameOrAnEndBeforeTheBeginAndStoresTheRest)
{
    // A name of blanks counts as empty, and a drive may begin and end on the same day. Only an end
    // earlier than the begin is refused.
    const struct
    {
        const char *name;
        QDate begin;
        QDate end;
        const char *message; // nullptr: saved
    } cases[] = {
        {"", kBegin, kEnd, "Please enter a name for this Food Drive!"},
        {"   ", kBegin, kEnd, "Please enter a name for this Food Drive!"},
        {"Spring", kEnd, kBegin, "The End date cannot be before the Begin date!"},
        {"One day", kBegin, kBegin, nullptr},
    };
    for (const auto &c : cases) {
        dialogs.clear();
        // Every case opens its own new drive and so uses up a reference, which is why the stored
        // one is looked up below by the reference its box shows and not by a fixed number.
        auto f = newDrive();
        f->setName(QString::fromLatin1(c.name));
        f->setDate(fd::kBegin, c.begin);
        f->setDate(fd::kEnd, c.end);
        // Tells the logic that the boxes were changed, after the setters have filled them. The
        // cases below rely on isChanged() staying true when the save is refused.
        f->edited();
        const long before = count(QStringLiteral("tblFoodDrive"));
        const bool saved = f->SaveFoodDrive();
        if (c.message) {
            EXPECT_FALSE(saved) << c.name;
            EXPECT_EQ(dialogs.texts(), QStringList{QString::fromLatin1(c.message)}) << c.name;
            EXPECT_EQ(count(QStringLiteral("tblFoodDrive")), before) << c.name;
            // After a refusal the drive is still new and still unsaved, so the clerk can correct
            // the box and save again under the same reference.
            EXPECT_TRUE(f->addingNew()) << c.name;
            EXPECT_TRUE(f->isChanged()) << c.name;
        } else {
            EXPECT_TRUE(saved);
            EXPECT_TRUE(dialogs.texts().isEmpty());
            EXPECT_EQ(count(QStringLiteral("tblFoodDrive"),
                            QStringLiteral("foodDriveID = %1 AND foodDriveRef = '%2' AND "
                                           "name = 'One day' AND beginDate = '2026-03-01' AND "
                                           "endDate = '2026-03-01' AND inactive = 0")
                                .arg(f->foodDriveID())
                                .arg(f->boxes().txtFields[fd::kRef])),
                      1);
            // The selection has turned from the verb for a new drive into the stored ID, so from
            // here on the object stands for an existing row.
            EXPECT_EQ(f->selected().toLong(), f->foodDriveID());
            EXPECT_FALSE(f->addingNew());
        }
    }

    // A stored drive is rewritten in place; a Null date shows as today.
    const long id = drive(QStringLiteral("150"), QStringLiteral("Old"));
    // Without a WHERE this clears the end date of every drive stored so far, the one from the
    // cases above included. Only the drive just inserted is looked at afterwards.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodDrive SET endDate = NULL"));
    auto g = opened(Variant(qint64(id)));
    EXPECT_EQ(g->boxes().txtFields[fd::kName], QStringLiteral("Old"));
    EXPECT_EQ(g->boxes().DTPFields[fd::kBegin], kBegin);
    EXPECT_EQ(g->boxes().DTPFields[fd::kEnd], QDate::currentDate());
    g->setInactive(true);
    g->edited();
    EXPECT_EQ(g->cmdAction_Click(desk::common::kSaveAndClose), FoodDriveLogic::Outcome::Close);
    EXPECT_EQ(count(QStringLiteral("tblFoodDrive"),
                    QStringLiteral("foodDriveID = %1 AND inactive = 1").arg(id)),
              1);
    // Nothing changed: Save and Close writes nothing.
    const qint64 sent = data->connection().statementCount();
    EXPECT_EQ(g->cmdAction_Click(desk::common::kSaveAndClose), FoodDriveLogic::Outcome::Close);
    // The number of statements on the connection is compared, not the row, so even a needless
    // UPDATE with the same values would fail here.
    EXPECT_EQ(data->connection().statementCount(), sent);
}

// Add Donor works in a fixed order: store the drive if it is new, let the clerk pick a donor, then
// write the pre-receipt. A step that fails or is given up stops the ones after it.
TEST_F(FoodDriveDb, AddingADonorWritesAPreReceiptOfTheDriveWithTheDatesShown)
{
    // An unsaved new drive is stored first; without a name nothing is written, nothing picked.
    auto f = newDrive();
    // A donor is ready to be picked although the picker must not be reached. If the logic asked
    // anyway, the receipt it then wrote would show up in tblLog.
    picked = donorA;
    f->cmdAction_Click(fd::kAddDonor);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Please enter a name for this Food Drive!")});
    EXPECT_TRUE(picks.isEmpty());
    EXPECT_EQ(count(QStringLiteral("tblLog")), 0);

    f->setName(QStringLiteral("Scouts"));
    f->setDate(fd::kBegin, kBegin);
    f->setDate(fd::kEnd, kEnd);
    f->edited();
    // A pick list closed without a choice writes nothing.
    picked = 0;
    f->cmdAction_Click(fd::kAddDonor);
    // The drive was saved before the pick list opened, and giving up the pick does not take that
    // back.
    EXPECT_EQ(count(QStringLiteral("tblFoodDrive")), 1);
    EXPECT_EQ(count(QStringLiteral("tblLog")), 0);
    // One pick in all shows that the first attempt, stopped at the missing name, never opened the
    // list. ASSERT, because the next line indexes into it.
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0], QStringLiteral("Donor|") + fd::donorPickQuery());

    picked = donorA;
    f->cmdAction_Click(fd::kAddDonor);
    const long id = f->foodDriveID();
    ASSERT_EQ(f->receiptRows().size(), 1);
    // Both buttons were off for the new drive. The first receipt turns them on, as there is now
    // something to copy and something to give details to.
    EXPECT_TRUE(f->boxes().copyEnabled);
    EXPECT_TRUE(f->boxes().detailsEnabled);
    // The begin date goes into LogDate and ContainerPUDDate, the end date into ExpectedDate and
    // FoodDriveEndDate. The reference is 1500 + 1, so neither of the two earlier attempts used up
    // a receipt number. The weight starts at 0.
    EXPECT_EQ(count(QStringLiteral("tblLog"),
                    QStringLiteral("LogRef = '1501' AND LogType = 'PreReceipt' AND "
                                   "DeliveryStatusID = 'Pickup' AND Comment = 'Food Drive Add "
                                   "Donor/Receipt' AND EntryOrigin = 'Orvindale' AND RetailPUD = 1 "
                                   "AND LogDate = '2026-03-01' AND ExpectedDate = '2026-03-31' "
                                   "AND FoodDriveEndDate = '2026-03-31' AND ContainerPUDDate = "
                                   "'2026-03-01' AND FoodDrive = 1 AND FoodDriveID = %1 AND "
                                   "DonorID = %2 AND WarehouseID = %3 AND EnteredBy = 'ann' AND "
                                   "OriginCity = 'Oakton' AND TotalPounds = 0")
                        .arg(id)
                        .arg(donorA)
                        .arg(wh)),
              1);
}

// A drive is offered as a target only if its inactive flag is 0 and it has no receipts. Of the
// five drives here that leaves Target alone, as entry 1.
TEST_F(FoodDriveDb, CopyOffersOnlyEmptyActiveDrivesAndGivesEachDonorAPreReceiptThere)
{
    const long source = drive(QStringLiteral("201"), QStringLiteral("Source"));
    receipt(source, QStringLiteral("R1"), donorA, 10);
    receipt(source, QStringLiteral("R2"), donorB, 20);
    const long target = drive(QStringLiteral("202"), QStringLiteral("Target"));
    drive(QStringLiteral("203"), QStringLiteral("Retired"), Variant(1));
    // A Null flag is not read as active: this drive is left out just like the retired one.
    drive(QStringLiteral("204"), QStringLiteral("No flag"), Variant::null());
    // Active, but its one receipt keeps it off the list.
    const long other = drive(QStringLiteral("205"), QStringLiteral("Busy"));
    receipt(other, QStringLiteral("R3"), donorA, 5);

    auto f = opened(Variant(qint64(source)));
    f->setDate(fd::kBegin, QDate(2026, 4, 1)); // shown, not saved
    f->setDate(fd::kEnd, QDate(2026, 4, 30));
    f->edited();
    // With one entry in the list only 1 is valid. 0 and -1 lie below it and 2 beyond it, and 1abc
    // shows that the whole answer must be a number, not just its first digit.
    for (const char *answer : {"", "0", "abc", "2", "1abc", "-1"}) {
        dialogs.clear();
        dialogs.queueInput(QString::fromLatin1(answer));
        f->cmdAction_Click(fd::kCopy);
        // The question is the only thing shown: a bad answer is taken as giving up, with no
        // message of its own.
        ASSERT_EQ(dialogs.shown().size(), 1) << answer;
        EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("1) Target\r\n")) << answer;
        EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Select the correct Food Drive:"));
        // The three receipts are R1 and R2 of the source and R3 of the busy drive, so nothing was
        // added.
        EXPECT_EQ(count(QStringLiteral("tblLog")), 3) << answer;
        EXPECT_EQ(f->foodDriveID(), source) << answer;
    }

    dialogs.clear();
    // Blanks around the number are ignored.
    dialogs.queueInput(QStringLiteral(" 1 "));
    f->cmdAction_Click(fd::kCopy);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Food Drive Copied!"));
    // After the copy the same object shows the target drive, with the new receipts in its rows.
    EXPECT_EQ(f->foodDriveID(), target);
    EXPECT_EQ(f->boxes().txtFields[fd::kName], QStringLiteral("Target"));
    EXPECT_EQ(f->receiptRows().size(), 2);
    EXPECT_FALSE(f->isChanged());
    // The copies take the dates shown in the source's boxes, April, and not the stored March ones.
    // The weights of 10 and 20 pounds are not carried over: each copy starts at 0.
    EXPECT_EQ(count(QStringLiteral("tblLog"),
                    QStringLiteral("FoodDriveID = %1 AND Comment = 'Food Drive Copy' AND "
                                   "ContainerPUDDate = '2026-04-01' AND FoodDriveEndDate = "
                                   "'2026-04-30' AND ExpectedDate = '2026-04-30' AND FoodDrive = 1 "
                                   "AND TotalPounds = 0 AND WarehouseID = %2 AND DonorID IN "
                                   "(%3, %4)")
                        .arg(target)
                        .arg(wh)
                        .arg(donorA)
                        .arg(donorB)),
              2);
    // The source drive's unsaved dates were dropped.
    EXPECT_EQ(count(QStringLiteral("tblFoodDrive"),
                    QStringLiteral("foodDriveID = %1 AND beginDate = '2026-03-01'").arg(source)),
              1);
}

// Each receipt gets one line for the chosen product, with the receipt's weight rounded to a whole
// number as its quantity. Weights that round to 0 are refused, and a drive that already has lines
// gets no more.
TEST_F(FoodDriveDb, AddDetailsWantsAWholeWeightAndGivesEveryReceiptOneLine)
{
    // The categories and the unit weight set here are expected again in each line written below.
    const long product = long(insert(
        QStringLiteral(
            "INSERT INTO tblProduct (ProductRef, ProductName, ProductCatID, UnitWeight, "
            "isFoodDrive, "
            "A2HProdCatID) VALUES ('FD', 'Food drive mix', $1, 1, 1, 7) RETURNING ProductID"),
        {qint64(cat)}));
    // Flagged as a food drive product but inactive, so it must not appear in the list the clerk
    // chooses from.
    insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, ProductCatID, "
                          "isFoodDrive, Inactive) VALUES ('OLD', 'Retired mix', $1, 1, 1) "
                          "RETURNING ProductID"),
           {qint64(cat)});
    const long id = drive(QStringLiteral("201"), QStringLiteral("Spring"));
    receipt(id, QStringLiteral("R1"), donorA, 2.5);
    const long light = receipt(id, QStringLiteral("R2"), donorB, 0.4);

    // Both weights round to 0, because a half goes to the even neighbour: 0.5 becomes 0, not 1. R1
    // with 2.5 pounds is fine, so the message has to name R2.
    for (double pounds : {0.4, 0.5}) {
        db.data_db().execute(QStringLiteral("UPDATE tblLog SET TotalPounds = $1 WHERE LogID = $2"),
                             {pounds, qint64(light)});
        // Opened afresh in each pass, so that it reads the weight just written.
        auto f = opened(Variant(qint64(id)));
        dialogs.clear();
        f->cmdAction_Click(fd::kAddDetails);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral(
                      "Please enter a total weight for receipt R2 OR delete this receipt!")})
            << pounds;
        // R1 has a usable weight but gets no line either: one receipt without a weight holds up
        // the whole run.
        EXPECT_EQ(count(QStringLiteral("tblLogDet")), 0) << pounds;
    }

    db.data_db().execute(QStringLiteral("UPDATE tblLog SET TotalPounds = 3.5 WHERE LogID = $1"),
                         {qint64(light)});
    auto f = opened(Variant(qint64(id)));
    // It has to be opened before the run, so that its view of the drive still says there are no
    // details.
    auto other = opened(Variant(qint64(id))); // another workstation, opened before the run
    EXPECT_TRUE(f->boxes().detailsEnabled);
    dialogs.clear();
    dialogs.queueInput(QStringLiteral("1"));
    f->cmdAction_Click(fd::kAddDetails);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("1) FD : Food drive mix\r\n"));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Select the correct Food Drive Product:"));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Receipt Details Added!"));
    EXPECT_FALSE(f->boxes().detailsEnabled);
    EXPECT_TRUE(f->boxes().copyEnabled);
    // Placed adds up the rows in tblLogDetDet for the same receipt and product, so a line whose
    // quantity was not put away in full would show. Sorting by reference puts R1 first, to match
    // the expected values.
    const Recordset lines = db.data_db().query(
        QStringLiteral("SELECT l.LogRef, d.QuantityRequested, d.QuantityReceived, d.Weight, "
                       "d.Pallets, d.A2HProdCatID, d.ProductCatID, d.ReceivedDate, "
                       "(SELECT SUM(Quantity) FROM tblLogDetDet p WHERE p.LogID = d.LogID AND "
                       "p.ProductID = d.ProductID) AS Placed FROM tblLogDet d JOIN tblLog l ON "
                       "l.LogID = d.LogID WHERE d.ProductID = $1 ORDER BY l.LogRef"),
        {qint64(product)});
    ASSERT_EQ(lines.RecordCount(), 2);
    // A half is rounded to the even number: 2.5 gives 2 and 3.5 gives 4. Rounding halves up would
    // give 3 for R1.
    const double expected[] = {2, 4};
    // Stepping through the rows moves the cursor, which the const set does not allow, so a copy is
    // used.
    Recordset r = lines;
    for (int i = 0; i < 2; ++i, r.MoveNext()) {
        EXPECT_EQ(r.Fields(QStringLiteral("QuantityRequested")).toDouble(), expected[i]) << i;
        EXPECT_EQ(r.Fields(QStringLiteral("QuantityReceived")).toDouble(), expected[i]) << i;
        EXPECT_EQ(r.Fields(QStringLiteral("Placed")).toDouble(), expected[i]) << i;
        // This is the product's unit weight of 1, not the weight of the receipt, which is in the
        // quantity.
        EXPECT_EQ(r.Fields(QStringLiteral("Weight")).toDouble(), 1) << i;
        EXPECT_EQ(r.Fields(QStringLiteral("Pallets")).toLong(), 1) << i;
        EXPECT_EQ(r.Fields(QStringLiteral("A2HProdCatID")).toLong(), 7) << i;
        EXPECT_EQ(r.Fields(QStringLiteral("ProductCatID")).toLong(), cat) << i;
        // The goods count as received on the drive's last day, not on the day the details are
        // added.
        EXPECT_EQ(r.Fields(QStringLiteral("ReceivedDate")).toDate().date(), kEnd) << i;
    }
    // The other workstation's run adds nothing a second time.
    dialogs.clear();
    dialogs.queueInput(QStringLiteral("1"));
    // Its button is still on, so the check has to be made against the database when the command
    // runs, not against what was read at opening.
    other->cmdAction_Click(fd::kAddDetails);
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("The receipts of this Food Drive already have details."));
    EXPECT_EQ(count(QStringLiteral("tblLogDet")), 2);
    // The refusal also brings the stale view up to date: the button goes off without opening the
    // drive again.
    EXPECT_FALSE(other->boxes().detailsEnabled);
    // Opened again, only Copy is offered.
    auto g = opened(Variant(qint64(id)));
    EXPECT_TRUE(g->boxes().copyEnabled);
    EXPECT_FALSE(g->boxes().detailsEnabled);
}

// Copy and Add Details each write all their rows in one transaction. A failure halfway must leave
// the tables as they were and the window where it was.
TEST_F(FoodDriveDb, AFailureAtTheThirdReceiptLeavesNoReceiptAndNoLine)
{
    insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, ProductCatID, "
                          "UnitWeight, isFoodDrive) VALUES ('FD', 'Mix', $1, 1, 1) RETURNING "
                          "ProductID"),
           {qint64(cat)});
    const long source = drive(QStringLiteral("201"), QStringLiteral("Source"));
    QList<long> logs;
    // Four receipts from only two donors. The copy still reaches a third insert, so it writes one
    // pre-receipt for each receipt and does not merge those of the same donor.
    for (int i = 1; i <= 4; ++i)
        logs << receipt(source, QStringLiteral("R%1").arg(i), i % 2 ? donorA : donorB, 10);
    // The drive and the receipts above are stored before the triggers exist, so they do not
    // advance the sequence and the first write of the copy counts as 1.
    drive(QStringLiteral("202"), QStringLiteral("Target"));
    // The third write of either kind fails.
    db.data_db().execute(QStringLiteral(
        "CREATE SEQUENCE writes; "
        "CREATE FUNCTION third() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF nextval('writes') = 3 THEN RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END $$; "
        "CREATE TRIGGER third BEFORE INSERT ON tblLog FOR EACH ROW EXECUTE FUNCTION third(); "
        "CREATE TRIGGER third BEFORE INSERT ON tblLogDet FOR EACH ROW EXECUTE FUNCTION third()"));

    auto f = opened(Variant(qint64(source)));
    dialogs.queueInput(QStringLiteral("1"));
    f->cmdAction_Click(fd::kCopy);
    // The database's own text reaches the clerk, and the success message does not appear.
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("disk full")));
    EXPECT_FALSE(dialogs.wasShown(QStringLiteral("Food Drive Copied!")));
    // Two copies had gone in before the third failed. Only the four original receipts remain, so
    // those two were rolled back.
    EXPECT_EQ(count(QStringLiteral("tblLog")), 4);
    EXPECT_EQ(f->foodDriveID(), source);

    // A PostgreSQL sequence is not set back by a rollback. Without this it would go on from 4 and
    // the second half of the test would never fail. The false makes the next value 1 itself.
    db.data_db().execute(QStringLiteral("SELECT setval('writes', 1, false)"));
    dialogs.clear();
    dialogs.queueInput(QStringLiteral("1"));
    f->cmdAction_Click(fd::kAddDetails);
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("disk full")));
    EXPECT_EQ(count(QStringLiteral("tblLogDet")), 0);
    // The trigger watches tblLogDet only, so rows already placed here for the first two lines can
    // only have gone with the rollback.
    EXPECT_EQ(count(QStringLiteral("tblLogDetDet")), 0);
    // The button stays on, as the drive still has no lines and the clerk can try again.
    EXPECT_TRUE(f->boxes().detailsEnabled);
}

// Delete removes no row: the drive is marked inactive and its receipts stay, cut loose from it.
TEST_F(FoodDriveDb, DeleteDetachesTheReceiptsAndRetiresTheDrive)
{
    const long id = drive(QStringLiteral("201"), QStringLiteral("Spring"));
    const long log = receipt(id, QStringLiteral("R1"), donorA, 10);

    auto f = opened(Variant(qint64(id)));
    // Answering No leaves the window open and the receipt tied to the drive.
    dialogs.queueNo();
    EXPECT_EQ(f->cmdAction_Click(desk::common::kDelete), FoodDriveLogic::Outcome::Stay);
    EXPECT_EQ(count(QStringLiteral("tblLog"), QStringLiteral("FoodDriveID = %1").arg(id)), 1);

    // An unsaved edit at the time of deleting. It must be dropped, so the stored name is still
    // Spring further down.
    f->setName(QStringLiteral("Edited"));
    f->edited();
    dialogs.clear();
    dialogs.queueYes();
    EXPECT_EQ(f->cmdAction_Click(desk::common::kDelete), FoodDriveLogic::Outcome::Closed);
    // Only the delete question comes up; the unsaved name does not bring a second question about
    // saving.
    EXPECT_EQ(dialogs.texts(), QStringList{kDeleteQuestion});
    // The link is set to 0, while the FoodDrive flag stays 1, so the receipt can still be told
    // apart as one from a food drive.
    EXPECT_EQ(count(QStringLiteral("tblLog"), QStringLiteral("LogID = %1 AND FoodDriveID = 0 AND "
                                                             "FoodDrive = 1 AND LogType = "
                                                             "'PreReceipt'")
                                                  .arg(log)),
              1);
    EXPECT_EQ(
        count(QStringLiteral("tblFoodDrive"),
              QStringLiteral("foodDriveID = %1 AND inactive = 1 AND name = 'Spring'").arg(id)),
        1);
    // With the edit dropped, nothing is left that closing the window would have to ask about.
    EXPECT_FALSE(f->isChanged());

    // A drive never saved: the window only closes.
    auto g = newDrive();
    dialogs.queueYes();
    EXPECT_EQ(g->cmdAction_Click(desk::common::kDelete), FoodDriveLogic::Outcome::Closed);
    EXPECT_EQ(count(QStringLiteral("tblFoodDrive")), 1);
    // Still the one receipt detached above, so deleting a drive that was never stored touched no
    // receipts.
    EXPECT_EQ(count(QStringLiteral("tblLog"), QStringLiteral("FoodDriveID = 0")), 1);
}

TEST_F(FoodDriveDb, PrintSelectsTheDriveShownByItsReference)
{
    const long id = drive(QStringLiteral("201"), QStringLiteral("Spring"));
    receipt(id, QStringLiteral("R1"), donorA, 10);
    // The reference begins with 201 as well, so a report that matched on the start of the
    // reference would print this drive's receipt too.
    const long other = drive(QStringLiteral("2010"), QStringLiteral("Other"));
    receipt(other, QStringLiteral("R2"), donorB, 10);
    auto f = opened(Variant(qint64(id)));
    f->cmdAction_Click(fd::kPrint);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0], QStringLiteral("{tblFoodDrive.FoodDriveRef} = '201'"));
    // The formula is tried on the real report definition, which turns it into a query. That
    // catches a field name the report does not know, which comparing the text alone would miss.
    const auto report = reports::ReportDefinition::load(
        QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions/rptFoodDrive.rpt"));
    Recordset rows = db.data_db().query(report.statement(printed[0]));
    ASSERT_EQ(rows.RecordCount(), 1);
    EXPECT_EQ(rows.Fields(QStringLiteral("LogRef")).toString(), QStringLiteral("R1"));

    // The list is shown through the callback, so only the counter moves here and no window opens.
    f->cmdAction_Click(desk::common::kSearchGrid);
    EXPECT_EQ(listShown, 1);
}

TEST_F(FoodDriveDb, ContainerCountsTakeWholeNumbersFromZeroOneReceiptAtATime)
{
    const long id = drive(QStringLiteral("201"), QStringLiteral("Spring"));
    const long first = receipt(id, QStringLiteral("R1"), donorA, 10);
    const long second = receipt(id, QStringLiteral("R2"), donorB, 10);
    auto f = opened(Variant(qint64(id)));
    // The order of the rows is not taken for granted: the row of R1 is looked up by its ID, as the
    // checks below depend on which receipt was written.
    const int row = f->receiptRows()[0].logID == first ? 0 : 1;
    // 9999999999 consists only of digits but is beyond a 32-bit integer, whose largest value is
    // 2147483647. 12abc shows again that the whole text must be a number.
    for (const char *bad : {"", "abc", "-1", "1.5", "12abc", "9999999999"}) {
        dialogs.clear();
        EXPECT_FALSE(f->setContainer(row, QStringLiteral("Barrels"), QString::fromLatin1(bad)))
            << bad;
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("Please enter a whole number of 0 or more.")})
            << bad;
    }
    // Blanks around the number are dropped. The next call shows that 0 is a valid count and that
    // the column name is matched without regard to case.
    EXPECT_TRUE(f->setContainer(row, QStringLiteral("Barrels"), QStringLiteral(" 3 ")));
    EXPECT_TRUE(f->setContainer(row, QStringLiteral("moneybox"), QStringLiteral("0")));
    // Only the six container columns are written.
    EXPECT_FALSE(f->setContainer(row, QStringLiteral("TotalPounds"), QStringLiteral("1")));
    EXPECT_EQ(count(QStringLiteral("tblLog"),
                    QStringLiteral("LogID = %1 AND Barrels = 3 AND MoneyBox = 0").arg(first)),
              1);
    EXPECT_EQ(
        count(QStringLiteral("tblLog"), QStringLiteral("LogID = %1 AND Barrels = 0").arg(second)),
        1);
    // Counts go straight into the receipt's row and are not part of the drive's own boxes, so
    // there is nothing to save afterwards.
    EXPECT_FALSE(f->isChanged());

    f->openReceipt(row);
    EXPECT_EQ(receiptsOpened, QList<long>{first});
    // -1 stands for no row. The call is ignored and nothing more is recorded.
    f->openReceipt(-1);
    EXPECT_EQ(receiptsOpened.size(), 1);
}

TEST_F(FoodDriveDb, WindowListsTheReceiptsWithOnlyTheContainersEditableAndAsksOnClose)
{
    // An empty data directory, set before the window is built, keeps settings stored by the user
    // from changing the grid. It is declared before the form so that it outlives it.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    const long id = drive(QStringLiteral("201"), QStringLiteral("Spring"));
    receipt(id, QStringLiteral("R1"), donorA, 10);
    frmFoodDrive form(driveServices());
    ASSERT_TRUE(shown(form, id));

    grid::GridView *g = form.gridFoodDrive;
    EXPECT_EQ(g->rowCount(), 1);
    // The ID columns are hidden, not left out: the grid can still look them up by name.
    EXPECT_TRUE(g->isColumnHidden(g->columnIndex(QStringLiteral("LogID"))));
    EXPECT_TRUE(g->isColumnHidden(g->columnIndex(QStringLiteral("WarehouseID"))));
    grid::RecordsetModel *model = g->recordsetModel();
    EXPECT_TRUE(model->isColumnEditable(g->columnIndex(QStringLiteral("Cans"))));
    EXPECT_FALSE(model->isColumnEditable(g->columnIndex(QStringLiteral("DonorName"))));
    EXPECT_TRUE(form.cmdAction(fd::kCopy)->isEnabled());
    EXPECT_TRUE(form.cmdAction(fd::kAddDetails)->isEnabled());
    EXPECT_EQ(form.txtFields[fd::kRef]->text(), QStringLiteral("201"));
    EXPECT_FALSE(form.txtFields[fd::kRef]->isEnabled());

    // A count typed into the grid is written at once.
    EXPECT_TRUE(
        form.writeContainer(0, g->columnIndex(QStringLiteral("Cans")), QStringLiteral("7")));
    EXPECT_EQ(count(QStringLiteral("tblLog"), QStringLiteral("Cans = 7")), 1);

    // The cursor stands at the end of the text, so the typing extends Spring to Spring Drive. Real
    // key presses are sent to prove that the box reports its edits to the logic.
    QTest::keyClicks(form.txtFields[fd::kName], QStringLiteral(" Drive"));
    EXPECT_TRUE(form.logic().isChanged());
    dialogs.clear();
    // Queued before close(), which asks its question before it returns.
    dialogs.queueAnswer(Dialogs::Answer::Yes);
    form.close();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Do you want to save changes?")});
    EXPECT_EQ(count(QStringLiteral("tblFoodDrive"), QStringLiteral("name = 'Spring Drive'")), 1);
}

// The weight "Add Details" asks for is typed where it asks: in the receipt's row of the drive,
// while the drive has no lines; a bad weight is refused in plain words, and once the lines are
// added the weight is theirs and locked.
TEST_F(FoodDriveDb, TheWeightAddDetailsAsksForIsTypedInTheReceiptsRow)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, ProductCatID, "
                          "UnitWeight, isFoodDrive) VALUES ('FD', 'Food drive mix', $1, 1, 1) "
                          "RETURNING ProductID"),
           {qint64(cat)});
    const long id = drive(QStringLiteral("201"), QStringLiteral("Spring"));
    // Stored with a weight of 0, which is what makes Add Details ask for one.
    receipt(id, QStringLiteral("R1"), donorA, 0);
    frmFoodDrive form(driveServices());
    ASSERT_TRUE(shown(form, id));
    grid::GridView *g = form.gridFoodDrive;
    const int weight = g->columnIndex(QStringLiteral("TotalPounds"));
    ASSERT_GE(weight, 0);
    // Open to typing only while the drive has no lines; the same question is asked again at the
    // end, with the opposite answer.
    EXPECT_TRUE(g->recordsetModel()->isColumnEditable(weight));

    dialogs.clear();
    form.cmdAction(fd::kAddDetails)->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Please enter a total weight for "
                                                          "receipt R1 OR delete this receipt!")});
    // 1.234 is refused for its third decimal; unlike a container count, a weight may have a
    // fraction.
    for (const char *bad : {"-1", "abc", "1.234"}) {
        dialogs.clear();
        EXPECT_FALSE(form.writeContainer(0, weight, QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Please enter a weight of 0 or "
                                                              "more, with at most two decimals.")})
            << bad;
    }
    EXPECT_TRUE(form.writeContainer(0, weight, QStringLiteral("42.5")));
    EXPECT_EQ(count(QStringLiteral("tblLog"), QStringLiteral("TotalPounds = 42.5")), 1);

    dialogs.clear();
    dialogs.queueInput(QStringLiteral("1"));
    form.cmdAction(fd::kAddDetails)->click();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Receipt Details Added!"));
    // 42.5 lies halfway and goes to the even number, so the quantity is 42 and not 43.
    EXPECT_EQ(count(QStringLiteral("tblLogDet"), QStringLiteral("QuantityReceived = 42")), 1);
    EXPECT_FALSE(g->recordsetModel()->isColumnEditable(weight));
    // A receipt with lines keeps the weight they give it.
    EXPECT_FALSE(form.logic().setTotalPounds(0, QStringLiteral("50")));
    EXPECT_EQ(count(QStringLiteral("tblLog"), QStringLiteral("TotalPounds = 50")), 0);
}

TEST_F(FoodDriveDb, TheGridShowsWhatTheReceiptsHoldNowAndADoubleClickOnACountEditsIt)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    const long id = drive(QStringLiteral("201"), QStringLiteral("Spring"));
    const long r1 = receipt(id, QStringLiteral("R1"), donorA, 0);
    receipt(id, QStringLiteral("R2"), donorB, 0);
    frmFoodDrive form(driveServices());
    ASSERT_TRUE(shown(form, id));
    grid::GridView *g = form.gridFoodDrive;
    // Reads the first row only, which is meant to be R1 throughout.
    const auto cell = [&](const char *column) {
        return g->cellText(0, g->columnIndex(QLatin1String(column)));
    };
    EXPECT_EQ(cell("Cans"), QStringLiteral("0"));

    // The receipt's own window counts its containers and weighs it; back in the drive's
    // window the grid shows them.
    QWidget receiptWindow;
    // Any other window will do: it only has to take the focus, so that the drive's window can
    // become active again later.
    receiptWindow.show();
    receiptWindow.activateWindow();
    // Activation comes through the event loop. Without the wait the drive's window might never
    // lose the focus, and coming back would then not refresh the grid.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&receiptWindow));
    // Written past the logic and announced to nobody, so only the window's becoming active can
    // bring these values into the grid.
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET Cans = 120, Boxes = 5, "
                                        "TotalPounds = 200 WHERE LogID = %1")
                             .arg(r1));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The receipt written since keeps its row.
    EXPECT_EQ(cell("LogRef"), QStringLiteral("R1"));
    EXPECT_EQ(cell("Cans"), QStringLiteral("120"));
    EXPECT_EQ(cell("Boxes"), QStringLiteral("5"));
    // Weights are shown with two decimals, counts as plain whole numbers.
    EXPECT_EQ(cell("TotalPounds"), QStringLiteral("200.00"));

    // A double click on a count edits the count and opens no receipt; on the donor it opens
    // the receipt.
    const auto doubleClick = [&](const char *column) {
        const QModelIndex at = g->model()->index(0, g->columnIndex(QLatin1String(column)));
        const QRect r = g->visualRect(at);
        // A real double click begins with a single one. The events go to the viewport, because
        // visualRect() gives its position in viewport coordinates.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    };
    // A column scrolled out of view has no place on the screen to click on, so it is brought into
    // view first.
    g->scrollTo(g->model()->index(0, g->columnIndex(QStringLiteral("Cans"))));
    doubleClick("Cans");
    EXPECT_TRUE(receiptsOpened.isEmpty());
    // Qt creates a cell's editor as a child of the viewport, so finding one there shows that
    // editing has begun.
    auto *editor = g->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("120"));
    // Selects the old 120, so that the 4 replaces it instead of being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("4"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor's Return commits through the event queue
    EXPECT_EQ(count(QStringLiteral("tblLog"), QStringLiteral("Cans = 4")), 1);
    g->scrollTo(g->model()->index(0, g->columnIndex(QStringLiteral("DonorName"))));
    doubleClick("DonorName");
    // Exactly one receipt opened in all: the double click on the count added none.
    EXPECT_EQ(receiptsOpened, QList<long>{r1});
}

// The first button lists drives with the flag 0 and the second those with 1. The drive with a Null
// flag appears under neither.
TEST_F(FoodDriveDb, ListShowsActiveAndInactiveDrivesAndNewDriveOpensTheWindow)
{
    drive(QStringLiteral("201"), QStringLiteral("Active"));
    drive(QStringLiteral("202"), QStringLiteral("Retired"), Variant(1));
    drive(QStringLiteral("203"), QStringLiteral("No flag"), Variant::null());

    QTemporaryDir layouts;
    desk::FormRegistry registry;
    QList<desk::OpenRequest> requests;
    QWidget entry;
    // Stands in for the real window: it keeps the request and returns a plain widget, so the test
    // sees what the list asks for without opening a drive.
    registry.add(QStringLiteral("frmFoodDrive"), [&](const desk::OpenRequest &r) -> QWidget * {
        requests.append(r);
        return &entry;
    });
    desk::lists::SearchServices s = listServicesOn(services(), db, layouts, registry);

    desk::lists::frmSearchIrop *w = fd::ShowFoodDriveList(s);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Food Drives"));
    EXPECT_EQ(w->cmdAction[0]->text(), QStringLiteral("&1 Food Drives"));
    EXPECT_EQ(w->cmdAction[1]->text(), QStringLiteral("&2 Inactive"));
    EXPECT_EQ(w->cmdAction[4]->text(), QStringLiteral("   &New Drive"));
    EXPECT_TRUE(w->cmdAction[2]->isHidden());
    EXPECT_TRUE(w->cmdAction[3]->isHidden());
    const auto names = [&] { return driveNames(w); };
    EXPECT_EQ(names(), QStringList{QStringLiteral("Active")});
    w->cmdAction[1]->click();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Retired")});

    w->cmdAction[4]->click();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].selected.toString(), QStringLiteral("NewFoodDrive"));
    // Shown again, it lists the active drives.
    EXPECT_EQ(fd::ShowFoodDriveList(s), w);
    // The window was last left on the inactive drives. Showing it again returns the same window
    // and sets it back to the first list.
    EXPECT_EQ(names(), QStringList{QStringLiteral("Active")});
    // Deleted by hand while the layouts folder and the registry it was built on still exist; both
    // go at the end of the test.
    delete w;
}

// Nothing here reloads the list by hand, so each change must reach it through the notices that
// saving and deleting send out.
TEST_F(FoodDriveDb, TheOpenListShowsADriveOnceSavedAndDropsItOnceDeleted)
{
    QTemporaryDir layouts;
    desk::FormRegistry registry;
    desk::lists::frmSearchIrop *w =
        fd::ShowFoodDriveList(listServicesOn(services(), db, layouts, registry));
    const auto names = [&] {
        // Notices may still be waiting to be passed on. Flushing delivers them now, and
        // driveNames() then waits for the reload they cause.
        desk::common::RecordChanges::instance().flush();
        return driveNames(w);
    };
    EXPECT_TRUE(names().isEmpty());

    auto f = newDrive();
    f->setName(QStringLiteral("Winter"));
    f->setDate(fd::kBegin, kBegin);
    f->setDate(fd::kEnd, kEnd);
    f->edited();
    ASSERT_TRUE(f->SaveFoodDrive());
    EXPECT_EQ(names(), QStringList{QStringLiteral("Winter")});

    // The second save rewrites the same drive, so the list must show one changed name and not two
    // entries.
    f->setName(QStringLiteral("Winter 2027"));
    f->edited();
    ASSERT_TRUE(f->SaveFoodDrive());
    EXPECT_EQ(names(), QStringList{QStringLiteral("Winter 2027")});

    dialogs.queueYes();
    // The drive leaves this list because deleting marks it inactive, and the list shows active
    // drives.
    EXPECT_EQ(f->cmdAction_Click(desk::common::kDelete), FoodDriveLogic::Outcome::Closed);
    EXPECT_TRUE(names().isEmpty());
    delete w;
}

// The client links its libraries piecemeal, so only these calls put the drives on the menu.
TEST(FoodDriveRegistration, PutsTheListOnTheMenuAndTheWindowInTheRegistry)
{
    // The calls add to one shared context, which the checks below fetch again to find the menu
    // entry and the form.
    fd::registerFoodDriveList(test::programContext());
    fd::registerFoodDriveForm(test::programContext());
    EXPECT_TRUE(test::programContext().menu().has(QStringLiteral("mnuMaintFoodDrive")));
    EXPECT_TRUE(test::programContext().forms().has(QStringLiteral("frmFoodDrive")));
}

} // namespace
} // namespace quiv::test
