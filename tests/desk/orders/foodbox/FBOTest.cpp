// The food-box order form's logic against the real schema: references, checks and the save,
// record locks, the controls each status leaves open, the step guard and the lines grid.
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/RecordCommands.h"
#include "grid/BandTreeModel.h"
#include "tests/desk/common/PublishedTables.h"
#include "tests/desk/orders/foodbox/FoodBoxFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace quiv::test {
namespace {

using namespace desk::orders::foodbox;

// The same sentence is expected whether the form's own check finds the duplicate or the database's
// index refuses the row, so both paths compare against this one text.
const QString kRefInUse =
    QStringLiteral("This Food Box Order Ref is already being used. Please select a different one!");

// Fills in a form through the calls that typing and choosing make, and reads the tables directly,
// so a test can set what the form shows against what was really stored.
class Fbo : public FoodBoxDb
{
protected:
    // A new order of `boxes` boxes of BOX1, ready to save.
    std::unique_ptr<FBOLogic> newOrder(const QString &boxes, const QString &ref = {})
    {
        // The warehouse is not set here, yet the saved row carries the fixture's warehouse: a new
        // order starts with it chosen. A test that wants none has to clear it with
        // setWarehouse(0).
        auto f = opened(Variant(FBOLogic::kNewVerb));
        f->setFoodBox(box);
        f->txtFields_Change(kQuantity, boxes);
        // An empty reference is a valid input: it makes SaveFBO pick the next number.
        f->txtFields_Change(kFBORef, ref);
        return f;
    }
    qint64 orders() { return count(QStringLiteral("SELECT count(*) FROM tblFBO")); }
    // Names whoever holds a lock on the order. Two locks would give "ann,bob" and fail a
    // comparison with one name; no lock gives NULL, which reads as an empty string. The key column
    // holds text, so the id is passed as text.
    QString holder(long fboID)
    {
        return dataValue(QStringLiteral("SELECT string_agg(UserName, ',') FROM tblRecordLocks "
                                        "WHERE TableName = 'tblFBO' AND KeyField1 = $1"),
                         {QString::number(fboID)})
            .toString();
    }
};

// The next number is one more than the highest reference, compared as text, within a range that
// starts at 90000. References outside the range or not numeric do not count, and with none left
// the first number is 90000.
TEST_F(Fbo, AnEmptyReferenceTakesTheNextInTextOrder)
{
    struct Case
    {
        QStringList onFile;
        const char *next;
    };
    // As text "9500" sorts after "91000", because 5 is greater than 1 in the second place, so the
    // next is 9501 and not 91001. "89999" and "100000" both sort before "90000", so neither
    // counts. "95-A" sorts inside the range but is no number.
    const Case cases[] = {
        {{}, "90000"},
        {{QStringLiteral("91000"), QStringLiteral("9500")}, "9501"},
        {{QStringLiteral("89999"), QStringLiteral("100000")}, "90000"},
        {{QStringLiteral("95-A")}, "90000"},
    };
    for (const Case &c : cases) {
        // Orders saved by the case before would otherwise raise the next number.
        exec(QStringLiteral("DELETE FROM tblFBO"));
        for (const QString &ref : c.onFile)
            fbo(ref, box, 1);
        auto f = newOrder(QStringLiteral("5"));
        ASSERT_TRUE(f->SaveFBO()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(f->header().txtFields[kFBORef], QLatin1String(c.next));
        // The comparisons are made in SQL and come back as t or f. concat_ws leaves out NULL, so a
        // column that was not written shortens the text and fails the comparison too.
        const Recordset r = db.data_db().query(
            QStringLiteral("SELECT concat_ws('|', ParentProductID = $2, WarehouseID = $3, "
                           "OrderQuantity, ShippedQuantity, SumWeight, Status, "
                           "FBOrderDate::date = CURRENT_DATE) FROM tblFBO WHERE FBOrderRef = $1"),
            {QString::fromLatin1(c.next), box, warehouse});
        EXPECT_EQ(r.Fields(0).toString(), QStringLiteral("t|t|5|0|0|1-Entered|t")) << c.next;
        // A new order has no id to lock before it is saved, so the save itself has to take the
        // lock for the user.
        EXPECT_EQ(holder(f->fboID()), QStringLiteral("ann"));
        // Shown as saved, in update mode; the status shows once the order is loaded again.
        EXPECT_EQ(f->mode(), desk::common::EditMode::Update);
        EXPECT_FALSE(f->isChanged());
        EXPECT_EQ(f->header().txtFields[kStatus], QString());
    }

    // Past 99999 the next number sorts below the range: it repeats and is refused.
    exec(QStringLiteral("DELETE FROM tblFBO"));
    // 99999 is still inside the range, so the first save below gets 100000. The second sees only
    // 99999 again, works out 100000 once more and finds it taken.
    fbo(QStringLiteral("99999"), box, 1);
    EXPECT_TRUE(newOrder(QStringLiteral("1"))->SaveFBO());
    dialogs.clear();
    auto again = newOrder(QStringLiteral("1"));
    EXPECT_FALSE(again->SaveFBO());
    EXPECT_EQ(dialogs.texts(), QStringList{kRefInUse});
    // The refused number is not left in the field, where it would look like a reference the user
    // had typed.
    EXPECT_EQ(again->header().txtFields[kFBORef], QString());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFBO WHERE FBOrderRef = '100000'")), 1);
}

// Each case spoils one entry of an otherwise complete order, so the message and the focus can only
// come from that entry. The row put on file first is the reference in use and also the one order
// that must still be there after each refusal.
TEST_F(Fbo, RefusedSavesWriteNothing)
{
    // Stored in capitals and typed below as "ab1": two references that differ only in case count
    // as the same.
    fbo(QStringLiteral("AB1"), box, 1);
    struct Case
    {
        const char *what;
        bool warehouse;
        bool product;
        const char *quantity;
        const char *ref;
        QString message;
        const char *focus;
    };
    const QString noQuantity = QStringLiteral("You must select enter a quantity");
    // A quantity must be a whole number above zero, with commas only where thousands are split. A
    // lenient conversion would read "1e1" as 10, "1,0" as 10 or "12 boxes" as 12 and order the
    // wrong amount without a word.
    const Case cases[] = {
        {"no warehouse", false, true, "5", "", QStringLiteral("You must select Warehouse"),
         "cmbFields(0)"},
        {"no product", true, false, "5", "", QStringLiteral("You must select Product"),
         "cmbFields(1)"},
        {"letters", true, true, "abc", "", noQuantity, "txtFields(2)"},
        {"zero", true, true, "0", "", noQuantity, "txtFields(2)"},
        {"a negative number", true, true, "-3", "", noQuantity, "txtFields(2)"},
        {"a fraction", true, true, "2.5", "", noQuantity, "txtFields(2)"},
        {"an exponent", true, true, "1e1", "", noQuantity, "txtFields(2)"},
        {"a misplaced comma", true, true, "1,0", "", noQuantity, "txtFields(2)"},
        {"a number with a word", true, true, "12 boxes", "", noQuantity, "txtFields(2)"},
        {"nothing", true, true, "", "", noQuantity, "txtFields(2)"},
        {"a reference in use", true, true, "5", "ab1", kRefInUse, "txtFields(0)"},
    };
    for (const Case &c : cases) {
        dialogs.clear();
        // Starts from a form that would save, apart from the quantity and reference of the case;
        // the two combos are cleared afterwards because newOrder fills them.
        auto f = newOrder(QLatin1String(c.quantity), QLatin1String(c.ref));
        if (!c.warehouse)
            f->setWarehouse(0);
        if (!c.product)
            f->setFoodBox(0);
        // Removes a focus request left over from opening and filling the form, so the one read
        // below was made by the save.
        f->takeFocusRequest();
        EXPECT_FALSE(f->SaveFBO()) << c.what;
        EXPECT_EQ(dialogs.texts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(f->header().focusRequest, QLatin1String(c.focus)) << c.what;
        EXPECT_EQ(orders(), 1) << c.what;
        // The form has to stay changed after a refusal, or the next save would find nothing to
        // write and the entry would be lost silently.
        EXPECT_TRUE(f->isChanged()) << c.what;
        EXPECT_EQ(f->header().txtFields[kFBORef], QLatin1String(c.ref)) << c.what;
    }
    // The accepted counterpart of the cases above: outer blanks are dropped and the comma in its
    // proper place is read, giving 1200. The reference becomes 90000, so AB1 on file plays no part
    // in the numbering.
    EXPECT_TRUE(newOrder(QStringLiteral(" 1,200 "))->SaveFBO());
    EXPECT_EQ(count(QStringLiteral("SELECT OrderQuantity FROM tblFBO WHERE FBOrderRef = '90000'")),
              1200);
}

// The duplicate check also applies to an order already on file, whose own row must not be mistaken
// for the clash.
TEST_F(Fbo, AReferenceChangedToOneInUseIsRefused)
{
    const long first = fbo(QStringLiteral("90000"), box, 1);
    fbo(QStringLiteral("90001"), box, 1);
    auto f = opened(Variant(first));
    f->txtFields_Change(kFBORef, QStringLiteral("90001"));
    f->edited();
    EXPECT_FALSE(f->SaveFBO());
    EXPECT_EQ(dialogs.texts(), QStringList{kRefInUse});
    // The refused change must not reach the table: the order is still found under its old
    // reference.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFBO WHERE FBOrderRef = '90000'")), 1);
    // The same form goes on after the refusal, without being opened again.
    f->txtFields_Change(kFBORef, QStringLiteral("90002"));
    EXPECT_TRUE(f->SaveFBO());
    // The query returns the order's id, not a number of rows. Its being the same as before shows
    // that the save updated the row and did not add another.
    EXPECT_EQ(count(QStringLiteral("SELECT FBOID FROM tblFBO WHERE FBOrderRef = '90002'")), first);
}

// The form's check cannot see a row that another connection has not committed, so only the unique
// index can stop this duplicate. The database error must then reach the user as the usual message,
// with the focus on the reference.
TEST_F(Fbo, TheIndexRefusesAReferenceTakenMeanwhile)
{
    // Another program writes the reference without asking first; the save waits for it.
    PgConnection other;
    // Needs a connection of its own: on the form's connection the uncommitted row would be visible
    // and the ordinary check would find it.
    other.open(db.dataConnect());
    Transaction tx(other);
    other.execute(QStringLiteral("INSERT INTO tblFBO (FBOrderRef, ParentProductID, WarehouseID, "
                                 "OrderQuantity, ShippedQuantity) VALUES ('90005', $1, $2, 1, 0)"),
                  {box, warehouse});
    auto f = newOrder(QStringLiteral("5"), QStringLiteral("90005"));
    // Starts at -1 so that a save which never finished cannot pass for a refused one, which is 0.
    std::atomic<int> saved{-1};
    // The insert waits on the index until the other transaction ends. Run on this thread, the save
    // would never return, because the commit comes after it.
    std::thread clerk([&] { saved = f->SaveFBO() ? 1 : 0; });
    // Gives the save time to pass its own check and reach the index before the commit. Were the
    // commit to come first, the outcome would be the same, but through the ordinary check.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tx.commit();
    // The dialogs and the form are used by the clerk's thread, so they may be read only after it
    // has ended.
    clerk.join();
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{kRefInUse});
    EXPECT_EQ(f->header().focusRequest, QStringLiteral("txtFields(0)"));
    // The one order is the other program's; the refused save left no row behind.
    EXPECT_EQ(orders(), 1);
}

// Two users save without a reference at the same moment. Both could work out 90000, so finding the
// number and writing the row must not overlap between them. Several rounds give the two saves more
// chances to collide.
TEST_F(Fbo, ClerksSavingAtOnceGetReferencesOfTheirOwn)
{
    for (int round = 0; round < 3; ++round) {
        // Each round starts from an empty table, so the expected numbers are 90000 and 90001 every
        // time.
        exec(QStringLiteral("DELETE FROM tblFBO; DELETE FROM tblRecordLocks"));
        // The order of these arrays matters: they are destroyed in reverse, so the forms go before
        // the servers and dialogs they hold pointers to.
        ScriptedDialogs answers[2];
        std::unique_ptr<clsDataServer> servers[2];
        std::unique_ptr<FBOLogic> forms[2];
        const char *users[2] = {"ann", "bob"};
        for (int i = 0; i < 2; ++i) {
            // Each clerk has a separate connection and separate dialogs, as two workstations
            // would. On one shared connection the saves could not meet in the database.
            servers[i] = std::make_unique<clsDataServer>();
            servers[i]->setDialogs(&answers[i]);
            servers[i]->Set_SysID(1);
            ASSERT_TRUE(servers[i]->OpenCon_Data());
            FBOLogic::Services s = fboServices(QLatin1String(users[i]));
            s.common.data = servers[i].get();
            s.common.dialogs = &answers[i];
            s.common.pointer = nullptr;
            forms[i] = std::make_unique<FBOLogic>(s);
            forms[i]->Form_Load();
            ASSERT_TRUE(forms[i]->open(Variant(FBOLogic::kNewVerb)));
            forms[i]->setFoodBox(box);
            forms[i]->txtFields_Change(kQuantity, QStringLiteral("1"));
        }
        std::atomic<int> ready{0};
        // Plain values are enough: each thread writes its own element and both are read only after
        // the joins.
        bool saved[2] = {false, false};
        std::thread clerks[2];
        for (int i = 0; i < 2; ++i)
            clerks[i] = std::thread([&, i] {
                ++ready;
                // Spins instead of sleeping, so that both saves start as close together as
                // possible.
                while (ready < 2) {}
                saved[i] = forms[i]->SaveFBO();
            });
        for (std::thread &t : clerks)
            t.join();
        EXPECT_TRUE(saved[0] && saved[1])
            << answers[0].texts().join(QLatin1Char('|')).toStdString()
            << answers[1].texts().join(QLatin1Char('|')).toStdString();
        // Which clerk gets which number is left open, so the references are compared as a set. Two
        // equal references would shrink it to one element and fail.
        EXPECT_EQ(QSet<QString>({forms[0]->header().txtFields[kFBORef],
                                 forms[1]->header().txtFields[kFBORef]}),
                  QSet<QString>({QStringLiteral("90000"), QStringLiteral("90001")}));
    }
}

// Follows the lock through its life: refused opens, the change from one order to another, a save
// after the lock was lost, and the release on closing.
TEST_F(Fbo, TheRecordLockGuardsTheOrder)
{
    const long a = fbo(QStringLiteral("90000"), box, 5);
    const long b = fbo(QStringLiteral("90001"), box, 5);
    QString someone = QStringLiteral("bob");
    // Locks are filed under the table's name and the order's id as text, the same key that
    // holder() looks up.
    data->RecordLockAdd(QStringLiteral("tblFBO"), someone, QString::number(a));
    // Another user's lock, one the user left behind, or no right: the form is not shown.
    const struct
    {
        const char *user;
        long order;
        // Bob is refused his own lock as well, since the form cannot tell whether he still has the
        // order open elsewhere. Cal is tried on the order that nobody has locked, so only the
        // missing right can stop him.
        const char *message;
    } refusals[] = {
        {"ann", a, "Record locked by bob."},
        {"bob", a, "Record locked by bob."},
        {"cal", b, "You do not have permission to access this function!"},
    };
    for (const auto &r : refusals) {
        dialogs.clear();
        auto f = fboForm(QLatin1String(r.user));
        EXPECT_FALSE(f->open(Variant(r.order))) << r.message;
        EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(r.message)});
    }
    // A refused open must not leave a lock that nobody would give back.
    EXPECT_EQ(holder(b), QString());

    // The next order shown in the same form takes its lock and gives back the one before.
    exec(QStringLiteral("DELETE FROM tblRecordLocks"));
    auto f = opened(Variant(a));
    EXPECT_EQ(holder(a), QStringLiteral("ann"));
    ASSERT_TRUE(f->open(Variant(b)));
    EXPECT_EQ(holder(a), QString());
    EXPECT_EQ(holder(b), QStringLiteral("ann"));

    // A save checks that the lock is still the user's; one cleared meanwhile is taken again.
    exec(QStringLiteral("UPDATE tblRecordLocks SET UserName = 'bob'"));
    dialogs.clear();
    f->txtFields_Change(kQuantity, QStringLiteral("7"));
    f->edited();
    EXPECT_FALSE(f->SaveFBO());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by bob.")});
    // The quantity is still 5: the lock is checked before anything is written.
    EXPECT_EQ(count(QStringLiteral("SELECT OrderQuantity FROM tblFBO WHERE FBOID = $1"), {b}), 5);
    exec(QStringLiteral("DELETE FROM tblRecordLocks"));
    // The 7 typed before the refusal is still in the form and is saved once the lock is free.
    EXPECT_TRUE(f->SaveFBO());
    EXPECT_EQ(count(QStringLiteral("SELECT OrderQuantity FROM tblFBO WHERE FBOID = $1"), {b}), 7);
    EXPECT_EQ(holder(b), QStringLiteral("ann"));
    EXPECT_TRUE(f->Form_Unload());
    EXPECT_EQ(holder(b), QString());
}

// A status is written straight to the table, the form reloads it, and the open controls are read
// off as a row of ones and zeros. An order already built can no longer change what it was built
// from, and each later step closes those before it, except the Pick List.
TEST_F(Fbo, ControlsFollowTheStatus)
{
    const long id = fbo(QStringLiteral("90000"), box, 5);
    auto f = opened(Variant(id));
    // Open: Warehouse, Food Box, Quantity, then "&1 Build" to "&6 Complete".
    const struct
    {
        const char *status;
        const char *open;
    } cases[] = {
        {"", "111111111"},
        {"1-Entered", "111111111"},
        {"2-Built", "100011111"},
        {"3-Committed", "000000111"},
        {"4-Printed", "000000111"},
        {"5-Transformed", "000000101"},
        {"6-Completed", "000000100"},
    };
    for (const auto &c : cases) {
        exec(QStringLiteral("UPDATE tblFBO SET Status = $1"), {QString::fromLatin1(c.status)});
        // Undo reads the order from the table again, which is how the status written above reaches
        // the form.
        f->cmdAction_Click(desk::common::kUnDo);
        QString open;
        for (bool on : {f->header().cmbEnabled[kWarehouse], f->header().cmbEnabled[kFoodBox],
                        f->header().txtEnabled[kQuantity]})
            open += on ? QLatin1Char('1') : QLatin1Char('0');
        for (int i = kBuild; i <= kComplete; ++i)
            open += f->header().cmdEnabled[size_t(i)] ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(open, QLatin1String(c.open)) << c.status;
        // The reference is no part of the pattern because it stays open in all the statuses
        // listed.
        EXPECT_TRUE(f->header().txtEnabled[kFBORef]);
    }
    // An order of a recurring-order batch keeps its reference and warehouse; the next one does
    // not.
    const long batch = fbo(QStringLiteral("RO12-01"), box, 5);
    ASSERT_TRUE(f->open(Variant(batch)));
    EXPECT_FALSE(f->header().txtEnabled[kFBORef]);
    EXPECT_FALSE(f->header().cmbEnabled[kWarehouse]);
    EXPECT_TRUE(f->header().cmbEnabled[kFoodBox]);
    ASSERT_TRUE(f->open(Variant(id)));
    EXPECT_TRUE(f->header().txtEnabled[kFBORef]);
}

// CheckFBOStep goes by the status shown in the form, so no order has to be opened or stored here.
// The message names the next step still to be done, not the one that was pressed.
TEST_F(Fbo, TheStepGuard)
{
    auto f = fboForm();
    const struct
    {
        const char *status;
        int step;
        const char *message; // nullptr: the step may run
    } cases[] = {
        {"", kAnalyze, "Press the 1-Build button first!"},
        {"", kBuild, "Press the 1-Build button first!"},
        {"1-Entered", kAnalyze, "Press the '1 Build' button first!"},
        {"1-Entered", kBuild, nullptr},
        {"2-Built", kCommit, nullptr},
        {"2-Built", kPickList, "Press the '3 Commit' button first!"},
        {"3-Committed", kTransform, "Press the '4 Pick List' button first!"},
        {"4-Printed", kComplete, "Press the '5 Transform' button first!"},
        {"6-Completed", kPickList, nullptr},
    };
    for (const auto &c : cases) {
        dialogs.clear();
        f->txtFields_Change(kStatus, QLatin1String(c.status));
        // A null message stands for a step that may run, so the expected result is simply whether
        // there is none.
        EXPECT_EQ(f->CheckFBOStep(c.step), !c.message) << c.status << " " << c.step;
        EXPECT_EQ(dialogs.texts(),
                  c.message ? QStringList{QLatin1String(c.message)} : QStringList())
            << c.status << " " << c.step;
    }
}

// A box product that cannot be made active is said with the reason; the order still
// opens, with its Food Box combo empty rather than showing a product left inactive.
TEST_F(Fbo, ABoxProductThatCannotBeMadeActiveIsSaid)
{
    const long id = fbo(QStringLiteral("90000"), box, 5);
    exec(QStringLiteral("UPDATE tblProduct SET Inactive = 1 WHERE ProductID = $1"), {box});
    // Makes the database refuse any update that would set this one product active; other products
    // pass. The id is put into the text because a table definition takes no bound parameters.
    exec(QStringLiteral("ALTER TABLE tblProduct ADD CONSTRAINT StaysInactive "
                        "CHECK (Inactive <> 0 OR ProductID <> $1) NOT VALID")
             .replace(QStringLiteral("$1"), QString::number(box)));
    auto f = opened(Variant(id));
    // Dropped before the first check, since a failing ASSERT leaves the test at once and the
    // constraint would stay on the table.
    exec(QStringLiteral("ALTER TABLE tblProduct DROP CONSTRAINT StaysInactive"));
    // Makes sure the messages read by position below exist. The one at position 0 is the notice
    // that the product has to be made active.
    ASSERT_GE(dialogs.texts().size(), 3) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs.texts()[1].contains(QLatin1String("nothing was saved")))
        << dialogs.texts()[1].toStdString();
    EXPECT_EQ(dialogs.texts()[2], QStringLiteral("Cannot find Product!"));
    EXPECT_EQ(f->header().cmbTexts[kFoodBox], QString());
    // The table agrees with the empty combo: the refused update left the product inactive.
    EXPECT_EQ(count(QStringLiteral("SELECT Inactive FROM tblProduct WHERE ProductID = $1"), {box}),
              1);
}

// Opening an order can write to the product table, so the change must also be announced to
// whatever else shows products.
TEST_F(Fbo, AnInactiveBoxProductIsMadeActiveToShowTheOrder)
{
    const long id = fbo(QStringLiteral("90000"), box, 5);
    exec(QStringLiteral("UPDATE tblProduct SET Inactive = 1 WHERE ProductID = $1"), {box});
    // Has to exist before the order is opened, because the announcement is made during the
    // opening.
    PublishedTables told;
    auto f = opened(Variant(id));
    EXPECT_TRUE(told.take().contains(QStringLiteral("tblproduct")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("This food box product is set to "
                                                          "inactive. I have to make it active to "
                                                          "continue!")});
    EXPECT_EQ(f->header().cmbTexts[kFoodBox], QStringLiteral("BOX1"));
    EXPECT_EQ(f->header().txtFields[kProductName], QStringLiteral("box1 product"));
    EXPECT_EQ(count(QStringLiteral("SELECT Inactive FROM tblProduct WHERE ProductID = $1"), {box}),
              0);

    // A box whose bill is inactive cannot be shown even so.
    EXPECT_TRUE(f->Form_Unload());
    // With the bill inactive too, making the product active does not bring it back into the
    // combo's list.
    exec(QStringLiteral("UPDATE tblProduct SET Inactive = 1, BOMInactive = 1 WHERE ProductID = $1"),
         {box});
    dialogs.clear();
    auto g = opened(Variant(id));
    // The second message, after the notice that the product is made active; value() gives an empty
    // text if it is missing, so the test fails without a crash.
    EXPECT_EQ(dialogs.texts().value(1), QStringLiteral("Cannot find Product!"));
    EXPECT_EQ(g->header().cmbTexts[kFoodBox], QString());
    // The product was made active before the search for it failed, and it stays so.
    EXPECT_EQ(count(QStringLiteral("SELECT Inactive FROM tblProduct WHERE ProductID = $1"), {box}),
              0);
}

// The form counts as unchanged until something is entered, and only a changed form asks. SaveFBO
// returning true therefore means that nothing stands in the way of leaving, not that a row was
// written.
TEST_F(Fbo, UnsavedChangesAreAskedAbout)
{
    // Nothing typed on a new order: nothing to write.
    auto f = opened(Variant(FBOLogic::kNewVerb));
    // An untouched new order has no product or quantity, yet this succeeds: the entry checks are
    // skipped when there is nothing to write.
    EXPECT_TRUE(f->SaveFBO());
    EXPECT_EQ(orders(), 0);
    EXPECT_TRUE(f->Form_Unload());

    // Closing with a change that fails its test keeps the form open.
    f = newOrder(QStringLiteral("0"));
    // Answers the question whether to save. The save then fails on the quantity of 0, and the
    // refusal must reach Form_Unload, or the window would close and drop the entry.
    dialogs.queueYes();
    EXPECT_FALSE(f->Form_Unload());
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("You must select enter a quantity"));
    EXPECT_EQ(orders(), 0);

    // Leaving for another window saves on Yes.
    f->txtFields_Change(kQuantity, QStringLiteral("3"));
    dialogs.queueYes();
    // Returns no result, so the row count below shows whether the save went through.
    f->Form_Deactivate();
    // The order has no reference yet, hence the gap before the question mark.
    EXPECT_TRUE(
        dialogs.texts().contains(QStringLiteral("Do you want to save changes to FBO No= ?")));
    EXPECT_EQ(orders(), 1);
}

// The rows are written directly, without Build or Commit, so only the reading of the grid is
// tested: order lines in the upper band, the stock rows tied to each in the lower.
TEST_F(Fbo, TheGridShowsTheLinesAndTheStockTiedToThem)
{
    const long id = fbo(QStringLiteral("90000"), box, 5, 0, QStringLiteral("3-Committed"));
    // Five boxes at 2 beans each need 10, and the two stock rows tied below, 6 and 4, cover them
    // exactly.
    const long fboLine = long(insert(QStringLiteral("INSERT INTO tblFBODet (FBOID, BOMDetID, "
                                                    "RequiredQuantity, AllocatedQuantity, "
                                                    "ShippedQuantity) VALUES ($1, $2, 10, 10, 0) "
                                                    "RETURNING FBODetID"),
                                     {id, beansLine}));
    const long log = rows.receipt(warehouse, QStringLiteral("R-7"));
    for (int quantity : {6, 4})
        tied(log, fboLine, quantity);
    auto f = opened(Variant(id));
    grid::BandTreeModel &g = f->lines();
    ASSERT_EQ(g.topRowCount(), 1);
    const QModelIndex line = g.topRow(0);
    EXPECT_EQ(g.value(line, QStringLiteral("Description")).toString(), QStringLiteral("Beans"));
    EXPECT_EQ(g.value(line, QStringLiteral("RequiredQuantity")).toLong(), 10);
    ASSERT_EQ(g.childRowCount(line), 2);
    EXPECT_EQ(g.value(g.childRow(line, 0), QStringLiteral("LogRef")).toString(),
              QStringLiteral("R-7"));
    // The second child is the row of 4, so the stock rows appear in the order in which they were
    // added.
    EXPECT_EQ(g.value(g.childRow(line, 1), QStringLiteral("Quantity")).toLong(), 4);
    // The key stays in the band as a hidden column, there for the code but not for the user.
    EXPECT_TRUE(g.column(0, QStringLiteral("FBODetID"))->hidden);
    EXPECT_FALSE(g.column(1, QStringLiteral("ProductRef"))->hidden);
    EXPECT_EQ(f->header().txtFields[kTotalWeight], QStringLiteral("12.50"));
    EXPECT_EQ(f->header().txtFields[kAvailable], QStringLiteral("5"));
}

} // namespace
} // namespace quiv::test
