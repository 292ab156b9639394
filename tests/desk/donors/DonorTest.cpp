// "Donor Maintenance" driven through its logic on a real schema: opening under the lock, new
// donors, the checks, the save with its before-image, the commands and the header fields.
#include "dataserver/PgConnection.h"
#include "desk/donors/DonorFields.h"
#include "tests/desk/donors/DonorFixture.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quiv;
using namespace quiv::test;
using namespace quiv::desk::donors;
using desk::common::EditMode;

namespace {

// The same text is expected from two places: the check that runs before a save, and the refusal by
// the unique index when the check has let a number through.
const QString kInUse = QStringLiteral("This Donor No is already in use. Please select another!");

// Both helpers read the stored rows through dataValue, so a test can compare what reached the
// database with what the form's record holds.
class Donor : public DonorDb
{
protected:
    // The aggregate joins all holders with commas, so a second lock row on the same donor would
    // read "ann,bob" and fail an equality check. With no lock row it yields NULL, which the tests
    // see as an empty string. KeyField1 is compared as text, hence the key passed as a string.
    QString lockHolder(qint64 id)
    {
        return dataValue(QStringLiteral("SELECT string_agg(UserName, ',') FROM tblRecordLocks "
                                        "WHERE TableName = 'tblDonor' AND KeyField1 = $1"),
                         {QString::number(id)})
            .toString();
    }
    // A column name cannot be a bound parameter, so it is pasted into the statement; pass only
    // names written out in the test. The key stays bound as $1.
    Variant column(qint64 id, const char *name)
    {
        return dataValue(
            QStringLiteral("SELECT %1 FROM tblDonor WHERE DonorID = $1").arg(QLatin1String(name)),
            {id});
    }
};

TEST_F(Donor, OpeningLocksTheDonorAndAnotherUserIsRefused)
{
    auto ann = opened(Variant(acme));
    EXPECT_EQ(lockHolder(acme), QStringLiteral("ann"));
    EXPECT_EQ(ann->record().txtFields[kDonorName], QStringLiteral("Acme Foods"));
    EXPECT_EQ(ann->mode(), EditMode::Update);
    EXPECT_FALSE(ann->isChanged());

    auto bob = form(QStringLiteral("bob"));
    dialogs.clear();
    // Ann's form is still alive and holds the lock, so Bob's opening fails. The check after it
    // shows that the attempt neither took over the lock nor added a second one.
    EXPECT_FALSE(bob->Pop_frmForm(request(Variant(acme))));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by ann.")});
    EXPECT_EQ(lockHolder(acme), QStringLiteral("ann"));

    // The same donor again in the same form, then another: the form's own lock moves with it.
    ASSERT_TRUE(ann->Pop_frmForm(request(Variant(acme))));
    const qint64 other = donor(QStringLiteral("D200"));
    ASSERT_TRUE(ann->Pop_frmForm(request(Variant(other))));
    // Moving to another donor must release the old lock as well as take the new one, or a clerk
    // browsing donors would leave a trail of locked rows.
    EXPECT_EQ(lockHolder(acme), QString());
    EXPECT_EQ(lockHolder(other), QStringLiteral("ann"));

    // Without the right nothing opens.
    db.sys_db().execute(QStringLiteral("DELETE FROM tblMenuGroup WHERE GroupID = 'TEMPS'"));
    dialogs.clear();
    // This donor is still locked by ann, yet the permission message is the only one shown: the
    // right is tested before the lock.
    EXPECT_FALSE(form(QStringLiteral("bob"))->Pop_frmForm(request(Variant(other))));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You do not have permission to access this function!")});
}

TEST_F(Donor, ANewDonorTakesTheNextReferenceItsDefaultsAndItsAutomaticGroups)
{
    auto &d = db.data_db();
    // Groups: automatic with a donor field, automatic with only an agency field, not automatic.
    d.execute(QStringLiteral(
        "INSERT INTO tblUserDefinedGroup (UserDefinedGroupID, GroupName, AutoAdd) VALUES "
        "(1, 'Auto', 1), (2, 'Agency only', 1), (3, 'Manual', 0); "
        "INSERT INTO tblUserDefined (UserDefinedType, CodeID, UserDefinedGroupID) VALUES "
        "('UserDefDonor', 'A', 1), ('UserDefDonor', 'B', 1), ('UserDefAgency', 'C', 2), "
        "('UserDefDonor', 'D', 3)"));
    auto f = opened(Variant(QStringLiteral("NewDonor")));
    // The counted number is already in the box before anything is saved, and the form counts as
    // changed from the start.
    EXPECT_EQ(f->record().txtFields[kDonorRef], QStringLiteral("101"));
    EXPECT_TRUE(f->isChanged());
    EXPECT_EQ(f->record().txtFields[kStopNumber], QStringLiteral("1"));
    EXPECT_EQ(f->record().dtpFields[kCreatedDate], QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(f->record().cmbFields1[kDefaultOriginated].bound, QString::number(foodDriveType));
    EXPECT_EQ(f->record().cmbFields1[kDonationType].bound,
              QStringLiteral("B1")); // by name, no "**"
    EXPECT_EQ(f->record().cmbFields1[kDeliveredBy].bound, QStringLiteral("DRP"));
    EXPECT_EQ(f->record().mskFields[kPhone].mask, DonorLogic::kPhoneMask);

    // The name is the one box filled by hand here; a blank name would refuse the save, while the
    // other values come from the defaults.
    f->txtFields_Change(kDonorName, QStringLiteral("Corner Grocer"));
    ASSERT_TRUE(f->SaveDonor()) << shown();
    const qint64 id = f->donorID();
    // The save turns the form from a new donor into an open one: it now carries the new key, is in
    // Update mode and holds the lock, so a further save updates the same row.
    EXPECT_EQ(f->selected().toLong(), id);
    EXPECT_EQ(f->mode(), EditMode::Update);
    EXPECT_EQ(column(id, "DonorRef").toString(), QStringLiteral("101"));
    EXPECT_EQ(column(id, "StopNumber").toLong(), 1);
    EXPECT_EQ(column(id, "DefRecDonationType").toString(), QStringLiteral("B1"));
    EXPECT_EQ(lockHolder(id), QStringLiteral("ann"));
    // One row is expected although group 1 has two donor fields, A and B: a donor joins a group
    // once, not once per field. Group 2 has no donor field and group 3 is not automatic, so
    // neither adds a row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblEntityXUserDefinedGroup WHERE "
                                   "EntityID = $1 AND UserDefinedType = 'UserDefDonor'"),
                    {id}),
              1);
    // The first store of a donor has no before-image.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonorAudit")), 0);

    // Typed references: the box starts empty. A donor without a default type saves all the same.
    settings(QStringLiteral("DonorRefBegin = -1"));
    auto typed = opened(Variant(QStringLiteral("NewDonor")));
    EXPECT_EQ(typed->record().txtFields[kDonorRef], QString());
    // With counting turned off nothing fills the reference, so it has to be typed before the save
    // can pass the check for a blank number.
    typed->txtFields_Change(kDonorRef, QStringLiteral("T1"));
    typed->txtFields_Change(kDonorName, QStringLiteral("Typed Farms"));
    // An empty choice takes away the default type that the new donor was given; the stored column
    // then reads as 0.
    typed->cmbFields1_Click(kDefaultOriginated, QString());
    ASSERT_TRUE(typed->SaveDonor()) << shown();
    EXPECT_EQ(column(typed->donorID(), "ReceiptTypeID").toLong(), 0);
}

TEST_F(Donor, ChecksRefuseWithTheirMessagesAndWriteNothing)
{
    // This donor serves two rows of the table: "p1" collides with its reference in another case,
    // and "parent co" finds it by name in another case.
    const qint64 parent = donor(QStringLiteral("P1"), QStringLiteral("Parent Co"));
    // Each row is tried on the donor whose own reference is D100, so "D100" is no duplicate there.
    // The stop numbers 0 and 101 lie just outside the two ends of the range, while "12abc" and
    // "2.5" show that the whole text must be an integer. The last row passes because blanks around
    // 100 are ignored.
    const struct
    {
        const char *stop;
        const char *reference;
        const char *parent;
        const char *message; // empty: saved
    } cases[] = {
        {"101", "D100", "", "Stop Number Range is 1 to 100!"},
        {"0", "D100", "", "Stop Number Range is 1 to 100!"},
        {"abc", "D100", "", "Stop Number Must be a Number!"},
        {"", "D100", "", "Stop Number Must be a Number!"},
        {"12abc", "D100", "", "Stop Number Must be a Number!"},
        {"2.5", "D100", "", "Stop Number Must be a Number!"},
        {"7", "", "", "Donor No cannot be blank!"},
        {"7", "p1", "", "This Donor No is already in use. Please select another!"},
        {"7", "D100", "Nobody Ltd", "Parent Donor not on file!"},
        {" 100 ", "d100x", "parent co", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.stop) + "/" + c.reference + "/" + c.parent);
        // Each row opens a new form on the same donor, so the locks are wiped first and no row
        // depends on what the form before it left behind.
        db.data_db().execute(QStringLiteral("DELETE FROM tblRecordLocks"));
        auto f = opened(Variant(acme));
        f->txtFields_Change(kStopNumber, QLatin1String(c.stop));
        f->txtFields_Change(kDonorRef, QLatin1String(c.reference));
        f->cmbFields1_Change(kParentDonor, QLatin1String(c.parent));
        dialogs.clear();
        // The message column decides both expectations: an empty one means that the save succeeds
        // and no dialog appears.
        EXPECT_EQ(f->SaveDonor(), QLatin1String(c.message).isEmpty());
        EXPECT_EQ(dialogs.texts().join(u'|'), QLatin1String(c.message));
        // A duplicate number is not left in the box: the refusal puts back the reference the donor
        // was loaded with, D100 instead of the typed "p1".
        if (QLatin1String(c.message) == kInUse) {
            EXPECT_EQ(f->record().txtFields[kDonorRef], QStringLiteral("D100"));
        }
    }
    // Only the last row saved: the reference upper case, the parent by its key, one audit row.
    EXPECT_EQ(column(acme, "DonorRef").toString(), QStringLiteral("D100X"));
    EXPECT_EQ(column(acme, "StopNumber").toLong(), 100);
    // The parent is typed as a name but stored as the key of the donor found, written as text.
    EXPECT_EQ(column(acme, "ParentDonorRef").toString(), QString::number(parent));
    // Nine refused saves came before the good one; a before-image written ahead of the checks
    // would make this count larger than 1.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonorAudit")), 1);
}

// A new donor needs a name, and a zip code is five digits with four more or none.
TEST_F(Donor, ANameIsNeededAndAZipCodeIsDigits)
{
    // A name of blanks only counts as no name. For the zip code, nine digits pass with or without
    // the hyphen and surrounding blanks are ignored, but "12345-67" fails because the second part
    // must have four digits. An empty zip is allowed.
    const struct
    {
        const char *name;
        const char *zip;
        const char *message; // empty: saved
    } cases[] = {
        {"", "", "Donor Name cannot be blank!"},
        {"   ", "12345", "Donor Name cannot be blank!"},
        {"Corner Grocer", "ABCDE", "Zip must be 5 digits or 5+4 digits (12345 or 12345-6789)!"},
        {"Corner Grocer", "1234", "Zip must be 5 digits or 5+4 digits (12345 or 12345-6789)!"},
        {"Corner Grocer", "12345-67", "Zip must be 5 digits or 5+4 digits (12345 or 12345-6789)!"},
        {"Corner Grocer", "12345", ""},
        {"Corner Grocer", " 12345-6789 ", ""},
        {"Corner Grocer", "123456789", ""},
        {"Corner Grocer", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.zip);
        db.data_db().execute(QStringLiteral("DELETE FROM tblRecordLocks"));
        // Counted afresh for each row because the good rows leave their donors behind: the four
        // saves of this table each raise the number by one.
        const qint64 before = count(QStringLiteral("SELECT count(*) FROM tblDonor"));
        auto f = opened(Variant(QStringLiteral("NewDonor")));
        f->txtFields_Change(kDonorName, QLatin1String(c.name));
        f->txtFields_Change(kZip, QLatin1String(c.zip));
        dialogs.clear();
        const bool saved = QLatin1String(c.message).isEmpty();
        EXPECT_EQ(f->SaveDonor(), saved);
        EXPECT_EQ(dialogs.texts().join(u'|'), QLatin1String(c.message));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonor")), before + (saved ? 1 : 0));
    }
}

TEST_F(Donor, EachSaveWritesTheStoredRowAsItsBeforeImage)
{
    // The row is changed behind the form's back, before it opens, so that the apostrophes, the
    // masked phone and the flag all have to travel through loading and into the audit row
    // unharmed.
    db.data_db().execute(QStringLiteral("UPDATE tblDonor SET DonorName = 'O''Brien''s Market', "
                                        "Phone = '(555)123-4567', Suspended = 1 "
                                        "WHERE DonorID = $1"),
                         {acme});
    auto f = opened(Variant(acme));
    EXPECT_EQ(f->record().mskFields[kPhone].text, QStringLiteral("(555)123-4567"));
    ASSERT_TRUE(f->SaveDonor()); // nothing changed: nothing written
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonorAudit")), 0);

    // Two saves in a row from one form. The audit runs one step behind the donor: the first save
    // records "O'Brien's Market", the second "O'Brien's Grocery", and "OB Grocery" stands only in
    // tblDonor.
    f->txtFields_Change(kDonorName, QStringLiteral("O'Brien's Grocery"));
    ASSERT_TRUE(f->SaveDonor()) << shown();
    f->txtFields_Change(kDonorName, QStringLiteral("OB Grocery"));
    ASSERT_TRUE(f->SaveDonor()) << shown();
    // The name is the tie-break if both saves carry the same AuditDate: in descending order
    // "O'Brien's Market" comes before "O'Brien's Grocery", which is the order they were written
    // in.
    const Recordset audits = db.data_db().query(QStringLiteral(
        "SELECT UserName, EditMode, DonorID, DonorName, Phone, Suspended, Comments, "
        "ReceiptTypeID, NextDonation FROM tblDonorAudit ORDER BY AuditDate, DonorName DESC"));
    // An ASSERT, because the reads below index both rows and make no sense with fewer.
    ASSERT_EQ(audits.RecordCount(), 2);
    EXPECT_EQ(audits.value(0, 0).toString(), QStringLiteral("ann"));
    EXPECT_EQ(audits.value(0, 1).toString(), QStringLiteral("Update"));
    EXPECT_EQ(audits.value(0, 2).toLong(), acme);
    EXPECT_EQ(audits.value(0, 3).toString(), QStringLiteral("O'Brien's Market"));
    EXPECT_EQ(audits.value(1, 3).toString(), QStringLiteral("O'Brien's Grocery"));
    EXPECT_EQ(audits.value(0, 4).toString(), QStringLiteral("(555)123-4567"));
    EXPECT_EQ(audits.value(0, 5).toLong(), 1);
    EXPECT_EQ(audits.value(0, 6).toString(), QString()); // an empty text column: ''
    // An empty string and NULL read alike through toString, so the null test is what tells them
    // apart. The empty date further down is expected to be a real NULL.
    EXPECT_FALSE(audits.value(0, 6).isNull());
    EXPECT_EQ(audits.value(0, 7).toLong(), foodDriveType);
    EXPECT_TRUE(audits.value(0, 8).isNull());

    // Another user holds the lock now: the save refuses and writes nothing.
    db.data_db().execute(QStringLiteral("UPDATE tblRecordLocks SET UserName = 'bob'"));
    // The lock was changed in the table only, so the form cannot know of it; the refusal shows
    // that a save looks at the stored lock again instead of relying on the one taken at opening.
    f->txtFields_Change(kDonorName, QStringLiteral("Taken"));
    dialogs.clear();
    EXPECT_FALSE(f->SaveDonor());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by bob.")});
    // Still the two rows from before: a refused save must not leave a before-image for a change
    // that never happened.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonorAudit")), 2);
    EXPECT_EQ(column(acme, "DonorName").toString(), QStringLiteral("OB Grocery"));

    // UnDo shows the row as stored, never one older than the last save.
    db.data_db().execute(QStringLiteral("UPDATE tblRecordLocks SET UserName = 'ann'"));
    // Command 3 is UnDo. It drops the unsaved "Taken" and must come back to the second save's
    // value, not to the name loaded when the form was opened.
    f->cmdAction_Click(3);
    EXPECT_EQ(f->record().txtFields[kDonorName], QStringLiteral("OB Grocery"));
    EXPECT_FALSE(f->isChanged());
}

TEST_F(Donor, AFailedSaveKeepsTheFormNewAndARetryInsertsOnce)
{
    auto &d = db.data_db();
    // Despite its name the trigger fails each insert into the lock table until it is dropped.
    // Saving a new donor needs a lock row, so the error strikes inside the save.
    d.execute(
        QStringLiteral("CREATE FUNCTION fail_once() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "RAISE EXCEPTION 'lock table full'; END $$; "
                       "CREATE TRIGGER fail_once BEFORE INSERT ON tblRecordLocks "
                       "FOR EACH ROW EXECUTE FUNCTION fail_once()"));
    auto f = opened(Variant(QStringLiteral("NewDonor")));
    f->txtFields_Change(kDonorName, QStringLiteral("Retry Farms"));
    dialogs.clear();
    EXPECT_FALSE(f->SaveDonor());
    EXPECT_EQ(dialogs.texts().size(), 1);
    // The form must stay in AddNew with no donor row left behind; in Update mode the retry would
    // look for a row that was never stored.
    EXPECT_EQ(f->mode(), EditMode::AddNew);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonor WHERE DonorName = "
                                   "'Retry Farms'")),
              0);
    d.execute(QStringLiteral("DROP TRIGGER fail_once ON tblRecordLocks"));
    ASSERT_TRUE(f->SaveDonor()) << shown();
    // The second save on purpose repeats the first: by now the form is in Update mode, so the
    // donor count must stay at 1.
    ASSERT_TRUE(f->SaveDonor()) << shown();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonor WHERE DonorName = "
                                   "'Retry Farms'")),
              1);
}

TEST_F(Donor, ReferencesAreUniqueInAnyCaseAlsoWhenTwoClerksSaveAtOnce)
{
    // A number stored by another workstation after the check: the index refuses it.
    auto f = opened(Variant(QStringLiteral("NewDonor")));
    // Differs only in case from the reference D100 already on file, so the index has to compare
    // without regard to case or after conversion to upper case.
    f->txtFields_Change(kDonorRef, QStringLiteral("d100"));
    f->txtFields_Change(kDonorName, QStringLiteral("Race Farms"));
    // The check passes, as a race would leave it.
    desk::donors::DonorLogicTestAccess::loadedReference(*f) = QStringLiteral("d100");
    dialogs.clear();
    // With the typed number planted as the loaded one, the check takes it for the donor's own and
    // lets it pass. The database then refuses the insert, and the clerk must see the usual
    // message, not a raw database error.
    EXPECT_FALSE(f->SaveDonor());
    EXPECT_EQ(dialogs.texts(), QStringList{kInUse});
    EXPECT_EQ(f->mode(), EditMode::AddNew);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonor")), 1);

    // Clerks on their own connections save the same new number at once: one donor.
    constexpr int kClerks = 4;
    // Counts the clerks whose forms are filled in. It is atomic, like the count of successful
    // saves, because the threads change both without a lock.
    std::atomic<int> ready{0};
    std::atomic<int> saved{0};
    std::vector<std::thread> clerks;
    for (int i = 0; i < kClerks; ++i)
        clerks.emplace_back([&, i] {
            // Each clerk has its own dialogs and connections, so the saves really compete in the
            // database. They are declared before the logic that uses them and are therefore
            // destroyed after it.
            ScriptedDialogs quiet;
            clsDataServer clerkData;
            clerkData.setDialogs(&quiet);
            clerkData.Set_SysID(1);
            clerkData.OpenCon_Data();
            clsSYSServer clerkSys;
            clerkSys.Set_SysID(1);
            clerkSys.OpenCon_SYS();
            DonorLogic::Services s;
            // The shared fixture's services serve as a template; the connections and dialogs are
            // then replaced by this thread's own, and the pointer is left out.
            s.common = services(QStringLiteral("ann"));
            s.common.data = &clerkData;
            s.common.sys = &clerkSys;
            s.common.dialogs = &quiet;
            s.common.pointer = nullptr;
            DonorLogic logic(s);
            logic.Form_Load();
            if (!logic.Pop_frmForm(request(Variant(QStringLiteral("NewDonor")))))
                return;
            // Even clerks type "racea" and odd ones "raceA". Both are stored as RACEA, so all four
            // fight for one number.
            logic.txtFields_Change(kDonorRef, QStringLiteral("race%1").arg(i % 2 ? "A" : "a"));
            logic.txtFields_Change(kDonorName, QStringLiteral("Clerk %1").arg(i));
            ++ready;
            // Nobody saves until all four forms are filled, which brings the saves as close
            // together as possible; without this wait the first clerk might finish before the last
            // one starts.
            while (ready < kClerks)
                std::this_thread::yield();
            if (logic.SaveDonor())
                ++saved;
        });
    for (std::thread &t : clerks)
        t.join();
    // A losing clerk may be stopped by the check or by the index, depending on timing. The test
    // accepts either and insists only on one success and one row.
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonor WHERE DonorRef = 'RACEA'")), 1);
}

TEST_F(Donor, DeleteRefusesReceiptsAndAnotherUsersLockElseRemovesItsOwnRowsInOneGo)
{
    auto &d = db.data_db();
    const qint64 withReceipt = donor(QStringLiteral("R1"));
    d.execute(QStringLiteral("INSERT INTO tblLog (LogRef, DonorID, LogType) VALUES ('L1', $1, "
                             "'PO')"),
              {withReceipt});
    auto f = opened(Variant(withReceipt));
    dialogs.clear();
    // Command 1 is Delete. The receipt is found before any question is put, so no answer has to be
    // queued here.
    EXPECT_EQ(f->cmdAction_Click(1), DonorLogic::After::Stay);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Donor cannot be deleted because there are Receipts on "
                                         "file!")});

    // One row in each side table, audit rows and history that stay.
    run(QStringLiteral(
            "INSERT INTO tblDonorContact (DonorID, Name) VALUES ($1, 'C'); "
            "INSERT INTO tblDonorAddr (DonorID, Name) VALUES ($1, 'A'); "
            "INSERT INTO tblDonorXCat (DonorID, CodeID) VALUES ($1, 'RET'); "
            "INSERT INTO tblDonorXType (DonorID, CodeID) VALUES ($1, 'CORP'); "
            "INSERT INTO tblDonorMemo (DonorID, Comment) VALUES ($1, 'm'); "
            "INSERT INTO tblDonorXUser (DonorID, CodeID) VALUES ($1, 'VIP'); "
            "INSERT INTO tblAgencyXDonor (AgencyID, DonorID) VALUES (7, $1); "
            "INSERT INTO tblUserDefinedGroup (UserDefinedGroupID, GroupName) VALUES (5, 'G'); "
            "INSERT INTO tblUserDefined (UserDefinedID, UserDefinedType, UserDefinedGroupID) "
            "VALUES "
            "(9, 'UserDefDonor', 5); "
            "INSERT INTO tblEntityXUserDefinedGroup (EntityID, UserDefinedGroupID, "
            "UserDefinedType) "
            "VALUES ($1, 5, 'UserDefDonor'); "
            "INSERT INTO tblUserDefinedHdr (UserDefinedHdrID, EntityID) VALUES (11, $1); "
            "INSERT INTO tblUserDefinedDet (UserDefinedHDRID, UserDefinedID) VALUES (11, 9); "
            "INSERT INTO tblDonorAudit (DonorID) VALUES ($1); "
            "INSERT INTO tblCorrespondence (DonorID) VALUES ($1)"),
        {acme});
    // The same form moves on to the donor with the side rows and takes its lock, which the next
    // statement hands to bob in the table.
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(acme))));
    d.execute(QStringLiteral("UPDATE tblRecordLocks SET UserName = 'bob'"));
    dialogs.clear();
    EXPECT_EQ(f->cmdAction_Click(1), DonorLogic::After::Stay);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by bob.")});
    d.execute(QStringLiteral("UPDATE tblRecordLocks SET UserName = 'ann'"));

    // From here on the lock is ann's again and the question is reached. Answering No must leave
    // the donor on file and the form open.
    dialogs.queueNo();
    EXPECT_EQ(f->cmdAction_Click(1), DonorLogic::After::Stay);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonor WHERE DonorID = $1"), {acme}), 1);
    // A failure half-way leaves the donor whole.
    d.execute(QStringLiteral(
        "CREATE FUNCTION no_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "RAISE EXCEPTION 'kept'; END $$; CREATE TRIGGER no_delete BEFORE DELETE ON tblDonorXUser "
        "FOR EACH ROW EXECUTE FUNCTION no_delete()"));
    dialogs.queueYes();
    // The trigger breaks the run of deletes at tblDonorXUser. The contact row still being there
    // shows that the deletes form one transaction: whatever had gone before the error comes back.
    EXPECT_EQ(f->cmdAction_Click(1), DonorLogic::After::Stay);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonorContact")), 1);
    d.execute(QStringLiteral("DROP TRIGGER no_delete ON tblDonorXUser"));

    dialogs.queueYes();
    // Hide is returned only now that the delete went through; refusals, a No and a failure all
    // gave Stay, so the caller can tell from the result whether to close the form.
    EXPECT_EQ(f->cmdAction_Click(1), DonorLogic::After::Hide);
    // The donor's own tables go; the rows of other tables that name the donor stay.
    const struct
    {
        const char *table;
        // Rows expected for the deleted donor: 0 in the donor's own tables, 1 where the link,
        // audit or correspondence is to outlive it.
        qint64 left;
    } after[] = {{"tblDonor", 0},         {"tblDonorContact", 0}, {"tblDonorAddr", 0},
                 {"tblDonorXCat", 0},     {"tblDonorXType", 0},   {"tblDonorMemo", 0},
                 {"tblDonorXUser", 0},    {"tblAgencyXDonor", 1}, {"tblDonorAudit", 1},
                 {"tblCorrespondence", 1}};
    for (const auto &a : after)
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE DonorID = $1")
                            .arg(QLatin1String(a.table)),
                        {acme}),
                  a.left)
            << a.table;
    // The user-defined tables name the donor by EntityID, not DonorID, so they cannot share the
    // loop above. Their rows stay too.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblEntityXUserDefinedGroup WHERE "
                                   "EntityID = $1"),
                    {acme}),
              1);
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM tblUserDefinedHdr WHERE EntityID = $1"), {acme}),
        1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblUserDefinedDet")), 1);
    // Deleting the donor also frees its lock; otherwise a lock row would remain for a key that no
    // longer exists.
    EXPECT_EQ(lockHolder(acme), QString());

    // A new donor never saved goes without a question, its number not given back.
    auto fresh = opened(Variant(QStringLiteral("NewDonor")));
    dialogs.clear();
    // A donor with no stored row has nothing to delete, so the answer is Unload instead of Hide,
    // and no answer needs to be queued.
    EXPECT_EQ(fresh->cmdAction_Click(1), DonorLogic::After::Unload);
    EXPECT_FALSE(fresh->isChanged());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(Donor, AnFADonorNumberIsLookedUpOrAddedWithItsNameAsTyped)
{
    db.data_db().execute(QStringLiteral("INSERT INTO tblFADonor (FADonorRef, FADonorName) VALUES "
                                        "('FA1', 'Known Donor')"));
    // The rows run in order against one table and build on each other: FA3 raises the count to 2
    // and FA4 to 3. A known number and "?" ask nothing, No empties the number box, and a cancelled
    // name still adds the number, with the name box left empty.
    const struct
    {
        const char *number;
        bool yes;
        const char *typed; // nullptr: the input is cancelled
        const char *name;  // what the name box shows after
        const char *shown;
        int rows; // FA donors on file after
    } cases[] = {
        {"FA1", false, "", "Known Donor", "", 1},
        {"?", false, "", "", "", 1},
        {"FA2", false, "", "", "This Feeding America Donor does not exist. Do you want to add it?",
         1},
        {"FA3", true, "O'Neil's Bakery", "O'Neil's Bakery",
         "This Feeding America Donor does not exist. Do you want to add it?|Enter the Donor Name: "
         "|FA Donor has been added!",
         2},
        {"FA4", true, nullptr, "",
         "This Feeding America Donor does not exist. Do you want to add it?|Enter the Donor Name: "
         "|FA Donor has been added!",
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        db.data_db().execute(QStringLiteral("DELETE FROM tblRecordLocks"));
        auto f = opened(Variant(acme));
        f->txtFields_Change(kFADonorID, QLatin1String(c.number));
        dialogs.clear();
        // Answers have to be queued before the field is left, because the questions are asked
        // inside that call. For FA4 no input is queued, which stands for the cancelled box.
        if (c.yes)
            dialogs.queueYes();
        if (c.yes && c.typed)
            dialogs.queueInput(QLatin1String(c.typed));
        // Typing the number alone looks nothing up; the lookup and its questions run when the
        // field loses the focus.
        f->txtFields_LostFocus(kFADonorID);
        EXPECT_EQ(dialogs.texts().join(u'|'), QLatin1String(c.shown));
        EXPECT_EQ(f->record().txtFields[kFADonorName], QLatin1String(c.name));
        // Only the number that was declined is removed from the box. "?" stays, because it is what
        // opens the FA pick list.
        const bool emptied = QLatin1String(c.number) == QLatin1String("FA2");
        EXPECT_EQ(f->record().txtFields[kFADonorID], emptied ? QString() : QLatin1String(c.number));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFADonor")), c.rows);
    }
    // Read back from the table to show that the apostrophe survived the insert and that the added
    // donor was given an effective date.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT FADonorName FROM tblFADonor WHERE FADonorRef = "
                                       "'FA3' AND EffectiveDate IS NOT NULL"))
                  .toString(),
              QStringLiteral("O'Neil's Bakery"));
    // The question's default is No.
    EXPECT_EQ(dialogs.shown().value(0).kind, ScriptedDialogs::Shown::YesNoDefaultNo);
}

TEST_F(Donor, FieldRulesPickListsAndCommands)
{
    auto f = opened(Variant(acme));
    // "/" alone clears the parent donor; a name typed finds its donor.
    f->cmbFields1_Change(kParentDonor, QStringLiteral("Acme"));
    f->cmbFields1_Change(kParentDonor, QStringLiteral("/"));
    EXPECT_EQ(f->record().cmbFields1[kParentDonor].text, QString());
    f->cmbFields1_Change(kParentDonor, QStringLiteral("acme foods"));
    EXPECT_EQ(f->record().cmbFields1[kParentDonor].bound, QString::number(acme));

    // Pick lists of the combos and the FA number; their choices come back through the write.
    EXPECT_TRUE(f->openPickList(kParentDonor));
    EXPECT_FALSE(f->openPickList(kCounty));
    // The FA list opens only while the number box holds "?", so the same call is refused here and
    // succeeds after the next change.
    EXPECT_FALSE(f->faDonorPickList());
    f->txtFields_Change(kFADonorID, QStringLiteral("?"));
    EXPECT_TRUE(f->faDonorPickList());
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("pick:Parent Donor"), QStringLiteral("pick:FA Donors")}));
    // This donor is created after the form was opened, so a list of parents loaded at opening
    // would not hold it. The write must still find its name from the key alone.
    const qint64 later = donor(QStringLiteral("D300"), QStringLiteral("Later Co"));
    EXPECT_TRUE(
        f->pickListWrite(QStringLiteral("cmbFields1"), kParentDonor, QString::number(later)));
    EXPECT_EQ(f->record().cmbFields1[kParentDonor].text, QStringLiteral("Later Co"));
    EXPECT_TRUE(f->pickListWrite(QStringLiteral("txtFields"), kFADonorName, QStringLiteral("N")));
    // The county has no pick list, so a value sent back for it is refused, just as opening one
    // was.
    EXPECT_FALSE(f->pickListWrite(QStringLiteral("cmbFields1"), kCounty, QStringLiteral("KEN")));

    // Leaving the name with no number puts the focus on the number while numbers are counted.
    f->txtFields_Change(kDonorRef, {});
    f->txtFields_LostFocus(kDonorName);
    EXPECT_EQ(f->takeFocusRequest().index, kDonorRef);

    // Search Grid, Hard Copy (of the stored number), the letter, and the commands that do
    // nothing.
    calls.clear();
    f->cmdAction_Click(4);
    EXPECT_EQ(calls, QStringList{QStringLiteral("list")});
    for (int index : {6, 7, 8, 9, 10})
        EXPECT_EQ(f->cmdAction_Click(index), DonorLogic::After::Stay);
    QTemporaryDir home;
    // The letter is written below the user's data directory. Pointing the variable at a temporary
    // directory keeps the file out of the real one, and the old value is put back right after the
    // command.
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    f->cmdAction_Click(11);
    qputenv("XDG_DATA_HOME", before);
    // An ASSERT, since the checks below index the first opened file. The size is read while the
    // temporary directory still exists; it goes at the end of the test.
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_TRUE(desktop.opened[0].startsWith(home.path()));
    EXPECT_TRUE(desktop.opened[0].endsWith(QStringLiteral(".odt")));
    EXPECT_GT(QFileInfo(desktop.opened[0]).size(), 0);
}

TEST_F(Donor, ARightClickSavesFirstAndActsOnTheSavedDonor)
{
    auto f = opened(Variant(QStringLiteral("NewDonor")));
    f->txtFields_Change(kDonorName, QStringLiteral("Menu Farms"));
    // Blanking the counted number makes the save inside the right click fail, which must also keep
    // the menu from opening.
    f->txtFields_Change(kDonorRef, {});
    dialogs.clear();
    EXPECT_FALSE(f->contextMenu());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Donor No cannot be blank!")});
    f->txtFields_Change(kDonorRef, QStringLiteral("n1"));
    ASSERT_TRUE(f->contextMenu()) << shown();
    // The donor was new until this click, so the key in the menu call can only come from the save
    // that ran first.
    EXPECT_EQ(calls.last(), QStringLiteral("menu:Donor:%1:0:").arg(f->donorID()));
}

} // namespace
