/*
 * Drives the receipt line form's logic without a window and compares its answers with what the
 * tables then hold. Tests feed it the events a user would cause, a change of a box and then
 * leaving it, and afterwards save, delete or close. Answers to questions are queued before the
 * call that asks them, and the messages are read back from the same dialogs object. An open line
 * holds a lock on the product's stock in the warehouse, so a test closes one form before opening
 * another on the same product, or uses a fresh product. Refusals are checked twice, by their
 * message and by rows that stayed as they were.
 */
#include "desk/common/Numbers.h"
#include "desk/receiving/line/LogDetFields.h"
#include "tests/desk/common/HeardChanges.h"
#include "tests/desk/receiving/line/LogDetFixture.h"
#include "tests/fixtures/TypedNumbers.h"

namespace quiv::test {
namespace {

using desk::receiving::LogDetLogic;
using desk::receiving::logdet::kQuantityReceived;

// A new line of a product with the received quantity typed as the user does it.
std::unique_ptr<LogDetLogic> typed(std::unique_ptr<LogDetLogic> f, const QString &product,
                                   const QString &quantity)
{
    // The product goes first, because its unit weight is needed when leaving the quantity box
    // works out the weight. The change only hands over the text; the lost focus does the
    // calculation.
    f->cmbFields0_LostFocus(product);
    f->txtFields_Change(12, quantity);
    f->txtFields_LostFocus(12);
    return f;
}

// Covers the lock's whole life: taken by the opening, refused to a second user, given back on
// closing, and never left behind by an opening that fails.
TEST_F(LogDetDb, OpeningTakesTheLineLockAndRefusesOthersAndInactiveWarehouses)
{
    const long log = receipt(QStringLiteral("R1"));
    receivedLine(log, p1, 10);
    auto ann = opened(log, p1);
    // By the product's stock in the warehouse, which order entry checks.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblRecordLocks WHERE TableName = 'tblLogDet' AND "
                    "KeyField1 = $1 AND UserName = 'ann'",
                    {QStringLiteral("%1:%2:%3").arg(warehouse).arg(p1).arg(category)}),
              1);
    EXPECT_EQ(ann->line().txtFields[12], QStringLiteral("10"));
    EXPECT_EQ(ann->look().Label1[18], QStringLiteral("Qty Received"));

    // Asks for the very line ann holds, so the lock is the only thing that can refuse it.
    auto bob = form(QStringLiteral("bob"));
    EXPECT_FALSE(
        bob->Pop_frmForm({Variant(qint64(log)), Variant(qint64(p1)), Variant(qint64(category))}));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Record locked by ann.")));

    // Closing gives the lock back.
    EXPECT_TRUE(ann->Form_Unload());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblRecordLocks"), 0);

    db.data_db().execute(QStringLiteral("UPDATE tblWarehouse SET Inactive = 1"));
    // The refusal shown to bob is still listed and would spoil the exact comparison of the
    // messages below.
    dialogs.clear();
    // The warehouse check must hold for a line on file and for a new one, which is opened with a
    // text in place of the product's key.
    for (const Variant &product : {Variant(qint64(p1)), Variant(QStringLiteral("NewLogDet"))}) {
        auto f = form();
        EXPECT_FALSE(f->Pop_frmForm({Variant(qint64(log)), product, Variant(qint64(category))}));
    }
    // A list of two equal texts: one message for each of the two openings and nothing besides.
    EXPECT_EQ(dialogs.texts(), QStringList(2, QStringLiteral("This warehouse is inactive!")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblRecordLocks"), 0);
}

// Closing a changed line asks to save: Yes saves and No drops the edits, and either gives the
// line's lock back, so another workstation opens the line; Cancel keeps the form and its lock.
TEST_F(LogDetDb, ClosingAChangedLineGivesItsLockBackUnlessCancelled)
{
    const long log = receipt(QStringLiteral("R1"));
    receivedLine(log, p1, 10);
    struct Case
    {
        Dialogs::Answer answer;
        bool closes;
        int typed;   // the received quantity typed
        long stored; // and the one on file afterwards
    };
    // The order of the rows matters, as they share one line: No leaves the 10, Yes writes 12, and
    // so Cancel must still find 12 rather than 10.
    const Case cases[] = {
        {Dialogs::Answer::No, true, 11, 10},
        {Dialogs::Answer::Yes, true, 12, 12},
        {Dialogs::Answer::Cancel, false, 13, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        dialogs.clear();
        auto ann = opened(log, p1);
        ann->txtFields_Change(12, QString::number(c.typed));
        ann->txtFields_LostFocus(12);
        // Queued before the unload because the question is asked inside that call.
        dialogs.queueAnswer(c.answer);
        EXPECT_EQ(ann->Form_Unload(), c.closes);
        // value(0) gives an empty text when no question came, so the comparison fails instead of
        // reading past the end of the list.
        EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Do you want to save changes?"));
        EXPECT_EQ(count("SELECT QuantityReceived FROM tblLogDet WHERE LogID = $1", {qint64(log)}),
                  c.stored);
        // After Cancel exactly one lock remains, the one ann still holds.
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblRecordLocks"), c.closes ? 0 : 1);
        auto bob = form(QStringLiteral("bob"));
        // Bob's opening succeeds in just the cases where ann's form closed, which shows the lock's
        // effect and not only its row.
        EXPECT_EQ(bob->Pop_frmForm({Variant(qint64(log)), Variant(qint64(p1)),
                                    Variant(qint64(category))}),
                  c.closes);
        // Bob has to close again, or his own lock would refuse ann in the next round.
        if (c.closes)
            EXPECT_TRUE(bob->Form_Unload());
        else
            EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Record locked by ann.")));
        if (!c.closes) {
            // The edits go first because no further answer is queued for the save question that
            // closing a changed line asks.
            ann->dropEdits();
            EXPECT_TRUE(ann->Form_Unload());
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblRecordLocks"), 0);
}

// Follows the figures the form derives while the user types, then checks when a unit weight
// changed on the line reaches the product.
TEST_F(LogDetDb, FieldEventsWorkOutWeightAndValuePerPound)
{
    const long log = receipt(QStringLiteral("R1"));
    auto f = typed(opened(log), QStringLiteral("P1"), QStringLiteral("12"));
    // Leaving the product box fills in the name and the unit weight, the latter with three
    // decimals.
    EXPECT_EQ(f->line().txtFields[3], QStringLiteral("P1"));
    EXPECT_EQ(f->line().txtFields[21], QStringLiteral("1.500"));
    // 12 units at 1.5 each weigh 18.
    EXPECT_EQ(f->line().txtFields[18], QStringLiteral("18"));

    const long p2 = product(QStringLiteral("P2"), 2.5);
    auto g =
        typed(opened(receipt(QStringLiteral("R2"))), QStringLiteral("P2"), QStringLiteral("4"));
    // Makes sure the typed reference found P2 before its unit weight is relied on below.
    ASSERT_EQ(g->line().cmbFields[0].toLong(), p2);
    g->txtFields_Change(5, QStringLiteral("10"));
    g->txtFields_LostFocus(5);
    // A value of 10 for a unit weighing 2.5 is 4.00 a pound. The quantity of 4 plays no part,
    // since it would multiply value and weight alike.
    EXPECT_EQ(g->line().txtFields[19], QStringLiteral("4.00"));
    // Leaving the box also rewrites the typed 10 with four decimals.
    EXPECT_EQ(g->line().txtFields[5], QStringLiteral("10.0000"));

    // A unit weight changed on the line goes into the product with the save.
    const long log3 = receipt(QStringLiteral("R3"));
    receivedLine(log3, p1, 10);
    auto h = opened(log3, p1);
    // The weight can only be tried as a user's edit if the box is open for typing on this line.
    ASSERT_TRUE(h->look().txtEnabled[21]);
    auto weight = [&] {
        return dataValue("SELECT UnitWeight FROM tblProduct WHERE ProductID = $1", {qint64(p1)})
            .toDouble();
    };
    // The box is not left before the save, so the save itself has to take up the changed text.
    h->txtFields_Change(21, QStringLiteral("1.3"));
    ASSERT_TRUE(h->Save_frmLogDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(weight(), 1.3);
    // The tag keeps the weight the line now carries, and the next save compares the box against
    // it.
    EXPECT_EQ(h->line().txtTag[21], QStringLiteral("1.3"));
    // 1.3004 shows as the weight already carried: nothing more is changed.
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET UnitWeight = 1.7"));
    h->txtFields_Change(21, QStringLiteral("1.3004"));
    ASSERT_TRUE(h->Save_frmLogDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // At three decimals 1.3004 is 1.300, the same as the tag, so the product is not written. The
    // 1.7 put there behind the form's back proves it; a write would have replaced it.
    EXPECT_DOUBLE_EQ(weight(), 1.7);
}

// Takes one new line through its first save and then shrinks an existing one, first by more than
// is free and then by exactly what is free.
TEST_F(LogDetDb, NewReceiptLineIsPlacedAndQuantityChangesGoThroughTheStock)
{
    const long log = receipt(QStringLiteral("R1"));
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET QtyPerPallet = 10"));
    auto f = typed(opened(log), QStringLiteral("P1"), QStringLiteral("40"));
    ASSERT_TRUE(f->Save_frmLogDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The first save turns the form from adding to updating, so saving again changes this line
    // instead of inserting a second.
    EXPECT_EQ(f->mode(), desk::common::EditMode::Update);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogDetDet WHERE LogID = $1 AND Quantity = 40 AND "
                    "LocationID = $2",
                    {qint64(log), qint64(location)}),
              1);
    // Together with the count before it: one placement holds all 40 at the default location, and
    // there is no other.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogDetDet WHERE LogID = $1", {qint64(log)}), 1);
    // The first placing of a new line is not an adjustment; only later changes are journalled.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogAdjust"), 0);
    // Nothing was typed as requested, so the received quantity is written there too.
    EXPECT_EQ(count("SELECT QuantityRequested FROM tblLogDet WHERE LogID = $1", {qint64(log)}), 40);
    // 40 units at 10 to a pallet make 4 pallets.
    EXPECT_EQ(count("SELECT Pallets FROM tblLogDet WHERE LogID = $1", {qint64(log)}), 4);
    EXPECT_EQ(f->line().txtFields[10], QStringLiteral("4"));
    // The new line's lock is taken by its first save.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblRecordLocks WHERE KeyField1 = $1",
                    {QStringLiteral("%1:%2:%3").arg(warehouse).arg(p1).arg(category)}),
              1);

    // The lock names the product's stock in the warehouse: another receipt's line of it waits
    // until this one is closed.
    EXPECT_TRUE(f->Form_Unload());

    // 100 received, 70 of them on an order: 30 may go.
    const long log2 = receipt(QStringLiteral("R2"));
    receivedLine(log2, p1, 100, 70);
    auto g = opened(log2, p1);
    // Going from 100 to 65 would take 35 away, 5 more than the free 30.
    g->txtFields_Change(12, QStringLiteral("65"));
    g->txtFields_LostFocus(12);
    EXPECT_FALSE(g->Save_frmLogDet());
    EXPECT_TRUE(dialogs.wasShown(
        QStringLiteral("There is not enough available inventory to make this change!")));
    // The refused save also puts the box back to the quantity on file.
    EXPECT_EQ(g->line().txtFields[12], QStringLiteral("100"));
    EXPECT_EQ(count("SELECT QuantityReceived FROM tblLogDet WHERE LogID = $1", {qint64(log2)}),
              100);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogDetAudit"), 0);

    // Takes exactly the 30 that are free, the largest cut the check lets through.
    g->txtFields_Change(12, QStringLiteral("70"));
    g->txtFields_LostFocus(12);
    ASSERT_TRUE(g->Save_frmLogDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // One query reads both the number of journal rows and their values. With a count of 1, the SUM
    // and the MINs are simply that row's own columns.
    const Recordset adj = db.data_db().query(
        QStringLiteral(
            "SELECT SUM(AdjQty), MIN(AdjReasonID), MIN(Comments), COUNT(*) FROM tblLogAdjust "
            "WHERE LogID = $1"),
        {qint64(log2)});
    EXPECT_EQ(adj.Fields(3).toLong(), 1);
    EXPECT_EQ(adj.Fields(0).toLong(), -30);
    // The reason is compared as text because the column also holds words, such as the one debit
    // memos use.
    EXPECT_EQ(adj.Fields(1).toString(), QStringLiteral("99"));
    EXPECT_EQ(adj.Fields(2).toString(), QStringLiteral("Changed Qty Recvd"));
    EXPECT_EQ(count("SELECT QuantityReceived FROM tblLogDet WHERE LogID = $1", {qint64(log2)}), 70);
    // The placements must have shrunk with the line; 70 is just what the order holds.
    EXPECT_EQ(rows.units(QStringLiteral("LogID = %1").arg(log2)), 70);
    // The audit row carries the quantity from before the change, not the 70 just saved.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogDetAudit WHERE LogID = $1 AND "
                    "QuantityReceived = 100",
                    {qint64(log2)}),
              1);
}

// The audit row of a changed line keeps the line as it was opened, each value in its column.
TEST_F(LogDetDb, TheAuditRowKeepsTheLineAsItWasOpened)
{
    const long log = receipt(QStringLiteral("R3"));
    receivedLine(log, p1, 100);
    // Written past the form, and with values that differ from one another, so that one landing in
    // the wrong column is noticed. The requested 90 differs from the received 100 for that reason.
    db.data_db().execute(
        QStringLiteral("UPDATE tblLogDet SET Pallets = 3, AgencyLimit = 12, OnHold = 1, "
                       "SpecialCode = 'SC', ProductCondition = 'Good', DonorValue = 2.5, "
                       "UnitCost = 1.25, QuantityRequested = 90 WHERE LogID = $1"),
        {qint64(log)});
    auto f = opened(log, p1);
    f->txtFields_Change(kQuantityReceived, QStringLiteral("80"));
    f->txtFields_LostFocus(kQuantityReceived);
    ASSERT_TRUE(f->Save_frmLogDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const struct
    {
        // Placed in the SELECT as it stands, so an entry may be an expression with a cast and not
        // only a column name.
        const char *column;
        const char *was;
    } columns[] = {
        {"UserName", "ann"},
        {"EditMode", "Update"},
        {"QuantityRequested", "90"},
        {"QuantityReceived", "100"},
        {"Pallets", "3"},
        {"AgencyLimit", "12"},
        {"OnHold", "1"},
        {"SpecialCode", "SC"},
        {"ProductCondition", "Good"},
        {"DonorValue::numeric", "2.5"},
        {"UnitCost::numeric", "1.25"},
    };
    for (const auto &c : columns) {
        const Recordset r =
            db.data_db().query(QStringLiteral("SELECT %1 FROM tblLogDetAudit WHERE LogID = $1")
                                   .arg(QLatin1String(c.column)),
                               {qint64(log)});
        // Stops here unless the save left exactly one audit row, before a field is read from a row
        // that is not there.
        ASSERT_EQ(r.RecordCount(), 1) << c.column;
        EXPECT_EQ(r.Fields(0).toString(), QLatin1String(c.was)) << c.column;
    }
}

// A receipt confirmed on another workstation after the line was opened closes its quantities
// there too: the save reads the receipt again under its lock and refuses.
TEST_F(LogDetDb, AReceiptConfirmedElsewhereRefusesTheQuantityChange)
{
    const long log = receipt(QStringLiteral("R1"));
    receivedLine(log, p1, 40);
    db.data_db().execute(
        QStringLiteral("UPDATE tblFoodBank SET AllowChangesToConfirmedReceipts = 0"));
    auto f = opened(log, p1);
    // Done after the opening, when the form had already seen an unconfirmed receipt. Only reading
    // the receipt again during the save can notice it.
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET LogConfirmed = 1 WHERE LogID = $1"),
                         {qint64(log)});
    f->txtFields_Change(12, QStringLiteral("30"));
    f->txtFields_LostFocus(12);
    EXPECT_FALSE(f->Save_frmLogDet());
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("This receipt was confirmed on another workstation; its quantities "
                             "can no longer be changed."));
    // The line and its placements are checked separately, because a refusal halfway through could
    // leave the two disagreeing.
    EXPECT_EQ(count("SELECT QuantityReceived FROM tblLogDet WHERE LogID = $1", {qint64(log)}), 40);
    EXPECT_EQ(rows.units(QStringLiteral("LogID = %1").arg(log)), 40);
}

// Each case saves a new line on a receipt of its own, so a refused one must leave that receipt
// without any line.
TEST_F(LogDetDb, ChecksRefuseWithTheirMessages)
{
    struct Case
    {
        const char *type;
        const char *quantity;
        const char *message;
    };
    // 500000 itself is allowed and 500001 is not. The fractions 0.6 and -0.6 show that the sign
    // rule also holds for quantities smaller than one whole unit.
    const Case cases[] = {
        {"Receipt", "500001", "You cannot have a Quantity greater than 500000"},
        {"Receipt", "500000", nullptr},
        {"DebitMemo", "0.6", "Quantity must be a negative number!"},
        {"Receipt", "-0.6", "Quantity must be a positive number!"},
    };
    // Makes room for the quantity limit to be the one that speaks: 500000 units at 1.5 weigh
    // 750000, which stays below this weight limit.
    settings(QStringLiteral("MaxReceivedWeight = 1000000"));
    int n = 0;
    for (const Case &c : cases) {
        const long log = receipt(QStringLiteral("C%1").arg(++n), QString::fromLatin1(c.type));
        auto f = typed(opened(log), QStringLiteral("P1"), QString::fromLatin1(c.quantity));
        dialogs.clear();
        const bool saved = f->Save_frmLogDet();
        if (c.message) {
            EXPECT_FALSE(saved) << c.quantity;
            EXPECT_EQ(dialogs.texts().value(0), QString::fromLatin1(c.message));
            EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogDet WHERE LogID = $1", {qint64(log)}), 0);
        } else {
            EXPECT_TRUE(saved) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        }
    }
    auto empty = opened(receipt(QStringLiteral("E1")));
    // Typed without a product, which the helper typed() cannot do because it starts with the
    // product.
    empty->txtFields_Change(12, QStringLiteral("5"));
    dialogs.clear();
    EXPECT_FALSE(empty->Save_frmLogDet());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Item No cannot be blank!")});
}

// Runs texts that are not clean numbers through the quantity and weight boxes. Either the value is
// stored as the user meant it, or the save refuses and writes nothing.
TEST_F(LogDetDb, QuantityAndWeightAreStoredAsTypedOrRefused)
{
    const QString notANumber = desk::common::kNotANumber;
    // A row holds the box, the typed text, the column and value expected on file, and the message
    // if it is refused. The comma in "1,0" does not separate thousands and is refused, while
    // "1,000" is stored as 1000 and the blanks around 40 are dropped.
    const std::vector<TypedNumber> cases = joined({
        neverNumbers(12, notANumber),
        neverNumbers(18, notANumber),
        {
            {12, "1,0", "", "", notANumber},
            {12, "1,000", "QuantityReceived", "1000", {}},
            {12, " 40 ", "QuantityReceived", "40", {}},
            {18, "", "Weight", "1.5", {}}, // the unit weight of a product not mixed
        },
    });
    settings(QStringLiteral("MaxReceivedWeight = 1000000"));
    int n = 0;
    for (const TypedNumber &c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " \"" + c.typed + "\"");
        const long log = receipt(QStringLiteral("H%1").arg(++n));
        // A weight case gets a sound quantity of 4, so that a refusal can only come from the
        // weight box.
        auto f = typed(opened(log), QStringLiteral("P1"),
                       c.box == 12 ? QString::fromLatin1(c.typed) : QStringLiteral("4"));
        if (c.box == 18) {
            f->txtFields_Change(18, QString::fromLatin1(c.typed));
            f->txtFields_LostFocus(18);
        }
        // Leaving the box never turns its text into the number it starts with.
        if (!c.message.isEmpty()) {
            // The bad text must survive leaving the box, so the user sees what was refused.
            EXPECT_EQ(f->line().txtFields[c.box], QString::fromLatin1(c.typed));
        }
        dialogs.clear();
        const bool saved = f->Save_frmLogDet();
        if (c.message.isEmpty()) {
            ASSERT_TRUE(saved) << dialogs.texts().join(QLatin1Char('|')).toStdString();
            // The stored value is compared as text, which lets one check serve both columns.
            EXPECT_EQ(dataValue(QStringLiteral("SELECT %1 FROM tblLogDet WHERE LogID = $1")
                                    .arg(QLatin1String(c.column)),
                                {qint64(log)})
                          .toString(),
                      QLatin1String(c.stored));
        } else {
            EXPECT_FALSE(saved);
            // Exactly one message: the bad number stops the save before another check adds its
            // own.
            EXPECT_EQ(dialogs.texts(), QStringList{c.message});
            EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogDet WHERE LogID = $1", {qint64(log)}), 0);
            // The placements are counted as well, since a refused new line must not leave stock
            // behind.
            EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogDetDet WHERE LogID = $1", {qint64(log)}),
                      0);
        }
    }
}

// A received quantity typed with a fraction is written whole, halves to the even number, and
// the stock moves by what the line then says.
TEST_F(LogDetDb, AFractionalReceivedQuantityMovesTheStockByTheWholeNumberWritten)
{
    // 12.5 lies halfway and goes down to the even 12, while 13.5 and 7.5 go up to 14 and 8. With
    // 0.4 the line is emptied altogether.
    const struct
    {
        const char *typed;
        qint64 written;
    } cases[] = {{"13.5", 14}, {"12.5", 12}, {"7.5", 8}, {"0.4", 0}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const long log = receipt(QStringLiteral("F%1").arg(++n));
        receivedLine(log, p1, 10);
        auto f = opened(log, p1);
        f->txtFields_Change(12, QString::fromLatin1(c.typed));
        f->txtFields_LostFocus(12);
        ASSERT_TRUE(f->Save_frmLogDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(count("SELECT QuantityReceived FROM tblLogDet WHERE LogID = $1", {qint64(log)}),
                  c.written);
        // COALESCE covers the case that writes 0: with no placement left, SUM would give null
        // instead of 0.
        EXPECT_EQ(count("SELECT COALESCE(SUM(Quantity), 0) FROM tblLogDetDet WHERE LogID = $1",
                        {qint64(log)}),
                  c.written);
        // The journal holds the difference from the 10 at the start: 4, 2, -2 and -10 for the four
        // cases. Working from the typed 13.5 would have given 3.5.
        EXPECT_EQ(count("SELECT SUM(AdjQty) FROM tblLogAdjust WHERE LogID = $1", {qint64(log)}),
                  c.written - 10);
        // After the save the box shows the whole number written and no longer the fraction.
        EXPECT_EQ(f->line().txtFields[12], QString::number(c.written));
        // All the cases use the same product, so its lock has to go before the next round opens.
        EXPECT_TRUE(f->Form_Unload());
    }
}

// Shows the three-way question about a changed donor value, then what a closed period does to a
// line on file and to a new one.
TEST_F(LogDetDb, DonorValueQuestionAndClosedPeriod)
{
    const long log = receipt(QStringLiteral("R1"));
    receivedLine(log, p1, 10);
    auto f = opened(log, p1);
    f->txtFields_Change(5, QStringLiteral("5"));
    f->txtFields_LostFocus(5);
    const QString question = QStringLiteral("The Donor Value/Food Bank Cost has been changed from "
                                            "0.0000 to 5.0000\r\n\r\nDo you want to keep this "
                                            "change?");
    // Cancel gives up the save altogether, so the edit is still in the box for the next attempt.
    dialogs.queueAnswer(Dialogs::Answer::Cancel);
    EXPECT_FALSE(f->Save_frmLogDet());
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    // No lets the save go on but puts the old value back first, so the box returns to 0.0000 and
    // the column stays at 0.
    dialogs.queueNo();
    ASSERT_TRUE(f->Save_frmLogDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->line().txtFields[5], QStringLiteral("0.0000"));
    EXPECT_EQ(count("SELECT DonorValue FROM tblLogDet WHERE LogID = $1", {qint64(log)}), 0);
    // Gives the lock back, as the line is opened again below under the changed settings.
    EXPECT_TRUE(f->Form_Unload());

    // A closed period locks the old line and refuses a new one dated in it.
    settings(QStringLiteral("TransCloseDate = '2024-06-01'"));
    auto old = opened(log, p1);
    // The line still opens in a closed period, but its quantity and date boxes are shut.
    EXPECT_FALSE(old->look().txtEnabled[12]);
    EXPECT_FALSE(old->look().dtpEnabled[2]);
    auto n =
        typed(opened(receipt(QStringLiteral("R2"))), QStringLiteral("P1"), QStringLiteral("3"));
    dialogs.clear();
    EXPECT_FALSE(n->Save_frmLogDet());
    ASSERT_EQ(dialogs.texts().size(), 1);
    // Only the beginning is compared, as the text goes on after it.
    EXPECT_TRUE(
        dialogs.texts()[0].startsWith(QStringLiteral("The Received Date is outside the period ")));
}

// Each change of the settings is made once before the form opens and once while it stands open
// with a new line typed in: the save refuses, asks and writes alike.
TEST_F(LogDetDb, TheSaveGoesByTheSettingsAsTheyStandWhenItWrites)
{
    // Gives bob alone the right to date a line outside the period; he must be asked where ann is
    // refused.
    db.sys_db().execute(
        QStringLiteral("UPDATE tblUser SET TransDatesOverride = 1 WHERE UserName = 'bob'"));
    using A = Dialogs::Answer;
    struct Case
    {
        const char *change;
        const char *user;
        const char *donorValue;
        QList<A> answers;
        const char *written; // what the saved line holds ($1 its receipt); none: refused
    };
    // The checks at the end of the test pick rows by position (0, 1, 3 and 5), so a new row
    // belongs at the end of the list.
    const Case cases[] = {
        {"TransCloseDate = '2024-01-01'", "ann", nullptr, {}, nullptr},
        {"TransCloseDate = '2024-01-01'",
         "bob",
         nullptr,
         {A::Yes},
         "SELECT string_agg(EditMode || ' ' || QuantityReceived, ',') FROM tblLogDetAudit "
         "WHERE LogID = $1"},
        {"TransEndDate = '2024-01-01'", "ann", nullptr, {}, nullptr},
        {"MaxQuantity = 2", "ann", nullptr, {}, nullptr},
        {"MaxDonorValue = 1", "ann", "5", {}, nullptr},
        {"PostDonated = 1",
         "ann",
         "2",
         {A::Yes},
         "SELECT SumPCost::text FROM tblLogDet WHERE LogID = $1"},
    };
    // The defaulted comparison takes in all three members, so two runs are equal only if they
    // saved alike, showed the same messages in the same order and wrote the same.
    struct Outcome
    {
        bool saved = false;
        QStringList shown;
        QString written;
        bool operator==(const Outcome &) const = default;
    };
    int n = 0;
    const auto run = [&](const Case &c, bool first) {
        // Settings outlive a run, so each run first goes back to wide limits; otherwise the change
        // of an earlier case would still be in force.
        settings(QStringLiteral("TransCloseDate = '2000-01-01', TransEndDate = '2039-01-01', "
                                "MaxQuantity = 500000, MaxDonorValue = 500, PostDonated = 0"));
        // With first set, the form opens under the changed setting. Without it, the change is made
        // only after everything has been typed.
        if (first)
            settings(QString::fromLatin1(c.change));
        // A product of its own: no line lock of an earlier run stands in the way.
        const QString ref = QStringLiteral("S%1").arg(++n);
        product(ref, 1.5);
        const long log = receipt(ref);
        auto f = typed(opened(log, 0, 0, QString::fromLatin1(c.user)), ref, QStringLiteral("3"));
        if (c.donorValue) {
            f->txtFields_Change(5, QString::fromLatin1(c.donorValue));
            f->txtFields_LostFocus(5);
        }
        if (!first)
            settings(QString::fromLatin1(c.change));
        // Drops what opening and typing may have shown, so that the outcome holds the messages of
        // the save alone.
        dialogs.clear();
        for (A a : c.answers)
            dialogs.queueAnswer(a);
        Outcome out;
        out.saved = f->Save_frmLogDet();
        out.shown = dialogs.texts();
        if (c.written)
            out.written = dataValue(QString::fromLatin1(c.written), {qint64(log)}).toString();
        // A refusal must leave no line and a save exactly one, whichever moment the setting
        // changed.
        EXPECT_EQ(count("SELECT count(*) FROM tblLogDet WHERE LogID = $1", {qint64(log)}),
                  out.saved ? 1 : 0)
            << c.change;
        // An answer left over would mean that the save never asked the question it was queued for.
        EXPECT_EQ(dialogs.pendingAnswers(), 0) << c.change;
        return out;
    };
    for (const Case &c : cases) {
        const Outcome first = run(c, true);
        const Outcome meanwhile = run(c, false);
        // Tied to the case table, because comparing the two runs alone would also pass if both
        // were wrong in the same way.
        EXPECT_EQ(first.saved, c.written != nullptr) << c.change << " " << c.user;
        EXPECT_EQ(meanwhile, first)
            << c.change << " " << c.user << ": " << meanwhile.shown.join(u'|').toStdString()
            << " / " << first.shown.join(u'|').toStdString();
    }
    // The runs were only compared with each other so far; from here a few outcomes are checked
    // against fixed texts and values.
    const QStringList outside = run(cases[0], false).shown;
    ASSERT_EQ(outside.size(), 1);
    EXPECT_TRUE(outside[0].startsWith(QStringLiteral("The Received Date is outside the period ")));
    // The query joins audit rows with commas, so this text also says that there is just one: an
    // override with the quantity 3.
    EXPECT_EQ(run(cases[1], false).written, QStringLiteral("PeriodOverride 3"));
    EXPECT_EQ(run(cases[3], false).shown,
              QStringList{QStringLiteral("You cannot have a Quantity greater than 2")});
    // 3 units at a donor value of 2 post a cost of 6, by the setting switched on after the typing.
    EXPECT_EQ(run(cases[5], false).written.toDouble(), 6);
}

// An old line whose quantities the settings closed while its window stood open: the save refuses
// the change the window would not have let be typed, and the stock stays as it was.
TEST_F(LogDetDb, QuantitiesClosedSinceTheWindowOpenedAreRefused)
{
    struct Case
    {
        const char *change;
        bool confirmed;
        const char *refusal;
    };
    // The first row moves the closing date past the line's, on an unconfirmed receipt. The second
    // leaves the date alone and switches off changes to a receipt that is already confirmed. Each
    // therefore meets its own refusal.
    const Case cases[] = {
        {"TransCloseDate = '2024-06-01'", false,
         "The Received Date of this line is in the closed period: its quantities can no longer "
         "be changed."},
        {"AllowChangesToConfirmedReceipts = 0", true,
         "Changes to confirmed receipts were switched off on another workstation; its "
         "quantities can no longer be changed."},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Takes back the change of the row before, which would otherwise shut the quantity box at
        // the next opening.
        settings(QStringLiteral("TransCloseDate = '2000-01-01', AllowChangesToConfirmedReceipts "
                                "= 1"));
        // A product of its own: the line lock of the earlier line stays out of the way.
        const QString ref = QStringLiteral("Q%1").arg(++n);
        const long item = product(ref, 1.5);
        const long log = receipt(ref);
        receivedLine(log, item, 40);
        db.data_db().execute(QStringLiteral("UPDATE tblLog SET LogConfirmed = $1 WHERE LogID = "
                                            "$2"),
                             {c.confirmed ? 1 : 0, qint64(log)});
        auto f = opened(log, item);
        // Proves that the quantities were still open when the window opened; without that, the
        // later refusal would show nothing about the save.
        ASSERT_TRUE(f->look().txtEnabled[12]) << c.change;
        f->txtFields_Change(12, QStringLiteral("30"));
        f->txtFields_LostFocus(12);
        settings(QString::fromLatin1(c.change));
        dialogs.clear();
        EXPECT_FALSE(f->Save_frmLogDet()) << c.change;
        EXPECT_EQ(dialogs.texts().value(0), QString::fromLatin1(c.refusal));
        EXPECT_EQ(count("SELECT QuantityReceived FROM tblLogDet WHERE LogID = $1", {qint64(log)}),
                  40);
        EXPECT_EQ(rows.units(QStringLiteral("LogID = %1").arg(log)), 40);
    }
}

// Adds a line to an approved purchase order twice from the same form: the first save is declined
// at the question, the second is accepted.
TEST_F(LogDetDb, ApprovedOrderLosesItsApprovalOnlyWhenTheLineIsSaved)
{
    const QString question = QStringLiteral(
        "You have changed the Food Bank Cost, Quantity, Price or you are adding to this PO. This "
        "PO will require re-approval! Do you want to continue?");
    const long po = receipt(QStringLiteral("PO1"), QStringLiteral("PO"));
    // Reaches every receipt, which is just the one order at this point.
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET Approved = 1, ApprovedBy = 'sue'"));
    auto f = opened(po);
    EXPECT_EQ(f->look().Label1[4], QStringLiteral("Order Qty"));
    // On an order the ordered quantity in box 4 is the one to type; the received quantity stays
    // shut.
    EXPECT_FALSE(f->look().txtEnabled[12]);
    f->cmbFields0_LostFocus(QStringLiteral("P1"));
    f->txtFields_Change(4, QStringLiteral("30"));
    // Declining must change nothing: the approval stands and no line is written, yet the form
    // keeps what was typed for the next try.
    dialogs.queueNo();
    EXPECT_FALSE(f->Save_frmLogDet());
    EXPECT_TRUE(dialogs.wasShown(question));
    EXPECT_EQ(count("SELECT Approved FROM tblLog WHERE LogID = $1", {qint64(po)}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogDet"), 0);

    dialogs.queueYes();
    ASSERT_TRUE(f->Save_frmLogDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count("SELECT Approved FROM tblLog WHERE LogID = $1", {qint64(po)}), 0);
    // One entry in the list: the open header was told once, by the save that went through, and not
    // by the declined one.
    EXPECT_EQ(headerCleared, QStringList{QString::number(po)});
    EXPECT_EQ(count("SELECT QuantityRequested FROM tblLogDet WHERE LogID = $1", {qint64(po)}), 30);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogDetDet"), 0); // an order places nothing
}

// Follows a pre-receipt line from the site's field layout through its placing to the window that
// places more of it.
TEST_F(LogDetDb, PreReceiptLinePlacesItsStockAndOpensThePlacementWindow)
{
    // Goes in before the form opens, since the look checked below is made by that opening.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblField (FormName, LabelName, DataName, DataNumber, DataVisible) VALUES "
        "('frmReceiptDet', 'NONE', 'txtFields', 9, 0)"));
    const long pre = receipt(QStringLiteral("PR1"), QStringLiteral("PreReceipt"));
    auto f = typed(opened(pre), QStringLiteral("P1"), QStringLiteral("12"));
    EXPECT_FALSE(f->look().txtVisible[9]);
    EXPECT_EQ(f->look().Label1[10], QStringLiteral("Base Price"));
    EXPECT_TRUE(f->look().deleteVisible); // pre-receipt lines may always be deleted
    ASSERT_TRUE(f->Save_frmLogDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // Unlike an order, a pre-receipt places its quantity as soon as the line is saved.
    EXPECT_EQ(rows.units(QStringLiteral("LogID = %1").arg(pre)), 12);
    const Recordset line = db.data_db().query(
        QStringLiteral("SELECT QuantityReceived, ReceivedWeight FROM tblLogDet WHERE LogID = $1"),
        {qint64(pre)});
    EXPECT_EQ(line.Fields(0).toLong(), 12);
    // 12 units at 1.5 weigh 18.
    EXPECT_DOUBLE_EQ(line.Fields(1).toDouble(), 18.0);

    // The placement window is another's: it is asked for by name with the line's keys.
    LogDetLogic::Services s;
    // Built by hand because the logic from form() is told that no other window exists, and so
    // could not show what it asks for.
    s.common = services();
    QList<desk::OpenRequest> asked;
    s.hasForm = [](const QString &name) { return name == QLatin1String("frmLogDetDet"); };
    // Stands in for the window: it records the request and reports success, so the logic carries
    // on as if the user had finished there.
    s.openModal = [&asked](const QString &name, const desk::OpenRequest &r) {
        EXPECT_EQ(name, QStringLiteral("frmLogDetDet"));
        asked.append(r);
        return true;
    };
    // The first form still holds the lock on this line, which the second is about to open.
    EXPECT_TRUE(f->Form_Unload());
    LogDetLogic g(s);
    ASSERT_TRUE(
        g.Pop_frmForm({Variant(qint64(pre)), Variant(qint64(p1)), Variant(qint64(category))}));
    g.openPlacement(0);
    ASSERT_EQ(asked.size(), 1);
    // Asking for row 0 here requests a new placement, marked by a text in place of a key.
    EXPECT_EQ(asked[0].selected.toString(), QStringLiteral("NewLogDetDet"));
    EXPECT_EQ(asked[0].pass.value(QStringLiteral("PassSelectedProductID")).toLongLong(), p1);
    EXPECT_FALSE(asked[0].pass.value(QStringLiteral("PassSelectedAuditYN")).toBool());
    EXPECT_TRUE(g.Form_Unload());
}

// A debit memo's line takes stock off another receipt. Each save may move only the difference from
// the last one, and the journal rows it makes must name the memo they belong to.
TEST_F(LogDetDb, DebitMemoTakesOnlyTheDifferenceAndOwnsItsJournalRows)
{
    const long source = receipt(QStringLiteral("R100"));
    receivedLine(source, p1, 20);
    const long memo = receipt(QStringLiteral("DM1"), QStringLiteral("DebitMemo"));
    // The memo finds the receipt it debits through this reference text and not through a key.
    db.data_db().execute(
        QStringLiteral("UPDATE tblLog SET InternalLogRef = 'R100' WHERE LogID = $1"),
        {qint64(memo)});
    auto f = form();
    // Opened by hand, since opened() would ask for an ordinary new line instead of one of a debit
    // memo.
    ASSERT_TRUE(f->Pop_frmForm({Variant(qint64(memo)), Variant(QStringLiteral("NewDebitMemo"))}))
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    f = typed(std::move(f), QStringLiteral("P1"), QStringLiteral("-5"));
    ASSERT_TRUE(f->Save_frmLogDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // Both helpers look at the debited receipt and not at the memo, because that is where the
    // stock and the journal rows are changed.
    auto debited = [&] { return rows.units(QStringLiteral("LogID = %1").arg(source)); };
    auto owned = [&] {
        return count("SELECT COALESCE(SUM(AdjQty), 0) FROM tblLogAdjust WHERE LogID = $1 AND "
                     "AdjReasonID = '**DebitMemo**' AND DebitLogRef = $2",
                     {qint64(source), QString::number(memo)});
    };
    // Of the 20 received, 5 are taken back.
    EXPECT_EQ(debited(), 15);
    EXPECT_EQ(owned(), -5);
    // No journal row may be left without the memo it belongs to.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogAdjust WHERE DebitLogRef = ''"), 0);

    struct Step
    {
        const char *quantity;
        long stock;
    };
    // From -5 to -8 takes 3 more, 15 to 12; from -8 to -6 gives 2 back, 12 to 14. Posting the full
    // quantity each time would have taken 8 and left 7.
    for (const Step &s : {Step{"-8", 12}, Step{"-6", 14}}) {
        f->txtFields_Change(12, QString::fromLatin1(s.quantity));
        f->txtFields_LostFocus(12);
        ASSERT_TRUE(f->Save_frmLogDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(debited(), s.stock) << s.quantity;
        // However many rows the steps wrote, they must add up to the memo's present quantity.
        EXPECT_EQ(owned(), QString::fromLatin1(s.quantity).toLong());
    }
    // Remembered so that the refused save below can be shown to have written no journal row.
    const long journal = count("SELECT COUNT(*) FROM tblLogAdjust");

    // 14 are left on the receipt, 10 of them promised elsewhere: 4 free.
    const long order = rows.order(rows.agency(), warehouse);
    // The oldest placement of the receipt is put on the order line, and the next statement then
    // sets the quantities by whether a placement is on one.
    db.data_db().execute(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = $1 WHERE "
                                        "LogDetDetID = (SELECT MIN(LogDetDetID) FROM tblLogDetDet "
                                        "WHERE LogID = $2)"),
                         {qint64(rows.orderLine(order, p1, category, 10)), qint64(source)});
    db.data_db().execute(QStringLiteral("UPDATE tblLogDetDet SET Quantity = CASE WHEN OrderDetID "
                                        "<> 0 THEN 10 ELSE 4 END WHERE LogID = $1"),
                         {qint64(source)});
    // The placements were changed past the form, so the sums have to be brought up to date by
    // hand.
    sums(source);
    // From -6 to -16 would take 10 more, and only 4 are free.
    f->txtFields_Change(12, QStringLiteral("-16"));
    f->txtFields_LostFocus(12);
    dialogs.clear();
    EXPECT_FALSE(f->Save_frmLogDet());
    EXPECT_TRUE(dialogs.wasShown(
        QStringLiteral("There is not enough product available to complete this transaction!")));
    // The box goes back to the last saved quantity, which is also what stays on file.
    EXPECT_EQ(f->line().txtFields[12], QStringLiteral("-6"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogAdjust"), journal);
    EXPECT_EQ(count("SELECT QuantityReceived FROM tblLogDet WHERE LogID = $1", {qint64(memo)}), -6);
}

// Tries the delete button against stock held by an order, then by a food box, and at last against
// free stock.
TEST_F(LogDetDb, DeleteRefusesCommittedStockAndOtherwiseRemovesEverything)
{
    const long log = receipt(QStringLiteral("R1"));
    receivedLine(log, p1, 10, 4);
    auto f = opened(log, p1);
    // The user agrees to the delete each time, so a refusal comes from the check and not from the
    // answer.
    dialogs.queueYes();
    EXPECT_FALSE(f->cmdAction_Click(1));
    EXPECT_TRUE(dialogs.wasShown(
        QStringLiteral("There are Orders against this Log Detail. You cannot delete!")));

    // A food-box commitment holds the line as well.
    db.data_db().execute(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 0, FBODetID = 9"));
    // The next refusal has the same text, so the earlier one must not be allowed to satisfy the
    // check.
    dialogs.clear();
    dialogs.queueYes();
    EXPECT_FALSE(f->cmdAction_Click(1));
    EXPECT_TRUE(dialogs.wasShown(
        QStringLiteral("There are Orders against this Log Detail. You cannot delete!")));

    db.data_db().execute(QStringLiteral("UPDATE tblLogDetDet SET FBODetID = 0"));
    // Gives the delete a fee row to take along, one that is tied to the line only by its keys.
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogSFee (LogID, WarehouseID, ProductID, "
                                        "ServiceFeeID, Amount) VALUES ($1, $2, $3, 1, 2)"),
                         {qint64(log), qint64(warehouse), qint64(p1)});
    dialogs.queueYes();
    EXPECT_TRUE(f->cmdAction_Click(1)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // Counts whole tables, which works because this test has only the one line. The lock goes with
    // the line, with no unload needed.
    for (const char *table : {"tblLogDet", "tblLogDetDet", "tblLogSFee", "tblRecordLocks"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0)
            << table;
}

// A saved or deleted line tells the open lists of receipts, stock and adjustments; a refused
// save tells nothing.
TEST_F(LogDetDb, ASavedOrDeletedLineTellsTheOpenLists)
{
    // The names are expected in lower case, and one set serves for a new, a changed and a deleted
    // line alike.
    const QSet<QString> all{QStringLiteral("tbllog"), QStringLiteral("tbllogdet"),
                            QStringLiteral("tbllogdetdet"), QStringLiteral("tbllogadjust")};
    HeardChanges heard;
    auto f = typed(opened(receipt(QStringLiteral("R1"))), QStringLiteral("P1"),
                   QStringLiteral("40"));
    ASSERT_TRUE(f->Save_frmLogDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(heard.told(), all);
    EXPECT_TRUE(f->Form_Unload());

    const long log = receipt(QStringLiteral("R2"));
    receivedLine(log, p1, 100, 70);
    auto g = opened(log, p1);
    // 65 would need 35 of the 30 free units, so this save is refused; the 90 typed later takes
    // only 10.
    g->txtFields_Change(12, QStringLiteral("65"));
    g->txtFields_LostFocus(12);
    EXPECT_FALSE(g->Save_frmLogDet());
    // Also shows that reading the set empties it, since the first save had already filled it.
    EXPECT_TRUE(heard.told().isEmpty());
    g->txtFields_Change(12, QStringLiteral("90"));
    g->txtFields_LostFocus(12);
    ASSERT_TRUE(g->Save_frmLogDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(heard.told(), all);

    // Frees the 70 held by the order, as committed stock would refuse the delete.
    db.data_db().execute(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 0"));
    db.data_db().execute(QStringLiteral("DELETE FROM tblLogAdjust"));
    dialogs.queueYes();
    ASSERT_TRUE(g->cmdAction_Click(1)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(heard.told(), all);
}

// Covers the limit and the records of a service fee, the ban on receiving food boxes, and the
// expiry date moved on by a disposition.
TEST_F(LogDetDb, FeeLimitFoodBoxesAndDisposition)
{
    const long log = receipt(QStringLiteral("R1"));
    receivedLine(log, p1, 10);
    settings(QStringLiteral("MaxServiceFee = 25"));
    db.data_db().execute(QStringLiteral("UPDATE tblProductCat SET ChargeServiceFee = 1"));
    const long level = insert(QStringLiteral("INSERT INTO tblServiceFee (ServiceFeeName, "
                                             "DefaultAmount) VALUES ('Std', 1) "
                                             "RETURNING ServiceFeeID"));
    auto f = opened(log, p1);
    // Row -1 adds a new fee. The limit of 25 is itself allowed, so 25.01 is refused and "$25"
    // passes, with its currency sign understood.
    EXPECT_FALSE(
        f->Save_ServiceFeeRow(QStringLiteral("tblLogSFee"), -1, level, QStringLiteral("25.01")));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("You cannot have a service fee greater than $25")));
    ASSERT_TRUE(
        f->Save_ServiceFeeRow(QStringLiteral("tblLogSFee"), -1, level, QStringLiteral("$25")));
    EXPECT_EQ(f->serviceFees().RecordCount(), 1);
    // The fee is carried to the placement too and not only to the fee's own table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogDetDet WHERE ServiceFee = 25"), 1);

    // A fee change on a confirmed receipt is journalled with it.
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET PrintFlag = 1, LogConfirmed = 1"));
    // Opened again so that the logic reads the receipt as confirmed.
    EXPECT_TRUE(f->Form_Unload());
    auto g = opened(log, p1);
    // Row 0 is the fee already there, so this is a change from 25 to 3 and not a second fee.
    ASSERT_TRUE(g->Save_ServiceFeeRow(QStringLiteral("tblLogSFee"), 0, level, QStringLiteral("3")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogAdjust WHERE OrigSFAmount = 25 AND "
                    "NewSFAmount = 3"),
              1);
    EXPECT_EQ(g->currentTab(), 4);
    EXPECT_EQ(g->line().txtFields[14], QStringLiteral("25"));
    // The audit keeps the amount from before the change, while the journal row above holds both.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogSFeeAudit WHERE Amount = 25 AND UserName = 'ann' "
                    "AND EditMode = 'Update'"),
              1);

    const long boxes = rows.category(QStringLiteral("Food Box"));
    const long box = product(QStringLiteral("BOX1"), 10, boxes);
    auto n = opened(receipt(QStringLiteral("R2")));
    dialogs.clear();
    n->Check_ProductSelection(box);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You cannot receive this product. It is a Food Box!")});
    // After the refusal the focus is asked back to the product box, so another product can be
    // chosen.
    EXPECT_EQ(n->takeFocusRequest(), QStringLiteral("cmbFields(0)"));

    const long disp = insert(QStringLiteral("INSERT INTO tblDisposition (DispositionName, "
                                            "QtyPastExpireDate, QtyMeasure) VALUES ('30 days', "
                                            "30, 'D') RETURNING DispositionID"));
    // With this disposition, 30 days from 2024-03-01 give the 2024-03-31 expected at the end.
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET DispositionID = $1"),
                         {qint64(disp)});
    db.data_db().execute(QStringLiteral("UPDATE tblLogDet SET ExpireDate = '2024-03-01'"));
    // Closes the form on this line so that the next opening can have its lock and read the new
    // dates.
    g->Form_Unload();
    auto d = opened(log, p1);
    EXPECT_EQ(d->line().dtpFields[3], QDate(2024, 3, 31));
}

// A fee row is deleted one at a time, after the question; several rows chosen delete none.
TEST_F(LogDetDb, AFeeRowIsDeletedOneAtATime)
{
    const long log = receipt(QStringLiteral("R1"));
    receivedLine(log, p1, 10);
    db.data_db().execute(QStringLiteral("UPDATE tblProductCat SET ChargeServiceFee = 1"));
    const long level = insert(QStringLiteral("INSERT INTO tblServiceFee (ServiceFeeName, "
                                             "DefaultAmount) VALUES ('Std', 1) "
                                             "RETURNING ServiceFeeID"));
    auto f = opened(log, p1);
    const QString table = QStringLiteral("tblLogSFee");
    ASSERT_TRUE(f->Save_ServiceFeeRow(table, -1, level, QStringLiteral("2")));
    dialogs.clear();
    // The last argument is the number of rows chosen. Two are refused at once, without the delete
    // question being asked.
    EXPECT_FALSE(f->Delete_ServiceFeeRow(table, 0, 2));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You cannot delete more than one row at a time!")});
    dialogs.clear();
    // Answering No must leave the fee where it is, as the count below confirms.
    dialogs.queueNo();
    EXPECT_FALSE(f->Delete_ServiceFeeRow(table, 0));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Do you want to delete this service fee?")});
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogSFee"), 1);
    dialogs.queueYes();
    EXPECT_TRUE(f->Delete_ServiceFeeRow(table, 0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogSFee"), 0);
}

// A fee saved on the line renews the fee of every placement of the receipt's product in its
// warehouse that no agency order line holds: those of the product's other category and those a
// food-box line holds too; the stock an order took keeps the fee it was committed with.
TEST_F(LogDetDb, AFeeChangeRenewsThePlacementsNoOrderHolds)
{
    const long log = receipt(QStringLiteral("R1"));
    // Gives two placements, 3 on an order and 7 free, which the two added below bring to four.
    receivedLine(log, p1, 10, 3);
    db.data_db().execute(QStringLiteral("UPDATE tblProductCat SET ChargeServiceFee = 1"));
    const long other = rows.category(QStringLiteral("Other"));
    // One row differs from the free placement only in its category, the other only in its food-box
    // line; neither is on an order.
    const struct
    {
        const char *name;
        long category, fboDetID;
    } extra[] = {{"other category", other, 0}, {"food box", category, 77}};
    QMap<long, QString> names;
    // Keyed by the new placement's number, so that a failure below can say which kind of placement
    // it met.
    for (const auto &e : extra)
        names[rows.placement({log, p1, e.category, warehouse, location, 0, 2, 1.5, 0,
                              e.fboDetID})] = QLatin1String(e.name);
    const long level = insert(QStringLiteral("INSERT INTO tblServiceFee (ServiceFeeName, "
                                             "DefaultAmount) VALUES ('Std', 1) "
                                             "RETURNING ServiceFeeID"));
    auto f = opened(log, p1);
    ASSERT_TRUE(
        f->Save_ServiceFeeRow(QStringLiteral("tblLogSFee"), -1, level, QStringLiteral("4")));
    const Recordset fees = db.data_db().query(QStringLiteral(
        "SELECT LogDetDetID, OrderDetID, ServiceFee FROM tblLogDetDet ORDER BY LogDetDetID"));
    ASSERT_EQ(fees.RecordCount(), 4);
    for (Recordset r = fees; !r.eof(); r.MoveNext()) {
        const long id = long(r.Fields(0).toLong());
        const bool ordered = r.Fields(1).toLong() != 0;
        // A placement on no order that is missing from the map is the free one receivedLine made.
        SCOPED_TRACE(ordered ? "on an order"
                             : names.value(id, QStringLiteral("free")).toStdString());
        // Only the order decides: the food-box placement has to take the new fee of 4 like the
        // free ones.
        if (ordered)
            EXPECT_NE(r.Fields(2).toDouble(), 4);
        else
            EXPECT_EQ(r.Fields(2).toDouble(), 4);
    }
}

} // namespace
} // namespace quiv::test
