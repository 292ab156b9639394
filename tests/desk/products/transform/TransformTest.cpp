/*
 * Drives the transform form at two levels against a fixture database: most tests work on the logic
 * object and read its draft of field texts, enabled flags and captions, while the last two go
 * through the real window and its product grid. A test stocks products, fills the FROM side, then
 * the TO side, and checks what the form computed, enabled or refused. Answers to dialogs and pick
 * lists are queued or set before the call that asks for them, and the dialog log is cleared
 * between steps so that a count of messages belongs to one step. Expected quantities and weights
 * follow from the rows inserted at the top of a test plus the fixture's own beans stock.
 */
#include "desk/products/transform/frmProductTransform.h"
#include "grid/GridView.h"
#include "tests/desk/products/transform/TransformFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace quiv::test {
namespace {

// Sets up one product per reason for refusal, plus beans as the accepted control, and then runs
// them through the same loop.
TEST_F(TransformDb, FromProductsThatCannotBeTransformedAreRefused)
{
    const long boxCat = rows.category(QStringLiteral("Food Box"));
    const long box = rows.product(QStringLiteral("BOX"), boxCat, 10);
    stock(r1, box, dock, 4, boxCat);
    const long counted = rows.product(QStringLiteral("PEAS"), cat, 1);
    stock(r1, counted, dock, 4);
    // An open count row for the product in this warehouse is what blocks it; PEAS has stock as
    // well, so the refusal can't come from missing inventory.
    exec(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, WarehouseID, "
                        "LocationID, PalletID, LogDetDetID) VALUES ($1, $2, $3, $4, $5, 0, 0)"),
         {qint64(r1), qint64(counted), qint64(cat), qint64(wh), qint64(dock)});
    // Counted in another warehouse only: not refused for this one.
    const long other = rows.warehouse(QStringLiteral("North"));
    exec(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, WarehouseID, "
                        "LocationID, PalletID, LogDetDetID) VALUES ($1, $2, $3, $4, $5, 0, 0)"),
         {qint64(r1), qint64(beans), qint64(cat), qint64(other), qint64(dock)});
    // CORN has stock lines, but their receipt is of type PreReceipt, so the form answers as if the
    // product had no receipts.
    const long preOnly = rows.product(QStringLiteral("CORN"), cat, 1);
    const long pre = rows.receipt(wh, QStringLiteral("P1"), QStringLiteral("PreReceipt"));
    stock(pre, preOnly, dock, 3);
    // OATS does have a receipt line. Zeroing both sums afterwards separates "no available
    // inventory" from the "no receipts" case above.
    const long empty = rows.product(QStringLiteral("OATS"), cat, 1);
    stock(r1, empty, dock, 2);
    exec(
        QStringLiteral("UPDATE tblLogDet SET SumAvailable = 0, SumOnHold = 0 WHERE ProductID = $1"),
        {qint64(empty)});

    // A null message marks the case that must be accepted; the others list the exact text and icon
    // of the single dialog expected.
    const struct
    {
        long product;
        const char *message;
        Dialogs::Icon icon;
    } cases[] = {
        {counted, "This product is being inventoried! You cannot make changes at this time!",
         Dialogs::Icon::None},
        {box, "You cannot transform from a Food Box!", Dialogs::Icon::Warning},
        {preOnly, "There are no receipts for this product!", Dialogs::Icon::Critical},
        {empty, "There is no available inventory for this product!", Dialogs::Icon::Critical},
        {beans, nullptr, Dialogs::Icon::None},
    };
    for (const auto &c : cases) {
        // A new form per case keeps the fields filled by one product from showing up in the next.
        // The log is cleared after opening, so it holds just what Pop_FromInfo said.
        auto f = opened();
        dialogs.clear();
        const bool accepted = f->Pop_FromInfo(c.product);
        if (!c.message) {
            EXPECT_TRUE(accepted);
            EXPECT_TRUE(dialogs.shown().isEmpty());
            EXPECT_EQ(f->draft().cmbFields2[2].text, QStringLiteral("BEANS"));
            continue;
        }
        EXPECT_FALSE(accepted) << c.message;
        // ASSERT rather than EXPECT, because the next lines index the first dialog and would read
        // past an empty list.
        ASSERT_EQ(dialogs.shown().size(), 1) << c.message;
        EXPECT_EQ(dialogs.shown()[0].text, QLatin1String(c.message));
        EXPECT_EQ(dialogs.shown()[0].icon, c.icon) << c.message;
        // A refused product must leave the FROM description blank, so the form does not look half
        // filled.
        EXPECT_TRUE(f->draft().txtFields[kFromDescription].text.isEmpty()) << c.message;
    }

    // The TO side refuses a Food Box with its own wording and sends the focus back to the product
    // box, cmbFields(0).
    auto f = opened();
    dialogs.clear();
    EXPECT_FALSE(f->Pop_TOInfo(box));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("You cannot transform to a Food Box!")});
    EXPECT_EQ(f->focus(), QStringLiteral("cmbFields(0)"));
}

TEST_F(TransformDb, OneProductOnBothSidesIsAMove)
{
    // Three different amounts make the two ways of counting availability distinguishable: 30 + 4 =
    // 34 for a transform, 30 + 4 + 3 = 37 for a move.
    exec(QStringLiteral("UPDATE tblProductXWH2 SET QtyAvailable = 30, OnOrderNC = 4, OnAlloc = 3 "
                        "WHERE ProductID = $1"),
         {qint64(beans)});
    auto f = opened();
    // The TO box already names the product when the FROM side is filled.
    f->setComboText(kToProduct, QStringLiteral("BEANS"));
    typeFrom(*f, QStringLiteral("beans"));
    // Still 34: a matching text in the TO box does not make this a move until the TO product
    // itself is entered below, when the figure becomes 37.
    EXPECT_EQ(f->draft().txtFields[kFromAvailable].text, QStringLiteral("34"));
    EXPECT_TRUE(f->draft().cmbFields[kToProduct].enabled);
    EXPECT_EQ(f->focus(), QStringLiteral("cmbFields(0)"));
    typeTo(*f, QStringLiteral("BEANS"));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->draft().txtFields[kFromAvailable].text, QStringLiteral("37"));
    EXPECT_EQ(f->draft().transformMode, QStringLiteral("Move"));
    EXPECT_EQ(f->draft().cmdCaption[0], QStringLiteral("&MOVE"));
    // In a move the TO figures are copies of the FROM figures, so the three fields are closed to
    // typing.
    for (int box : {kToQuantity, kToUnitWeight, kToWeight})
        EXPECT_FALSE(f->draft().txtFields[size_t(box)].enabled) << box;

    // A move carries the FROM quantity and weight over.
    type(*f, kFromQuantity, QStringLiteral("7"));
    EXPECT_EQ(f->draft().txtFields[kToQuantity].text, QStringLiteral("7"));
    EXPECT_EQ(f->draft().txtFields[kFromWeight].text, QStringLiteral("14"));
    EXPECT_EQ(f->draft().txtFields[kToWeight].text, QStringLiteral("14"));
}

// Covers the recalculation in both directions: quantity to weight, and weight back to unit weight,
// including inputs that must leave the other fields alone.
TEST_F(TransformDb, WeightArithmeticKeepsBothSidesInStep)
{
    auto f = opened();
    typeFrom(*f, QStringLiteral("BEANS"));
    // Before any TO product nothing recomputes.
    type(*f, kFromQuantity, QStringLiteral("10"));
    EXPECT_TRUE(f->draft().txtFields[kFromWeight].text.isEmpty());
    typeTo(*f, QStringLiteral("RICE"));
    EXPECT_EQ(f->draft().transformMode, QStringLiteral("Transform"));
    EXPECT_EQ(f->draft().cmdCaption[0], QStringLiteral("&Transform"));

    // The TO quantity is FROM quantity × FROM unit weight ÷ TO unit weight, rounded to a whole
    // number: 10 × 2 ÷ 4 = 5, and 7 × 2 ÷ 4 = 3.5 becomes 4. The 2.5 row tells rounding to even
    // from rounding half up, which would give 3.
    const struct
    {
        const char *fromQuantity, *fromUnit, *toUnit, *toQuantity;
    } cases[] = {
        {"10", "2.000", "4.000", "5"},
        {"3", "2.000", "4.000", "2"}, // 1.5
        {"5", "1", "2", "2"},         // 2.5: halves to the even neighbour
        {"7", "2", "4", "4"},         // 3.5
    };
    for (const auto &c : cases) {
        // Both unit weights go in before the quantity is typed, since it is the typed quantity
        // whose result is checked and it has to see the new weights.
        f->setText(kFromUnitWeight, QLatin1String(c.fromUnit));
        f->setText(kToUnitWeight, QLatin1String(c.toUnit));
        type(*f, kFromQuantity, QLatin1String(c.fromQuantity));
        EXPECT_EQ(f->draft().txtFields[kToQuantity].text, QLatin1String(c.toQuantity))
            << c.fromQuantity;
    }

    // TO quantity × TO unit weight; a quantity that is no number changes nothing, silently.
    f->setText(kToUnitWeight, QStringLiteral("4.000"));
    type(*f, kToQuantity, QStringLiteral("6"));
    EXPECT_EQ(f->draft().txtFields[kToWeight].text, QStringLiteral("24"));
    type(*f, kToQuantity, QStringLiteral("abc"));
    EXPECT_EQ(f->draft().txtFields[kToWeight].text, QStringLiteral("24"));
    // Text with leading digits counts as no number at all; reading it as 12 would have changed the
    // weight from 24 to 48.
    type(*f, kToQuantity, QStringLiteral("12abc"));
    EXPECT_EQ(f->draft().txtFields[kToWeight].text, QStringLiteral("24"));
    // Weights divide back into unit weights, never by the digits a word starts with; a zero
    // quantity leaves them.
    type(*f, kToWeight, QStringLiteral("30"));
    EXPECT_EQ(f->draft().txtFields[kToUnitWeight].text, QStringLiteral("4.000"));
    f->setText(kToQuantity, QStringLiteral("12"));
    type(*f, kToWeight, QStringLiteral("30"));
    EXPECT_EQ(f->draft().txtFields[kToUnitWeight].text, QStringLiteral("2.5"));
    f->setText(kFromQuantity, QStringLiteral("3"));
    type(*f, kFromWeight, QStringLiteral("9"));
    EXPECT_EQ(f->draft().txtFields[kFromUnitWeight].text, QStringLiteral("3"));
    // With quantity 0 there is nothing to divide by, so the 3 from 9 ÷ 3 stays and no message
    // appears.
    f->setText(kFromQuantity, QStringLiteral("0"));
    type(*f, kFromWeight, QStringLiteral("12"));
    EXPECT_EQ(f->draft().txtFields[kFromUnitWeight].text, QStringLiteral("3"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Uses one product with a fixed unit weight and one without, and two forms in a row, because the
// remembered location is carried from one form to the next through the settings.
TEST_F(TransformDb, UnitWeightsAndTheRememberedToLocation)
{
    // A weight above a thousand shows the format: three decimals and no thousands separator, as in
    // 1234.500.
    const long heavy = rows.product(QStringLiteral("FLOUR"), cat, 1234.5);
    stock(r1, heavy, bulk, 2);
    // The product carries no weight of its own; its receipt lines do, and 3 units at 7.5 give the
    // available weight of 22.5 checked below.
    const long mixed = rows.product(QStringLiteral("MIX"), cat, 0, true);
    stock(r1, mixed, bulk, 3, 0, 7.5);
    // A stored name that matches no location must be dropped: the setting ends up empty and the
    // form falls back to DOCK.
    settings::saveSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                          QStringLiteral("TFormLocName"), QStringLiteral("GONE"));
    auto f = opened();
    typeFrom(*f, QStringLiteral("FLOUR"));
    EXPECT_EQ(f->draft().txtFields[kFromUnitWeight].text, QStringLiteral("1234.500"));
    EXPECT_FALSE(f->draft().txtFields[kFromUnitWeight].enabled);
    typeTo(*f, QStringLiteral("FLOUR"));
    EXPECT_EQ(f->draft().txtFields[kToUnitWeight].text, QStringLiteral("1234.500"));
    EXPECT_EQ(setting(QStringLiteral("TFormLocName")), QString());
    // The shown text and the bound key are checked separately, because the box could show the
    // right name while holding another location's number.
    EXPECT_EQ(f->draft().cmbFields[kToLocation].text, QStringLiteral("DOCK"));
    EXPECT_EQ(f->draft().cmbFields[kToLocation].bound.toString(), QString::number(dock));

    // A remembered location that exists is chosen; a mixed product's weight comes from its
    // receipt lines and its unit weight is typed.
    f->setComboText(kToLocation, QStringLiteral("BULK"));
    // This is the step that stores BULK; the second form is opened after it so that it finds the
    // name in the settings.
    f->toLocationChanged();
    auto g = opened();
    typeFrom(*g, QStringLiteral("MIX"));
    EXPECT_EQ(g->draft().txtFields[kFromAvailableWeight].text, QStringLiteral("22.5"));
    EXPECT_TRUE(g->draft().txtFields[kFromUnitWeight].text.isEmpty());
    EXPECT_TRUE(g->draft().txtFields[kFromUnitWeight].enabled);
    typeTo(*g, QStringLiteral("RICE"));
    EXPECT_EQ(g->draft().cmbFields[kToLocation].text, QStringLiteral("BULK"));
    EXPECT_EQ(g->draft().cmbFields[kToLocation].bound.toString(), QString::number(bulk));
}

// The same beans are counted by pallet, by location and by receipt. The fixture's 30 on r1, the 12
// on r2 and the committed 5 added later give a different total for each way of looking.
TEST_F(TransformDb, LookupOptionsAndTheSourceQuantity)
{
    rows.settings(false, true);
    const long r2 = rows.receipt(wh, QStringLiteral("R2"));
    stock(r2, beans, dock, 12);
    // Only the 12 units of r2 get the pallet number, so a pallet lookup that took in other rows
    // would show more than 12.
    exec(QStringLiteral("UPDATE tblLogDetDet SET PalletID = 300001 WHERE LogID = $1"),
         {qint64(r2)});
    TransformLogic::Services s = transformServices();
    s.useBarcode = true;
    auto f = opened(s);
    typeFrom(*f, QStringLiteral("BEANS"));

    f->Option1_Click(kByPallet);
    // Choosing the pallet lookup forces "use this" on and locks it; the location lookup further
    // down opens it again.
    EXPECT_EQ(f->draft().chkFields[kUseThis].caption, QStringLiteral("Use This Pallet"));
    EXPECT_TRUE(f->draft().chkFields[kUseThis].checked);
    EXPECT_FALSE(f->draft().chkFields[kUseThis].enabled);
    EXPECT_EQ(f->draft().sourceCaption, QStringLiteral("Pallet (?)"));
    EXPECT_EQ(setting(QStringLiteral("LookupOpt")), QStringLiteral("0"));
    pickAnswer = 300001;
    f->sourcePickList();
    EXPECT_EQ(picks, QStringList{QStringLiteral("Pallet")});
    EXPECT_EQ(f->draft().txtFields[kFromQuantity].text, QStringLiteral("12"));
    EXPECT_EQ(f->draft().txtFields[kFromWeight].text, QStringLiteral("24"));
    EXPECT_EQ(f->draft().txtFields[kFromUnitWeight].text, QStringLiteral("2"));

    // Location: every row there; committed rows are left out.
    f->Option1_Click(kByLocation);
    EXPECT_TRUE(f->draft().chkFields[kUseThis].enabled);
    rows.placement({r1, beans, cat, wh, dock, 0, 5, 2.0, 77});
    pickAnswer = dock;
    f->sourcePickList();
    // 30 from r1 plus 12 from r2 make 42; with the committed 5 it would have been 47.
    EXPECT_EQ(f->draft().txtFields[kFromQuantity].text, QStringLiteral("42"));
    EXPECT_TRUE(f->draft().cmbFields[kFromSource].enabled);

    // Location/Receipt: that receipt's rows at the location, committed ones included; the
    // choice holds for the next pick until the form is cleared.
    f->Option1_Click(kByReceipt);
    pickLogID = r1;
    f->sourcePickList();
    // 30 + 5 = 35 for r1 alone: the committed row now counts and the 12 of r2 do not.
    EXPECT_EQ(f->draft().txtFields[kFromQuantity].text, QStringLiteral("35"));
    EXPECT_FALSE(f->draft().cmbFields[kFromSource].enabled);
    EXPECT_FALSE(f->draft().chkFields[kUseThis].enabled);
    EXPECT_EQ(f->focus(), QStringLiteral("txtFields(8)"));
    f->Option1_Click(kByLocation);
    // No receipt is picked this time, yet the total is 35 and not 42, because the earlier receipt
    // is still in force until Clear_Form empties it.
    pickLogID = 0;
    f->sourcePickList();
    EXPECT_EQ(f->draft().txtFields[kFromQuantity].text, QStringLiteral("35"));
    f->Clear_Form();
    EXPECT_TRUE(f->inquiryLogID().isEmpty());

    // Closed without a choice: source 0, nothing filled.
    typeFrom(*f, QStringLiteral("BEANS"));
    pickAnswer = 0;
    f->sourcePickList();
    EXPECT_EQ(f->draft().cmbFields[kFromSource].bound.toString(), QStringLiteral("0"));
    EXPECT_TRUE(f->draft().txtFields[kFromQuantity].text.isEmpty());
}

// Walks the lock through refusal, locking, failed unlocking and successful unlocking on a single
// form, so the steps depend on the state left by the ones before.
TEST_F(TransformDb, TheFromLockNeedsSourceLocationAndThePassword)
{
    auto f = opened();
    typeFrom(*f, QStringLiteral("BEANS"));
    typeTo(*f, QStringLiteral("RICE"));
    // The box is set first and its click handler called afterwards, so the handler sees the new
    // state, as it would after a real click.
    const auto lock = [&](bool on) {
        f->setChecked(kLockFrom, on);
        f->chkFields_Click(kLockFrom);
    };

    // Refused locks: the message, the box unchecked, the focus on the missing field.
    f->setChecked(kUseThis, true);
    f->setComboBound(kFromSource, Variant());
    lock(true);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Please select a FROM location!")});
    EXPECT_FALSE(f->draft().chkFields[kLockFrom].checked);
    EXPECT_FALSE(f->locked());
    EXPECT_EQ(f->focus(), QStringLiteral("cmbFields(3)"));
    dialogs.clear();
    // The source is restored so that the missing TO location is the one reason left for refusing.
    f->bindCombo(kFromSource, Variant(qint64(dock)));
    const QString toLocation = f->draft().cmbFields[kToLocation].text;
    f->setComboText(kToLocation, QString());
    lock(true);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Please select a TO location!")});
    EXPECT_FALSE(f->locked());
    // The refusal must come before anything is disabled, or the form would be left half locked
    // with no lock to release.
    EXPECT_TRUE(f->draft().cmbFields[kWarehouse].enabled);
    f->setComboText(kToLocation, toLocation);

    dialogs.clear();
    lock(true);
    EXPECT_TRUE(f->locked());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // The lock closes what identifies the source, the product and the warehouse, but leaves the
    // FROM quantity and the TO product open for further entries.
    EXPECT_FALSE(f->draft().cmbFields2[2].enabled);
    EXPECT_FALSE(f->draft().cmbFields[kWarehouse].enabled);
    EXPECT_TRUE(f->draft().txtFields[kFromQuantity].enabled);
    EXPECT_TRUE(f->draft().cmbFields[kToProduct].enabled);

    // A wrong password, or Cancel, keeps it locked without a word.
    for (const QString &typed : {QStringLiteral("wrong"), QString()}) {
        dialogs.queueInput(typed);
        lock(false);
        EXPECT_TRUE(f->locked());
        EXPECT_TRUE(f->draft().chkFields[kLockFrom].checked);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Enter Password to UnLock")});
        EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Password Required"));
        dialogs.clear();
    }
    // The signed-in user's password, in the current and in the older stored form.
    for (const QString &stored : {passwordHash(kPassword), legacyPasswordHash(kPassword)}) {
        // The update has no WHERE clause, so it covers the signed-in user whatever the name is.
        db.sys_db().execute(QStringLiteral("UPDATE tblUser SET HashPassword = $1"), {stored});
        // The first pass starts still locked from the failed tries; the second has to lock again
        // after the first one's success.
        if (!f->locked())
            lock(true);
        dialogs.queueInput(kPassword);
        lock(false);
        EXPECT_FALSE(f->locked());
        EXPECT_TRUE(f->draft().cmbFields2[2].enabled);
        EXPECT_TRUE(f->draft().Option1Enabled[kByPallet]);
    }

    // With a scale both quantities are locked too.
    f->bindCombo(kScaleType, Variant(QStringLiteral("TEST")));
    lock(true);
    EXPECT_FALSE(f->draft().txtFields[kFromQuantity].enabled);
    EXPECT_FALSE(f->draft().txtFields[kToQuantity].enabled);
}

// Product, source and target arrive in one call instead of being typed, and both sides must be
// filled without a dialog.
TEST_F(TransformDb, AReplenishmentRowFillsBothSides)
{
    stock(r1, beans, bulk, 8);
    auto f = opened();
    ASSERT_TRUE(
        f->Pop_frmForm(Variant(qint64(beans)), Variant(qint64(bulk)), Variant(qint64(dock))));
    EXPECT_TRUE(f->replenishing());
    EXPECT_EQ(f->draft().cmbFields2[2].text, QStringLiteral("BEANS"));
    EXPECT_EQ(f->draft().cmbFields[kToProduct].text, QStringLiteral("BEANS"));
    // The 8 units placed in BULK at 2 each give 16; the stock at DOCK is not added.
    EXPECT_EQ(f->draft().txtFields[kFromQuantity].text, QStringLiteral("8"));
    EXPECT_EQ(f->draft().txtFields[kFromWeight].text, QStringLiteral("16"));
    EXPECT_EQ(f->draft().cmbFields[kFromSource].text, QStringLiteral("BULK"));
    EXPECT_EQ(f->draft().cmbFields[kToLocation].text, QStringLiteral("DOCK"));
    // The same product stands on both sides, yet the button keeps its transform caption, unlike
    // the move entered by hand.
    EXPECT_EQ(f->draft().cmdCaption[0], QStringLiteral("&Transform"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    auto g = opened();
    // A null target leaves the TO location blank; the form must not fall back to a default as it
    // does in normal entry.
    ASSERT_TRUE(g->Pop_frmForm(Variant(qint64(beans)), Variant(qint64(bulk)), Variant::null()));
    EXPECT_TRUE(g->draft().cmbFields[kToLocation].text.isEmpty());
    EXPECT_TRUE(g->draft().cmbFields[kToLocation].bound.isEmpty());

    // Without the right: its message and no window.
    db.sys_db().execute(QStringLiteral("DELETE FROM tblMenuGroup"));
    auto h = opened();
    EXPECT_FALSE(h->Pop_frmForm(Variant(qint64(beans)), Variant(qint64(bulk)), Variant::null()));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You do not have permission to access this function!")});
    EXPECT_TRUE(h->draft().cmbFields2[2].text.isEmpty());
}

// The window itself: the product grid over it.
class TransformWindow : public TransformDb
{
protected:
    // Shows and activates the window before returning it, because the tests rely on keyboard
    // focus, which Qt gives to widgets of the active window. Form_Activate is then called
    // directly.
    std::unique_ptr<frmProductTransform> window()
    {
        auto w = std::make_unique<frmProductTransform>(transformServices(), wh);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->Form_Activate();
        return w;
    }
    // Types into a box and tabs out. The focus has to be in the box first, so that Tab makes it
    // lose the focus and the form reacts to the finished entry.
    static void leave(QComboBox *box, const QString &text)
    {
        box->setFocus();
        box->setEditText(text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
};

// Adds a Food Box product, makes rice inactive and adds SALT, so that the grid for the TO side
// should offer exactly BEANS and SALT.
TEST_F(TransformWindow, TheProductGridChoosesFindsAndHides)
{
    const long boxCat = rows.category(QStringLiteral("Food Box"));
    rows.product(QStringLiteral("BOX"), boxCat, 10);
    exec(QStringLiteral("UPDATE tblProduct SET Inactive = 1 WHERE ProductID = $1"), {qint64(rice)});
    rows.product(QStringLiteral("SALT"), cat, 1);
    auto w = window();
    leave(w->cmbFields2[2], QStringLiteral("BEANS"));
    ASSERT_TRUE(w->cmbFields[kToProduct]->isEnabled());

    // Leaving a product box with "?" in it opens the grid instead of looking up a product.
    leave(w->cmbFields[kToProduct], QStringLiteral("?"));
    ASSERT_TRUE(w->gridProduct->isVisible());
    QStringList refs;
    const int ref = w->gridProduct->columnIndex(QStringLiteral("ProductRef"));
    for (int r = 0; r < w->gridProduct->rowCount(); ++r)
        refs << w->gridProduct->cellText(r, ref);
    // Sorted so that the check is about which products are offered, not the order of the rows.
    refs.sort();
    EXPECT_EQ(refs, (QStringList{QStringLiteral("BEANS"), QStringLiteral("SALT")}));
    EXPECT_TRUE(
        w->gridProduct->isColumnHidden(w->gridProduct->columnIndex(QStringLiteral("ProductID"))));
    QTest::keyClick(w->gridProduct, Qt::Key_Escape);
    EXPECT_FALSE(w->gridProduct->isVisible());

    // Find: the row found turns yellow; past the last row it offers the top again.
    leave(w->cmbFields[kToProduct], QStringLiteral("?"));
    ASSERT_TRUE(w->gridProduct->isVisible());
    // Typed in lower case to show that the search ignores case; the answer is queued because the
    // prompt opens during the key press.
    dialogs.queueInput(QStringLiteral("salt"));
    QTest::keyClick(w->gridProduct, Qt::Key_F, Qt::ControlModifier);
    const int found = w->gridProduct->activeRow();
    ASSERT_GE(found, 0);
    EXPECT_EQ(w->gridProduct->cellText(found, ref), QStringLiteral("SALT"));
    EXPECT_EQ(w->gridProduct->rowMark(found), grid::GridView::kMarkColour);
    // The same text again goes on after the active row: the first row's text is found once.
    const QString first = w->gridProduct->cellText(0, ref);
    // Two search texts and one No are queued. The first search lands on row 0; the repeat finds
    // nothing further down and uses up the No. No pending answers at the end proves the question
    // came up once.
    for (int i = 0; i < 2; ++i)
        dialogs.queueInput(first);
    dialogs.queueNo();
    QTest::keyClick(w->gridProduct, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(w->gridProduct->activeRow(), 0);
    QTest::keyClick(w->gridProduct, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Do you want to start from the top? "));
    EXPECT_EQ(dialogs.pendingAnswers(), 0);

    // Closing while the grid shows only hides it; Enter chooses a row.
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->gridProduct->isVisible());
    EXPECT_TRUE(w->isVisible());
    leave(w->cmbFields[kToProduct], QStringLiteral("?"));
    // Reuses the row number found earlier, which relies on the reopened grid listing its rows in
    // the same order.
    w->gridProduct->setActiveRow(found);
    QTest::keyClick(w->gridProduct, Qt::Key_Return);
    EXPECT_FALSE(w->gridProduct->isVisible());
    // Checks the draft and then the visible field, since the choice has to reach both the logic
    // and the widget.
    EXPECT_EQ(w->logic().draft().cmbFields[kToProduct].text, QStringLiteral("SALT"));
    EXPECT_EQ(w->txtFields[kToDescription]->text(), QStringLiteral("SALT"));
}

TEST_F(TransformWindow, AFailingLookupLeavesTheWindowUsable)
{
    auto w = window();
    // Renaming a table makes the grid's query fail in the database; the window must report it with
    // one critical message and keep the grid hidden.
    exec(QStringLiteral("ALTER TABLE tblProductCat RENAME TO tblProductCatGone"));
    leave(w->cmbFields2[2], QStringLiteral("?"));
    EXPECT_FALSE(w->gridProduct->isVisible());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].icon, Dialogs::Icon::Critical);
    // With the table back, the same box must accept a product normally, which shows that the
    // failure left no state behind.
    exec(QStringLiteral("ALTER TABLE tblProductCatGone RENAME TO tblProductCat"));
    dialogs.clear();
    leave(w->cmbFields2[2], QStringLiteral("BEANS"));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->txtFields[kFromDescription]->text(), QStringLiteral("BEANS"));
    EXPECT_TRUE(w->isVisible());
}

} // namespace
} // namespace quiv::test
