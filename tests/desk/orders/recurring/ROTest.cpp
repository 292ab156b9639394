// The recurring-order batch form's logic against the real schema: new batches and their
// references, the grid of agencies by products and its save, locks, Delete, Copy RO and
// Hard Copy.
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/RecordCommands.h"
#include "desk/orders/recurring/CopyRO.h"
#include "reports/ReportComponent.h"
#include "tests/desk/orders/recurring/RecurringFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace quiv::test {
namespace {

using namespace desk::orders::recurring;
using desk::common::EditMode;

// Dialog texts are compared whole, so a change of wording in the form breaks these tests.
const QString kInUse = QStringLiteral("This RO Ref is already in use. Please select another!");
const QString kCannotDelete =
    QStringLiteral("Food Box orders exist for this batch of Recurring Orders. Cannot Delete!");

// Adds two shorthands over tblRO to the fixture. The tests count batches absolutely (4 after four
// new ones in the first test), so each of them relies on a database that starts without batches.
class Recurring : public RecurringDb
{
protected:
    // Folds a batch's header row into one string, so that one comparison covers the reference,
    // warehouse, both dates, creator and step flags. PostgreSQL prints the comparisons as t or f:
    // a first batch that ann has just made reads "1|t|t|t|ann|0|0|0". concat_ws leaves out NULLs,
    // so a column left NULL shortens the string and fails the comparison too.
    QString header(long roID)
    {
        return dataValue(QStringLiteral("SELECT concat_ws('|', RORef, WarehouseID = $2, "
                                        "EnteredDate = CURRENT_DATE, BatchDate = CURRENT_DATE, "
                                        "CreatedBy, FBOsDone, OrdersDone, ROCompleted) FROM "
                                        "tblRO WHERE ROID = $1"),
                         {roID, warehouse})
            .toString();
    }
    qint64 batches() { return count(QStringLiteral("SELECT count(*) FROM tblRO")); }
};

// Runs the three ways out of a new batch and checks after each that a row was stored, its
// reference follows the previous one and its lock is gone. A fourth batch is then saved without
// closing, to look at the state in between.
TEST_F(Recurring, ANewBatchClosedAtOnceIsStoredWithTheNextReference)
{
    // Save and Close, Delete of a batch not saved yet, and the window's close all store it.
    const struct
    {
        const char *how;
        int command; // -1: the window is closed
        // Closed means the command has finished the work itself. Close asks the caller to close
        // the window, which the loop does through Form_Unload, so in the Delete case the batch is
        // checked after that call.
        ROLogic::Outcome outcome;
    } cases[] = {
        {"save and close", desk::common::kSaveAndClose, ROLogic::Outcome::Closed},
        {"delete", desk::common::kDelete, ROLogic::Outcome::Close},
        {"close", -1, ROLogic::Outcome::Close},
    };
    // Counts the stored batches and doubles as the expected reference: the three cases give 1, 2
    // and 3, and the batch saved after the loop gets 4.
    int n = 0;
    for (const auto &c : cases) {
        auto f = opened(Variant(ROLogic::kNewVerb));
        EXPECT_EQ(f->header().chkCaptions[kLinesBox], QStringLiteral("Create ROs")) << c.how;
        EXPECT_TRUE(f->header().chkEnabled[kLinesBox]) << c.how;
        // The three steps follow one another: without lines there is nothing to make food-box or
        // agency orders from, so their boxes stay disabled.
        EXPECT_FALSE(f->header().chkEnabled[kFBOsBox] || f->header().chkEnabled[kOrdersBox])
            << c.how;
        // The reference is numbered by the system here. TypedReferencesAreTestedAndMayNotRepeat
        // covers the setting in which the user types it.
        EXPECT_FALSE(f->header().refEnabled) << c.how;
        if (c.command >= 0) {
            EXPECT_EQ(f->cmdAction_Click(c.command), c.outcome) << c.how;
        }
        if (c.outcome == ROLogic::Outcome::Close) {
            EXPECT_TRUE(f->Form_Unload()) << c.how;
        }
        ++n;
        // The form may be done with the batch by now, so its row is found by the highest key
        // instead of through the form.
        const long id = long(count(QStringLiteral("SELECT max(ROID) FROM tblRO")));
        EXPECT_EQ(header(id), QStringLiteral("%1|t|t|t|ann|0|0|0").arg(n)) << c.how;
        EXPECT_EQ(lockHolder(id), QString()) << c.how;
    }
    // None of the three ways asks or reports anything, not even Delete, whose question is for
    // stored batches.
    EXPECT_EQ(dialogs.texts(), QStringList());

    // Saved and still open: the batch is locked, "Create ROs" is offered, the grid has no ROs.
    auto f = opened(Variant(ROLogic::kNewVerb));
    ASSERT_TRUE(f->SaveRO());
    EXPECT_EQ(f->mode(), EditMode::Update);
    EXPECT_EQ(f->header().txtFields[kRORef], QStringLiteral("4"));
    EXPECT_EQ(lockHolder(f->roID()), QStringLiteral("ann"));
    EXPECT_EQ(f->header().chkCaptions[kLinesBox], QStringLiteral("Create ROs"));
    ROCrossTab &grid = f->crossTab();
    // Without lines the grid shows a placeholder of one column and one row, with none of the
    // agency and product columns.
    ASSERT_EQ(grid.columnCount(), 1);
    EXPECT_EQ(grid.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Orders"));
    EXPECT_EQ(grid.index(0, 0).data().toString(), QStringLiteral("NO ROs Yet"));
    EXPECT_EQ(batches(), 4);
}

// Lays out five lines as three agency rows by two product columns. The sixth pair has no line, and
// the test follows that gap through display, editing and saving.
TEST_F(Recurring, TheGridIsAgenciesByProducts)
{
    const long id = batch(QStringLiteral("12"));
    // Quantities count up along the products of each agency: A1 gets 1 and 2, A2 gets 3 and 4.
    lines(id, {a1, a2}, {p1, p2});
    line(id, a3, p1, 9); // A3 has no line of P2
    auto f = opened(Variant(id));
    ROCrossTab &g = f->crossTab();
    ASSERT_EQ(g.rowCount(), 3);
    // Three agency columns come first, then one column for each product: 3 + 2 = 5.
    ASSERT_EQ(g.columnCount(), 5);
    EXPECT_EQ(g.productCount(), 2);
    QStringList names;
    for (int c = 0; c < g.columnCount(); ++c)
        names << g.columnName(c);
    // Quantity columns are named after the product's key, not its reference; the reference and
    // name appear in the heading instead.
    EXPECT_EQ(names, (QStringList{QStringLiteral("AgencyRef"), QStringLiteral("AgencyName"),
                                  QStringLiteral("AgencyID"), QStringLiteral("Qty%1").arg(p1),
                                  QStringLiteral("Qty%1").arg(p2)}));
    EXPECT_EQ(g.headerData(3, Qt::Horizontal).toString(), QStringLiteral("P1\np1 name"));
    const int q2 = g.columnOfProduct(p2);
    // Row 1 is A2, whose P2 line is the fourth one made, hence 4.
    EXPECT_EQ(g.index(1, q2).data().toInt(), 4);
    // A3 has no line of P2. The cell reads 0 but can't be edited, because a quantity typed there
    // would have no line to go to; setQuantity refuses it as well, so the rule doesn't hang on the
    // view honouring the flags.
    EXPECT_EQ(g.index(2, q2).data().toInt(), 0);
    EXPECT_FALSE(g.flags(g.index(2, q2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(g.flags(g.index(0, ROCrossTab::kAgencyName)) & Qt::ItemIsEditable);
    EXPECT_TRUE(g.flags(g.index(0, q2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(f->setQuantity(2, q2, QStringLiteral("5")));
    EXPECT_EQ(f->header().txtFields[kRORef], QStringLiteral("12"));
    EXPECT_EQ(f->header().txtFields[kCreatedBy], QStringLiteral("zed"));
    EXPECT_EQ(f->header().dtpFields[kBatchDate], QDate(2025, 3, 5));
    EXPECT_FALSE(f->header().warehouseEnabled);

    // Step boxes as the stored state leaves them.
    EXPECT_TRUE(f->header().chkFields[kLinesBox]);
    EXPECT_EQ(f->header().chkCaptions[kLinesBox], QStringLiteral("ROs Created"));
    EXPECT_FALSE(f->header().chkEnabled[kLinesBox]);
    EXPECT_TRUE(f->header().chkEnabled[kFBOsBox]);
    EXPECT_FALSE(f->header().chkEnabled[kOrdersBox]);

    // A save with nothing typed must leave the lines alone. Above all the empty A3/P2 cell must
    // not turn into a stored line of 0: the count stays 5, not 6.
    const QStringList before = quantities(id);
    ASSERT_TRUE(f->SaveRO());
    EXPECT_EQ(quantities(id), before);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRODet")), 5);
}

// Follows a typed quantity from the cell to the table. It is checked on entry, kept in the grid,
// dropped by UnDo and written by SaveRO.
TEST_F(Recurring, TypedQuantitiesReachTheLinesOnlyOnSave)
{
    const long id = batch(QStringLiteral("12"));
    lines(id, {a1, a2}, {p1, p2});
    auto f = opened(Variant(id));
    const int q1 = f->crossTab().columnOfProduct(p1);
    // A quantity is a whole number from 0 up that fits the integer type. Signs, fractions,
    // exponents, trailing letters and blanks are refused, and 99999999999 is beyond 32 bits. A
    // refused entry leaves the old 1 in the cell and doesn't mark the form as changed.
    for (const char *refused : {"-2", "abc", "2.5", "", " ", "1e3", "12abc", "99999999999"}) {
        EXPECT_FALSE(f->setQuantity(0, q1, QLatin1String(refused))) << refused;
        EXPECT_EQ(f->crossTab().quantity(0, q1), 1) << refused;
    }
    EXPECT_FALSE(f->isChanged());
    // Spaces around a number are accepted, unlike a blank entry.
    EXPECT_TRUE(f->setQuantity(0, q1, QStringLiteral(" 70 ")));
    EXPECT_TRUE(f->isChanged());
    // The grid now holds 70 while the table still has 1; typing alone writes nothing.
    EXPECT_EQ(quantities(id).first(), QStringLiteral("A1/P1=1"));

    // UnDo drops what was typed.
    f->cmdAction_Click(desk::common::kUnDo);
    EXPECT_EQ(f->crossTab().quantity(0, q1), 1);
    EXPECT_FALSE(f->isChanged());

    // A save writes the changed cells in one statement, however many there are.
    PgConnection &c = data->connection();
    f->setQuantity(0, q1, QStringLiteral("7"));
    // The counter is read after the typing and just before the save, so the difference is what
    // SaveRO itself sends. One changed cell sets the measure, and three changed cells must then
    // cost the same number of statements. A write for each cell would send two more.
    qint64 sent = c.statementCount();
    ASSERT_TRUE(f->SaveRO());
    const qint64 oneCell = c.statementCount() - sent;
    f->setQuantity(1, q1, QStringLiteral("8"));
    // Zero is a valid quantity: the line stays and is stored as 0. Columns follow the products, so
    // q1 + 1 is P2.
    f->setQuantity(1, q1 + 1, QStringLiteral("0"));
    f->setQuantity(0, q1 + 1, QStringLiteral("6"));
    sent = c.statementCount();
    ASSERT_TRUE(f->SaveRO());
    EXPECT_EQ(c.statementCount() - sent, oneCell);
    EXPECT_EQ(quantities(id), (QStringList{QStringLiteral("A1/P1=7"), QStringLiteral("A1/P2=6"),
                                           QStringLiteral("A2/P1=8"), QStringLiteral("A2/P2=0")}));
    // After a save the cells count as unchanged, so the next save doesn't write them again.
    EXPECT_TRUE(f->crossTab().changedCells().isEmpty());
}

// A quantity is fixed when two things hold together: the batch contains a product of the food-box
// category and its food-box step is done. Either one alone leaves the cells open, as the first and
// third cases show.
TEST_F(Recurring, QuantitiesOfAFoodBoxBatchAreFixedOnceItsOrdersExist)
{
    const struct
    {
        const char *what;
        bool foodBox;
        bool fbosDone;
        bool accepted;
    } cases[] = {
        {"food box, no orders yet", true, false, true},
        {"food box, orders made", true, true, false},
        {"no food box, step done", false, true, true},
    };
    for (const auto &c : cases) {
        const long id = batch(QString::fromLatin1(c.what),
                              c.fbosDone ? QStringLiteral("FBOsDone = 1") : QString());
        // P1 comes first and gets 3, the value a refused entry must leave; the second product gets
        // 4. The entry is tried on P1, a dry product, so the rule closes the whole batch and not
        // just its food-box lines.
        lines(id, {a1}, {p1, c.foodBox ? box : p2}, 3);
        auto f = opened(Variant(id));
        dialogs.clear();
        EXPECT_EQ(f->FindFoodBoxRO(id), c.foodBox) << c.what;
        const int q1 = f->crossTab().columnOfProduct(p1);
        EXPECT_EQ(f->setQuantity(0, q1, QStringLiteral("11")), c.accepted) << c.what;
        EXPECT_EQ(f->crossTab().quantity(0, q1), c.accepted ? 11 : 3) << c.what;
        // The refusal is silent: the entry isn't taken and no message appears.
        EXPECT_EQ(dialogs.texts(), QStringList()) << c.what;
        EXPECT_TRUE(f->Form_Unload());
    }

    // Food-box orders made at another workstation meanwhile: the typed quantities are refused.
    const long id = batch(QStringLiteral("late"));
    lines(id, {a1}, {box}, 3);
    auto f = opened(Variant(id));
    f->setQuantity(0, ROCrossTab::kFirstQuantity, QStringLiteral("4"));
    // Sets the flag behind the open form, which loaded the batch while the step was not done.
    // SaveRO therefore has to look at the stored flag, not at the one it loaded; the line keeps
    // its 3.
    exec(QStringLiteral("UPDATE tblRO SET FBOsDone = 1 WHERE ROID = $1"), {id});
    EXPECT_FALSE(f->SaveRO());
    EXPECT_EQ(quantities(id), QStringList{QStringLiteral("A1/BOX=3")});
}

// The food-box and agency-order flags can go up but not down through a save, while the completed
// flag goes both ways.
TEST_F(Recurring, ASaveStoresTheHeaderAndNeverLowersAStepFlag)
{
    const long id = batch(QStringLiteral("12"), QStringLiteral("FBOsDone = 1, OrdersDone = 1"));
    lines(id, {a1}, {p1});
    auto f = opened(Variant(id));
    EXPECT_TRUE(f->header().chkFields[kFBOsBox] && f->header().chkFields[kOrdersBox]);
    EXPECT_EQ(f->header().chkCaptions[kFBOsBox], QStringLiteral("Food Box Orders Created"));
    EXPECT_EQ(f->header().chkCaptions[kOrdersBox], QStringLiteral("Agency Orders Created"));
    EXPECT_FALSE(f->header().chkEnabled[kFBOsBox] || f->header().chkEnabled[kOrdersBox]);
    EXPECT_TRUE(f->header().chkEnabled[kCompletedBox]);
    // These two boxes are disabled, so the clicks go straight to the logic. They imitate a form
    // whose boxes disagree with the table; the save must still leave both flags at 1.
    f->chkFields_Click(kFBOsBox, false);
    f->chkFields_Click(kOrdersBox, false);
    f->chkFields_Click(kCompletedBox, true);
    // The apostrophe checks that the name reaches the table unharmed rather than ending an SQL
    // string early.
    f->txtFields_Change(kCreatedBy, QStringLiteral("Ann O'Neil"));
    f->dtpFields_Change(kBatchDate, QDate(2025, 4, 1));
    ASSERT_TRUE(f->SaveRO());
    EXPECT_EQ(dataValue(QStringLiteral("SELECT concat_ws('|', FBOsDone, OrdersDone, ROCompleted, "
                                       "CreatedBy, BatchDate::date, WarehouseID = $2) FROM tblRO "
                                       "WHERE ROID = $1"),
                        {id, warehouse})
                  .toString(),
              QStringLiteral("1|1|1|Ann O'Neil|2025-04-01|t"));
    f->chkFields_Click(kCompletedBox, false);
    ASSERT_TRUE(f->SaveRO());
    EXPECT_EQ(count(QStringLiteral("SELECT ROCompleted FROM tblRO WHERE ROID = $1"), {id}), 0);

    // A batch without lines saves its header too.
    const long empty = batch(QStringLiteral("13"));
    auto g = opened(Variant(empty));
    g->dtpFields_Change(kBatchDate, QDate(2025, 5, 2));
    ASSERT_TRUE(g->SaveRO());
    EXPECT_EQ(dataValue(QStringLiteral("SELECT BatchDate::date::text FROM tblRO WHERE ROID = $1"),
                        {empty})
                  .toString(),
              QStringLiteral("2025-05-02"));
}

// Goes through the life of a lock: taken on opening, refused to others, passed on when the form
// moves to another batch, checked on saving and given back on closing.
TEST_F(Recurring, TheRecordLockGuardsTheBatch)
{
    const long a = batch(QStringLiteral("12"));
    const long b = batch(QStringLiteral("13"));
    auto f = opened(Variant(a));
    EXPECT_EQ(lockHolder(a), QStringLiteral("ann"));
    const struct
    {
        const char *user;
        long batch;
        const char *message;
    } refusals[] = {
        {"bob", a, "Record locked by ann."},
        {"cal", b, "You do not have permission to access this function!"},
    };
    for (const auto &r : refusals) {
        dialogs.clear();
        // Uses roForm instead of opened, because opened reports a refusal as a test failure.
        auto other = roForm(QLatin1String(r.user));
        EXPECT_FALSE(other->open(Variant(r.batch))) << r.message;
        EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(r.message)});
    }
    // A refused opening must not leave a lock behind, or the batch would be closed to those who
    // may edit it.
    EXPECT_EQ(lockHolder(b), QString());

    // The next batch shown gives back the lock of the one before.
    ASSERT_TRUE(f->open(Variant(b)));
    EXPECT_EQ(lockHolder(a), QString());
    EXPECT_EQ(lockHolder(b), QStringLiteral("ann"));

    // A save checks that the lock is still the user's.
    exec(QStringLiteral("UPDATE tblRecordLocks SET UserName = 'bob'"));
    dialogs.clear();
    f->txtFields_Change(kCreatedBy, QStringLiteral("changed"));
    EXPECT_FALSE(f->SaveRO());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by bob.")});
    EXPECT_EQ(dataValue(QStringLiteral("SELECT CreatedBy FROM tblRO WHERE ROID = $1"), {b})
                  .toString(),
              QStringLiteral("zed"));
    // With no lock row at all, unlike one held by bob, Save and Close goes through, and no lock is
    // left afterwards.
    exec(QStringLiteral("DELETE FROM tblRecordLocks"));
    EXPECT_EQ(f->cmdAction_Click(desk::common::kSaveAndClose), ROLogic::Outcome::Closed);
    EXPECT_EQ(lockHolder(b), QString());
}

// Saves two batches at the same moment over two connections. Every quantity tells whose it is, so
// a row written to the wrong batch shows in the sums.
TEST_F(Recurring, TwoUsersEditingTwoBatchesAtOnceKeepTheirOwnQuantities)
{
    const long batches[2] = {batch(QStringLiteral("12")), batch(QStringLiteral("13"))};
    for (long id : batches)
        lines(id, {a1, a2, a3}, {p1, p2});
    // The forms hold plain pointers to the servers and dialogs. Locals are destroyed in reverse
    // order, so declaring the forms last lets them go first.
    ScriptedDialogs answers[2];
    std::unique_ptr<clsDataServer> servers[2];
    std::unique_ptr<ROLogic> forms[2];
    const char *users[2] = {"ann", "bob"};
    for (int i = 0; i < 2; ++i) {
        servers[i] = std::make_unique<clsDataServer>();
        servers[i]->setDialogs(&answers[i]);
        servers[i]->Set_SysID(1);
        ASSERT_TRUE(servers[i]->OpenCon_Data());
        ROLogic::Services s = roServices(QLatin1String(users[i]));
        // Each form gets a connection and a dialog queue of its own, since the two threads must
        // not share the fixture's.
        s.common.data = servers[i].get();
        s.common.dialogs = &answers[i];
        s.common.pointer = nullptr;
        forms[i] = std::make_unique<ROLogic>(s);
        forms[i]->Form_Load();
        ASSERT_TRUE(forms[i]->open(Variant(batches[i])));
        ROCrossTab &g = forms[i]->crossTab();
        for (int r = 0; r < g.rowCount(); ++r)
            for (int c = ROCrossTab::kFirstQuantity; c < g.columnCount(); ++c)
                ASSERT_TRUE(forms[i]->setQuantity(r, c, QString::number(100 * (i + 1) + r)));
    }
    std::atomic<int> ready{0};
    bool saved[2] = {false, false};
    std::thread clerks[2];
    for (int i = 0; i < 2; ++i)
        clerks[i] = std::thread([&, i] {
            ++ready;
            // Each thread waits until the other has started, so that the two saves overlap instead
            // of running one after the other.
            while (ready < 2) {}
            // Results are kept for the main thread to check after the joins. Each thread writes
            // its own element, so the array needs no lock.
            saved[i] = forms[i]->SaveRO();
        });
    for (std::thread &t : clerks)
        t.join();
    ASSERT_TRUE(saved[0] && saved[1]);
    for (int i = 0; i < 2; ++i) {
        const int base = 100 * (i + 1);
        EXPECT_EQ(count(QStringLiteral("SELECT sum(OrderQuantity) FROM tblRODet WHERE ROID = $1"),
                        {batches[i]}),
                  2 * (3 * base + 3))
            << i;
    }
}

// What blocks a Delete is food-box orders that exist, not the step flag. Batches 12 and 13 both
// have FBOsDone = 1, yet 13 can be deleted once the user agrees.
TEST_F(Recurring, DeleteRemovesHeaderAndLinesUnlessFoodBoxOrdersExist)
{
    // 12 made a food-box order; 13 has no food-box product, so its food-box step is done
    // without any; 14 has not come that far.
    const long made = batch(QStringLiteral("12"), QStringLiteral("FBOsDone = 1"));
    const long done = batch(QStringLiteral("13"), QStringLiteral("FBOsDone = 1"));
    const long open = batch(QStringLiteral("14"));
    for (long id : {made, done, open})
        lines(id, {a1, a2}, {p1});
    // Food-box orders are tied to a batch by their reference, "RO", the batch's reference and a
    // hyphen. RO12-01 blocks batch 12 even though it is completed; RO123-01 blocks neither 13 nor
    // 14.
    exec(QStringLiteral("INSERT INTO tblFBO (FBOrderRef, Status) VALUES ('RO12-01', "
                        "'6-Completed'), ('RO123-01', '2-Built')"));
    const QString question =
        QStringLiteral("Are you sure you want to delete this batch of recurring orders?");
    const struct
    {
        const char *what;
        long batch;
        QString message;
    } refusals[] = {
        {"food-box orders made", made, kCannotDelete},
        {"food-box step done without orders, not confirmed", done, question},
        {"not confirmed", open, question},
    };
    for (const auto &r : refusals) {
        dialogs.clear();
        auto f = opened(Variant(r.batch));
        EXPECT_EQ(f->cmdAction_Click(desk::common::kDelete), ROLogic::Outcome::Stay) << r.what;
        EXPECT_EQ(dialogs.texts(), QStringList{r.message}) << r.what;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRODet WHERE ROID = $1"),
                        {r.batch}),
                  2)
            << r.what;
        EXPECT_TRUE(f->Form_Unload()) << r.what;
    }

    // Food-box orders made at another workstation after the opening: refused under the row lock.
    auto late = opened(Variant(open));
    exec(QStringLiteral("INSERT INTO tblFBO (FBOrderRef, Status) VALUES ('RO14-01', '2-Built')"));
    dialogs.clear();
    dialogs.queueYes();
    EXPECT_EQ(late->cmdAction_Click(desk::common::kDelete), ROLogic::Outcome::Stay);
    EXPECT_EQ(dialogs.texts().last(), kCannotDelete);
    EXPECT_TRUE(late->Form_Unload());
    // Removes the order again, since the next loop expects to delete batch 14.
    exec(QStringLiteral("DELETE FROM tblFBO WHERE FBOrderRef = 'RO14-01'"));

    for (long id : {open, done}) {
        auto f = opened(Variant(id));
        dialogs.queueYes();
        EXPECT_EQ(f->cmdAction_Click(desk::common::kDelete), ROLogic::Outcome::Closed);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRO WHERE ROID = $1"), {id}), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRODet WHERE ROID = $1"), {id}), 0);
        EXPECT_EQ(lockHolder(id), QString());
        // Closing the window afterwards writes nothing back.
        EXPECT_TRUE(f->Form_Unload());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRODet WHERE ROID = $1"), {made}), 2);
    // Batch 12 alone is left, which also shows that closing the windows stored neither deleted
    // batch again.
    EXPECT_EQ(batches(), 1);
}

// Copies one finished batch twice, without and with quantities, then makes a copy fail and finally
// copies a batch that has no lines.
TEST_F(Recurring, CopyROMakesANewBatchWithOrWithoutQuantities)
{
    const long source = batch(QStringLiteral("12"), QStringLiteral("FBOsDone = 1, OrdersDone = 1"));
    lines(source, {a1, a2}, {p1, p2}, 5);
    const long order = rows.order(a1, warehouse);
    exec(QStringLiteral("UPDATE tblRODet SET OrderID = $1"), {order});
    // The food bank row holds the last reference given out, so the two copies get 41 and 42.
    exec(QStringLiteral("UPDATE tblFoodBank SET RORef = 40"));
    for (const bool withQuantities : {false, true}) {
        dialogs.clear();
        auto f = opened(Variant(source));
        // Answers are used in the order of the questions: first whether to copy at all, then
        // whether to take the quantities along.
        dialogs.queueYes();
        dialogs.queueAnswer(withQuantities ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        EXPECT_EQ(f->cmdAction_Click(kCopyRO), ROLogic::Outcome::Stay);
        const QString ref = withQuantities ? QStringLiteral("42") : QStringLiteral("41");
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{
                      QStringLiteral("Do you want to copy this Recurring Order to a new one?"),
                      QStringLiteral("Do you want to copy the Quantities?"),
                      QStringLiteral("Recurring Order created. The new RO Reference is ") + ref}));
        const long copy =
            long(count(QStringLiteral("SELECT ROID FROM tblRO WHERE RORef = $1"), {ref}));
        ASSERT_NE(copy, 0);
        // The copy starts afresh: today's dates, ann as its creator and all flags at 0, although
        // the source has two steps done.
        EXPECT_EQ(header(copy), ref + QStringLiteral("|t|t|t|ann|0|0|0"));
        // Without quantities the copy still gets a line for each agency and product, set to 0, so
        // the grid can be filled in. With them it repeats the source's 5 to 8.
        EXPECT_EQ(quantities(copy),
                  withQuantities ? quantities(source)
                                 : (QStringList{QStringLiteral("A1/P1=0"),
                                                QStringLiteral("A1/P2=0"),
                                                QStringLiteral("A2/P1=0"),
                                                QStringLiteral("A2/P2=0")}));
        // count(OrderID) skips NULLs, so 0 means that no copied line points to the order made from
        // the source.
        EXPECT_EQ(count(QStringLiteral("SELECT count(OrderID) FROM tblRODet WHERE ROID = $1"),
                        {copy}),
                  0);
        // The form stays on the source batch.
        EXPECT_EQ(f->roID(), source);
        EXPECT_TRUE(f->Form_Unload());
    }

    // A failure part way leaves no new batch and takes no reference.
    exec(QStringLiteral("CREATE FUNCTION refuse_line() RETURNS trigger LANGUAGE plpgsql AS $$ "
                        "BEGIN IF NEW.AgencyID = %1 THEN RAISE EXCEPTION 'disk full'; END IF; "
                        "RETURN NEW; END $$; CREATE TRIGGER refuse BEFORE INSERT ON tblRODet "
                        "FOR EACH ROW EXECUTE FUNCTION refuse_line()")
             .arg(a2));
    dialogs.clear();
    EXPECT_FALSE(CopyRO(roServices().common, QStringLiteral("12"), true));
    EXPECT_TRUE(dialogs.texts().value(0).contains(QLatin1String("disk full")));
    // The source and the two good copies remain. The counter is still 42, so the reference was
    // rolled back with the rest and the next copy gets 43.
    EXPECT_EQ(batches(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT RORef FROM tblFoodBank")), 42);

    // A batch without lines copies to a header alone.
    exec(QStringLiteral("DROP TRIGGER refuse ON tblRODet"));
    batch(QStringLiteral("20"));
    EXPECT_TRUE(CopyRO(roServices().common, QStringLiteral("20"), false));
    auto g = opened(Variant(count(QStringLiteral("SELECT ROID FROM tblRO WHERE RORef = '43'"))));
    EXPECT_EQ(g->header().chkCaptions[kLinesBox], QStringLiteral("Create ROs"));
    EXPECT_FALSE(g->crossTab().isBuilt());
}

// Covers references typed by hand: blank and repeated ones keep the window open, and one with an
// apostrophe is carried through saving, printing and the report itself.
TEST_F(Recurring, TypedReferencesAreTestedAndMayNotRepeat)
{
    // With "NoRef" the reference is typed: such a batch can be saved and its window closed.
    exec(QStringLiteral("UPDATE tblFoodBank SET RORef = -1"));
    batch(QStringLiteral("12"));
    auto f = opened(Variant(ROLogic::kNewVerb));
    EXPECT_TRUE(f->header().refEnabled);
    const struct
    {
        const char *typed;
        QString message;
    } refusals[] = {
        {"", QStringLiteral("Please enter an RO Ref!")},
        {"12", kInUse},
        {" 12 ", kInUse},
    };
    for (const auto &r : refusals) {
        dialogs.clear();
        f->txtFields_Change(kRORef, QLatin1String(r.typed));
        // A false result keeps the window open with the typed text, and the focus goes back to the
        // reference box. Nothing is stored: the one batch counted is the one made above.
        EXPECT_FALSE(f->Form_Unload()) << r.typed;
        EXPECT_EQ(dialogs.texts(), QStringList{r.message}) << r.typed;
        EXPECT_EQ(f->header().focusRequest, QStringLiteral("txtFields(1)")) << r.typed;
        EXPECT_EQ(batches(), 1) << r.typed;
    }
    f->txtFields_Change(kRORef, QStringLiteral("O'12"));
    EXPECT_TRUE(f->SaveRO());
    // Once the batch is stored its reference can't be edited any more.
    EXPECT_FALSE(f->header().refEnabled);

    // Hard Copy stores what the grid shows and prints the batch by its reference: a quantity
    // typed a moment before is on the copy, not a 0.
    lines(f->roID(), {a1}, {p1}, 4);
    // The line was added behind the form's back; UnDo reloads the batch, so the grid has a cell to
    // type the 99 into.
    f->cmdAction_Click(desk::common::kUnDo);
    f->setQuantity(0, ROCrossTab::kFirstQuantity, QStringLiteral("99"));
    f->cmdAction_Click(desk::common::kHardCopy);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT OrderQuantity FROM tblRODet WHERE ROID = $1"),
                        {f->roID()})
                  .toLong(),
              99);
    // The apostrophe is doubled inside the formula's quotes; otherwise the text would end after
    // the O.
    const QString formula = QStringLiteral("{tblRO.RORef} = 'O''12'");
    EXPECT_EQ(printed, QStringList{QStringLiteral("rptROAgencyProd-XRef.rpt|") + formula});
    QTemporaryDir dir;
    reports::ReportComponent report;
    // Runs the real report with the same file and formula the form asked for, so the test shows
    // that the formula finds the batch, not just that its text is as expected. The CSV must
    // contain the product's name and the 99 typed a moment ago.
    report.connection = db.dataConnect();
    report.reportsFolder = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
    report.reportFile = QStringLiteral("rptROAgencyProd-XRef.rpt");
    report.outputMode = QStringLiteral("Export");
    report.exportFile = dir.path() + QStringLiteral("/ro.csv");
    report.selectionFormula = formula;
    report.run();
    QFile csv(report.exportFile);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains(QLatin1String("p1 name"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("99"))) << text.toStdString();
    EXPECT_TRUE(f->Form_Unload());

    // The index refuses a reference written twice, whoever writes it.
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO tblRO (RORef) VALUES ('o''12')")),
                 DataServerError);

    // Hard Copy and UnDo have nothing to do for a batch not saved yet.
    auto g = opened(Variant(ROLogic::kNewVerb));
    EXPECT_FALSE(g->commandAvailable(desk::common::kHardCopy)
                 || g->commandAvailable(desk::common::kUnDo));
    // Copy RO stays on offer even for a batch that isn't stored yet.
    EXPECT_TRUE(g->commandAvailable(kCopyRO));
}

} // namespace
} // namespace quiv::test
