/*
 * Tests the recall screen against a test database, from the rules of a save down to the widgets.
 * Most tests share one fixture: it puts rows straight into tblRecallList, drives a RecallLogic
 * through its public calls with scripted dialog answers, then reads back the table, the dialog
 * texts and the focus request. Two tests go through real windows, the recall form and the recall
 * list, and two need no database fixture: the UPC key table and the registration. A recall must be
 * opened with a key or the new-recall verb before it is typed into, saved, scanned or deleted.
 */
#include "desk/lists/frmSearchIrop.h"
#include "desk/products/recall/RecallList.h"
#include "desk/products/recall/RecallLogic.h"
#include "desk/products/recall/RecallQueries.h"
#include "desk/products/recall/Registration.h"
#include "desk/products/recall/frmRecallList.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"
#include "reports/ReportDefinition.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/common/PublishedTables.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace quiv::test {
namespace {

using desk::products::recall::frmRecallList;
using desk::products::recall::RecallLogic;
namespace rc = desk::products::recall;

// Expected both when the save finds an active recall by its own look-up and when the database
// index refuses the insert, so a clerk sees one message for either.
const QString kDuplicate =
    QStringLiteral("There is already a recall on file for this UPC and Production Date");
// The SQL text further down spells this day out: Ann's insert uses 2026-03-01 and the use-by check
// expects 2026-09-01, six months later. Change them together.
const QDate kDay{2026, 3, 1};

// Fixture for the recall tests. It builds RecallLogic objects on the common test services and
// replaces printing and list opening with recorders, so a test can check what was asked for
// without a printer or a second window.
class RecallDb : public CommonDb
{
protected:
    // Null arguments keep the fixture's own dialogs and data server. A test that passes its own
    // must keep them alive as long as the logic that uses them, since only pointers are handed
    // over.
    RecallLogic::Services recallServices(Dialogs *answers = nullptr,
                                         clsDataServer *server = nullptr)
    {
        RecallLogic::Services s;
        s.common = services();
        if (answers)
            s.common.dialogs = answers;
        if (server)
            s.common.data = server;
        // Both callbacks write into the fixture through this, so a RecallLogic built here must not
        // outlive the test that made it.
        s.printReport = [this](const QString &formula) { printed.append(formula); };
        s.showList = [this] { ++listShown; };
        return s;
    }
    // Selects first and loads second, because Pop_frmForm reads the selection to decide between a
    // stored recall and a new one. The check is an EXPECT since ASSERT needs a function returning
    // void; after a failed load the object still comes back. A test that expects the load to fail
    // builds its own logic instead.
    std::unique_ptr<RecallLogic> opened(const Variant &selected, Dialogs *answers = nullptr,
                                        clsDataServer *server = nullptr)
    {
        auto f = std::make_unique<RecallLogic>(recallServices(answers, server));
        f->setSelected(selected);
        EXPECT_TRUE(f->Pop_frmForm());
        return f;
    }
    // A new recall typed in: UPC, production day, inactive box.
    std::unique_ptr<RecallLogic> typed(const QString &upc, const QDate &day, bool inactive = false,
                                       Dialogs *answers = nullptr, clsDataServer *server = nullptr)
    {
        auto f = opened(Variant(RecallLogic::kNewVerb), answers, server);
        f->setText(rc::kUPC, upc);
        f->setText(rc::kDescription, QStringLiteral("Peanut butter"));
        f->setDate(rc::kProductionDate, day);
        f->setCheck(rc::kInactive, inactive);
        // Comes after the setters to mark the record as changed by the clerk. The scan tests fill
        // the scan box without this call, because a scan is not an edit.
        f->edited();
        return f;
    }
    // Writes the row directly, past Save_Recall and its duplicate check, so a test can put a code
    // on file in exactly the spelling it needs. Returns the new RecallListID for tests that open
    // or delete that row.
    long stored(const QString &upc, const QDate &day, int inactive = 0)
    {
        return long(insert(QStringLiteral("INSERT INTO tblRecallList (UPCCode, ManufacturerName, "
                                          "ManufacturerPhone, ManufacturerEmail, "
                                          "ProductDescription, ProductionDate, Inactive) "
                                          "VALUES ($1, 'Acme', '', '', 'Stored', $2, $3) "
                                          "RETURNING RecallListID"),
                           {upc, day, qint64(inactive)}));
    }
    // The condition is pasted into the SQL as it stands, so callers quote their own values,
    // doubling an apostrophe as in 'O''Brien 123'.
    long count(const QString &where = QStringLiteral("TRUE"))
    {
        return long(dataValue(QStringLiteral("SELECT count(*) FROM tblRecallList WHERE ") + where)
                        .toLong());
    }

    // Filled by the callbacks in recallServices: the formula of each print request, and how often
    // the list was asked for.
    QStringList printed;
    int listShown = 0;
};

// Only a stored active recall blocks a save, whatever the new one's inactive box says. With an
// active 111 on file, even an inactive 111 for that day is refused; with only an inactive 222 on
// file, an active 222 is saved. Codes are compared by the product they mean and not by spelling,
// so 12345678905 meets the stored 012345678905.
TEST_F(RecallDb, SavesKeepOneActiveRecallPerUPCAndDay)
{
    stored(QStringLiteral("111"), kDay);
    stored(QStringLiteral("222"), kDay, 1);
    stored(QStringLiteral("012345678905"), kDay);
    stored(QStringLiteral("04252614"), kDay); // UPC-E
    // The cases run in order on one table, and each saved row stays for those after it. A new case
    // must not clash with an earlier saved one, such as 111 on the day after kDay.
    const struct
    {
        const char *upc;
        QDate day;
        bool inactive;
        const char *message; // nullptr: saved
        const char *why;
    } cases[] = {
        {"333", QDate(), false, "Production Date must be filled in!", "no production date"},
        {"111", kDay, false, "dup", "second active recall, same UPC and day"},
        {"111", kDay, true, "dup", "an inactive one beside the active one"},
        {"111", kDay.addDays(1), false, nullptr, "another day"},
        {"222", kDay, false, nullptr, "the other one is inactive"},
        {"12345678905", kDay, false, "dup", "a stored code without its leading zero"},
        {"0 12345 67890 5", kDay, false, "dup", "a stored code as a recall notice prints it"},
        {"01234567890", kDay, false, "dup", "a stored code without its check digit"},
        {"042100005264", kDay, false, "dup", "the UPC-A of a stored UPC-E"},
        {"012345678906", kDay, false, nullptr, "another check digit: another code"},
        {"042100005264", kDay.addDays(2), false, nullptr, "the UPC-A on another day"},
    };
    // Created after the stored rows and emptied by each take(), so every case sees just the tables
    // its own save announced.
    PublishedTables told;
    for (const auto &c : cases) {
        dialogs.clear();
        const long before = count();
        auto f = typed(QString::fromLatin1(c.upc), c.day, c.inactive);
        const bool saved = f->Save_Recall();
        // A save tells the open recall lists; a refusal tells nobody.
        EXPECT_EQ(told.take(),
                  saved ? QSet<QString>{QStringLiteral("tblrecalllist")} : QSet<QString>{})
            << c.why;
        if (c.message) {
            // "dup" is shorthand for the long duplicate text. Wrapping the pointer in a QByteArray
            // makes this a comparison of characters; two char pointers would compare addresses.
            const QString text =
                QByteArray(c.message) == "dup" ? kDuplicate : QString::fromLatin1(c.message);
            EXPECT_FALSE(saved) << c.why;
            EXPECT_EQ(dialogs.texts(), QStringList{text}) << c.why;
            // Both refusals send the clerk to the production date: it is either the missing value
            // or half of the pair that clashes.
            EXPECT_EQ(f->focusRequest(), QStringLiteral("DTPFields(2)")) << c.why;
            EXPECT_EQ(count(), before) << c.why;
            // A refused recall is still a new one, so a corrected second try inserts a row and
            // does not look for one to update.
            EXPECT_TRUE(f->addingNew()) << c.why;
        } else {
            EXPECT_TRUE(saved) << c.why;
            EXPECT_TRUE(dialogs.texts().isEmpty()) << c.why;
            EXPECT_EQ(count(), before + 1) << c.why;
            EXPECT_FALSE(f->addingNew()) << c.why;
        }
    }
}

// Follows one recall through insert, update in place, reopening and a vanished key. The apostrophe
// in the UPC shows that typed text reaches the database as a value and comes back unaltered.
TEST_F(RecallDb, SavedRecallIsReadBackByItsKeyAndResavedInPlace)
{
    auto f = typed(QStringLiteral("O'Brien 123"), kDay);
    f->setText(rc::kEmail, QStringLiteral("recalls@acme.example"));
    f->setPhone(QStringLiteral("(555)123-4567"));
    f->setDate(rc::kUseByDate, kDay.addMonths(6));
    ASSERT_TRUE(f->Save_Recall());
    const long id = f->recallID();
    EXPECT_EQ(f->selected().toLong(), id);
    // The key is part of the condition, so this proves that the key the logic kept after the
    // insert belongs to the row holding these values. The recall date was never set and must be
    // stored as NULL, which reads back as an invalid QDate.
    EXPECT_EQ(count(QStringLiteral("RecallListID = ") + QString::number(id)
                    + QStringLiteral(" AND UPCCode = 'O''Brien 123' AND Inactive = 0 "
                                     "AND ManufacturerPhone = '(555)123-4567' "
                                     "AND UseByDate = '2026-09-01' AND RecallDate IS NULL")),
              1);

    // Unchanged UPC and day: the recall does not conflict with itself.
    f->setText(rc::kDescription, QStringLiteral("Crunchy"));
    f->edited();
    EXPECT_TRUE(f->Save_Recall());
    // Still one row: after the first save the logic holds a key, so the second save updates that
    // row.
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT ProductDescription FROM tblRecallList")).toString(),
              QStringLiteral("Crunchy"));

    // Opened again from the list, it shows what was stored.
    auto g = opened(Variant(qint64(id)));
    EXPECT_EQ(g->draft().txtFields[rc::kUPC], QStringLiteral("O'Brien 123"));
    EXPECT_EQ(g->draft().mskPhone, QStringLiteral("(555)123-4567"));
    EXPECT_EQ(g->draft().DTPFields[rc::kProductionDate], kDay);
    EXPECT_FALSE(g->draft().DTPFields[rc::kRecallDate].isValid());
    EXPECT_FALSE(g->isChanged());

    // Save and Close without changes closes and writes nothing.
    const qint64 sent = data->connection().statementCount();
    // Button 0 is Save and Close. Comparing statement counts is stricter than comparing rows: with
    // nothing changed, not even a look-up may be sent.
    EXPECT_TRUE(g->cmdAction_Click(0));
    EXPECT_EQ(data->connection().statementCount(), sent);

    // A key no longer on file is not opened.
    db.data_db().execute(QStringLiteral("DELETE FROM tblRecallList"));
    dialogs.clear();
    // Built by hand because opened() expects the load to succeed.
    auto h = std::make_unique<RecallLogic>(recallServices());
    h->setSelected(Variant(qint64(id)));
    EXPECT_FALSE(h->Pop_frmForm());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("This recall is no longer on file.")});
}

// Covers the gap between looking for a duplicate and inserting. Bob's look-up cannot see Ann's
// uncommitted row, so it finds nothing and he goes on to insert; only the unique index can stop
// him then. Bob needs his own connection, as one connection cannot hold two transactions at once.
TEST_F(RecallDb, TwoClerksSavingTheSameUPCAndDayAtOnceSaveOne)
{
    // Bob's insert waits on the index for Ann's open transaction, then is refused by it.
    clsDataServer bobServer;
    bobServer.Set_SysID(1);
    ASSERT_TRUE(bobServer.OpenCon_Data());
    ScriptedDialogs bobSays;
    // Bob's form is opened and filled before Ann's transaction begins, so the save is the only
    // work left for his thread. He has his own dialogs too, which the main thread reads only after
    // the join.
    auto bob = typed(QStringLiteral("555"), kDay, false, &bobSays, &bobServer);

    PgConnection &ann = db.data_db();
    ann.execute(QStringLiteral("BEGIN"));
    ann.execute(QStringLiteral("INSERT INTO tblRecallList (UPCCode, ManufacturerName, "
                               "ManufacturerPhone, ManufacturerEmail, ProductDescription, "
                               "ProductionDate, Inactive) VALUES ('555', '', '', '', 'Ann', "
                               "'2026-03-01 00:00:00', 0)"));
    // Starts as true so that the later check for false passes only if the thread really stored a
    // refusal.
    bool bobSaved = true;
    std::thread t([&] { bobSaved = bob->Save_Recall(); });
    // Wait until Bob's insert is blocked on Ann's row.
    bool waiting = false;
    // Polls up to 200 times at 25 ms, about five seconds, so a save that never blocks ends in a
    // failed check and not in a hang. The LIKE pattern is case-sensitive and anchored at the
    // start: if the save's INSERT is worded differently, this probe no longer sees it.
    for (int i = 0; i < 200 && !waiting; ++i) {
        QTest::qWait(25);
        PgConnection &probe = CommonDb::data->connection();
        waiting = probe
                      .query(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE "
                                            "wait_event_type = 'Lock' AND query LIKE "
                                            "'INSERT INTO tblRecallList%'"))
                      .RecordCount()
                  > 0;
    }
    // The commit has to come before the join, since Bob waits for Ann's transaction to end and
    // joining first would never return. The checks wait until after the join because leaving the
    // test with a running std::thread would terminate the program.
    ann.execute(QStringLiteral("COMMIT"));
    t.join();
    EXPECT_TRUE(waiting);
    EXPECT_FALSE(bobSaved);
    EXPECT_EQ(bobSays.texts(), QStringList{kDuplicate});
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(bob->addingNew());
}

// A scan shows RECALL when an active recall of any production day matches the code, and GOOD
// otherwise. Stock matters only for a recalled code: 100 has 5 on hand but just an inactive
// recall, so no warning appears, and 200 is recalled with none on hand, so only the Enter prompt
// does.
TEST_F(RecallDb, ScanShowsGoodOrRecallAndWarnsOfStock)
{
    stored(QStringLiteral("100"), kDay, 1);
    stored(QStringLiteral("200"), kDay);
    stored(QStringLiteral("300"), kDay.addYears(-1));
    stored(QStringLiteral("O'Brien 123"), kDay);
    const qint64 wh = insert(QStringLiteral(
        "INSERT INTO tblWarehouse (WarehouseName) VALUES ('Main') RETURNING WarehouseID"));
    // Uses the reference as the name as well, which is why the expected warnings read "P3 P3" and
    // "P4 P4".
    const auto product = [&](const char *ref, const char *upc, int onHand) {
        const qint64 p = insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, "
                                               "UPC) VALUES ($1, $1, $2) RETURNING ProductID"),
                                {QString::fromLatin1(ref), QString::fromLatin1(upc)});
        db.data_db().execute(QStringLiteral("INSERT INTO tblProductXWH2 (ProductID, WarehouseID, "
                                            "OnHand) VALUES ($1, $2, $3)"),
                             {p, wh, qint64(onHand)});
    };
    product("P1", "100", 5);
    product("P2", "200", 0);
    product("P3", "300", 7);
    // Where P3 stands: the warning says how much and where.
    db.data_db().execute(QStringLiteral("INSERT INTO tblLocation (WarehouseID, LocationRef, "
                                        "LocationName) VALUES ($1, 'D', 'DOCK'), ($1, 'B', 'BULK')"),
                         {wh});
    // Joins three quantities to the locations by name: 3 and 2 at DOCK, 2 at BULK. The warning
    // must add up the two DOCK lines to give 5, and 5 + 2 agrees with the 7 on hand. P4 gets no
    // such lines, so its warning ends at the warehouse.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblLogDetDet (ProductID, ProductCatID, WarehouseID, LogID, LocationID, "
        "Quantity, Weight, OrderDetID, FBODetID, PalletID) SELECT p.ProductID, 0, $1, 0, "
        "l.LocationID, q, 1, 0, 0, 0 FROM tblProduct p, tblLocation l, (VALUES ('DOCK', 3), "
        "('DOCK', 2), ('BULK', 2)) v(n, q) WHERE p.ProductRef = 'P3' AND l.LocationName = v.n"),
        {wh});
    // One code in the forms a scanner, a spreadsheet or a recall notice gives it.
    stored(QStringLiteral("012345678905"), kDay);
    stored(QStringLiteral("0-72250-01130"), kDay); // typed without its check digit
    stored(QStringLiteral("042100005264"), kDay);  // its UPC-E is 04252614
    stored(QStringLiteral("0 123456 5"), kDay);    // UPC-E, as printed
    // The product carries the code without its leading zero while the recall has all twelve
    // digits, so the stock look-up has to match across spellings just as the recall look-up does.
    product("P4", "12345678905", 4);

    const QString stock = QStringLiteral("There is inventory for this product!");
    const QString enter = QStringLiteral("Enter to continue.");
    const struct
    {
        const char *scan;
        const char *shown;
        const char *stock; // the stock the warning names; none without one
        const char *why;
    } cases[] = {
        {"100", "GOOD", nullptr, "only an inactive recall, though in stock"},
        {"999", "GOOD", nullptr, "no recall"},
        {"200", "RECALL", nullptr, "active recall, nothing on hand"},
        {"300", "RECALL", "P3 P3: 7 on hand at Main (DOCK 5, BULK 2)",
         "active recall of any production day, stock on hand"},
        {"O'Brien 123", "RECALL", nullptr, "typed text looked up as it stands"},
        {"0012345678905", "RECALL", "P4 P4: 4 on hand at Main", "EAN-13 of the recalled UPC-A"},
        {"12345678905", "RECALL", "P4 P4: 4 on hand at Main", "its leading zero dropped"},
        {" 012345678905 ", "RECALL", "P4 P4: 4 on hand at Main", "blanks around the scan"},
        {"01234567890", "RECALL", "P4 P4: 4 on hand at Main", "scanned without its check digit"},
        {"072250011303", "RECALL", nullptr, "a recall typed without its check digit"},
        {"123456789050", "GOOD", nullptr, "another product's valid UPC"},
        {"012345678906", "GOOD", nullptr, "another check digit"},
        {"04252614", "RECALL", nullptr, "the UPC-E of a recalled UPC-A"},
        {"04252615", "GOOD", nullptr, "no UPC-E: its check digit is wrong"},
        {"01234565", "RECALL", nullptr, "a UPC-E scan of a recall stored in UPC-E"},
        {"012345000065", "RECALL", nullptr, "the UPC-A of a recall stored in UPC-E"},
    };
    // One form serves all the scans, as at a real station, so anything a scan failed to reset
    // would show up in the next case. Nothing is typed into the record, so no scan asks to save
    // first.
    auto f = opened(Variant(RecallLogic::kNewVerb));
    for (const auto &c : cases) {
        dialogs.clear();
        QString shown;
        RecallLogic::Result result = RecallLogic::Result::Idle;
        // Process clears the result again before it returns, so the text and state can only be
        // caught in this callback, which runs while they are on show.
        f->setShowNow([&] {
            shown = f->draft().txtFields[rc::kResult];
            result = f->result();
        });
        f->setText(rc::kScan, QString::fromLatin1(c.scan));
        f->Process();
        EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.why;
        EXPECT_EQ(result, shown == QLatin1String("GOOD") ? RecallLogic::Result::Good
                                                         : RecallLogic::Result::Recall)
            << c.why;
        // The whole list is compared, which also fixes the order: the stock warning comes before
        // the Enter prompt.
        EXPECT_EQ(dialogs.texts(),
                  (c.stock ? QStringList{stock + QLatin1Char('\n') + QString::fromLatin1(c.stock),
                                         enter}
                           : QStringList{enter}))
            << c.why;
        EXPECT_EQ(f->draft().txtFields[rc::kResult], QString()) << c.why;
        EXPECT_EQ(f->draft().txtFields[rc::kScan], QString()) << c.why;
        EXPECT_EQ(f->result(), RecallLogic::Result::Idle) << c.why;
        EXPECT_EQ(f->focusRequest(), QStringLiteral("txtFields(5)")) << c.why;
        EXPECT_FALSE(f->isChanged()) << c.why;
    }

    // A look-up that fails leaves the station reset for the next scan.
    db.data_db().execute(QStringLiteral("ALTER TABLE tblProductXWH2 RENAME TO gone"));
    // 300 is recalled and in stock, so its scan depends on the table just renamed. The error must
    // reach the caller, yet the box and the state are cleared on the way out. This stays last
    // because later stock look-ups would fail too.
    f->setText(rc::kScan, QStringLiteral("300"));
    EXPECT_THROW(f->Process(), DataServerError);
    EXPECT_EQ(f->draft().txtFields[rc::kScan], QString());
    EXPECT_EQ(f->result(), RecallLogic::Result::Idle);
}

// The key is the full code with its check digit and without leading zeros; text that is not a
// number is its own key. Needs no database, so it is a plain TEST.
TEST(RecallUPC, OneCodeInEveryFormHasOneKey)
{
    // For 01234567890 the digits in odd places sum to 20 and the others to 25; 3 x 20 + 25 = 85,
    // so the check digit is 5 and the key 12345678905. A last digit that does not check out counts
    // as part of the code: 012345678906 gains a 7 and becomes 123456789067. That keeps a mistyped
    // code from matching the right product.
    const struct
    {
        const char *text;
        const char *key;
        const char *why;
    } cases[] = {
        {"012345678905", "12345678905", "UPC-A with its check digit"},
        {"0012345678905", "12345678905", "the same as EAN-13"},
        {"00012345678905", "12345678905", "the same as GTIN-14"},
        {"12345678905", "12345678905", "its leading zero lost"},
        {"04252614", "42100005264", "UPC-E: the UPC-A 042100005264"},
        {"01234505", "12000003455", "UPC-E ending in 0: three zeros after the maker's two digits"},
        {"01234531", "12300000451", "UPC-E ending in 3"},
        {"11234562", "112345000062", "UPC-E of number system 1, ending in 5 to 9"},
        {"04252615", "42526155", "eight digits whose check digit is no UPC-E's: no UPC-E"},
        {"01234567890", "12345678905", "typed without its check digit"},
        {"0 12345 67890 5", "12345678905", "as a recall notice prints it"},
        {"0-12345-67890-5", "12345678905", "with dashes"},
        {"123456789050", "123456789050", "another valid UPC stays itself"},
        {"012345678906", "123456789067", "a wrong check digit is no check digit"},
        {"000", "0", "zeros only"},
        {"O'Brien 123", "O'Brien 123", "not a number: as typed"},
        {"12.5", "12.5", "a point is no part of a UPC"},
        {"", "", "empty"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rc::upcKey(QString::fromLatin1(c.text)), QString::fromLatin1(c.key)) << c.why;
}

// A recall typed but not saved is offered its save before a scan (the form stays open for the
// scan); unsaved, the scan checks the recalls on file as they are.
TEST_F(RecallDb, AScanOffersToSaveTheRecallShownFirst)
{
    // The question goes to the clerk only while the record has unsaved changes. No goes on with
    // the scan and keeps the typing, Yes saves and then scans, and a refused save stops the scan.
    const QString question = QStringLiteral(
        "This recall is not saved yet, and a scan checks the recalls on file. Save it now, before "
        "the scan?");
    const QString enter = QStringLiteral("Enter to continue.");
    auto f = typed(QStringLiteral("012345678905"), kDay);
    QString shown;
    f->setShowNow([&] { shown = f->draft().txtFields[rc::kResult]; });
    dialogs.queueNo();
    f->setText(rc::kScan, QStringLiteral("012345678905"));
    f->Process();
    EXPECT_EQ(shown, QStringLiteral("GOOD")) << "not on file: the file has no recall of it";
    EXPECT_EQ(dialogs.texts(), (QStringList{question, enter}));
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(f->isChanged()) << "the typed recall stays to be saved";

    // Saved at the question, the same scan finds it, and the form is still there for the next.
    dialogs.clear();
    dialogs.queueYes();
    // The EAN-13 spelling of the UPC just typed, so finding it needs both the save at the question
    // and the shared key.
    f->setText(rc::kScan, QStringLiteral("0012345678905"));
    f->Process();
    EXPECT_EQ(shown, QStringLiteral("RECALL"));
    EXPECT_EQ(dialogs.texts(), (QStringList{question, enter}));
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(f->isChanged());
    EXPECT_EQ(f->draft().txtFields[rc::kScan], QString());
    EXPECT_EQ(f->focusRequest(), QStringLiteral("txtFields(5)"));

    // A save that is refused (no production date) leaves the scan undone.
    auto g = typed(QStringLiteral("99"), QDate());
    dialogs.clear();
    dialogs.queueYes();
    // Both forms' callbacks write to this one variable, so the RECALL left by the scan before must
    // be cleared or it would look like a result of this one.
    shown.clear();
    g->setShowNow([&] { shown = g->draft().txtFields[rc::kResult]; });
    g->setText(rc::kScan, QStringLiteral("99"));
    g->Process();
    EXPECT_EQ(shown, QString());
    EXPECT_EQ(dialogs.texts(),
              (QStringList{question, QStringLiteral("Production Date must be filled in!")}));
    EXPECT_TRUE(g->isChanged());

    // An empty scan looks nothing up and shows nothing.
    dialogs.clear();
    shown.clear();
    // Blanks count as empty. The record in f was saved above, so no save question can come up here
    // either.
    f->setText(rc::kScan, QStringLiteral("  "));
    f->Process();
    EXPECT_EQ(shown, QString());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(RecallDb, DeleteRemovesOnlyTheRecallShown)
{
    // A second recall is on file so that a delete reaching too far would show. In the calls below
    // button 1 deletes and button 2 starts a new recall.
    const long keep = stored(QStringLiteral("100"), kDay);
    const long target = stored(QStringLiteral("200"), kDay);
    const QString question = QStringLiteral("Are you sure you want to delete this recall record?");

    auto f = opened(Variant(qint64(target)));
    dialogs.queueNo();
    EXPECT_FALSE(f->cmdAction_Click(1));
    EXPECT_EQ(count(), 2);

    // A new recall typed after a stored one was shown: nothing stored goes.
    f->cmdAction_Click(2);
    dialogs.queueYes();
    // The delete counts as done, but the key of the recall shown earlier must be forgotten by now;
    // if it were kept, this would remove the stored 200.
    EXPECT_TRUE(f->cmdAction_Click(1));
    EXPECT_EQ(count(), 2);

    auto g = opened(Variant(qint64(target)));
    dialogs.clear();
    dialogs.queueYes();
    PublishedTables told;
    EXPECT_TRUE(g->cmdAction_Click(1));
    EXPECT_EQ(told.take(), QSet<QString>{QStringLiteral("tblrecalllist")});
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    EXPECT_EQ(count(), 1);
    // The total alone cannot tell which row went, so the survivor is looked up by its key.
    EXPECT_EQ(count(QStringLiteral("RecallListID = ") + QString::number(keep)), 1);
}

// The print request carries a report formula with the UPC alone, so it covers active and inactive
// recalls of every production day. The apostrophe is doubled inside the formula's quotes;
// undoubled, it would end the text after the O.
TEST_F(RecallDb, PrintSelectsTheRecallsOfTheUPCShown)
{
    stored(QStringLiteral("O'Brien 123"), kDay);
    stored(QStringLiteral("O'Brien 123"), kDay.addDays(3), 1);
    stored(QStringLiteral("222"), kDay);
    auto f = opened(Variant(RecallLogic::kNewVerb));
    f->setText(rc::kUPC, QStringLiteral("O'Brien 123"));
    f->cmdAction_Click(5);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0], QStringLiteral("{tblProduct_Parent.ProductRef} = 'O''Brien 123'"));

    // Runs the recorded formula through the real report definition, which shows that the formula
    // turns into working SQL and not merely that its text looks right. Two of the three stored
    // rows carry this UPC.
    const auto report = reports::ReportDefinition::load(
        QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions/rptRecallList.rpt"));
    const Recordset rows = db.data_db().query(report.statement(printed[0]));
    EXPECT_EQ(rows.RecordCount(), 2);
    f->cmdAction_Click(4);
    EXPECT_EQ(listShown, 1);
}

// Works the real widgets with key strokes and clicks, so it also covers the wiring between form
// and logic. The window must be on screen first, because the checks on keyboard focus depend on
// it.
TEST_F(RecallDb, LockScreenLeavesOnlyTheScanBoxAndEnterRunsTheCheck)
{
    stored(QStringLiteral("200"), kDay);
    frmRecallList form(recallServices());
    desk::OpenRequest request;
    request.selected = Variant(RecallLogic::kNewVerb);
    ASSERT_TRUE(form.Pop_frmForm(request));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Typing into the record marks it changed; Save and Close writes it.
    QTest::keyClicks(form.txtFields[rc::kUPC], QStringLiteral("777"));
    EXPECT_TRUE(form.logic().isChanged());

    // Locks the screen. The next click on the same box unlocks it.
    form.chkFields[rc::kLockScreen]->click();
    // The recall typed is not on file yet: the scan offers its save (the tool bar with its
    // Save is locked away); declined, the scan checks the file without it.
    dialogs.clear();
    // No answer is queued for this scan, and the scripted dialogs then act as a No. The two texts
    // are the save question and the Enter prompt.
    QTest::keyClicks(form.txtFields[rc::kScan], QStringLiteral("777"));
    QTest::keyClick(form.txtFields[rc::kScan], Qt::Key_Return);
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("This recall is not saved yet,")));
    EXPECT_EQ(form.txtFields[rc::kScan]->text(), QString());
    EXPECT_TRUE(form.txtFields[rc::kScan]->hasFocus());
    EXPECT_TRUE(form.logic().isChanged());
    // Accepted, the recall is saved and the station goes on scanning.
    dialogs.clear();
    dialogs.queueYes();
    QTest::keyClicks(form.txtFields[rc::kScan], QStringLiteral("777"));
    QTest::keyClick(form.txtFields[rc::kScan], Qt::Key_Return);
    EXPECT_FALSE(form.logic().isChanged());
    EXPECT_EQ(count(QStringLiteral("UPCCode = '777'")), 1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.txtFields[rc::kScan]->hasFocus());
    // Unlocks and locks again, so the checks below look at a fresh lock applied after a save and
    // the scan box has to take the focus once more.
    form.chkFields[rc::kLockScreen]->click();
    form.chkFields[rc::kLockScreen]->click();
    EXPECT_FALSE(form.toolBar->isEnabled());
    for (int i : {rc::kUPC, rc::kDescription, rc::kManufacturer, rc::kEmail})
        EXPECT_FALSE(form.txtFields[size_t(i)]->isEnabled()) << i;
    EXPECT_FALSE(form.mskFields->isEnabled());
    EXPECT_FALSE(form.DTPFields[rc::kProductionDate]->isEnabled());
    EXPECT_FALSE(form.chkFields[rc::kInactive]->isEnabled());
    EXPECT_TRUE(form.txtFields[rc::kScan]->isEnabled());
    EXPECT_TRUE(form.chkFields[rc::kLockScreen]->isEnabled());
    EXPECT_TRUE(form.txtFields[rc::kScan]->hasFocus());

    // What the result box shows while "Enter to continue." holds it on screen.
    QString shownWhileAsking;
    QString styleWhileAsking;
    // The form has its own callback that copies the draft into the widgets. The replacement calls
    // it first; without that the result box would still hold its old text when it is read.
    const auto formRefresh = form.logic().showNow();
    form.logic().setShowNow([&] {
        formRefresh();
        shownWhileAsking = form.txtFields[rc::kResult]->text();
        styleWhileAsking = form.txtFields[rc::kResult]->styleSheet();
    });
    dialogs.clear();
    QTest::keyClicks(form.txtFields[rc::kScan], QStringLiteral("200"));
    QTest::keyClick(form.txtFields[rc::kScan], Qt::Key_Return);
    EXPECT_EQ(shownWhileAsking, QStringLiteral("RECALL"));
    EXPECT_TRUE(styleWhileAsking.contains(QStringLiteral("#ff0000")));
    // Just the prompt: the record was saved above, so there is no save question, and no product
    // with this UPC is in stock, so there is no warning.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Enter to continue.")});
    EXPECT_EQ(form.txtFields[rc::kScan]->text(), QString());
    EXPECT_EQ(form.txtFields[rc::kResult]->text(), QString());
    EXPECT_TRUE(form.txtFields[rc::kScan]->hasFocus());
    EXPECT_FALSE(form.logic().isChanged()) << "a scan is not an edit of the recall";

    form.chkFields[rc::kLockScreen]->click();
    EXPECT_TRUE(form.toolBar->isEnabled());
    EXPECT_TRUE(form.txtFields[rc::kUPC]->isEnabled());
    // Unlocking hands the focus back to the record for typing.
    EXPECT_TRUE(form.txtFields[rc::kDescription]->hasFocus());

    form.cmdAction(0)->click();
    // Save and Close on an unchanged record adds no second 777.
    EXPECT_EQ(count(QStringLiteral("UPCCode = '777'")), 1);
}

// Opens the list window on a registry that records requests, so the New button can be tested
// without building the recall form.
TEST_F(RecallDb, ListShowsActiveAndInactiveRecallsAndOpensTheForm)
{
    stored(QStringLiteral("100"), kDay);
    stored(QStringLiteral("200"), kDay, 1);
    // stored() takes only a number for Inactive, so NULL is set afterwards. This recall is in
    // neither expected list: 100 alone is active and 300 alone is inactive.
    db.data_db().execute(QStringLiteral("UPDATE tblRecallList SET Inactive = NULL "
                                        "WHERE UPCCode = '200'"));
    stored(QStringLiteral("300"), kDay, 1);

    QTemporaryDir layouts;
    desk::FormRegistry registry;
    QList<desk::OpenRequest> opened;
    QWidget entry;
    // Stands in for the form: it keeps the request for the checks below and returns a widget that
    // lives on this test's stack.
    registry.add(QStringLiteral("frmRecallList"), [&](const desk::OpenRequest &r) -> QWidget * {
        opened.append(r);
        return &entry;
    });
    desk::lists::SearchServices s = listServicesOn(services(), db, layouts, registry);

    desk::lists::frmSearchIrop *w = rc::Show_RecallList(s);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Recall List"));
    EXPECT_EQ(w->cmdAction[0]->text(), QStringLiteral("&1 Recalls"));
    EXPECT_EQ(w->cmdAction[1]->text(), QStringLiteral("&2 Inactive"));
    EXPECT_EQ(w->cmdAction[4]->text(), QStringLiteral("   &New Recall"));
    EXPECT_TRUE(w->cmdAction[2]->isHidden());
    EXPECT_TRUE(w->cmdAction[3]->isHidden());
    // Waits for the load on each call, since a click starts a new one and reading early could give
    // old or missing rows. The column is found by name, so its place in the grid does not matter.
    const auto upcs = [w] {
        w->gridInterop->waitForLoad();
        QStringList out;
        const int c = w->gridInterop->columnIndex(QStringLiteral("UPCCode"));
        for (int r = 0; r < w->gridInterop->rowCount(); ++r)
            out << w->gridInterop->cellText(r, c);
        return out;
    };
    EXPECT_EQ(upcs(), QStringList{QStringLiteral("100")});
    w->cmdAction[1]->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Inactive Recalls"));
    EXPECT_EQ(upcs(), QStringList{QStringLiteral("300")});

    w->cmdAction[4]->click();
    ASSERT_EQ(opened.size(), 1);
    // New passes a word where a stored recall would pass its key, and the form tells the two apart
    // by that.
    EXPECT_EQ(opened[0].selected.toString(), QStringLiteral("NewRecallList"));
    // Asking for the list while it is open gives back the same window and not a second one.
    EXPECT_EQ(rc::Show_RecallList(s), w);
    // Deleted by hand, before the registry and the layout directory it was opened with go out of
    // scope.
    delete w;
}

// The client links its libraries piecemeal, so only these calls put the recalls on the menu.
TEST(RecallRegistration, PutsTheListOnTheMenuAndTheFormInTheRegistry)
{
    // The two calls are separate: one brings the menu entry for the list, the other the form that
    // the list opens by name. With only the first, the list would have no form to open.
    rc::registerRecallList(test::programContext());
    rc::registerRecallForm(test::programContext());
    EXPECT_TRUE(test::programContext().menu().has(QStringLiteral("mnuMaintRecall")));
    EXPECT_TRUE(test::programContext().forms().has(QStringLiteral("frmRecallList")));
}

} // namespace
} // namespace quiv::test
