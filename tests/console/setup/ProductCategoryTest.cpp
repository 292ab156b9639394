/*
 * Opens the ProdCat and ProdCatWhse setup forms on a database seeded with two warehouses and two
 * product categories, then checks the table rows, the grid, the dialogs shown and the journal.
 * Answers are queued in `dialogs` before the step that asks the question, and a question with no
 * queued answer counts as No. User names are likewise set before open(), because the fixture hands
 * them to a form as it is created.
 */
#include "console/setup/CodeFormLogic.h"
#include "tests/console/setup/SetupFixture.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console::setup;
using namespace quiv::test;

namespace {

class ProductCategories : public SetupDb
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the inserts below go through the database it
        // prepares.
        SetupDb::SetUp();
        exec(QStringLiteral("INSERT INTO tblWarehouse (WarehouseRef, WarehouseName) VALUES "
                            "('01', 'Main'), ('02', 'North')"));
        exec(QStringLiteral("INSERT INTO tblProductCat (ProductCatRef, ProductCatName, "
                            "GLInventory) VALUES ('DRY', 'Dry goods', '1400'), ('FRZ', 'Frozen', "
                            "'1410')"));
    }
};

TEST_F(ProductCategories, ThePerWarehouseTableIsLoadedOnlyWhenAsked)
{
    const QString question = QStringLiteral("Only Load this table if there are different GL "
                                            "Accounts for a Warehouse!!\r\n\r\nDo you want to "
                                            "load this table?");
    // No answer is queued, so the load is declined: the model stays unbound and no rows are
    // written, yet the form must still agree to unload.
    auto no = open(QStringLiteral("ProdCatWhse"));
    EXPECT_TRUE(dialogs.wasShown(question));
    EXPECT_FALSE(no->model().isBound());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProductCatWhGL")), 0);
    EXPECT_TRUE(no->QueryUnload());

    dialogs.queueYes();
    auto yes = open(QStringLiteral("ProdCatWhse"));
    // One row per warehouse and category pair: 2 x 2 = 4. Each row takes its category's account,
    // so FRZ's 1410 appears twice, once for Main and once for North.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProductCatWhGL")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProductCatWhGL WHERE GLInventory = "
                                   "'1410'")),
              2);
    grid::EditableTreeModel &grid = yes->grid();
    EXPECT_EQ(grid.topRowCount(), 4);
    // text() gives the warehouse name that the grid displays for the ID column, not the stored
    // key.
    EXPECT_EQ(grid.text(grid.topRow(0), QStringLiteral("WarehouseID")), QStringLiteral("Main"));
    // Nobody is the support user: no Delete, no Del ALL.
    EXPECT_FALSE(yes->button(1).visible);

    // A new category reminds of the per-warehouse rows now that the table is in use.
    dialogs.clear();
    auto categories = open(QStringLiteral("ProdCat"));
    categories->cmdAction_Click(2);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Don't forget to add records to the Product "
                                                "Category/Warehouse GL Acoounts table (Prod "
                                                "Cat-Whse GL Accounts)!")));
}

TEST_F(ProductCategories, OnlyTheSupportUserEmptiesThePerWarehouseTableAndItIsJournalled)
{
    // The join has no condition, so it pairs 2 warehouses with 2 categories and yields the 4 rows
    // counted after the declined delete.
    exec(QStringLiteral("INSERT INTO tblProductCatWhGL (WarehouseID, ProductCatID) SELECT "
                        "WarehouseID, ProductCatID FROM tblWarehouse, tblProductCat"));
    supportUser = QStringLiteral("Keeper");
    auto other = open(QStringLiteral("ProdCatWhse"));
    EXPECT_FALSE(other->button(1).visible);
    // Calling the handler directly shows that the action is refused in its own right, not just
    // hidden with the button.
    EXPECT_FALSE(other->cmdAction_Click(1));

    // Differs from "Keeper" in case alone, so the user match must ignore case. A new form is
    // opened to pick up the changed name.
    userName = QStringLiteral("keeper");
    auto form = open(QStringLiteral("ProdCatWhse"));
    EXPECT_TRUE(form->button(1).visible);
    EXPECT_EQ(form->button(1).caption, CodeFormLogic::kDelAll);
    EXPECT_FALSE(form->cmdAction_Click(1)); // answered No
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProductCatWhGL")), 4);
    EXPECT_TRUE(journal.isEmpty());

    dialogs.queueYes();
    EXPECT_TRUE(form->cmdAction_Click(1)); // the window closes
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("This will remove the ENTIRE table!  Are you "
                                                "sure?")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProductCatWhGL")), 0);
    // ASSERT stops the test here if the journal is empty, because first() needs at least one
    // entry.
    ASSERT_EQ(journal.size(), 1);
    EXPECT_TRUE(journal.first().contains(QStringLiteral("keeper")));
    EXPECT_TRUE(form->QueryUnload());
}

TEST_F(ProductCategories, ACategoryThatProductsUseStays)
{
    exec(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, ProductCatID) SELECT "
                        "'P1', 'Beans', ProductCatID FROM tblProductCat WHERE ProductCatRef = "
                        "'DRY'"));
    auto form = open(QStringLiteral("ProdCat"));
    grid::EditableTreeModel &grid = form->grid();
    EXPECT_EQ(grid.column(0, QStringLiteral("MiscChargeID"))->caption,
              QStringLiteral("Misc Charge Rate"));
    // Finding the row by its ref keeps the test independent of grid order; deleteSelectedRows()
    // then acts on this selection.
    select(grid, rowWhere(grid, 0, QStringLiteral("ProductCatRef"), QStringLiteral("DRY")));
    EXPECT_FALSE(form->deleteSelectedRows());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("There are Products that use this product "
                                                "category. Cannot Delete!")));
}

} // namespace
