// "Receipt Maintenance" driven through its logic (and once through its window) on a real schema.
#include "dataserver/PgConnection.h"
#include "desk/common/RecordCommands.h"
#include "desk/receiving/receipt/ReceiptFields.h"
#include "desk/receiving/receipt/ReceiptLogic.h"
#include "desk/receiving/receipt/frmReceipt.h"
#include "grid/GridView.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/HeardChanges.h"
#include "tests/desk/common/SeenWidgets.h"
#include "tests/fixtures/FakePrintCommand.h"
#include "tests/fixtures/TypedNumbers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::receiving;
using namespace quiv::desk::receiving::receipt;

namespace {

// Fixture for tests that drive the receipt form against a real database. SetUp seeds one settings
// row, one warehouse, one donor, one category and one product and keeps their keys. The helpers
// insert receipts straight with SQL, open forms for a named user and read results back from the
// tables. A test therefore compares what the form says in the queued dialogs with what the
// database holds afterwards.
class ReceiptForm : public test::CommonDb
{
protected:
    // The base SetUp has to run first, since the user, menu and data statements below work through
    // the databases it provides. The inserts that follow depend on one another too: the donor
    // names the receipt type and the default codes seeded before it.
    void SetUp() override
    {
        CommonDb::SetUp();
        // The three users share one group and so have the same menu rights. When the lock tests
        // treat them differently, the cause is the name on the lock row and not a difference in
        // permissions.
        for (const char *u : {"ann", "bob", "cy"})
            addUser(QLatin1String(u), QStringLiteral("CLERKS"));
        // Rights are granted by looking the menu entries up by name, so the keys need not be known
        // here. A name that tblMenu does not hold would add no row and raise no error.
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT 'CLERKS', MenuID, 1 "
            "FROM tblMenu WHERE MenuName IN ('mnuMaintReceipt', 'mnuMaintReceiptRec', "
            "'mnuActionsConfirmReceipts')"));
        auto &d = db.data_db();
        // The insert adds a settings row only when the table is empty, and the update then gives
        // it known values whatever it held before. Tests lean on these: the receipt counter stands
        // at 500, so the next number is 501; the pallet counter has six digits; bar coding is off;
        // and the open period runs between 2020-01-31 and 2039-01-01. A test that needs another
        // setting changes it after this point.
        d.execute(QStringLiteral(
            "INSERT INTO tblFoodBank (FoodBankRef) SELECT 'FB' WHERE NOT EXISTS "
            "(SELECT 1 FROM tblFoodBank); "
            "UPDATE tblFoodBank SET ReceiptRef = 500, ReceiptRefBegin = 1, LockReferences = 0, "
            "CRDMAsSuffix = 0, UseBarCode = 0, PalletID = 109000, CustomerType = 'STD', "
            "TransCloseDate = '2020-01-31', TransEndDate = '2039-01-01'; "
            "DELETE FROM tblReceiptType; DELETE FROM tblCode WHERE CodeTypeID IN "
            "('RecDonationType', 'RecDel', 'PrSecHar'); "
            "INSERT INTO tblReceiptType (ReceiptTypeID, ReceiptTypeName) VALUES (1, 'Donation'); "
            "INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
            "('RecDonationType', 'DT1', 'Food'), ('RecDel', 'RD1', 'Truck')"));
        warehouse = insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseName, WarehouseRef) "
                                          "VALUES ('Main', 'MN') RETURNING WarehouseID"));
        // The reference has leading zeros on purpose, so that typing "123" can be shown to find
        // "000123". The two defaults are code keys, DT1 and RD1; the form shows them by their
        // names, Food and Truck, once the donor is resolved.
        donor = insert(QStringLiteral("INSERT INTO tblDonor (DonorRef, DonorName, City, "
                                      "ReceiptTypeID, DefRecDonationType, DefDeliveryMethodID) "
                                      "VALUES ('000123', 'Green Grocer', 'Kent', 1, 'DT1', 'RD1') "
                                      "RETURNING DonorID"));
        category = insert(QStringLiteral("INSERT INTO tblProductCat (ProductCatName) VALUES "
                                         "('Dry') RETURNING ProductCatID"));
        // The unit weight of 2 matches the weight that line() and placement() write, so a line of
        // 10 units carries a received weight of 20.
        product = insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, "
                                        "UnitWeight) VALUES ('BEANS', 'Beans', 2) "
                                        "RETURNING ProductID"));
    }

    // Builds the callbacks and settings that a form under test is given. The order, e-mail,
    // confirm and line-form routines stay unset, and a test that needs one fills it in on its own
    // copy before constructing the form. Rights such as transDatesOverride and allowDeleteLogDet
    // are added the same way.
    ReceiptLogic::Services receiptServices(const QString &user = QStringLiteral("ann"))
    {
        ReceiptLogic::Services s;
        s.common = services(user);
        s.common.warehouseID = warehouse;
        s.hasForm = [](const QString &) { return false; };
        // The lambda reads the member when the list is opened, not when the form is built, so a
        // test may set picked at a later moment. It holds a pointer to the fixture, so a form must
        // not be used after the fixture is gone. The starting value 0 stands for a list closed
        // without a choice.
        s.pickList = [this](const QString &, const QString &) { return picked; };
        return s;
    }

    // Form_Load comes before Pop_frmForm in every opening in these tests, so this helper returns a
    // form that is loaded but holds no receipt yet. The caller still has to pop it with a key or a
    // verb.
    std::unique_ptr<ReceiptLogic> form(const QString &user = QStringLiteral("ann"))
    {
        auto f = std::make_unique<ReceiptLogic>(receiptServices(user));
        f->Form_Load();
        return f;
    }

    // The one field carries two kinds of value: the numeric key of a stored receipt, or a verb
    // such as "NewLog" that starts a new one. The form tells them apart itself, and a string it
    // does not know as a verb fails to load.
    static OpenRequest request(const Variant &selected)
    {
        OpenRequest r;
        r.selected = selected;
        return r;
    }

    // Inserts the header with plain SQL, going round the form, so no audit row, lock or counter
    // step comes with it. The default date lies inside the seeded period. The comment 'first' is a
    // marker that later checks look for, for example to see that an undo, a refused void or an
    // audit row shows the old text.
    qint64 receipt(const QString &ref, const QString &type = QStringLiteral("Receipt"),
                   const QString &date = QStringLiteral("2024-05-01"))
    {
        return insert(QStringLiteral("INSERT INTO tblLog (LogRef, LogType, WarehouseID, DonorID, "
                                     "LogDate, ReceiptTypeID, Comment, DonationType, "
                                     "DeliveryMethodID) VALUES ($1, $2, $3, $4, $5::timestamp, 1, "
                                     "'first', 'Food', 'Truck') RETURNING LogID"),
                      {ref, type, warehouse, donor, date});
    }

    // One quantity fills both the requested and the received column, and the received weight is
    // twice that: line(log, 10) gives 10, 10 and 20. The pallets argument is the number of pallets
    // the line asks for; it creates no pallet rows. A purchase order test calls it with 0 and sets
    // the requested quantity afterwards.
    void line(qint64 log, int received, int pallets = 0)
    {
        db.data_db().execute(
            QStringLiteral("INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, "
                           "QuantityRequested, QuantityReceived, Pallets, Weight, "
                           "ReceivedWeight) VALUES ($1, $2, $3, $4, $4, $5, 2, $4 * 2)"),
            {log, product, category, received, pallets});
    }

    // Adds a row of stock belonging to the receipt at the fixture's warehouse. A pallet of 0 means
    // the stock is loose, and 0 in the two last arguments means it is not committed to an order or
    // food-box line. The key is returned so that a test can commit this one row later.
    qint64 placement(qint64 log, int qty, qint64 pallet = 0, qint64 orderDet = 0, qint64 fboDet = 0)
    {
        return insert(QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, "
                                     "WarehouseID, Quantity, Weight, PalletID, OrderDetID, "
                                     "FBODetID) VALUES ($1, $2, $3, $4, $5, 2, $6, $7, $8) "
                                     "RETURNING LogDetDetID"),
                      {log, product, category, warehouse, qty, pallet, orderDet, fboDet});
    }

    // Reads the first value of a query as a whole number. Besides counts it serves for sums, flags
    // and keys, so a query given to it should yield one row with one number.
    qint64 count(const QString &sql, const QList<Variant> &params = {})
    {
        return dataValue(sql, params).toLong();
    }

    // Returns a list and not a single name, so that two locks on the same receipt would show as
    // two entries and fail the comparison. The key column holds text, hence the conversion of the
    // number, and the sorting keeps the result independent of row order.
    QStringList lockHolders(qint64 log)
    {
        Recordset r = db.data_db().query(
            QStringLiteral("SELECT UserName FROM tblRecordLocks WHERE TableName = 'tblLog' "
                           "AND KeyField1 = $1 ORDER BY UserName"),
            {QString::number(log)});
        QStringList out;
        for (; !r.eof(); r.MoveNext())
            out << r.Fields(0).toString();
        return out;
    }

    // A new header with a donor typed in, ready to save.
    std::unique_ptr<ReceiptLogic> newHeader(const QString &verb, const QString &donorText)
    {
        // Typing and leaving the box are two separate steps: the change stores the text, and the
        // lost focus looks the donor up, fills in its defaults and may ask questions. Answers to
        // those questions must therefore be queued before this helper is called. It uses EXPECT,
        // because a fatal ASSERT cannot be used in a function that returns a value.
        auto f = form();
        EXPECT_TRUE(f->Pop_frmForm(request(Variant(verb))));
        f->cmbFields_Change(1, donorText);
        f->cmbFields_LostFocus(1);
        return f;
    }

    // Joins the messages with a bar, so comparing the result with one plain sentence also proves
    // that no second message came up. An empty result means that nothing was shown.
    std::string shown() const { return dialogs.texts().join(QLatin1Char('|')).toStdString(); }

    qint64 warehouse = 0, donor = 0, category = 0, product = 0;
    // The key that the pick list hands back; a test sets it to donor to play a clerk who picks
    // that donor.
    long picked = 0;
};

// Three forms for three users stand open over one receipt, and the lock row is read from the table
// after each step. It passes from ann to bob to cy, and the list has one name each time, which
// shows that a takeover replaces the row and does not add another.
TEST_F(ReceiptForm, ALockedReceiptIsTakenOverOnlyOnYesAndNeverHeldTwice)
{
    const qint64 log = receipt(QStringLiteral("R1"));
    auto annForm = form(QStringLiteral("ann"));
    ASSERT_TRUE(annForm->Pop_frmForm(request(Variant(log))));
    EXPECT_EQ(lockHolders(log), QStringList{QStringLiteral("ann")});

    // No: the holder keeps the lock and the form is not shown.
    auto bobForm = form(QStringLiteral("bob"));
    // The answer has to be queued before the form is popped, because the question is asked inside
    // that call.
    dialogs.queueNo();
    EXPECT_FALSE(bobForm->Pop_frmForm(request(Variant(log))));
    const QString prompt = QStringLiteral(
        "This receipt is locked by ann. If ann is no longer in the receipt you can unlock it. "
        "\r\n\r\nDo You want to unlock it?");
    EXPECT_EQ(dialogs.shown().last().text, prompt);
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Unlock Receipt"));
    EXPECT_EQ(lockHolders(log), QStringList{QStringLiteral("ann")});

    // Two users answer Yes to the same prompt: the first replaces ann's row, the second is
    // refused and told who holds it now.
    auto cyForm = form(QStringLiteral("cy"));
    dialogs.queueYes();
    EXPECT_TRUE(bobForm->Pop_frmForm(request(Variant(log))));
    EXPECT_EQ(lockHolders(log), QStringList{QStringLiteral("bob")});
    dialogs.clear();
    dialogs.queueYes();
    dialogs.queueYes();
    EXPECT_TRUE(cyForm->Pop_frmForm(request(Variant(log))));
    EXPECT_EQ(lockHolders(log), QStringList{QStringLiteral("cy")});

    // The form that lost its lock cannot save over the taker.
    bobForm->txtFields_Change(2, QStringLiteral("Dover"));
    dialogs.clear();
    // Bob's form is still open with an edit in it, although its lock row is gone. The save goes by
    // the lock table as it stands now, not by the lock the form took when it opened, and the
    // message names the present holder. The count that follows proves that the city was not
    // written.
    EXPECT_FALSE(bobForm->Save_frmLog());
    EXPECT_TRUE(dialogs.wasShown(
        QStringLiteral("This receipt is locked by cy. Your changes were not saved.")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLog WHERE OriginCity = 'Dover'")), 0);

    // Closing releases only the closer's own lock.
    EXPECT_TRUE(cyForm->Form_Unload());
    EXPECT_TRUE(lockHolders(log).isEmpty());
}

// The lock of a receipt's killed client no longer refuses a save, and the user is told whose it
// was; a holder still connected does.
TEST_F(ReceiptForm, ASaveClearsTheLockOfAKilledClientOnly)
{
    // The flag decides the expected outcome as well as the setup: killed is also the expected
    // result of the save. The two passes use different receipts and cities, so the row stored in
    // the first cannot be counted in the second.
    const struct
    {
        bool killed;
        const char *shown;
        const char *city;
    } cases[] = {
        {true,
         "The lock of bob on this record was cleared: that workstation is no longer "
         "connected.",
         "Dover"},
        {false, "This receipt is locked by bob. Your changes were not saved.", "Leeds"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.killed ? "killed" : "connected");
        const qint64 log = receipt(c.killed ? QStringLiteral("R1") : QStringLiteral("R2"));
        auto f = form();
        ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
        // The form had to open without a question, so it took ann's own lock first. That row is
        // removed and replaced by one for bob, which puts the form in the position of having lost
        // its lock while the clerk was typing.
        db.data_db().execute(QStringLiteral("DELETE FROM tblRecordLocks"));
        lockElsewhere(QStringLiteral("tblLog"), log, QStringLiteral("bob"), c.killed);
        dialogs.clear();
        f->txtFields_Change(2, QLatin1String(c.city));
        EXPECT_EQ(f->Save_frmLog(), c.killed);
        EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(c.shown)});
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLog WHERE OriginCity = $1"),
                        {QString::fromLatin1(c.city)}),
                  c.killed ? 1 : 0);
        // Clearing the dead client's lock is not enough: after the successful save ann holds the
        // lock again, so the receipt is not left open to others while her form still shows it. In
        // the refused pass bob's row is untouched.
        EXPECT_EQ(lockHolders(log),
                  QStringList{c.killed ? QStringLiteral("ann") : QStringLiteral("bob")});
    }
}

// Goes through the checks of a new header in turn: the debited receipt, the numbering, the period,
// the uniqueness of the reference and the state of the donor. The form made for the period check
// is used again for the reference check, so its header keeps what was typed into it.
TEST_F(ReceiptForm, ANewDebitMemoIsNumberedMarkedAndChecked)
{
    // This is the receipt that both debit memos refer to. It belongs to the fixture's donor, which
    // the form demands of a debited receipt.
    receipt(QStringLiteral("R0"));
    struct Case
    {
        bool suffix;
        QString expected; // %1: the counter's next number
    };
    for (const Case &c :
         {Case{false, QStringLiteral("DB%1")}, Case{true, QStringLiteral("%1DB")}}) {
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET CRDMAsSuffix = $1"),
                             {c.suffix ? 1 : 0});
        // Typed "123" finds the donor "000123"; the debited receipt is asked for at once.
        dialogs.queueInput(QStringLiteral("NOPE"));
        // The second answer is needed because the first is turned down: NOPE gives the message
        // checked below and the form asks again. Both must be in the queue before the donor box is
        // left, since that is when the question comes.
        dialogs.queueInput(QStringLiteral("R0"));
        auto f = newHeader(QStringLiteral("NewDebitMemo"), QStringLiteral("123"));
        EXPECT_TRUE(dialogs.wasShown(QStringLiteral("This receipt is not for this donor!")));
        EXPECT_EQ(f->look().status, QStringLiteral("Debit Memo for R0"));
        EXPECT_EQ(f->header().cmbFields[1].text, QStringLiteral("000123"));
        EXPECT_EQ(f->header().txtFields[1], QStringLiteral("Green Grocer"));
        EXPECT_EQ(f->logType(), QStringLiteral("DebitMemo"));
        // The expected number is read before the save because storing draws from that counter.
        // With the seeded 500 the first pass expects 501 and so the reference DB501; the pass with
        // the suffix setting puts the letters behind the number instead.
        const qint64 next =
            dataValue(QStringLiteral("SELECT ReceiptRef + 1 FROM tblFoodBank")).toLong();
        ASSERT_TRUE(f->Save_frmLog()) << shown();
        const QString ref = c.expected.arg(next);
        EXPECT_EQ(f->header().txtFields[0], ref);
        EXPECT_EQ(
            dataValue(QStringLiteral("SELECT InternalLogRef FROM tblLog WHERE LogRef = $1"), {ref})
                .toString(),
            QStringLiteral("R0"));
    }

    // A date equal to the close date is outside the period.
    dialogs.clear();
    // The rest of the header is complete and the donor is valid, so the date alone can be the
    // cause of the refusal. The close date is itself closed: 1/31/2020 is refused, and the message
    // quotes both ends of the period.
    auto f = newHeader(QStringLiteral("NewLog"), QStringLiteral("000123"));
    f->dtpFields_Change(0, QDateTime(QDate(2020, 1, 31), QTime(0, 0)));
    EXPECT_FALSE(f->Save_frmLog());
    EXPECT_TRUE(dialogs.wasShown(
        QStringLiteral("The Log Date is outside the period 1/31/2020 to 1/1/2039.")))
        << shown();

    // With the right and Yes it is stored, and the override leaves its own audit row.
    {
        auto so = receiptServices();
        // The right by itself does not let the date through without a word: the form still asks,
        // which is why a Yes is queued before the save. The block scope ends this second form
        // before the first one is used again.
        so.transDatesOverride = true;
        ReceiptLogic o(so);
        o.Form_Load();
        ASSERT_TRUE(o.Pop_frmForm(request(Variant(QStringLiteral("NewLog")))));
        o.cmbFields_Change(1, QStringLiteral("000123"));
        o.cmbFields_LostFocus(1);
        o.dtpFields_Change(0, QDateTime(QDate(2020, 1, 31), QTime(0, 0)));
        dialogs.queueYes();
        ASSERT_TRUE(o.Save_frmLog()) << shown();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogAudit WHERE EditMode = "
                                       "'PeriodOverride' AND LogID = $1 AND UserName = 'ann'"),
                        {o.logID()}),
                  1);
        EXPECT_TRUE(o.Form_Unload());
    }

    // A typed reference is unique whatever its letter case.
    receipt(QStringLiteral("ABC-1"));
    // Moves the earlier form's date inside the period first. Otherwise the save could stop at the
    // date and the check of the reference would not be reached.
    f->dtpFields_Change(0, QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    f->txtFields_Change(0, QStringLiteral("abc-1"));
    EXPECT_FALSE(f->Save_frmLog());
    EXPECT_TRUE(dialogs.wasShown(
        QStringLiteral("This Receipt Ref is already in use. Please select another!")));

    // A suspended donor chosen from the pick list is refused on a new header.
    db.data_db().execute(QStringLiteral("UPDATE tblDonor SET Suspended = 1"));
    // The question mark typed as a donor opens the pick list, and the list returns this key.
    // Choosing from the list must not get round the check that a typed reference goes through, and
    // the box is left empty after the refusal.
    picked = donor;
    dialogs.clear();
    auto g = newHeader(QStringLiteral("NewLog"), QStringLiteral("?"));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Donor is suspended or inactive!"))) << shown();
    EXPECT_TRUE(g->header().cmbFields[1].text.isEmpty());
}

// Here cmbFields_LostFocus is deliberately not called, so the lookup that normally follows leaving
// the box has not run when the save begins.
TEST_F(ReceiptForm, ADonorTypedButNeverLeftIsResolvedAtTheSave)
{
    // The clerk types the donor and saves without leaving the box: the header gets the donor's
    // key, never the typed text; an unknown donor stores nothing.
    const struct
    {
        const char *typed;
        // The unknown donor has to be the last case: the messages are cleared at the start of each
        // pass, and the check after the loop looks for the one that the last pass left.
        bool saved;
    } cases[] = {{"123", true}, {"999", false}};
    for (const auto &c : cases) {
        dialogs.clear();
        auto f = form();
        ASSERT_TRUE(f->Pop_frmForm(request(Variant(QStringLiteral("NewLog")))));
        f->cmbFields_Change(1, QLatin1String(c.typed));
        EXPECT_EQ(f->Save_frmLog(), c.saved) << c.typed << " " << shown();
    }
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Donor Not On File!"))) << shown();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLog")), 1);
    // The table holds one row at this point, so the query reads that row's donor. It must be the
    // key returned when the donor was inserted, which shows that "123" was looked up before it was
    // stored.
    EXPECT_EQ(count(QStringLiteral("SELECT DonorID FROM tblLog")), donor);
}

// An audit row holds the header as it was before a save, so a first store has nothing to record.
// Saving "one", then "two", then "three" leaves two audit rows, with the comments "one" and "two",
// while tblLog keeps a single row that holds "three".
TEST_F(ReceiptForm, EachSaveAuditsItsOwnBeforeImageButTheFirstStoreNone)
{
    auto f = newHeader(QStringLiteral("NewLog"), QStringLiteral("000123"));
    f->txtFields_Change(6, QStringLiteral("one"));
    ASSERT_TRUE(f->Save_frmLog()) << shown();
    const qint64 log = f->logID();
    // Before the store the selection was the verb NewLog; afterwards it is the key of the stored
    // row. The warehouse box is locked from here on, and the user's lock appears together with the
    // row.
    EXPECT_EQ(f->selected().toLong(), log);
    EXPECT_FALSE(f->header().cmbFields[0].enabled);
    EXPECT_EQ(lockHolders(log), QStringList{QStringLiteral("ann")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogAudit")), 0);

    for (const char *comment : {"two", "three"}) {
        f->txtFields_Change(6, QLatin1String(comment));
        ASSERT_TRUE(f->Save_frmLog()) << shown();
    }
    // Sorting by the comment gives the order of the saves only because "one" comes before "two" in
    // the alphabet. Other texts in the loop above could swap the rows that are checked below.
    Recordset audit = db.data_db().query(QStringLiteral(
        "SELECT EditMode, Comment, DonationType, UserName FROM tblLogAudit ORDER BY Comment"));
    ASSERT_EQ(audit.RecordCount(), 2);
    // The first image is labelled AddNew although the save that wrote it was an update: the label
    // belongs to the state that was recorded. The next image, of a header that had been updated
    // once, says Update.
    EXPECT_EQ(audit.Fields(0).toString(), QStringLiteral("AddNew"));
    EXPECT_EQ(audit.Fields(1).toString(), QStringLiteral("one"));
    EXPECT_EQ(audit.Fields(2).toString(), QStringLiteral("DT1")); // the code's key
    audit.MoveNext();
    EXPECT_EQ(audit.Fields(0).toString(), QStringLiteral("Update"));
    EXPECT_EQ(audit.Fields(1).toString(), QStringLiteral("two"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLog")), 1);
}

// The failure is planted at the lock row and not at tblLog. That no header remains afterwards
// shows that the header and its lock are stored as one unit, so a lock that cannot be written
// takes the header back with it.
TEST_F(ReceiptForm, AFailedFirstStoreLeavesTheFormReadyToInsertOnce)
{
    db.data_db().execute(
        QStringLiteral("CREATE FUNCTION refuse_log() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "RAISE EXCEPTION 'disk full'; END $$"));
    db.data_db().execute(QStringLiteral("CREATE TRIGGER t_refuse AFTER INSERT ON tblRecordLocks "
                                        "FOR EACH ROW EXECUTE FUNCTION refuse_log()"));
    auto f = newHeader(QStringLiteral("NewLog"), QStringLiteral("000123"));
    EXPECT_FALSE(f->Save_frmLog());
    // The form must still be in adding mode and still count as changed. If it had moved on to
    // updating after the failed store, the next save would look for a row that was rolled back.
    // With the trigger gone, the same form stores exactly one header.
    EXPECT_EQ(f->mode(), desk::common::EditMode::AddNew);
    EXPECT_TRUE(f->isChanged());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLog")), 0);
    db.data_db().execute(QStringLiteral("DROP TRIGGER t_refuse ON tblRecordLocks"));
    ASSERT_TRUE(f->Save_frmLog()) << shown();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLog")), 1);
}

// Tries the void four times on the same receipt: without the right, with committed stock, with a
// database error in the middle, and finally with success. After the second and third attempts the
// rows are counted, to prove that a refusal or a failure took nothing away.
TEST_F(ReceiptForm, VoidEmptiesTheReceiptInOneUnitOrNotAtAll)
{
    const qint64 log = receipt(QStringLiteral("R7"));
    line(log, 10);
    const qint64 free = placement(log, 6);
    placement(log, 4, 77);
    for (const char *t : {"tblLogSFee", "tblLogMarkUp"})
        db.data_db().execute(QStringLiteral("INSERT INTO %1 (LogID, ProductID) VALUES ($1, $2)")
                                 .arg(QLatin1String(t)),
                             {log, product});
    // Adds up what belongs to the receipt in four tables. The setup gives two placements, one
    // line, one service fee row and one markup row, so 5 means untouched and 0 means emptied.
    auto rows = [&](qint64 id) {
        qint64 n = 0;
        for (const char *t : {"tblLogDetDet", "tblLogDet", "tblLogSFee", "tblLogMarkUp"})
            n += count(
                QStringLiteral("SELECT count(*) FROM %1 WHERE LogID = $1").arg(QLatin1String(t)),
                {id});
        return n;
    };

    // Committed to a food-box line: refused, nothing changes.
    db.data_db().execute(
        QStringLiteral("UPDATE tblLogDetDet SET FBODetID = 5 WHERE LogDetDetID = $1"), {free});
    auto f = form();
    // Checked before a receipt is popped, when the form has not yet hidden the buttons that a kind
    // of receipt does not use. The refusal that follows therefore comes from the click and not
    // from a hidden button.
    for (bool shown : f->look().cmdVisible)
        ASSERT_TRUE(shown); // Delete among them
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
    EXPECT_EQ(f->cmdAction_Click(1), ReceiptLogic::After::Stay);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Your system configuration does not allow you to "
                                                "delete receipts! You must go to each line and "
                                                "set the quantity to zero.")));
    // The first form is closed before another takes over the same receipt, so the second one opens
    // without meeting a lock.
    ASSERT_TRUE(f->Form_Unload());
    auto s = receiptServices();
    s.allowDeleteLogDet = true;
    f = std::make_unique<ReceiptLogic>(s);
    f->Form_Load();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
    dialogs.clear();
    EXPECT_EQ(f->cmdAction_Click(1), ReceiptLogic::After::Stay);
    // The right to delete is there now, but the row with an FBODetID still blocks the void. The
    // exact comparison shows that the refusal comes before any question is asked.
    EXPECT_EQ(shown(), "Product is committed to Orders. Cannot Delete!");
    EXPECT_EQ(rows(log), 5);

    // A failure part-way leaves everything as it was.
    db.data_db().execute(QStringLiteral("UPDATE tblLogDetDet SET FBODetID = 0"));
    db.data_db().execute(QStringLiteral(
        "CREATE FUNCTION refuse_markup() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "RAISE EXCEPTION 'no'; END $$"));
    // The trigger fires on the delete of the markup row, in the midst of the void's work on
    // several tables. The adjustment and audit tables must be empty afterwards as well, so the
    // stock correction and the audit belong to the same transaction as the deletes.
    db.data_db().execute(QStringLiteral("CREATE TRIGGER t_refuse BEFORE DELETE ON tblLogMarkUp "
                                        "FOR EACH ROW EXECUTE FUNCTION refuse_markup()"));
    dialogs.queueYes();
    EXPECT_EQ(f->cmdAction_Click(1), ReceiptLogic::After::Stay);
    EXPECT_EQ(rows(log), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogAdjust")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogAudit")), 0);
    db.data_db().execute(QStringLiteral("DROP TRIGGER t_refuse ON tblLogMarkUp"));

    dialogs.clear();
    dialogs.queueYes();
    // Starts listening after the failed attempt, so what it hears comes from the successful void
    // alone.
    test::HeardChanges heard;
    EXPECT_EQ(f->cmdAction_Click(1), ReceiptLogic::After::Unload);
    EXPECT_EQ(rows(log), 0);
    // The open lists of receipts and of stock read their rows again.
    EXPECT_EQ(heard.told(), (QSet<QString>{QStringLiteral("tbllog"), QStringLiteral("tbllogdet"),
                                           QStringLiteral("tbllogdetdet")}));
    // The header row itself is kept: its comment becomes DELETED and its printed flag 1, which
    // joined together read "DELETED1". The old comment survives in the audit row below. That query
    // needs no condition, because the refused and failed attempts left no audit row.
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT Comment || PrintedReceipt FROM tblLog WHERE LogID = $1"),
                  {log})
            .toString(),
        QStringLiteral("DELETED1"));
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT EditMode || ':' || Comment FROM tblLogAudit")).toString(),
        QStringLiteral("DELETED:first"));
    // The adjustment takes out what the two placements held, 6 and 4, and so sums to -10. The lock
    // is gone too, without a call of Form_Unload by the test.
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(AdjQty) FROM tblLogAdjust WHERE LogID = $1 AND "
                                   "AdjReasonID = '99'"),
                    {log}),
              -10);
    EXPECT_TRUE(lockHolders(log).isEmpty());
}

// Receives the same pre-receipt under two settings. With bar coding on, loose stock stops it; with
// bar coding off, the questions are asked and the receipt is changed.
TEST_F(ReceiptForm, ReceiveTurnsAPreReceiptIntoAReceiptWithItsDates)
{
    const qint64 log = receipt(QStringLiteral("P1"), QStringLiteral("PreReceipt"));
    line(log, 5);
    placement(log, 5);
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET UseBarCode = 1"));
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
    f->cmdAction_Click(6);
    EXPECT_TRUE(dialogs.texts().value(0).startsWith(
        QStringLiteral("Product Ref BEANS has quantities that are NOT assigned to a pallet.\n\n"
                       "Print Pallet Tags puts it on the receipt's pallets")))
        << shown();
    // A single message means that the check of the pallets ended the command before the question
    // whether to receive came up.
    EXPECT_EQ(dialogs.texts().size(), 1);
    ASSERT_TRUE(f->Form_Unload());

    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET UseBarCode = 0"));
    f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
    dialogs.clear();
    // The replies are queued in the order in which the questions come, and a change of that order
    // in the form needs the same change here. The typed 6/3/2024 is read as month, day, year, as
    // the stored 2024-06-03 shows.
    dialogs.queueYes();                             // receive
    dialogs.queueInput(QStringLiteral("6/3/2024")); // the date
    dialogs.queueNo();                              // print
    f->cmdAction_Click(6);
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT LogType FROM tblLog WHERE LogID = $1"), {log}).toString(),
        QStringLiteral("Receipt"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogDet WHERE LogID = $1 AND "
                                   "ReceivedDate = '2024-06-03' AND SysReceivedDate IS NOT NULL"),
                    {log}),
              1);
    // The open form takes on the new type at once, without being opened again, and hides the
    // Receive button, so the receipt cannot be received a second time from here.
    EXPECT_EQ(f->logType(), QStringLiteral("Receipt"));
    EXPECT_FALSE(f->look().cmdVisible[6]);
}

// The placements make three rows with the pallet values 41, 42 and 0, the last being loose stock.
// Under bar coding the pallet total reads "3 **", and the quantity total is 3 + 2 + 2 = 7.
TEST_F(ReceiptForm, FreightAndTotalsReadAsTheClerkTypesAndSeesThem)
{
    const qint64 log = receipt(QStringLiteral("R2"));
    line(log, 7);
    placement(log, 3, 41);
    placement(log, 2, 42);
    placement(log, 2);
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET UseBarCode = 1"));
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
    EXPECT_EQ(f->header().txtFields[11], QStringLiteral("3 **"));
    EXPECT_EQ(f->header().txtFields[12], QStringLiteral("7"));

    // An empty freight box is refused when the clerk leaves it, with a request to put the focus
    // back. Reading the request consumes it, as its name says. A save treats the empty box
    // differently and stores 0, which the test of the number boxes covers.
    f->txtFields_Change(4, QString());
    f->txtFields_LostFocus(4);
    EXPECT_EQ(shown(), "Must be a number");
    EXPECT_EQ(f->takeFocusRequest().index, 4);
    f->txtFields_Change(4, QStringLiteral("1,250"));
    f->txtFields_LostFocus(4);
    EXPECT_EQ(f->header().txtFields[4], QStringLiteral("1250.00"));
    ASSERT_TRUE(f->Save_frmLog()) << shown();
    // The cast to text makes the number of decimals part of the comparison: the box shows 1250.00,
    // while the column gives 1250.0000.
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT TotalFreight::text FROM tblLog WHERE LogID = $1"), {log})
            .toString(),
        QStringLiteral("1250.0000"));
    // A count box holding letters is refused, not stored as its leading digits.
    dialogs.clear();
    f->txtFields_Change(15, QStringLiteral("12abc"));
    EXPECT_FALSE(f->Save_frmLog());
    EXPECT_EQ(shown(), "Barrels must be a number!");
    f->txtFields_Change(15, QStringLiteral("12"));
    ASSERT_TRUE(f->Save_frmLog()) << shown();
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT Barrels FROM tblLog WHERE LogID = $1"), {log}).toLong(),
        12);

    // A line whose product lost its network code is still listed.
    f->SSTab1_Click(2);
    EXPECT_EQ(f->lines().RecordCount(), 1);
}

// Runs a table of typed texts through the save. Boxes 4, 21 and 16 are freight, donation amount
// and cans, each with its own rules: freight may be negative, the donation takes no fifth decimal
// and no minus, and cans must be a whole number. An empty box counts as 0.
TEST_F(ReceiptForm, HeaderNumberBoxesRefuseWhatIsNotTheirNumberAndStoreWhatWasTyped)
{
    const qint64 log = receipt(QStringLiteral("R4"));
    const QString freight = QStringLiteral("Total Freight must be a number!");
    const QString amount = QStringLiteral("Please enter a valid amount!");
    const QString cans = QStringLiteral("Cans must be a number!");
    // Each row gives the box, the typed text, the column to read, the value expected there and the
    // message. A row with a message expects a refusal and needs no column. "(3)" is the
    // bookkeeping form of -3, and "12,34" is refused because its comma does not separate
    // thousands.
    const std::vector<test::TypedNumber> cases = test::joined({
        test::neverNumbers(4, freight),
        test::neverNumbers(21, amount),
        test::neverNumbers(16, cans),
        {
            {4, "12,34", "", "", freight},
            {4, "123456789012345678", "", "", freight},
            {4, "-3", "TotalFreight::text", "-3.0000", {}},
            {4, "(3)", "TotalFreight::text", "-3.0000", {}},
            {4, "", "TotalFreight::text", "0.0000", {}},
            {4, "$1,250.5", "TotalFreight::text", "1250.5000", {}},
            {21, "0.12345", "", "", amount},
            {21, "-3", "", "", QStringLiteral("Donation Amount cannot be negative!")},
            {21, "", "DonationAmount", "0", {}},
            {21, "1,234.56", "DonationAmount", "1234.56", {}},
            {16, "2.5", "", "", cans},
            {16, "99999999999", "", "", cans},
            {16, "-1", "", "", QStringLiteral("Cans cannot be negative!")},
            {16, "1,000", "Cans", "1000", {}},
            {20, "", "MoneyBox", "0", {}},
        },
    });
    for (const test::TypedNumber &c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " \"" + c.typed + "\"");
        // Setting the four columns to 7 before each pass makes two things visible: that a stored 0
        // was really written, and that a refused save left all four columns alone. The update must
        // come before the form is opened, or the form would start from the last pass's values.
        db.data_db().execute(QStringLiteral("UPDATE tblLog SET TotalFreight = 7, "
                                            "DonationAmount = 7, Cans = 7, MoneyBox = 7 WHERE "
                                            "LogID = $1"),
                             {log});
        auto f = form();
        ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
        dialogs.clear();
        f->txtFields_Change(c.box, QLatin1String(c.typed));
        if (c.message.isEmpty()) {
            ASSERT_TRUE(f->Save_frmLog()) << shown();
            // The column goes into the statement as text, since a column name cannot be bound as a
            // parameter. It comes from the table above and not from typed input.
            EXPECT_EQ(dataValue(QStringLiteral("SELECT %1 FROM tblLog WHERE LogID = $1")
                                    .arg(QLatin1String(c.column)),
                                {log})
                          .toString(),
                      QLatin1String(c.stored));
        } else {
            EXPECT_FALSE(f->Save_frmLog());
            EXPECT_EQ(shown(), c.message.toStdString());
            EXPECT_EQ(f->takeFocusRequest().index, c.box);
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLog WHERE LogID = $1 AND "
                                           "TotalFreight = 7 AND DonationAmount = 7 AND Cans = 7 "
                                           "AND MoneyBox = 7"),
                            {log}),
                      1);
            // The refused text is still in the form, so closing it brings up the question about
            // saving. No discards the text, and the next pass can open the receipt afresh.
            dialogs.queueNo();
        }
        ASSERT_TRUE(f->Form_Unload());
    }
    // Leaving the freight box rewrites any number with two decimals, below 0 too, and refuses
    // at once what is none.
    auto f = form();
    // One form serves for the whole loop below and is not saved in between, since these rows look
    // at leaving the box and not at the save.
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
    const struct
    {
        // The text expected afterwards differs from the typed one only for valid numbers: "(2.5)"
        // becomes "-2.50", while "nan" and the empty text stay as they were, so the clerk can see
        // what was refused.
        const char *typed;
        const char *shown; // the box afterwards
        const char *message;
    } left[] = {
        {"-5", "-5.00", ""},    {"1234.5", "1234.50", ""},          {"1,250", "1250.00", ""},
        {"(2.5)", "-2.50", ""}, {"nan", "nan", "Must be a number"}, {"", "", "Must be a number"},
    };
    for (const auto &l : left) {
        SCOPED_TRACE(l.typed);
        dialogs.clear();
        f->txtFields_Change(4, QLatin1String(l.typed));
        f->txtFields_LostFocus(4);
        EXPECT_EQ(shown(), l.message);
        EXPECT_EQ(f->header().txtFields[4], QLatin1String(l.shown));
        // An empty message ends at its first character, so this branch runs for the refused texts
        // alone.
        if (*l.message) {
            EXPECT_EQ(f->takeFocusRequest().index, 4);
        }
    }
}

class PalletTags : public ReceiptForm
{
protected:
    void SetUp() override
    {
        // The base has to run first for two reasons: it sets UseBarCode to 0, which would undo the
        // line below, and it creates the warehouse that the printer row refers to.
        ReceiptForm::SetUp();
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET UseBarCode = 1"));
        db.data_db().execute(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, WarehouseID, "
                                            "PrinterLingo, PalletLabels, PalletLabel2D) VALUES "
                                            "('dock', $1, 2, 1, 0)"),
                             {warehouse});
    }
    // Sets whether the print jobs that follow succeed, so it has to be called before the button is
    // clicked. It can be changed between two clicks of the same test.
    void printCommand(bool works) { printer.setWorks(works); }
    QString printout() const { return printer.printout(); }

    test::FakePrintCommand printer;
};

// The line asks for three pallets and one exists already, marked as printed, so two have to be
// made. The first click makes them and fails to print; the second finds them there and only
// prints. Making and printing are thus separate steps, and a failed print can be repeated without
// making extra pallets.
TEST_F(PalletTags, MissingPalletsAreMadeAndMarkedPrintedOnlyWhenTheJobPrinted)
{
    const qint64 log = receipt(QStringLiteral("R3"));
    line(log, 30, 3);
    // All the stock already stands on pallet 8001, so there is no loose stock that the form would
    // have to ask about.
    placement(log, 30, 8001);
    db.data_db().execute(QStringLiteral("INSERT INTO tblPallet (PalletID, LogID, ProductID, "
                                        "ProductCatID, WarehouseID, Printed) VALUES "
                                        "(8001, $1, $2, $3, $4, 1)"),
                         {log, product, category, warehouse});

    // The printer fails: the pallets are made but stay unprinted, the line's box unticked, and
    // the clerk is told once, by the job's reason.
    printCommand(false);
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
    f->cmdAction_Click(8);
    // The exact count comes first, because two messages for one failure would be as much an error
    // as none. The database checks that follow show that the pallets were kept despite the failed
    // job.
    ASSERT_EQ(dialogs.texts().size(), 1) << shown();
    EXPECT_TRUE(dialogs.texts().value(0).contains(QStringLiteral("print command"))) << shown();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblPallet WHERE LogID = $1"), {log}), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblPallet WHERE Printed = 0")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT PrintPalletTag FROM tblLogDet WHERE LogID = $1"), {log}),
              0);

    // The next run makes nothing new and prints both in one job.
    printCommand(true);
    dialogs.clear();
    f->cmdAction_Click(8);
    EXPECT_FALSE(dialogs.wasShown(QStringLiteral("Labels failed to print!"))) << shown();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblPallet WHERE LogID = $1"), {log}), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblPallet WHERE Printed = 0")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT PalletID) FROM tblPallet")), 3);
    const QString out = printout();
    EXPECT_EQ(out.count(QStringLiteral("job")), 1);
    // In the ZPL label language ^XA begins a label, so two of them in one job are one label for
    // each new pallet. Pallet 8001 was printed before and does not appear again.
    EXPECT_EQ(out.count(QStringLiteral("^XA")), 2) << out.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT PrintPalletTag FROM tblLogDet WHERE LogID = $1"), {log}),
              1);
}

// With this warehouse setting the line's wish for three pallets does not count: the line gets one
// pallet, and both placements, 4 and 5, are put on it. No question is asked; the single message
// reports the assignment.
TEST_F(PalletTags, AWarehouseThatAssignsPalletsGivesEachLineOneAndPutsItsStockOnIt)
{
    db.data_db().execute(QStringLiteral("UPDATE tblWarehouse SET AutoAssignPalletIDs = 1"));
    const qint64 log = receipt(QStringLiteral("R4"));
    line(log, 9, 3);
    placement(log, 4);
    placement(log, 5);
    printCommand(true);
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
    f->cmdAction_Click(8);
    EXPECT_EQ(shown(), "PalletIDs Assigned!");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblPallet WHERE LogID = $1 AND "
                                   "Printed = 1"),
                    {log}),
              1);
    // The join to tblPallet makes sure that the number on the stock rows belongs to a pallet that
    // exists. Together with the last check, that no row is left at 0, it shows that both rows
    // stand on the same pallet.
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT d.PalletID) FROM tblLogDetDet d JOIN "
                                   "tblPallet p ON p.PalletID = d.PalletID WHERE d.LogID = $1"),
                    {log}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE PalletID = 0")), 0);
}

// Without automatic pallets the clerk may put the receipt's loose stock on its new pallets,
// a full pallet each, and then receive it; or leave it for the scanner and be told the ways.
TEST_F(PalletTags, WithoutAutomaticPalletsTheLooseStockGoesOnTheNewPalletsAFullPalletEach)
{
    // The full text is compared, because it tells the clerk what No leads to and where the pallets
    // can be filled later.
    const QString fill = QStringLiteral(
        "Some stock of this receipt is on no pallet. Do you want to put it on the receipt's new "
        "pallets, a full pallet on each?\n\n(No: the pallets are given their stock later, in "
        "Inventory Setup or by the Pallet ID of each location of the lines.)");
    // Beans: 20 a layer, 2 layers (40 a pallet), 100 received in two rows, 3 pallets wanted.
    // Rice: no pallet quantity, so no pallet wanted, 10 received.
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET QtyPerPallet = 20, HIValue = 2"));
    // Rice is inserted after the update above, which has no condition and would otherwise give
    // rice a pallet quantity as well.
    const qint64 rice = insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, "
                                              "UnitWeight) VALUES ('RICE', 'Rice', 1) "
                                              "RETURNING ProductID"));
    printCommand(true);
    // Both answers are played through on receipts of their own, with the same lines and stock, so
    // the answer is the only thing that differs between the passes.
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "put on the pallets" : "left for the scanner");
        const qint64 log = receipt(answer ? QStringLiteral("P5") : QStringLiteral("P6"),
                                   QStringLiteral("PreReceipt"));
        line(log, 100, 3);
        placement(log, 30);
        // The stock of 100 lies in rows of 30 and 70, and neither fills pallets of 40 exactly. To
        // reach 40, 40 and 20 a row has to be split, which is why the sum of the quantities is
        // checked further down.
        placement(log, 70);
        db.data_db().execute(QStringLiteral("INSERT INTO tblLogDet (LogID, ProductID, "
                                            "ProductCatID, QuantityRequested, QuantityReceived, "
                                            "Pallets, Weight) VALUES ($1, $2, $3, 10, 10, 0, 1)"),
                             {log, rice, category});
        db.data_db().execute(QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, "
                                            "ProductCatID, WarehouseID, Quantity, Weight) "
                                            "VALUES ($1, $2, $3, $4, 10, 1)"),
                             {log, rice, category, warehouse});
        auto f = form();
        ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
        dialogs.clear();
        dialogs.queueAnswer(answer ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        f->cmdAction_Click(8);
        EXPECT_EQ(dialogs.texts().value(0), fill);
        EXPECT_FALSE(dialogs.wasShown(QStringLiteral("Labels failed to print!"))) << shown();
        // Describes the pallets of one product as "planned/actual", where the first number is the
        // pallet's original quantity and the second is the stock that lies on it. The left join
        // keeps pallets without stock in the list, and these read as 0/0.
        const auto onPallets = [&](qint64 of) {
            Recordset r = db.data_db().query(
                QStringLiteral("SELECT p.PalletID, p.OriginalQty, COALESCE(sum(d.Quantity), 0) "
                               "FROM tblPallet p LEFT JOIN tblLogDetDet d ON d.PalletID = "
                               "p.PalletID WHERE p.LogID = $1 AND p.ProductID = $2 GROUP BY "
                               "p.PalletID, p.OriginalQty ORDER BY p.PalletID"),
                {log, of});
            QStringList out;
            for (; !r.eof(); r.MoveNext())
                out << QStringLiteral("%1/%2").arg(r.Fields(1).toLong()).arg(r.Fields(2).toLong());
            return out.join(QLatin1Char(' '));
        };
        if (answer) {
            EXPECT_EQ(f->header().txtFields[11], QStringLiteral("4")) << "the header counts them";
            // The 100 units fill two pallets of 40 and leave 20 for the third. Rice asked for no
            // pallet, but its 10 loose units still have to stand somewhere, so it gets one of its
            // own and the header counts 3 + 1 = 4.
            EXPECT_EQ(onPallets(product), QStringLiteral("40/40 40/40 20/20"));
            EXPECT_EQ(onPallets(rice), QStringLiteral("10/10")) << "a pallet of its own";
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE LogID = $1 "
                                           "AND PalletID = 0"),
                            {log}),
                      0);
        } else {
            // After No the three wanted pallets are still made and printed, but empty. Rice, which
            // wanted none, gets none.
            EXPECT_EQ(onPallets(product), QStringLiteral("0/0 0/0 0/0"));
            EXPECT_EQ(onPallets(rice), QString());
        }
        EXPECT_EQ(count(QStringLiteral("SELECT sum(Quantity) FROM tblLogDetDet WHERE LogID = $1 "
                                       "AND ProductID = $2"),
                        {log, product}),
                  100)
            << "split rows keep every unit";
        // Holds for both answers: the pallets were printed in the same run, and their numbers have
        // six digits because the seeded counter stands at 109000.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblPallet WHERE LogID = $1 AND "
                                       "(Printed = 0 OR PalletID < 100000)"),
                        {log}),
                  0);

        // Receiving checks the pallets.
        dialogs.clear();
        // The same replies are queued in both passes, but the outcome differs. With the stock on
        // pallets the receipt goes through; with loose stock the check refuses, the type stays
        // PreReceipt, and the first message points to Inventory Setup.
        dialogs.queueYes();                             // receive
        dialogs.queueInput(QStringLiteral("6/3/2024")); // the date
        dialogs.queueNo();                              // print
        f->cmdAction_Click(6);
        EXPECT_EQ(dataValue(QStringLiteral("SELECT LogType FROM tblLog WHERE LogID = $1"), {log})
                      .toString(),
                  answer ? QStringLiteral("Receipt") : QStringLiteral("PreReceipt"));
        if (!answer) {
            EXPECT_TRUE(dialogs.texts().value(0).contains(QStringLiteral("Inventory Setup")))
                << shown();
        }
        ASSERT_TRUE(f->Form_Unload());
    }
}

// A counter of 2 cannot give a six-digit pallet number, so the command stops before it makes or
// prints anything. The stock already on pallet 109500 does not help: the form does not take the
// next number from there.
TEST_F(PalletTags, ACounterBelowTheSixDigitsMakesNoPalletAndSaysWhereToSetIt)
{
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET PalletID = 2"));
    const qint64 log = receipt(QStringLiteral("R7"));
    line(log, 10, 2);
    placement(log, 10, 109500);
    printCommand(true);
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
    f->cmdAction_Click(8);
    // A fatal check, because the lines below read the first message by its index and must not run
    // on an empty list.
    ASSERT_EQ(dialogs.texts().size(), 1) << shown();
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("PalletID needs to be set")));
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("Setup > Foodbank")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblPallet")), 0);
    EXPECT_TRUE(printout().isEmpty());
}

// Opens the real window, where the other tests mostly use the logic alone, to show that the header
// reaches the widgets and the lines reach the grid. Switching to the tab with index 2 is what
// brings up the lines.
TEST_F(ReceiptForm, TheWindowShowsAReceiptWithItsLines)
{
    const qint64 log = receipt(QStringLiteral("R9"));
    line(log, 12);
    frmReceipt w(receiptServices());
    w.Form_Load();
    ASSERT_TRUE(w.Pop_frmForm(request(Variant(log))));
    w.show();
    EXPECT_EQ(w.txtFields[0]->text(), QStringLiteral("R9"));
    EXPECT_EQ(w.cmbFields[1]->currentText(), QStringLiteral("000123"));
    EXPECT_EQ(w.cmbFields[0]->currentText(), QStringLiteral("Main"));
    w.SSTab1->setCurrentIndex(2);
    EXPECT_EQ(w.gridLogDets->rowCount(), 1);
    // QUIV_RECEIPT_SHOT=<file.png>: a picture of the window as the clerk sees it (docs/).
    if (const QString shot = qEnvironmentVariable("QUIV_RECEIPT_SHOT"); !shot.isEmpty()) {
        // Runs only when the environment variable is set, so an ordinary run neither waits nor
        // writes files. The fixed size keeps the pictures comparable, and the waits give the
        // window time to paint. The path should contain ".png": shot.png then gives a second file,
        // shot-general.png, for the first tab.
        w.resize(1000, 640);
        QTest::qWait(800);
        w.grab().save(shot);
        w.SSTab1->setCurrentIndex(0);
        QTest::qWait(300);
        w.grab().save(
            QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-general.png")));
    }
    // Showing the receipt and changing tabs must not count as an edit, or a clerk who only looks
    // would be asked about saving on closing.
    EXPECT_FALSE(w.logic().isChanged());
    w.logic().dropEdits();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(lockHolders(log).isEmpty());
}

// A save refused on the way to another tab leaves the clerk where the box to mend can be seen,
// with one message, and a box asked to take the focus brings its tab forward.
TEST_F(ReceiptForm, ARefusedSaveLeavesTheClerkAtTheBoxToMendWithOneMessage)
{
    const qint64 log = receipt(QStringLiteral("R11"));
    line(log, 4);
    frmReceipt w(receiptServices());
    w.Form_Load();
    ASSERT_TRUE(w.Pop_frmForm(request(Variant(log))));
    w.show();
    // The test compares the widget that has the focus, and Qt reports one only while a window of
    // the application is active. Without this wait the checks of the focus would depend on the
    // timing of the window system.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Uses real focus changes and key presses instead of setting the text, so the window's own
    // handling of typing and of leaving a box takes part. Selecting and deleting first clears the
    // old value; an empty text therefore leaves the box empty.
    const auto typeInto = [&](QLineEdit *box, const char *text) {
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QLatin1String(text));
    };
    // A row names the box, the tab where it lies, the tab the clerk tries to go to, the typed text
    // and the one message expected.
    struct Row
    {
        int box, from, to;
        const char *typed, *message;
    };
    for (const Row &r : {Row{kTotalFreight, 0, 2, "12abc", "Total Freight must be a number!"},
                         Row{kDonationAmount, 3, 2, "abc", "Please enter a valid amount!"}}) {
        SCOPED_TRACE(std::to_string(r.box) + " to tab " + std::to_string(r.to));
        w.SSTab1->setCurrentIndex(r.from);
        QApplication::processEvents();
        typeInto(w.txtFields[r.box], r.typed);
        dialogs.clear();
        w.SSTab1->setCurrentIndex(r.to);
        QTest::qWait(20); // the checks that leaving a box defers
        EXPECT_EQ(shown(), r.message);
        // The refused change of tab has to be taken back in two places, in the tab widget and in
        // the header's own record of the current tab. If they differed, a later step would work on
        // a tab that the clerk does not see.
        EXPECT_EQ(w.SSTab1->currentIndex(), r.from);
        EXPECT_EQ(w.logic().header().currentTab, r.from);
        EXPECT_EQ(QApplication::focusWidget(), w.txtFields[r.box]);
        // Puts a value in the box that can be saved, so the next row is not refused for this one.
        // Freight gets "0" because an empty freight box is refused on leaving it; the donation
        // amount may be empty.
        typeInto(w.txtFields[r.box], r.box == kTotalFreight ? "0" : "");
    }
    // Leaving the freight box for the comments tab says so, and the freight comes forward.
    w.SSTab1->setCurrentIndex(0);
    // The way to the tab with index 1 brings the message of the box itself, "Must be a number",
    // and not the longer one that names Total Freight. The longer text belongs to the save.
    typeInto(w.txtFields[kTotalFreight], "x");
    dialogs.clear();
    w.SSTab1->setCurrentIndex(1);
    QTest::qWait(20);
    EXPECT_EQ(shown(), "Must be a number");
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), w.txtFields[kTotalFreight]);
    // A command or the closing that leaves the box runs the save's check alone.
    dialogs.clear();
    // A click on the button also takes the focus from the box. The single message shows that the
    // box's own check does not speak up in addition to the one the save makes.
    QTest::mouseClick(w.cmdAction(common::kSaveAndClose), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(shown(), "Total Freight must be a number!");
    // The refusals above must have written nothing. COALESCE lets a column that is still null
    // count as 0, since the receipt was inserted without these two amounts.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLog WHERE LogID = $1 AND "
                                   "COALESCE(TotalFreight, 0) = 0 AND COALESCE(DonationAmount, 0) "
                                   "= 0"),
                    {log}),
              1);
    w.txtFields[kTotalFreight]->setFocus();
    QApplication::processEvents();
    dialogs.clear();
    // The freight box still holds "x" when the focus moves to the button and the window closes.
    // The clerk must hear only the question about saving, and No lets the window close without a
    // complaint about the number.
    dialogs.queueNo();
    w.cmdAction(common::kUnDo)->setFocus();
    EXPECT_TRUE(w.close());
    QTest::qWait(20);
    EXPECT_EQ(shown(), "Do you want to save changes?");
}

// The lines tab stores a new receipt and starts its first line: the reference just drawn is on
// screen while the line form is open.
TEST_F(ReceiptForm, TheFirstLineOpensUnderTheReferenceJustDrawn)
{
    ReceiptLogic::Services s = receiptServices();
    QString shownRef;
    frmReceipt *window = nullptr;
    s.hasLineForm = [] { return true; };
    // Plays the line form: it notes which reference the window shows at the moment the line form
    // would open. The window does not exist yet when the callback is written, so it is reached
    // through a pointer captured by reference. That pointer has to be set before anything can open
    // a line.
    s.openLine = [&](const OpenRequest &) {
        shownRef = window->txtFields[kReceiptRef]->text();
        // False reports that the line form changed nothing, in contrast to the approval test,
        // whose line form writes to the database and returns true.
        return false;
    };
    frmReceipt w(s);
    window = &w;
    w.Form_Load();
    ASSERT_TRUE(w.Pop_frmForm(request(Variant(QStringLiteral("NewLog")))));
    w.show();
    // The donor is typed and the box is not left before the tab changes, so the switch has to
    // resolve the donor, store the header and open the first line, in that order.
    QTest::keyClicks(w.cmbFields[kDonor]->lineEdit(), QStringLiteral("000123"));
    w.SSTab1->setCurrentIndex(2);
    QApplication::processEvents();
    const QString stored = dataValue(QStringLiteral("SELECT LogRef FROM tblLog")).toString();
    EXPECT_FALSE(stored.isEmpty()) << shown();
    // An equal text proves that the window was refreshed after the store and before the line form
    // opened. A refresh that came later would have left the reference empty in shownRef.
    EXPECT_EQ(shownRef, stored);
    w.logic().dropEdits();
    EXPECT_TRUE(w.close());
}

// Pops a new form for each verb and compares its type and its buttons with a table. Two verbs lead
// to the same state: NewReceipt and NewDonorReceipts both leave NewLog as the selection, which is
// the form's own verb for a receipt.
TEST_F(ReceiptForm, EachVerbStartsItsKindWithTheButtonsOfThatKind)
{
    struct Row
    {
        const char *verb;
        const char *type;
        const char *leftInPass;
        // The caption of the Receive button is compared only where the button is visible; for the
        // other kinds the text in the table has no effect.
        bool receive;
        const char *receiveCaption;
        const char *mailCaption;
        bool confirm;
        bool closed;
    };
    const Row rows[] = {
        {"NewReceipt", "Receipt", "NewLog", false, "Receive", "EMail Receipt", true, false},
        {"NewDonorReceipts", "Receipt", "NewLog", false, "Receive", "EMail Receipt", true, false},
        {"NewPreReceipt", "PreReceipt", "NewPreLog", true, "Receive", "EMail Receipt", false,
         false},
        {"NewPO", "PO", "NewPO", true, "Create PreReceipt", "EMail PO", false, true},
        {"NewDebitMemo", "DebitMemo", "NewDebitMemo", false, "Receive", "EMail Receipt", true,
         false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.verb);
        auto f = form();
        ASSERT_TRUE(f->Pop_frmForm(request(Variant(QLatin1String(r.verb)))));
        EXPECT_EQ(f->logType(), QLatin1String(r.type));
        EXPECT_EQ(f->selected().toString(), QLatin1String(r.leftInPass));
        EXPECT_EQ(f->mode(), desk::common::EditMode::AddNew);
        EXPECT_TRUE(f->isChanged());
        EXPECT_EQ(f->look().cmdVisible[6], r.receive);
        if (r.receive) {
            EXPECT_EQ(f->look().cmdCaption[6], QLatin1String(r.receiveCaption));
        }
        EXPECT_EQ(f->look().cmdCaption[7], QLatin1String(r.mailCaption));
        EXPECT_EQ(f->look().cmdVisible[12], r.confirm);
        EXPECT_EQ(f->look().chkVisible[4], r.closed);
        // A new header starts in the warehouse that was handed over with the services, and the
        // focus is asked for in the combo boxes, where the donor is entered.
        EXPECT_EQ(f->header().cmbFields[0].bound, QString::number(warehouse));
        EXPECT_EQ(f->header().cmbFields[4].bound, QStringLiteral("1"));
        EXPECT_EQ(f->header().cmbFields1[1], QStringLiteral("Delivery"));
        EXPECT_EQ(f->takeFocusRequest().array, QStringLiteral("cmbFields"));
    }
    // A verb in other letters is taken for a key, which cannot load.
    auto f = form();
    EXPECT_FALSE(f->Pop_frmForm(request(Variant(QStringLiteral("newlog")))));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Cannot load Receipt or add a new one!")));
}

TEST_F(ReceiptForm, WorkflowRoutinesRunOnTheStoredHeader)
{
    QList<qint64> mailed, confirmed;
    auto s = receiptServices();
    s.sendReceiptEMail = [&](qint64 id) { mailed << id; };
    // Like a real confirmation, it changes the header in the database behind the open form. The
    // form has to notice this, or its next save would write the old flags back.
    s.confirmReceipt = [&](qint64 id, const QDateTime &) {
        confirmed << id;
        db.data_db().execute(QStringLiteral("UPDATE tblLog SET PrintedReceipt = 1, "
                                            "LogConfirmed = 1 WHERE LogID = $1"),
                             {id});
    };
    s.createOrderFromReceipt = [&](const QString &mode, qint64 id, const QDateTime &, qint64, int,
                                   const QString &) {
        EXPECT_EQ(mode, QStringLiteral("RTOManual"));
        // The order routine confirms the receipt through the local services object, so that object
        // has to outlive the form. This call gives the first of the two confirmations counted at
        // the end.
        s.confirmReceipt(id, {});
        return true;
    };
    ReceiptLogic f(s);
    f.Form_Load();
    ASSERT_TRUE(f.Pop_frmForm(request(Variant(QStringLiteral("NewLog")))));
    f.cmbFields_Change(1, QStringLiteral("000123"));
    f.cmbFields_LostFocus(1);

    // E-mail on a header never stored stores it first and sends that one.
    f.cmdAction_Click(7);
    ASSERT_EQ(mailed.size(), 1) << shown();
    EXPECT_NE(mailed.first(), 0);
    EXPECT_EQ(mailed.first(), f.logID());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLog")), 1);

    // The order confirms the receipt; the save after it keeps the printed flag.
    dialogs.queueYes();
    test::HeardChanges heard;
    f.cmdAction_Click(11);
    EXPECT_TRUE(heard.told().contains(QStringLiteral("tblorder")));
    // The printed flag was set by the routine and not typed into the form. That it still reads 1
    // after the command shows that the form did not overwrite it with the 0 it had loaded.
    EXPECT_EQ(
        count(QStringLiteral("SELECT PrintedReceipt FROM tblLog WHERE LogID = $1"), {f.logID()}),
        1);

    dialogs.queueYes();
    EXPECT_EQ(f.cmdAction_Click(12), ReceiptLogic::After::Unload);
    // One confirmation came from the order and one from the confirm button itself, so the button
    // does its work even on a receipt that is already confirmed.
    EXPECT_EQ(confirmed.size(), 2);

    // Without the routines their buttons are greyed and do nothing.
    auto g = form();
    // Buttons 7, 11 and 12 are e-mail, order and confirm. The form here uses the fixture's plain
    // services, where these three routines are unset.
    for (int i : {7, 11, 12})
        EXPECT_FALSE(g->commandAvailable(i)) << i;
}

// The line has nothing received and 8 requested, so whole numbers from 0 to 8 are allowed. The bad
// texts cover the ways to miss that range: no number, below it, above it and a fraction inside it.
TEST_F(ReceiptForm, APurchaseOrderTakesOnlyAWholeQuantityToReceive)
{
    const qint64 log = receipt(QStringLiteral("PO1"), QStringLiteral("PO"));
    line(log, 0);
    db.data_db().execute(QStringLiteral("UPDATE tblLogDet SET QuantityRequested = 8"));
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
    f->SSTab1_Click(2);
    ASSERT_EQ(f->lines().RecordCount(), 1);
    for (const char *bad : {"x", "-1", "9", "2.5"}) {
        dialogs.clear();
        EXPECT_FALSE(f->editQtyToReceive(0, QLatin1String(bad))) << bad;
        EXPECT_EQ(shown(), "The quantity to receive must be a whole number from 0 to 8!");
    }
    // The upper limit itself is accepted. The value is in the database directly afterwards,
    // without a save of the header.
    EXPECT_TRUE(f->editQtyToReceive(0, QStringLiteral("8")));
    EXPECT_EQ(count(QStringLiteral("SELECT QtyToReceive FROM tblLogDet WHERE LogID = $1"), {log}),
              8);
}

// The line form takes back the approval in the database while the header form still shows it. The
// header has to be read again after the line form returns, since a later save would otherwise
// write the old approval back.
TEST_F(ReceiptForm, ALineThatWithdrawsApprovalLeavesThePurchaseOrderUnapproved)
{
    const qint64 log = receipt(QStringLiteral("PO2"), QStringLiteral("PO"));
    line(log, 0);
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET Approved = 1, ApprovedBy = 'cy' "
                                        "WHERE LogID = $1"),
                         {log});
    auto s = receiptServices();
    // The line form changes the line and clears the header's approval, as a PO line edit does.
    s.openLine = [this, log](const OpenRequest &) {
        db.data_db().execute(QStringLiteral("UPDATE tblLog SET Approved = 0, ApprovedBy = '' "
                                            "WHERE LogID = $1"),
                             {log});
        return true;
    };
    ReceiptLogic f(s);
    f.Form_Load();
    ASSERT_TRUE(f.Pop_frmForm(request(Variant(log))));
    // A fatal check of the starting point: if the approval were not shown now, the check for 0
    // after the line would prove nothing.
    ASSERT_EQ(f.header().chkFields[5], 1);
    f.SSTab1_Click(2);
    f.openLine(0);
    EXPECT_EQ(f.header().chkFields[5], 0);
    EXPECT_EQ(f.header().txtFields[14], QString());
    // A later save keeps the order unapproved.
    f.txtFields_Change(2, QStringLiteral("Dover"));
    ASSERT_TRUE(f.Save_frmLog()) << shown();
    EXPECT_EQ(count(QStringLiteral("SELECT Approved FROM tblLog WHERE LogID = $1"), {log}), 0);
}

// First three ways of not finding a usable donor, then the found one. A refusal gives one message
// and asks for the focus on the donor box, which has index 1.
TEST_F(ReceiptForm, TheDonorBoxResolvesRefusesAndGivesItsDefaults)
{
    const qint64 north = insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseName) VALUES "
                                               "('North') RETURNING WarehouseID"));
    const qint64 last = receipt(QStringLiteral("OLD"));
    // Makes the donor's last receipt one for the other warehouse, while the form starts in Main.
    // The difference is what leads to the question once the warning is switched on.
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET WarehouseID = $1, TotalPounds = 5 "
                                        "WHERE LogID = $2"),
                         {north, last});
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET receiptWarehouseWarn = 1"));
    db.data_db().execute(QStringLiteral("UPDATE tblDonor SET Comments = 'Dock 4', "
                                        "DefaultRetailPUD = 1"));
    insert(QStringLiteral("INSERT INTO tblDonor (DonorRef, Inactive) VALUES ('GONE', 1) "
                          "RETURNING DonorID"));

    struct Row
    {
        const char *typed;
        long picked;
        const char *message; // empty: found
    };
    const Row rows[] = {
        {"NOBODY", 0, "Donor Not On File!"},
        {"GONE", 0, "Donor is suspended or inactive!"},
        {"?", 0, "Not on File! - ERROR"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.typed);
        dialogs.clear();
        picked = r.picked;
        auto f = newHeader(QStringLiteral("NewLog"), QLatin1String(r.typed));
        EXPECT_EQ(shown(), r.message);
        EXPECT_EQ(f->takeFocusRequest().index, 1);
    }

    // Found: the defaults of a new header, and the last receipt's warehouse offered.
    dialogs.clear();
    // Queued before the header is made, since the warehouse question comes while the donor box is
    // being left. Yes changes the header's warehouse from Main to North.
    dialogs.queueYes();
    auto f = newHeader(QStringLiteral("NewLog"), QStringLiteral("000123"));
    EXPECT_TRUE(dialogs.shown().first().text.startsWith(
        QStringLiteral("The warehouse selected for this receipt is different")));
    EXPECT_EQ(f->header().cmbFields[0].bound, QString::number(north));
    // These values come from the donor's row: its comments, its retail pickup default and its two
    // default codes. The codes are kept as DT1 and RD1 in that row, but the boxes show the names
    // Food and Truck.
    EXPECT_EQ(f->header().txtFields[6], QStringLiteral("Dock 4"));
    EXPECT_EQ(f->header().chkFields[7], 1);
    EXPECT_EQ(f->header().cmbFields[2].text, QStringLiteral("Food"));
    EXPECT_EQ(f->header().cmbFields[3].text, QStringLiteral("Truck"));
}

// A stored header shows each of its columns in its own box.
TEST_F(ReceiptForm, AStoredHeaderShowsEachColumnInItsBox)
{
    const qint64 log = receipt(QStringLiteral("R11"));
    // The counts run from 1 to 6 and the texts are different words, so two boxes exchanged by
    // mistake would show the wrong value. The name cy is expected in two boxes on purpose: both
    // show who entered the receipt.
    db.data_db().execute(
        QStringLiteral("UPDATE tblLog SET OriginCity = 'Dover', DeliveredBy = 'Sam', "
                       "TotalFreight = 12.5, SecHarvNo = 'FA7', EnteredBy = 'cy', "
                       "ApprovedBy = 'dee', Barrels = 1, Cans = 2, Boxes = 3, Totes = 4, Bags = 5, "
                       "MoneyBox = 6, DonationAmount = 234.5, FromOffSite = 1, PrintedReceipt = 1, "
                       "PrintedNotice = 0, PrintedSHBlue = 1, Approved = 1, Closed = 1, "
                       "RetailPUD = 1, FoodDrive = 0, ExpectedDate = '2024-05-03', "
                       "ContainerPUDDate = '2024-05-04', FoodDriveEndDate = '2024-05-05' "
                       "WHERE LogID = $1"),
        {log});
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
    const ReceiptHeader &h = f->header();
    const struct
    {
        int box;
        const char *shown;
    } texts[] = {
        {kCityOfOrigin, "Dover"},
        {kDeliveredBy, "Sam"},
        {kTotalFreight, "12.50"},
        {kFaNumber, "FA7"},
        {kComments, "first"},
        {kEnteredBy, "cy"},
        {kApprovedBy, "dee"},
        {kBarrels, "1"},
        {kCans, "2"},
        {kBoxes, "3"},
        {kTotes, "4"},
        {kBags, "5"},
        {kMoneyBox, "6"},
        {kDonationAmount, "234.50"},
        {kEnteredByShown, "cy"},
    };
    for (const auto &t : texts)
        EXPECT_EQ(h.txtFields[t.box], QLatin1String(t.shown)) << "txtFields " << t.box;
    // The notice and food drive flags are stored as 0 among flags stored as 1, so a form that
    // ticked every box would fail here.
    const struct
    {
        int box;
        int shown;
    } checks[] = {
        {kFromOffSite, 1}, {kReceiptPrinted, 1}, {kNoticePrinted, 0}, {kFaBluePrinted, 1},
        {kApproved, 1},    {kClosed, 1},         {kRetailPickup, 1},  {kFoodDrive, 0},
    };
    for (const auto &c : checks)
        EXPECT_EQ(h.chkFields[c.box], c.shown) << "chkFields " << c.box;
    EXPECT_EQ(h.dtpFields[kReceiptDate].date(), QDate(2024, 5, 1));
    EXPECT_EQ(h.dtpFields[kExpectedDate].date(), QDate(2024, 5, 3));
    EXPECT_EQ(h.dtpFields[kContainerDropoff].date(), QDate(2024, 5, 4));
    EXPECT_EQ(h.dtpFields[kFoodDriveEnd].date(), QDate(2024, 5, 5));
    EXPECT_TRUE(f->Form_Unload());
}

// Walks through the command bar on a stored receipt and ends with a new one. The buttons are
// addressed by index: 0 saves and closes, 2 starts a new receipt and 3 undoes.
TEST_F(ReceiptForm, TheCommandBarUndoesRefusesAndCloses)
{
    const qint64 log = receipt(QStringLiteral("R5"));
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));

    // UnDo shows the stored header again; out-of-range and busy clicks do nothing.
    f->txtFields_Change(6, QStringLiteral("typed"));
    EXPECT_EQ(f->cmdAction_Click(13), ReceiptLogic::After::Stay);
    // While the form is busy the undo must have no effect, so the typed text has to survive the
    // click. The same click works once the flag is cleared, which shows that the flag alone held
    // it back.
    f->setBusy(true);
    f->cmdAction_Click(3);
    EXPECT_EQ(f->header().txtFields[6], QStringLiteral("typed"));
    EXPECT_FALSE(f->Form_Unload()); // not while busy
    f->setBusy(false);
    f->cmdAction_Click(3);
    EXPECT_EQ(f->header().txtFields[6], QStringLiteral("first"));
    EXPECT_FALSE(f->isChanged());

    // New Receipt under bar coding is refused on a receipt.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET UseBarCode = 1"));
    // Loads the form again after the setting was changed. The refusal leaves it in update mode on
    // the stored receipt, so the attempt has not started a new header.
    f->Form_Load();
    dialogs.clear();
    f->cmdAction_Click(2);
    EXPECT_EQ(shown(), "You are using the Bar Code Option. Please enter a Pre-Receipt!");
    EXPECT_EQ(f->mode(), desk::common::EditMode::Update);

    // Save and Close releases the lock.
    EXPECT_EQ(f->cmdAction_Click(0), ReceiptLogic::After::Unload);
    EXPECT_TRUE(lockHolders(log).isEmpty());

    // A new header never stored asks on closing; No stores nothing.
    auto g = form();
    ASSERT_TRUE(g->Pop_frmForm(request(Variant(QStringLiteral("NewPreLog")))));
    dialogs.clear();
    dialogs.queueNo();
    EXPECT_TRUE(g->Form_Unload());
    EXPECT_EQ(shown(), "Do you want to save changes?");
    // The one row is the receipt inserted at the start, so the header that was closed with No has
    // left nothing behind.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLog")), 1);
}

// The rows are in place before the form opens, and the result is read after a receipt was popped.
// Popping sets the buttons and boxes by the kind of receipt, and the site's choices must outlast
// that.
TEST_F(ReceiptForm, TheSiteRelabelsAndHidesFieldsForGood)
{
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblField (FormName, LabelName, LabelNumber, LabelChange, LabelDescription, "
        "DataName, DataNumber, DataVisible) VALUES "
        "('frmReceipt', 'NONE', 33, 1, 'Never', 'chkFields', 6, 0), "
        "('frmReceipt', 'Label1', 18, 1, 'Signed off by', 'NONE', 0, 1)"));
    const qint64 log = receipt(QStringLiteral("R6"));
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(log))));
    EXPECT_FALSE(f->look().chkVisible[6]); // a receipt would show it
    // The first row names NONE as its label, so its label number 33 and its text must be ignored
    // although the change flag is set. The second does the reverse: it renames label 18 and names
    // no control.
    EXPECT_FALSE(f->look().labelCaption.contains(33));
    EXPECT_EQ(f->look().labelCaption.value(18), QStringLiteral("Signed off by"));
}

// Each row of the site's layout changes the widgets it names and no other, against an opening
// of the same receipt without any.
TEST_F(ReceiptForm, EachFieldRowChangesOnlyTheWidgetsItNames)
{
    const qint64 log = receipt(QStringLiteral("PO7"), QStringLiteral("PO"));
    std::array<QString, ReceiptLogic::kChk> tags;
    // Opens the receipt in a window, notes the state of its widgets and closes it again. It also
    // stores the tags of the check boxes in the outer variable, so each call overwrites those of
    // the call before.
    const auto seen = [&] {
        frmReceipt w(receiptServices());
        w.Form_Load();
        EXPECT_TRUE(w.Pop_frmForm(request(Variant(log))));
        w.show();
        const QList<test::SeenWidget> widgets = test::seenWidgets(&w);
        tags = w.logic().header().chkTags;
        w.logic().dropEdits();
        EXPECT_TRUE(w.close());
        return widgets;
    };
    const QList<test::SeenWidget> before = seen();
    // Copied at once, because the second opening below replaces the content of tags.
    const std::array<QString, ReceiptLogic::kChk> tagsBefore = tags;
    // Adds the rows to the table and returns the changes they should cause. Several rows expect no
    // change at all; they cover names in other letters, combo boxes and the NONE label, where a
    // loose comparison would hide or rename something.
    const QStringList expected = test::addFieldRows(
        db.data_db(), QStringLiteral("frmReceipt"),
        {
            {"'Label1', 33, 1, 'Keyed By', 'txtFields', 13, 1",
             {QStringLiteral("label 'Entered By' reads 'Keyed By'")}},
            // The approval box itself shows as the kind of receipt says.
            {"'Label1', 18, 0, '', 'txtFields', 14, 0",
             {QStringLiteral("label 'Approved by' hidden")}},
            // A hidden check box the purchase order does not show anyway, and no label.
            {"'NONE', 33, 1, 'Never', 'chkFields', 6, 0", {}},
            {"'none', 18, 1, 'Never', 'txtFields', 4, 1", {}},
            // Only the arrays' own spelling hides a control here; combo boxes never hide.
            {"'Label1', 5, 0, '', 'CHKFIELDS', 2, 0", {}},
            {"'Label1', 6, 0, '', 'cmbFields', 1, 0", {}},
            // The twelfth label's caption heads the totals.
            {"'Label1', 12, 1, 'Weights', 'NONE', 0, 1",
             {QStringLiteral(
                 "label '----------------------------- Totals -----------------------------' "
                 "reads 'Weights'")}},
            {"'Label1', 7, 1, 'Lines', 'ssTab1', 2, 0", {}},
        });
    // Compares the two openings and lists what differs. A widget changed by accident would appear
    // as an extra entry, so the exact comparison also guards the widgets that no row names.
    const QStringList changes = test::seenChanges(before, seen());
    EXPECT_EQ(changes, expected) << changes.join(u'|').toStdString();
    // The site's hidden check box carries the tag the form gives such a box.
    for (int i = 0; i < ReceiptLogic::kChk; ++i)
        EXPECT_EQ(tags[i], i == 6 ? QStringLiteral("WLB") : tagsBefore[i]) << i;
}

} // namespace

// Each change of the settings is made once before the form opens and once while it stands open
// with the header typed in: saving, voiding and receiving refuse, ask and write alike.
TEST_F(ReceiptForm, TheWritesGoByTheSettingsAsTheyStandWhenTheyWrite)
{
    using Act = std::function<void(ReceiptLogic &)>;
    using A = Dialogs::Answer;
    const auto saveHeader = [](ReceiptLogic &f) { f.Save_frmLog(); };
    // A case is a change of the settings, a receipt to do it on, the replies to give and the
    // action to carry out. The last member is a query for what the receipt should then hold; a
    // null pointer means that nothing may be stored.
    struct Case
    {
        const char *change;
        QString verb; // "NewLog", "NewDebitMemo" or a stored receipt's type
        bool override;
        QList<A> answers;
        QStringList inputs;
        Act act;
        const char *written; // what the receipt then holds ($1 its key; none: nothing stored)
    };
    // Equal to two of the changed limits below. Since both ends of the period are themselves
    // closed, moving an end to this day is enough to shut the receipt out.
    const QString dated = QStringLiteral("2024-06-01");
    const Case cases[] = {
        {"TransCloseDate = '2024-06-01'",
         QStringLiteral("NewLog"),
         false,
         {},
         {},
         saveHeader,
         nullptr},
        {"TransCloseDate = '2024-06-01'",
         QStringLiteral("NewLog"),
         true,
         {A::Yes},
         {},
         saveHeader,
         "SELECT string_agg(EditMode, ',') FROM tblLogAudit WHERE LogID = $1"},
        {"CRDMAsSuffix = 1",
         QStringLiteral("NewDebitMemo"),
         false,
         {},
         {QStringLiteral("R0")},
         saveHeader,
         "SELECT right(LogRef, 2) FROM tblLog WHERE LogID = $1"},
        {"TransEndDate = '2024-06-01'",
         QStringLiteral("Receipt"),
         false,
         {},
         {},
         [](ReceiptLogic &f) { f.cmdAction_Click(1); },
         "SELECT Comment FROM tblLog WHERE LogID = $1"},
        {"TransCloseDate = '2024-06-03'",
         QStringLiteral("PreReceipt"),
         false,
         {A::Yes},
         {QStringLiteral("6/3/2024")},
         [](ReceiptLogic &f) { f.cmdAction_Click(6); },
         "SELECT LogType FROM tblLog WHERE LogID = $1"},
    };
    // The debit memo case names this receipt when it is asked what is debited. It stays for all
    // runs, while the others insert a receipt of their own.
    receipt(QStringLiteral("R0"));
    // Holds what the clerk saw and what the database kept. The generated comparison covers both,
    // so two runs count as alike only when the messages and the stored value agree.
    struct Outcome
    {
        QStringList shown;
        QString written;
        bool operator==(const Outcome &) const = default;
    };
    // Counts the stored receipts made so far and gives them the references S1, S2 and so on, so
    // repeated runs do not collide on a reference.
    int made = 0;
    // Plays one case from start to end. The flag chooses the moment of the change: before the form
    // is loaded, or after the header has been typed in. The rest of the steps are the same, so a
    // difference in the outcome means that the form used a setting it had read earlier.
    const auto run = [&](const Case &c, bool first) {
        // Sets the limits and the numbering back first, because the change of the previous run is
        // still in the settings row.
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = "
                                            "'2020-01-31', TransEndDate = '2039-01-01', "
                                            "CRDMAsSuffix = 0"));
        if (first)
            db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ")
                                 + QString::fromLatin1(c.change));
        const bool stored = !c.verb.startsWith(QLatin1String("New"));
        const qint64 log = stored ? receipt(QStringLiteral("S%1").arg(++made), c.verb, dated) : 0;
        if (stored)
            line(log, 5);
        auto s = receiptServices();
        s.transDatesOverride = c.override;
        s.allowDeleteLogDet = true;
        ReceiptLogic f(s);
        f.Form_Load();
        // Queued before the form is popped and the donor typed, since the debit memo asks for its
        // receipt while the donor box is being left and not during the save.
        for (const QString &i : c.inputs)
            dialogs.queueInput(i);
        EXPECT_TRUE(f.Pop_frmForm(request(stored ? Variant(log) : Variant(c.verb))));
        if (!stored) {
            f.cmbFields_Change(1, QStringLiteral("000123"));
            f.cmbFields_LostFocus(1);
            f.dtpFields_Change(0, QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
        }
        if (!first)
            db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ")
                                 + QString::fromLatin1(c.change));
        // Drops the messages of the opening, so the outcome holds those of the action alone.
        dialogs.clear();
        for (A a : c.answers)
            dialogs.queueAnswer(a);
        c.act(f);
        Outcome out{dialogs.texts(), {}};
        // A new header has a key only after it was stored. A key of 0 therefore means a refused
        // save, and the written part of the outcome stays empty.
        const qint64 key = stored ? log : f.logID();
        if (key != 0)
            out.written =
                dataValue(QString::fromLatin1(c.written ? c.written : "SELECT 'stored'"), {key})
                    .toString();
        // A reply left in the queue would mean that an expected question was not asked, for
        // example that the override went through in silence.
        EXPECT_EQ(dialogs.pendingAnswers(), 0) << c.change;
        f.Form_Unload(); // a refused new header: its closing question is answered Cancel
        return out;
    };
    for (const Case &c : cases) {
        const Outcome first = run(c, true);
        const Outcome meanwhile = run(c, false);
        EXPECT_EQ(meanwhile, first) << c.change << " " << c.verb.toStdString() << ": "
                                    << meanwhile.shown.join(u'|').toStdString() << " / "
                                    << first.shown.join(u'|').toStdString();
        // For the case without a query, a stored header would read "stored". An empty text is
        // demanded there, so a save that slipped through in both runs is noticed although the two
        // outcomes are equal.
        EXPECT_TRUE(c.written || first.written.isEmpty()) << c.change;
    }
    // Equal outcomes alone would also come about if both runs ignored the change, so the late runs
    // are compared with fixed results as well. Here the message must quote the new close date,
    // 6/1/2024, and not the one the form was opened under.
    EXPECT_EQ(run(cases[0], false).shown,
              QStringList{QStringLiteral("The Log Date is outside the period 6/1/2024 to "
                                         "1/1/2039.")});
    EXPECT_EQ(run(cases[1], false).written, QStringLiteral("PeriodOverride"));
    // The letters at the end of the reference show that the suffix setting made after the opening
    // was used; the old setting would have put them in front of the number.
    EXPECT_EQ(run(cases[2], false).written, QStringLiteral("DB"));
    // The comment is still the one the receipt was inserted with, and not DELETED, so the void was
    // refused because the receipt's date now falls on the end of the period.
    EXPECT_EQ(run(cases[3], false).written, QStringLiteral("first"));
    // The receiving date 6/3/2024 is the new close date, so the pre-receipt must stay one even
    // though the clerk agreed to receive it.
    EXPECT_EQ(run(cases[4], false).written, QStringLiteral("PreReceipt"));
}
