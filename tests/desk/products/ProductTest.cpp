/*
 * Drives the logic of the product form without a window and checks what it shows, asks and stores.
 * A test opens a ProductLogic, changes its draft through the same handlers the boxes and buttons
 * use, saves, and then compares the recorded dialogs, the draft and the database rows. Opening a
 * product writes a row to tblRecordLocks, so loops that open kProduct repeatedly clear that table
 * first. Answers to questions have to be queued before the call that asks, and dialogs must be
 * cleared before a case whose exact messages are compared. Boxes, checks, tabs and buttons are
 * addressed by index.
 */
#include "desk/products/ProductFields.h"
#include "tests/desk/products/ProductFixture.h"
#include "tests/fixtures/TypedNumbers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::test;
using desk::products::ProductLogic;

namespace {

// Adds the steps these tests repeat to ProductDb, which supplies the product kProduct (P1520,
// Beans, unit weight 2), its category and a warehouse, and records dialogs and opened forms.
class Product : public ProductDb
{
protected:
    // Gives an empty text when no lock exists, which the tests use as the sign of a released lock.
    // The key column holds text, so the id is passed as a string.
    QString lockHolder(long id)
    {
        return dataValue(QStringLiteral("SELECT UserName FROM tblRecordLocks WHERE TableName = "
                                        "'tblProduct' AND KeyField1 = $1"),
                         {QString::number(id)})
            .toString();
    }

    // A new product with every required field chosen, named, ready to save.
    std::unique_ptr<ProductLogic> newProduct(const QString &reference = {})
    {
        // An empty reference leaves the number to be drawn from the counter at the save. Box 1 is
        // the product name.
        auto f = opened(QStringLiteral("NewProduct"));
        f->txtFields_Change(1, QStringLiteral("Rice"));
        f->txtFields_Change(desk::products::kProductRef, reference);
        return f;
    }

    // Requested and received are set to the same quantity, so the line has no difference between
    // them. Fields not set here keep the defaults of StockRows::Line.
    void receiptLine(long logID, int quantity)
    {
        StockRows::Line l;
        l.logID = logID;
        l.productID = kProduct;
        l.categoryID = category;
        l.requested = l.received = quantity;
        rows.line(l);
    }

    // Saving a new product asks for confirmation, so a Yes is queued first; an update asks
    // nothing. Pass false when the save is refused before the question, because the unused Yes
    // would stay queued and answer a later one.
    bool save(ProductLogic &f, bool confirmNew = true)
    {
        if (confirmNew && f.mode() == desk::common::EditMode::AddNew)
            dialogs.queueYes();
        return f.Save_Product();
    }
};

TEST_F(Product, OpeningLocksTheProductAndRefusesAnotherUser)
{
    auto ann = opened(Variant(qint64(kProduct)));
    EXPECT_EQ(lockHolder(kProduct), QStringLiteral("ann"));
    EXPECT_EQ(ann->draft().txtFields[0], QStringLiteral("P1520"));
    // A stored weight is shown with three decimals, while a new product starts with a plain "1",
    // as the end of this test shows.
    EXPECT_EQ(ann->draft().txtFields[7], QStringLiteral("2.000"));
    EXPECT_EQ(ann->mode(), desk::common::EditMode::Update);
    EXPECT_FALSE(ann->isChanged());

    // The second form belongs to another user while ann's is still open. Its opening fails with
    // the holder's name, and ann's lock has to survive the attempt.
    auto bob = form(QStringLiteral("bob"));
    bob->setSelected(Variant(qint64(kProduct)));
    EXPECT_FALSE(bob->Pop_frmForm());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by ann.")});

    // Opening the same product again takes the lock again; a new product gives it back.
    ann->setSelected(Variant(qint64(kProduct)));
    EXPECT_TRUE(ann->Pop_frmForm());
    EXPECT_EQ(lockHolder(kProduct), QStringLiteral("ann"));
    ann->setSelected(QStringLiteral("NewProduct"));
    EXPECT_TRUE(ann->Pop_frmForm());
    // The lock goes as soon as the form turns to a new product, before anything is saved. A new
    // product has no row to lock yet.
    EXPECT_TRUE(lockHolder(kProduct).isEmpty());
    EXPECT_EQ(ann->draft().txtFields[7], QStringLiteral("1"));
    EXPECT_EQ(ann->draft().txtFields[10], QStringLiteral("0.0000"));
}

// A lock left by a killed client no longer refuses a save, and the user is told whose it was;
// a holder still connected does.
TEST_F(Product, ASaveClearsTheLockOfAKilledClientOnly)
{
    const struct
    {
        bool killed;
        const char *shown;
    } cases[] = {
        {true, "The lock of bob on this record was cleared: that workstation is no longer "
               "connected."},
        {false, "Record locked by bob."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.killed ? "killed" : "connected");
        // The form opens under its own lock, which is then replaced by one of bob's. In this way
        // the save meets the foreign lock, where an opening would already have been refused.
        auto f = opened(Variant(qint64(kProduct)));
        db.data_db().execute(QStringLiteral("DELETE FROM tblRecordLocks"));
        lockElsewhere(QStringLiteral("tblProduct"), kProduct, QStringLiteral("bob"), c.killed);
        dialogs.clear();
        // The two cases use different names. If both wrote "Black beans", the row stored by the
        // first would be counted in the second, where the count has to be 0.
        const QString name = c.killed ? QStringLiteral("Black beans") : QStringLiteral("Pintos");
        f->txtFields_Change(1, name);
        EXPECT_EQ(save(*f), c.killed);
        EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(c.shown)});
        EXPECT_EQ(
            count(QStringLiteral("SELECT count(*) FROM tblProduct WHERE ProductName = $1"), {name}),
            c.killed ? 1 : 0);
    }
}

TEST_F(Product, AnInventoryRowOpensItsReceiptOnceAndTheContextIsCleared)
{
    auto f = form();
    f->setSelected(Variant(qint64(kProduct)));
    // The callback stands for the row the form was opened from: it answers 77 for LogID and null
    // for other columns. That LogID is what sends the opening to the receipt.
    f->setInterop(2, 0, [](const QString &column) {
        return column == QLatin1String("LogID") ? Variant(77) : Variant();
    });
    // The result is false because the product itself was not opened, and so no lock is taken. The
    // row context is used up by this call, which is what the second opening below relies on.
    EXPECT_FALSE(f->Pop_frmForm());
    EXPECT_EQ(opened_forms, QStringList{QStringLiteral("frmReceipt:77")});
    EXPECT_TRUE(lockHolder(kProduct).isEmpty());
    // The next opening, by another window, opens the product.
    EXPECT_TRUE(f->Pop_frmForm());
    EXPECT_EQ(opened_forms.size(), 1);
    EXPECT_EQ(lockHolder(kProduct), QStringLiteral("ann"));
}

TEST_F(Product, NewNumbersComeFromTheCounterAndDuplicatesAreRefusedInAnyCase)
{
    // The cases run in order on one counter. With the prefix setting on, "abc" takes number 102
    // and becomes ABC102, and "ab-" becomes AB-103. The four letters of "abcd" are kept as typed,
    // as is "xy" with the setting off. Typed letters are stored in upper case. Moving or adding a
    // case changes the numbers expected after it.
    struct Case
    {
        bool prefix;
        QString typed;
        QString stored;
    } cases[] = {
        {false, QString(), QStringLiteral("101")},
        {true, QStringLiteral("abc"), QStringLiteral("ABC102")},
        {true, QStringLiteral("ab-"), QStringLiteral("AB-103")},
        {true, QStringLiteral("abcd"), QStringLiteral("ABCD")}, // a number is drawn, not used
        {false, QStringLiteral("xy"), QStringLiteral("XY")},
    };
    for (const Case &c : cases) {
        settings(QStringLiteral("UseProductPrefix = ") + (c.prefix ? "1" : "0"));
        auto f = newProduct(c.typed);
        ASSERT_TRUE(save(*f)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(f->draft().txtFields[0], c.stored);
        // After the save selected() is the new row's id and no longer the text "NewProduct".
        // Matching both columns proves that the form points at the row it has just inserted.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProduct WHERE ProductRef = $1 "
                                       "AND ProductID = $2"),
                        {c.stored, f->selected()}),
                  1);
        // A new product is locked for its user from the first save on, so further edits in the
        // same form are protected like those of an opened product.
        EXPECT_EQ(lockHolder(long(f->selected().toLong())), QStringLiteral("ann"));
    }

    // Both references were stored in upper case by the loop above and are typed here in another
    // case. The refusal must come from a comparison that ignores case.
    auto f = opened(Variant(qint64(kProduct)));
    for (const QString &taken : {QStringLiteral("abc102"), QStringLiteral("Xy")}) {
        dialogs.clear();
        f->txtFields_Change(0, taken);
        EXPECT_FALSE(save(*f));
        EXPECT_EQ(dialogs.texts(),
                  QStringList{
                      QStringLiteral("This Product No is already in use. Please select another!")});
        // A refused number is taken out of the box again and the stored one put back, so the draft
        // does not keep a reference that cannot be saved.
        EXPECT_EQ(f->draft().txtFields[0], QStringLiteral("P1520"));
    }
    // The index refuses what the search would miss.
    EXPECT_ANY_THROW(db.data_db().execute(
        QStringLiteral("INSERT INTO tblProduct (ProductRef) VALUES ('p1520')")));
}

TEST_F(Product, ChecksRefuseWithTheirMessagesAndWholeNumbersKeep32Bits)
{
    // Limits are tested from both sides: a weight of 2000 is saved and 2001 refused. 40000 does
    // not fit in 16 bits and is still saved, while 3000000000 is above 2147483647 and refused. The
    // quantity per pallet of 0 is refused in the case that switches bar codes on.
    struct Case
    {
        QString settings;
        int box;
        QString value;
        QString message; // empty: saved
    } cases[] = {
        {{},
         7,
         QStringLiteral("2001"),
         QStringLiteral("You cannot have a Unit Weight greater than 2000")},
        {{}, 7, QStringLiteral("2000"), {}},
        {QStringLiteral("UseBarCode = 1"), 4, QStringLiteral("0"),
         QStringLiteral("Check the TI-HI for this product!")},
        {{}, 8, QStringLiteral("40000"), {}},
        {{},
         8,
         QStringLiteral("3000000000"),
         QStringLiteral("Reorder Qty must be a whole number from 0 to 2147483647!")},
        {{}, 13, QStringLiteral("abc"), QStringLiteral("Base Price must be a number!")},
        // Letters are refused, never stored as 0 or as their leading digits.
        {{},
         4,
         QStringLiteral("forty"),
         QStringLiteral("Qty Per Pallet must be a whole number from 0 to "
                        "2147483647!")},
        {{},
         3,
         QStringLiteral("12abc"),
         QStringLiteral("ReOrder Point must be a whole number from 0 to 2147483647!")},
        {{}, 5, QStringLiteral("5%x"), QStringLiteral("Markup Percent must be a number!")},
        {{}, 3, QStringLiteral("12"), {}},
    };
    for (const Case &c : cases) {
        db.data_db().execute(QStringLiteral("DELETE FROM tblRecordLocks"));
        // Settings last from case to case, so bar codes are switched off before a case applies its
        // own. Otherwise the case that sets UseBarCode = 1 would bring the TI-HI check into those
        // after it.
        settings(QStringLiteral("UseBarCode = 0"));
        if (!c.settings.isEmpty())
            settings(c.settings);
        dialogs.clear();
        auto f = opened(Variant(qint64(kProduct)));
        f->txtFields_Change(c.box, c.value);
        const bool saved = save(*f);
        EXPECT_EQ(saved, c.message.isEmpty()) << c.value.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        }
        f->cmdAction_Click(0);
    }
    // Read after the loop, this also shows that the refused 3000000000, which came after 40000 for
    // the same box, left the stored quantity alone. The 12 below likewise follows a refused
    // "12abc".
    EXPECT_EQ(count(QStringLiteral("SELECT ReorderQuantity FROM tblProduct WHERE ProductID = $1"),
                    {Variant(qint64(kProduct))}),
              40000);
    EXPECT_EQ(count(QStringLiteral("SELECT ReOrderPoint FROM tblProduct WHERE ProductID = $1"),
                    {Variant(qint64(kProduct))}),
              12);
}

TEST_F(Product, TheSettingsLimitsOfPricesAndValuesAreRefusedWithTheirLimit)
{
    // The category decides which limit applies to box 10. A value of 25 with a donor limit of 20
    // and a cost limit of 30 is saved when the category is purchased, because 25 is compared with
    // 30. The limits themselves are allowed: 50 passes and 50.01 does not. Override Price in box
    // 14 has the separate limit MaxPrice.
    struct Case
    {
        QString settings;
        bool purchased; // the product's category buys its stock
        int box;
        QString value;
        QString message; // empty: saved
    } cases[] = {
        {QStringLiteral("MaxDonorValue = 50, MaxFoodbankCost = 900"), false, 10,
         QStringLiteral("50.01"), QStringLiteral("You cannot have a Donor Value greater than $50")},
        {QStringLiteral("MaxDonorValue = 50, MaxFoodbankCost = 900"),
         false,
         10,
         QStringLiteral("50"),
         {}},
        {QStringLiteral("MaxDonorValue = 900, MaxFoodbankCost = 30"), true, 10,
         QStringLiteral("31"), QStringLiteral("You cannot have a Food Bank Cost greater than $30")},
        {QStringLiteral("MaxDonorValue = 20, MaxFoodbankCost = 30"),
         true,
         10,
         QStringLiteral("25"),
         {}},
        {QStringLiteral("MaxPrice = 20, MaxDonorValue = 900"), false, 14, QStringLiteral("20.5"),
         QStringLiteral("You cannot have an Override Price greater than $20")},
        {QStringLiteral("MaxPrice = 20, MaxDonorValue = 900"), false, 14, QStringLiteral("20"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        db.data_db().execute(QStringLiteral("DELETE FROM tblRecordLocks"));
        // The update has no WHERE and so sets the flag on the product's category whichever it is.
        // It runs before the form is opened, so the form works with the case's value.
        db.data_db().execute(QStringLiteral("UPDATE tblProductCat SET Purchased = $1"),
                             {Variant(qint64(c.purchased ? 1 : 0))});
        settings(c.settings);
        dialogs.clear();
        auto f = opened(Variant(qint64(kProduct)));
        f->txtFields_Change(c.box, c.value);
        EXPECT_EQ(save(*f), c.message.isEmpty());
        // A saved case must be silent too: the expected dialog list is empty, not merely free of
        // the limit message.
        EXPECT_EQ(dialogs.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        f->cmdAction_Click(0);
    }
}

TEST_F(Product, NumberBoxesRefuseWhatIsNotTheirNumberAndStoreWhatWasTyped)
{
    const QString weight = QStringLiteral("Unit Weight must be a number!");
    const QString price = QStringLiteral("Base Price must be a number!");
    const QString pallet =
        QStringLiteral("Qty Per Pallet must be a whole number from 0 to 2147483647!");
    // A row holds box, typed text, column, stored text and message. An empty message means the
    // save succeeds and the column is read back; otherwise column and stored text are unused. A
    // comma counts as a thousands separator where it groups three digits, so "1,250.5" becomes
    // 1250.5 but "1,5" is refused. "1,000.25" is read as a number and then fails the $500 limit.
    // Markup Percent accepts -10, while the weight, price and quantity boxes listed with a minus
    // sign refuse it.
    const std::vector<test::TypedNumber> cases = test::joined({
        test::neverNumbers(7, weight),
        test::neverNumbers(13, price),
        test::neverNumbers(4, pallet),
        {
            {7, "1,5", "", "", weight},
            {7, "-3", "", "", QStringLiteral("Unit Weight cannot be negative!")},
            {7, "1,250.5", "UnitWeight", "1250.5", {}},
            {7, "0.25", "UnitWeight", "0.25", {}},
            {13, "123456789012345678", "", "", price},
            {13, "-3", "", "", QStringLiteral("Base Price cannot be negative!")},
            {13, "$1.25", "DefaultUnitCost::float8", "1.25", {}},
            {13, "1,000.25", "", "",
             QStringLiteral("You cannot have a Base Price greater than $500")},
            {10, "inf", "", "", QStringLiteral("Donor Value must be a number!")},
            {10, "-0.5", "", "", QStringLiteral("Donor Value cannot be negative!")},
            {10, "0.1234", "DefaultDonorValue::float8", "0.1234", {}},
            {14, "5e-1", "", "", QStringLiteral("Override Unit Price must be a number!")},
            {14, "-1", "", "", QStringLiteral("Override Unit Price cannot be negative!")},
            {14, "2.5", "OverrideUnitCost::float8", "2.5", {}},
            {5, "nan", "", "", QStringLiteral("Markup Percent must be a number!")},
            {5, "-10", "MarkupPercent::float8", "-10", {}},
            {4, "2.5", "", "", pallet},
            {4, "-40", "", "", QStringLiteral("Qty Per Pallet cannot be negative!")},
            {4, "1,000", "QtyPerPallet", "1000", {}},
            {16, "-1", "", "", QStringLiteral("Non Inventory - Wt cannot be negative!")},
        },
    });
    for (const test::TypedNumber &c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " \"" + c.typed + "\"");
        db.data_db().execute(QStringLiteral("DELETE FROM tblRecordLocks"));
        // The columns under test start at 7, a value none of the accepted cases stores. A refused
        // save can then be checked against the whole row, and an accepted one cannot pass merely
        // because the old value was already right.
        db.data_db().execute(QStringLiteral("UPDATE tblProduct SET UnitWeight = 7, "
                                            "DefaultUnitCost = 7, DefaultDonorValue = 7, "
                                            "OverrideUnitCost = 7, MarkupPercent = 7, "
                                            "QtyPerPallet = 7, NIWeight = 7 WHERE ProductID = $1"),
                             {Variant(qint64(kProduct))});
        dialogs.clear();
        auto f = opened(Variant(qint64(kProduct)));
        f->txtFields_Change(c.box, QLatin1String(c.typed));
        if (c.message.isEmpty()) {
            ASSERT_TRUE(save(*f)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
            // The column text is placed in the SELECT as it stands, so a case can add a cast.
            // ::float8 makes 1.25 read back as "1.25" without the trailing zeros a fixed-scale
            // column may show.
            EXPECT_EQ(dataValue(QStringLiteral("SELECT %1 FROM tblProduct WHERE ProductID = $1")
                                    .arg(QLatin1String(c.column)),
                                {Variant(qint64(kProduct))})
                          .toString(),
                      QLatin1String(c.stored));
        } else {
            EXPECT_FALSE(save(*f));
            EXPECT_EQ(dialogs.texts(), QStringList{c.message});
            // The complete row is compared, not just the box in question, because a save that
            // stored part of its fields before refusing would go unnoticed otherwise.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProduct WHERE ProductID = $1 "
                                           "AND UnitWeight = 7 AND DefaultUnitCost = 7 AND "
                                           "DefaultDonorValue = 7 AND OverrideUnitCost = 7 AND "
                                           "MarkupPercent = 7 AND QtyPerPallet = 7 AND "
                                           "NIWeight = 7"),
                            {Variant(qint64(kProduct))}),
                      1);
        }
        f->cmdAction_Click(0);
    }
}

// Hard Copy prints the stored product through the report runner (none on this desk); a product
// not stored yet has nothing to print.
TEST_F(Product, HardCopyPrintsOnlyAStoredProduct)
{
    auto stored = opened(Variant(qint64(kProduct)));
    dialogs.clear();
    // Button 5 is Hard Copy. The false result and the message show that the stored product got as
    // far as the report runner.
    EXPECT_FALSE(stored->cmdAction_Click(5));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Crystal Reports 2008 Runtime is not properly installed "
                                         "on this PC! Please contact technical support!")});
    stored->cmdAction_Click(0);

    auto fresh = newProduct();
    dialogs.clear();
    // The result is false here too, but without a message: the attempt ends before the report
    // runner is asked.
    EXPECT_FALSE(fresh->cmdAction_Click(5));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(Product, ANewProductGetsWarehouseRowsAndAutomaticGroupsInItsOwnTransaction)
{
    settings(QStringLiteral("UseBarCode = 1"));
    // Two warehouses that must get no row for the new product: a transfer warehouse, told by its
    // name, and an inactive one. The fixture's own warehouse is the one expected.
    const long transfer = rows.warehouse(QStringLiteral("TRANSFER North"));
    const long closed = rows.warehouse(QStringLiteral("Closed"));
    db.data_db().execute(QStringLiteral("UPDATE tblWarehouse SET Inactive = 1 WHERE "
                                        "WarehouseID = $1"),
                         {Variant(qint64(closed))});
    // Both groups are marked to be added automatically, but a field is defined for Nutrition
    // alone. One link is expected at the end, so a group without fields is passed over.
    const long withFields = insert(QStringLiteral(
        "INSERT INTO tblUserDefinedGroup (GroupName, AutoAdd) VALUES ('Nutrition', 1) "
        "RETURNING UserDefinedGroupID"));
    insert(QStringLiteral("INSERT INTO tblUserDefinedGroup (GroupName, AutoAdd) VALUES "
                          "('Empty', 1) RETURNING UserDefinedGroupID"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblUserDefined (UserDefinedType, "
                                        "UserDefinedGroupID, CodeName) VALUES "
                                        "('UserDefProduct', $1, 'Sodium')"),
                         {Variant(qint64(withFields))});

    // A failure after the insert leaves nothing, and the next save inserts once.
    db.data_db().execute(
        QStringLiteral("CREATE FUNCTION fail() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$BEGIN RAISE EXCEPTION 'no groups today'; END$$; "
                       "CREATE TRIGGER refuse BEFORE INSERT ON tblEntityXUserDefinedGroup "
                       "FOR EACH ROW EXECUTE FUNCTION fail()"));
    auto f = newProduct();
    // With bar codes in use a pallet quantity of 0 is refused, so boxes 4 and 20 are filled here.
    // Otherwise the first save would fail on that check and would not reach the trigger.
    f->txtFields_Change(4, QStringLiteral("5"));
    f->txtFields_Change(20, QStringLiteral("4"));
    EXPECT_FALSE(save(*f));
    // The form has to stay in AddNew after the rollback. If it had already turned to Update, the
    // next save would look for a row that no longer exists. The count of 1 is kProduct alone.
    EXPECT_EQ(f->mode(), desk::common::EditMode::AddNew);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProduct")), 1);
    db.data_db().execute(QStringLiteral("DROP TRIGGER refuse ON tblEntityXUserDefinedGroup"));
    // save() queues a fresh Yes because the form is still adding. The trigger is gone, so the same
    // draft goes through, and the total of 2 excludes a second insert left over from the first
    // attempt.
    ASSERT_TRUE(save(*f));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProduct")), 2);

    // Saved active, the product is active in its warehouse: order lines may take it at once.
    const Variant id = f->selected();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProductXWH WHERE ProductID = $1 "
                                   "AND WarehouseID = $2 AND Inactive = 0"),
                    {id, Variant(qint64(warehouse))}),
              1);
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM tblProductXWH WHERE ProductID = $1"), {id}), 1);
    Q_UNUSED(transfer);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblEntityXUserDefinedGroup WHERE "
                                   "EntityID = $1 AND UserDefinedType = 'UserDefProduct'"),
                    {id}),
              1);
    // The audit table holds images from before a change, and a product just inserted has none.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProductAudit")), 0);
}

TEST_F(Product, ANewProductSavedInactiveIsInactiveInItsWarehouses)
{
    settings(QStringLiteral("UseBarCode = 1"));
    auto f = newProduct();
    f->txtFields_Change(4, QStringLiteral("5"));
    f->txtFields_Change(20, QStringLiteral("4"));
    // The flag is set in the draft before the first save, so the warehouse row has to take it over
    // as it is created. The test above covers the active counterpart.
    f->chkFields_Click(desk::products::kInactive, true);
    ASSERT_TRUE(save(*f)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // count() reads the first value of a query as a number. Here that is the Inactive flag of the
    // product's warehouse row, so the 1 means inactive and is not a number of rows.
    EXPECT_EQ(count(QStringLiteral("SELECT Inactive FROM tblProductXWH WHERE ProductID = $1"),
                    {f->selected()}),
              1);
}

// A site that lacks codes is told every one at once, and where a list with none is set up.
TEST_F(Product, EveryMissingCodeIsNamedInOneMessage)
{
    // Products are removed together with the codes. That makes the closing count of 0 proof that
    // the refused save inserted nothing.
    db.data_db().execute(QStringLiteral("DELETE FROM tblProduct; DELETE FROM tblCode WHERE "
                                        "CodeTypeID = 'PrStr'; DELETE FROM tblA2HProdCat"));
    auto f = newProduct();
    // Units exist, so this line of the message carries no hint about setup. Storage and FA Product
    // Category have no entries left to choose from, and their lines say where to create them.
    f->cmbFields_Click(desk::products::kUnitOfMeasure,
                       Variant::null()); // a unit there is, not chosen
    // No Yes is queued, because the missing codes refuse the save before the confirmation is
    // asked.
    EXPECT_FALSE(save(*f, false));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Unit of Measure cannot be blank!\n"
                  "Storage cannot be blank! (none set up yet: quivconsole, Setup > General, code "
                  "type PrStr)\n"
                  "FA Product Category cannot be blank! (none set up yet: quivconsole, Setup > "
                  "A2H Product Categories)")});
    // The focus goes to the first of the three fields named in the message.
    EXPECT_EQ(f->focusRequest(), QStringLiteral("cmbFields(0)"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProduct")), 0);
}

// Three saves run on one open form. The first changes the name, the second name and weight, the
// third nothing. An audit row keeps the values from before its save, so the second one must hold
// what the first save stored and not what was loaded at opening.
TEST_F(Product, EachSaveWritesItsOwnBeforeImageAndAWeightChangeReachesTheStock)
{
    const long logID = rows.receipt(warehouse, QStringLiteral("R1"));
    receiptLine(logID, 4);
    rows.placement({.logID = logID,
                    .productID = kProduct,
                    .categoryID = category,
                    .warehouseID = warehouse,
                    .quantity = 4,
                    .weight = 8.0});

    auto f = opened(Variant(qint64(kProduct)));
    f->txtFields_Change(1, QStringLiteral("Black beans"));
    ASSERT_TRUE(save(*f));
    f->txtFields_Change(1, QStringLiteral("Pinto beans"));
    f->txtFields_Change(7, QStringLiteral("2.5"));
    ASSERT_TRUE(save(*f)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // Nothing changed: no write, no audit row.
    ASSERT_TRUE(save(*f));

    // Sorting by name gives a fixed order, since "Beans" comes before "Black beans", and here that
    // is also the order of the saves.
    const Recordset audit = db.data_db().query(
        QStringLiteral("SELECT ProductName, UnitWeight, UserName, EditMode FROM tblProductAudit "
                       "ORDER BY ProductName"));
    ASSERT_EQ(audit.RecordCount(), 2);
    EXPECT_EQ(audit.value(0, 0).toString(), QStringLiteral("Beans"));
    EXPECT_EQ(audit.value(1, 0).toString(), QStringLiteral("Black beans"));
    // The weight from before the second save: 2.0 is kept in the audit while the product itself
    // moves on to 2.5.
    EXPECT_EQ(audit.value(1, 1).toDouble(), 2.0);
    EXPECT_EQ(audit.value(1, 2).toString(), QStringLiteral("ann"));
    EXPECT_EQ(audit.value(1, 3).toString(), QStringLiteral("Update"));

    // The placement was entered with 8.0 for 4 units. The expected value is the new unit weight
    // itself, 2.5, and not 4 x 2.5 = 10.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT Weight FROM tblLogDetDet WHERE ProductID = $1"),
                        {Variant(qint64(kProduct))})
                  .toDouble(),
              2.5);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT UnitWeight FROM tblProduct WHERE ProductID = $1"),
                        {Variant(qint64(kProduct))})
                  .toDouble(),
              2.5);
}

// The last shipment shows as a date as the other dates do, and a save does not write back what
// the box showed over a shipment confirmed meanwhile.
TEST_F(Product, ASaveKeepsAShipmentConfirmedWhileTheProductWasOpen)
{
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET LastShipped = '2025-03-01' WHERE "
                                        "ProductID = $1"),
                         {Variant(qint64(kProduct))});
    auto f = opened(Variant(qint64(kProduct)));
    EXPECT_EQ(f->draft().txtFields[2], QStringLiteral("3/1/2025"));
    // An order of the product is confirmed at another workstation meanwhile.
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET LastShipped = '2025-03-04' WHERE "
                                        "ProductID = $1"),
                         {Variant(qint64(kProduct))});
    // The name alone is edited, so the save has something to write while box 2 still shows the old
    // date. Were the box written back, 2025-03-04 would return to 2025-03-01.
    f->txtFields_Change(1, QStringLiteral("Black beans"));
    ASSERT_TRUE(save(*f));
    EXPECT_EQ(dataValue(QStringLiteral("SELECT LastShipped::date::text FROM tblProduct WHERE "
                                       "ProductID = $1"),
                        {Variant(qint64(kProduct))})
                  .toString(),
              QStringLiteral("2025-03-04"));
}

// The three blocking rows are in place together, so the order of the messages shows the order of
// the checks. Only when they have been removed does the form ask whether to delete.
TEST_F(Product, DeleteIsRefusedInOrderAndYesRemovesEverySideRow)
{
    const Variant key{qint64(kProduct)};
    const long logID = rows.receipt(warehouse, QStringLiteral("R1"));
    receiptLine(logID, 1);
    const long orderID = rows.order(rows.agency(), warehouse);
    rows.orderLine(orderID, kProduct, category, 1);
    db.data_db().execute(QStringLiteral("INSERT INTO tblFBO (ParentProductID) VALUES ($1)"), {key});

    auto f = opened(key);
    const struct
    {
        const char *message;
        const char *clear;
    } refusals[] = {
        {"Cannot be deleted because there are Food Box Orders on file!",
         "DELETE FROM tblFBO WHERE ParentProductID = $1"},
        {"Cannot be deleted because there are Orders on file!",
         "DELETE FROM tblOrderDet WHERE ProductID = $1"},
        {"Cannot be deleted because there are Logs on file!",
         "DELETE FROM tblLogDet WHERE ProductID = $1"},
    };
    // Each refusal is followed by removing its own blocker, so the next click gets as far as the
    // next check. The single expected text also proves that no delete question was asked.
    for (const auto &r : refusals) {
        dialogs.clear();
        EXPECT_FALSE(f->cmdAction_Click(1));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromLatin1(r.message)});
        db.data_db().execute(QString::fromLatin1(r.clear), {key});
    }

    // The id is written into the text because PostgreSQL does not accept bound parameters with
    // several statements in one command. kProduct is a number, so it needs no quoting.
    db.data_db().execute(
        QString::fromLatin1(
            "INSERT INTO tblProductAlt (ProductID, ProductAltID) VALUES ($1, 'ALT');"
            "INSERT INTO tblProductXWH (ProductID, WarehouseID) VALUES ($1, 1);"
            "INSERT INTO tblProductXWH2 (ProductID, WarehouseID) VALUES ($1, 1);"
            "INSERT INTO tblProductXServFee (ProductID, ServiceFeeID) VALUES ($1, 1);"
            "INSERT INTO tblProductMemo (ProductID, Comment) VALUES ($1, 'm');"
            "INSERT INTO tblProductXUser (ProductID, CodeID) VALUES ($1, 'C');"
            "INSERT INTO tblEntityXUserDefinedGroup (EntityID, UserDefinedGroupID, "
            "UserDefinedType) VALUES ($1, 1, 'UserDefProduct')")
            .replace(QStringLiteral("$1"), QString::number(kProduct)));
    dialogs.clear();
    // After No the side rows must still be there, and tblProductAlt is checked for them. The Yes
    // that follows goes through the same question, so the text is expected twice.
    dialogs.queueNo();
    EXPECT_FALSE(f->cmdAction_Click(1));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProductAlt")), 1);
    dialogs.queueYes();
    EXPECT_TRUE(f->cmdAction_Click(1));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Do you want to delete this Product?"),
                           QStringLiteral("Do you want to delete this Product?")}));
    for (const char *table : {"tblProduct", "tblProductAlt", "tblProductXWH", "tblProductXWH2",
                              "tblProductXServFee", "tblProductMemo", "tblProductXUser"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE ProductID = $1")
                            .arg(QString::fromLatin1(table)),
                        {key}),
                  0)
            << table;
    // This table refers to the product by EntityID and not ProductID, which keeps it out of the
    // loop above. The count covers the whole table, as the one row inserted here is the only one
    // expected.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblEntityXUserDefinedGroup")), 0);
    EXPECT_TRUE(lockHolder(kProduct).isEmpty());
}

TEST_F(Product, TheNonInventoryRuleAndTheLocksOfAProductInUse)
{
    settings(QStringLiteral("UseMixedProduct = 1, UseBarCode = 1"));
    auto f = opened(Variant(qint64(kProduct)));
    EXPECT_TRUE(f->draft().cmbEnabled[2]);
    EXPECT_TRUE(f->draft().chkEnabled[10]);
    // Check 17 is non-inventory and check 10 mixed product. Ticking 17 sets the weight to 0 and
    // locks it, puts 1 in boxes 4 and 20, and disables the mixed check, so the two cannot be
    // combined from this side.
    f->chkFields_Click(17, true);
    EXPECT_EQ(f->draft().txtFields[7], QStringLiteral("0"));
    EXPECT_FALSE(f->draft().txtEnabled[7]);
    EXPECT_EQ(f->draft().txtFields[4], QStringLiteral("1"));
    EXPECT_EQ(f->draft().txtFields[20], QStringLiteral("1"));
    EXPECT_FALSE(f->draft().chkEnabled[10]);
    f->chkFields_Click(17, false);
    // The opposite order: with mixed ticked first, ticking non-inventory is refused with a message
    // and the check stays off.
    f->chkFields_Click(10, true);
    f->chkFields_Click(17, true);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("A Non Inventory product cannot be a mixed product!")});
    EXPECT_FALSE(f->draft().chkFields[17]);
    // Unticking non-inventory left the weight at 1, the starting value of a new product. The 2.000
    // from before the tick is not restored.
    EXPECT_EQ(f->draft().txtFields[7], QStringLiteral("1"));

    // One receipt line locks the category, mixed product and non-inventory, not the weight.
    const long logID = rows.receipt(warehouse, QStringLiteral("R1"));
    receiptLine(logID, 1);
    // The receipt line was added behind the open form. After button 3 the form takes it into
    // account, and the edits made above no longer count as changes.
    f->cmdAction_Click(3);
    EXPECT_FALSE(f->draft().cmbEnabled[2]);
    EXPECT_FALSE(f->draft().chkEnabled[10]);
    EXPECT_FALSE(f->draft().chkEnabled[17]);
    EXPECT_TRUE(f->draft().txtEnabled[7]);
    EXPECT_FALSE(f->isChanged());
}

TEST_F(Product, TheWarehouseTabChecksTheDefaultPickLocation)
{
    // Three locations for one valid choice: an active PICK location, an inactive PICK location and
    // one that is not of type PICK. The list and the typed values are both tested against them.
    const long pick = rows.location(warehouse, QStringLiteral("P-01"), QStringLiteral("PICK"));
    const long old = rows.location(warehouse, QStringLiteral("P-OLD"), QStringLiteral("PICK"));
    rows.location(warehouse, QStringLiteral("BULK-1"));
    db.data_db().execute(QStringLiteral("UPDATE tblLocation SET Inactive = 1 WHERE LocationID "
                                        "= $1"),
                         {Variant(qint64(old))});
    db.data_db().execute(QStringLiteral("INSERT INTO tblProductXWH (ProductID, WarehouseID) "
                                        "VALUES ($1, $2)"),
                         {Variant(qint64(kProduct)), Variant(qint64(warehouse))});
    auto f = opened(Variant(qint64(kProduct)));
    f->SSTab1_Click(3);
    ASSERT_TRUE(f->gridVisible());
    grid::EditableTreeModel &g = f->grid();
    ASSERT_EQ(g.topRowCount(), 1);
    const QModelIndex row = g.topRow(0);
    // Activating the cell fills the list of locations, so it has to come before valueList is asked
    // for.
    f->gridCellActivated(row, QStringLiteral("DefaultPick"));
    ASSERT_NE(g.valueList(QStringLiteral("lstLoc")), nullptr);
    EXPECT_EQ(g.valueList(QStringLiteral("lstLoc"))->items.size(), 1); // the active PICK one

    // Reads the stored value afresh at each call, to tell what the grid shows from what was
    // written. The table holds one row at this point, so no WHERE is needed.
    const auto pickOf = [&] {
        return dataValue(QStringLiteral("SELECT DefaultPickLocID FROM tblProductXWH"));
    };
    for (const QString &bad : {QStringLiteral("P-OLD"), QStringLiteral("NOWHERE")}) {
        dialogs.clear();
        EXPECT_FALSE(g.editValue(row, QStringLiteral("DefaultPick"), bad));
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Invalid Location!")});
        EXPECT_TRUE(pickOf().isNull());
    }
    // A name typed in lower case is accepted and shown in its stored form, P-01. The edit reaches
    // the table at once, without the updateRow call that the service fee grid needs.
    g.editValue(row, QStringLiteral("DefaultPick"), QStringLiteral("p-01"));
    EXPECT_EQ(pickOf().toLong(), pick);
    EXPECT_EQ(g.text(row, QStringLiteral("DefaultPick")), QStringLiteral("P-01"));

    // "all" in a warehouse cell asks, adds the rest and is refused either way.
    const long second = rows.warehouse(QStringLiteral("South"));
    db.data_db().execute(
        QStringLiteral("UPDATE tblWarehouse SET DefaultPickLocID = $1 WHERE "
                       "WarehouseID = $2"),
        {Variant(qint64(rows.location(second, QStringLiteral("S-1")))), Variant(qint64(second))});
    // The tab is opened again after South was added. The grid is then taken from the form anew for
    // the following steps, not through the earlier reference and row.
    f->SSTab1_Click(3);
    dialogs.clear();
    dialogs.queueYes();
    const QModelIndex added = f->grid().addRow(0);
    // The answer is Yes and the missing warehouse is added, yet the edit itself returns false,
    // since "all" is a command and not a warehouse to be kept in the cell.
    EXPECT_FALSE(f->grid().editValue(added, QStringLiteral("WarehouseID"), QStringLiteral("all")));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Do you want to ADD ALL Warehouses to this Product?")});
    // South is added as inactive, so the product is not opened for use there by this shortcut
    // alone.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProductXWH WHERE WarehouseID = $1 "
                                   "AND Inactive = 1"),
                    {Variant(qint64(second))}),
              1);
    EXPECT_EQ(f->currentTab(), 0);
}

TEST_F(Product, ServiceFeeAmountsAreCheckedAndAChangedRowLeavesItsBeforeImage)
{
    settings(QStringLiteral("MaxServiceFee = 10"));
    const long fee = insert(QStringLiteral("INSERT INTO tblServiceFee (ServiceFeeName) VALUES "
                                           "('Std') RETURNING ServiceFeeID"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblProductXServFee (ProductID, "
                                        "ServiceFeeID, DefaultAmount) VALUES ($1, $2, 3)"),
                         {Variant(qint64(kProduct)), Variant(qint64(fee))});
    auto f = opened(Variant(qint64(kProduct)));
    f->SSTab1_Click(4);
    grid::EditableTreeModel &g = f->grid();
    const QModelIndex row = g.topRow(0);
    g.setActiveRow(row);
    // The first value is no number, the second just above the limit of 10. The limit itself is
    // accepted right after the loop.
    for (const auto &[value, message] :
         {std::pair{"abc", "Invalid value"},
          std::pair{"10.01", "You cannot have a service fee greater than $10"}}) {
        dialogs.clear();
        EXPECT_FALSE(g.editValue(row, QStringLiteral("DefaultAmount"), QString::fromLatin1(value)));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromLatin1(message)});
    }
    EXPECT_TRUE(g.editValue(row, QStringLiteral("DefaultAmount"), QStringLiteral("10")));
    // editValue changes the cell, while updateRow writes the row and its audit image. The ASSERT
    // stops the test here if nothing was written, as the checks below would be meaningless.
    ASSERT_TRUE(g.updateRow(row));
    // This flag is what makes the form restate the fees of placements when it is deactivated, as
    // the test of open placements shows.
    EXPECT_TRUE(f->serviceFeesChanged());
    const Recordset audit = db.data_db().query(
        QStringLiteral("SELECT DefaultAmount, UserName FROM tblProductXServFeeAudit"));
    ASSERT_EQ(audit.RecordCount(), 1);
    // The audit holds the amount from before the edit, 3, while the table already has 10.
    EXPECT_EQ(audit.Fields(0).toDouble(), 3.0);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT DefaultAmount FROM tblProductXServFee")).toDouble(),
              10.0);
}

} // namespace

namespace {

TEST_F(Product, TheFeesOfOpenPlacementsAreRestatedAndCommittedRowsKeepTheirs)
{
    db.data_db().execute(
        QStringLiteral("UPDATE tblProductCat SET ChargeServiceFee = 1 WHERE ProductCatID = %1")
            .arg(category));
    const long fee = insert(QStringLiteral("INSERT INTO tblServiceFee (ServiceFeeName, "
                                           "DefaultAmount) VALUES ('Std', 2) RETURNING "
                                           "ServiceFeeID"));
    // The override of 3 differs from the fee's default of 2, so the stored amount tells which of
    // the two was used.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblProductXServFee (ProductID, ServiceFeeID, UseOverride, "
                       "OverrideAmount) VALUES (%1, %2, 1, 3)")
            .arg(kProduct)
            .arg(fee));
    const long loc = rows.location(warehouse, QStringLiteral("B1"));
    const long own = rows.receipt(warehouse, QStringLiteral("R1"));
    const long plain = rows.receipt(warehouse, QStringLiteral("R2"));
    // Receipt R1 has a fee of 5 of its own for this product, which has to win over the override.
    // R2 has none and falls back to the override.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblLogSFee (LogID, WarehouseID, ProductID, Amount) "
                       "VALUES (%1, %2, %3, 5)")
            .arg(own)
            .arg(warehouse)
            .arg(kProduct));
    // Adds a placement and stamps it with a fee of 9, which none of the rules can produce. A row
    // still at 9 afterwards was left alone, and one with another value was restated. A nonzero
    // orderDet or fboDet marks the row as held by that line.
    auto placed = [&](long log, int quantity, long orderDet, long fboDet) {
        const long id = rows.placement({.logID = log,
                                        .productID = kProduct,
                                        .categoryID = category,
                                        .warehouseID = warehouse,
                                        .locationID = loc,
                                        .quantity = quantity,
                                        .orderDetID = orderDet,
                                        .fboDetID = fboDet});
        db.data_db().execute(
            QStringLiteral("UPDATE tblLogDetDet SET ServiceFee = 9 WHERE LogDetDetID = %1")
                .arg(id));
        return id;
    };
    // Placement, expected fee: the receipt's own fee, its empty pallet too, the override, a row
    // a food-box line alone holds is restated, and a row held by an order line keeps its fee.
    const std::vector<std::pair<long, double>> cases{
        {placed(own, 10, 0, 0), 5.0},  {placed(own, 0, 0, 0), 5.0},   {placed(plain, 4, 0, 0), 3.0},
        {placed(plain, 4, 7, 0), 9.0}, {placed(plain, 4, 0, 8), 3.0},
    };
    auto f = opened(Variant(qint64(kProduct)));
    // With charging on, a row must have its expected fee. With charging off, open rows must have
    // 0, while the one expected at 9 is held by an order line and keeps its fee in both runs.
    auto check = [&](bool charged) {
        for (const auto &[id, expected] : cases)
            EXPECT_EQ(dataValue(QStringLiteral("SELECT ServiceFee FROM tblLogDetDet WHERE "
                                               "LogDetDetID = %1")
                                    .arg(id))
                          .toDouble(),
                      charged || expected == 9.0 ? expected : 0.0)
                << id;
    };
    // Marking alone changes no placement: the fees are restated when the form is deactivated, and
    // the mark is then cleared.
    f->markServiceFeesChanged();
    f->Form_Deactivate();
    EXPECT_FALSE(f->serviceFeesChanged());
    check(true);
    // A category that is not charged service fees: every open row gets 0.
    db.data_db().execute(
        QStringLiteral("UPDATE tblProductCat SET ChargeServiceFee = 0 WHERE ProductCatID = %1")
            .arg(category));
    // The mark has to be set again because the first deactivation cleared it. Without it the
    // second one would have nothing to do and the open rows would keep 5 and 3.
    f->markServiceFeesChanged();
    f->Form_Deactivate();
    check(false);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

TEST_F(Product, UserDefinedGroupsAreAddedAndOpenedThroughTheirEditor)
{
    // Creates a group and links it to the product in one step. The second argument says whether
    // the group may have more than one entry.
    const auto group = [&](const char *name, int more) {
        const long id = long(insert(QStringLiteral("INSERT INTO tblUserDefinedGroup (GroupName, "
                                                   "MoreThanOneEntry) VALUES ('%1', %2) "
                                                   "RETURNING UserDefinedGroupID")
                                        .arg(QString::fromLatin1(name))
                                        .arg(more)));
        db.data_db().execute(QStringLiteral("INSERT INTO tblEntityXUserDefinedGroup (EntityID, "
                                            "UserDefinedGroupID, UserDefinedType, Inactive) "
                                            "VALUES ($1, $2, 'UserDefProduct', 0)"),
                             {Variant(qint64(kProduct)), Variant(qint64(id))});
        return id;
    };
    const long once = group("Allergens", 0);
    const long many = group("Checks", 1);
    const long field = long(insert(QStringLiteral("INSERT INTO tblUserDefined (UserDefinedType, "
                                                  "UserDefinedGroupID, CodeName) VALUES "
                                                  "('UserDefProduct', $1, 'Nuts') RETURNING "
                                                  "UserDefinedID"),
                                   {Variant(qint64(once))}));
    // An entry is a header row with its values below it. This one belongs to Allergens only
    // through the field its value refers to, as the header itself names no group here.
    const long entry = long(insert(QStringLiteral("INSERT INTO tblUserDefinedHdr (EntityID, "
                                                  "HDRDate) VALUES ($1, '2024-03-01') RETURNING "
                                                  "UserDefinedHdrID"),
                                   {Variant(qint64(kProduct))}));
    insert(QStringLiteral("INSERT INTO tblUserDefinedDet (UserDefinedHDRID, UserDefinedID, "
                          "DataValue) VALUES ($1, $2, 'Yes') RETURNING UserDefinedDetID"),
           {Variant(qint64(entry)), Variant(qint64(field))});

    auto f = opened(Variant(qint64(kProduct)));
    f->SSTab1_Click(7);
    grid::EditableTreeModel &g = f->grid();
    ASSERT_EQ(g.topRowCount(), 2);
    // Finds a group by id so that the test does not depend on the order of the rows, and gives an
    // invalid index when the group is not shown.
    auto groupRow = [&](long id) {
        for (int i = 0; i < g.topRowCount(); ++i)
            if (g.value(g.topRow(i), QStringLiteral("UserDefinedGroupID")).toLong() == id)
                return g.topRow(i);
        return QModelIndex();
    };
    // A second entry of a one-entry group is refused, from the group and from its entry.
    for (const QModelIndex &active : {groupRow(once), g.childRow(groupRow(once), 0)}) {
        dialogs.clear();
        g.setActiveRow(active);
        f->userDefinedAdd(1);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("You can only have one entry for this group!")});
    }
    // The refusals came before the editor was opened, so no modal form has been recorded yet. The
    // positions used with modal below count from here.
    EXPECT_TRUE(modal.isEmpty());

    g.setActiveRow(groupRow(many));
    // Argument 1 adds an entry to the active group, passed to the editor as "Detail". Argument 0,
    // used further down, links a group and is passed as "Header".
    f->userDefinedAdd(1);
    ASSERT_EQ(modal.size(), 1);
    // A reference into the recorded list, to be read before the next editor call adds to that
    // list.
    const QVariantMap &detail = modal[0].pass;
    EXPECT_EQ(detail.value("PassSelected").toString(), QStringLiteral("UserDefProduct"));
    EXPECT_EQ(detail.value("PassSelectedID").toLongLong(), kProduct);
    EXPECT_EQ(detail.value("PassHdrOrDet").toString(), QStringLiteral("Detail"));
    EXPECT_EQ(detail.value("PassEditMode").toString(), QStringLiteral("AddNew"));
    EXPECT_EQ(detail.value("UserDefinedGroupID").toLongLong(), many);
    EXPECT_EQ(detail.value("GroupName").toString(), QStringLiteral("Checks"));

    // A group linked by the editor shows once it has closed.
    modalAction = [&] { group("Storage", 1); };
    f->userDefinedAdd(0);
    ASSERT_EQ(modal.size(), 2);
    EXPECT_EQ(modal[1].pass.value("PassHdrOrDet").toString(), QStringLiteral("Header"));
    // The third row was linked while the editor was open. Seeing it proves that the grid is loaded
    // again after the editor closes.
    EXPECT_EQ(g.topRowCount(), 3);
    modalAction = nullptr;

    // A double click opens the entry of a value row under its group.
    f->gridDoubleClick(g.childRow(groupRow(once), 0));
    ASSERT_EQ(modal.size(), 3);
    EXPECT_EQ(modal[2].pass.value("PassHdrOrDet").toString(), QStringLiteral("Detail"));
    EXPECT_EQ(modal[2].pass.value("PassEditMode").toString(), QStringLiteral("Update"));
    // For an existing entry the editor gets the id of the header as well as the group, although
    // the double click was on a value row.
    EXPECT_EQ(modal[2].pass.value("UserDefinedHDRID").toLongLong(), entry);
    EXPECT_EQ(modal[2].pass.value("UserDefinedGroupID").toLongLong(), once);
}

TEST_F(Product, ATabKeepsTheUsersColumnOrderAndSort)
{
    QTemporaryDir home;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    // Layout files are written under the data directory, so it is moved to a temporary one before
    // a form is opened. The earlier value is put back at the end for the tests that follow.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // The rows are inserted neither ascending nor descending, so the order C, B, A below cannot
    // come from the insertion order.
    for (const char *alt : {"B-2", "C-3", "A-1"})
        db.data_db().execute(QStringLiteral("INSERT INTO tblProductAlt (ProductID, ProductAltID, "
                                            "Description) VALUES ($1, $2, 'x')"),
                             {Variant(qint64(kProduct)), Variant(alt)});
    // Lists the visible columns in display order. Keys are put in lower case so the comparison
    // does not depend on how the query spells them.
    const auto shown = [](grid::EditableTreeModel &g) {
        QStringList keys;
        for (int c : g.visibleColumns(0))
            keys << g.columnKey(0, c).toLower();
        return keys;
    };
    const auto alts = [](grid::EditableTreeModel &g) {
        QStringList out;
        for (int i = 0; i < g.topRowCount(); ++i)
            out << g.value(g.topRow(i), QStringLiteral("ProductAltID")).toString();
        return out;
    };
    {
        // The first form lives in a block of its own and is destroyed before the second one opens.
        // The second can then know the layout from the saved file alone.
        auto f = opened(Variant(qint64(kProduct)));
        f->SSTab1_Click(2);
        grid::EditableTreeModel &g = f->grid();
        EXPECT_EQ(shown(g).indexOf("productaltid"), 0);
        f->moveColumn(0, {QStringLiteral("Description"), QStringLiteral("ProductAltID")});
        // The last argument asks for descending order, which the expected C-3, B-2, A-1 confirms.
        f->sortColumn(0, QStringLiteral("ProductAltID"), true);
        EXPECT_EQ(shown(g).mid(0, 2), (QStringList{"description", "productaltid"}));
        EXPECT_EQ(alts(g), (QStringList{"C-3", "B-2", "A-1"}));
        EXPECT_TRUE(QFile::exists(f->layoutFile(2)));
        f->cmdAction_Click(0);
    }
    // The next visit, in another opening of the form: the same order and sort.
    auto f = opened(Variant(qint64(kProduct)));
    f->SSTab1_Click(2);
    EXPECT_EQ(shown(f->grid()).mid(0, 2), (QStringList{"description", "productaltid"}));
    EXPECT_EQ(alts(f->grid()), (QStringList{"C-3", "B-2", "A-1"}));
    // Another tab keeps its own layout.
    f->SSTab1_Click(5);
    // An empty sort column means that this tab is unsorted: the layout saved for tab 2 must not
    // reach tab 5.
    EXPECT_TRUE(f->grid().sortColumn(0).isEmpty());
    qputenv("XDG_DATA_HOME", before);
}

} // namespace
