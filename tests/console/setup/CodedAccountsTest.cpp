/*
 * Checks the two code windows whose codes carry rows in tblCodeXGLAcct. An adjustment reason has
 * one such row for each warehouse, made when the window opens or the reason is saved. A Feeding
 * America type has a single row under warehouse 0 that holds its value: opening the window puts
 * older rows in order, and a type added later gets its row from Load FB Amount. The tests seed the
 * tables, open the form and count what it left there.
 */
#include "tests/console/setup/SetupFixture.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console::setup;
using namespace quiv::test;

namespace {

class CodedAccounts : public SetupDb
{
protected:
    void warehouses(int n)
    {
        // One parameter fills both columns: warehouses(3) stores W1, W2 and W3, each as reference
        // and as name.
        for (int i = 1; i <= n; ++i)
            exec(QStringLiteral("INSERT INTO tblWarehouse (WarehouseRef, WarehouseName) VALUES "
                                "($1, $1)"),
                 {QStringLiteral("W%1").arg(i)});
    }
    qint64 rowsOf(const QString &type, const QString &code)
    {
        return count(QStringLiteral("SELECT count(*) FROM tblCodeXGLAcct WHERE CodeTypeID = $1 "
                                    "AND CodeID = $2"),
                     {type, code});
    }
};

TEST_F(CodedAccounts, EachReasonGetsOneRowPerWarehouseOnce)
{
    warehouses(3);
    // ON CONFLICT lets the insert pass when one of these codes is already stored.
    exec(QStringLiteral("INSERT INTO tblCode VALUES ('AdjReason', 'DMG', 'Damaged'), "
                        "('AdjReason', '99', 'Other') ON CONFLICT DO NOTHING"));
    auto form = open(QStringLiteral("AdjReason"));
    // Opening the window is enough to make the rows: one for each of the three warehouses.
    EXPECT_EQ(rowsOf(QStringLiteral("AdjReason"), QStringLiteral("DMG")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCodeXGLAcct WHERE CodeID = 'DMG' AND "
                                   "PostToGL = 1 AND GLAcct IS NULL")),
              3);
    // Code 99 is left out on purpose: it gets no account rows and is not listed in the grid.
    EXPECT_EQ(rowsOf(QStringLiteral("AdjReason"), QStringLiteral("99")), 0);
    grid::EditableTreeModel &grid = form->grid();
    EXPECT_FALSE(rowWhere(grid, 0, QStringLiteral("Code"), QStringLiteral("99")).isValid());
    EXPECT_EQ(form->button(2).caption, QStringLiteral("&New Code"));
    EXPECT_FALSE(form->button(4).visible);
    // The form owns the model, so the reference grid must not be used from here on; the later part
    // takes a new one.
    form.reset();
    // Opened and closed again at once. The count stays at 3 and does not grow to 6, so a second
    // opening adds only what is missing.
    open(QStringLiteral("AdjReason"));
    EXPECT_EQ(rowsOf(QStringLiteral("AdjReason"), QStringLiteral("DMG")), 3);

    // A reason entered in the window has its three rows as soon as it is written.
    form = open(QStringLiteral("AdjReason"));
    grid::EditableTreeModel &g = form->grid();
    form->cmdAction_Click(2);
    const QModelIndex row = g.activeRow();
    g.editValue(row, QStringLiteral("Code"), QStringLiteral("SPOIL"));
    g.editValue(row, QStringLiteral("Description"), QStringLiteral("Spoiled"));
    EXPECT_TRUE(form->saveStep());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCode WHERE CodeTypeID = 'AdjReason' "
                                   "AND CodeID = 'SPOIL'")),
              1);
    EXPECT_EQ(rowsOf(QStringLiteral("AdjReason"), QStringLiteral("SPOIL")), 3);
    const QModelIndex spoil = rowWhere(g, 0, QStringLiteral("Code"), QStringLiteral("SPOIL"));
    ASSERT_TRUE(spoil.isValid());
    // The new warehouse rows are also in the grid, under the reason, without opening the window
    // again.
    EXPECT_EQ(g.childRowCount(spoil), 3);
    // The code of a stored reason may change here.
    EXPECT_TRUE(g.editValue(spoil, QStringLiteral("Code"), QStringLiteral("ROT")));
    EXPECT_TRUE(form->saveStep());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCode WHERE CodeID = 'ROT'")), 1);
}

TEST_F(CodedAccounts, TypesKeepOneValuedRowOfWarehouseZero)
{
    warehouses(2);
    exec(QStringLiteral("UPDATE tblFoodBank SET CurrentValue = 1.25"));
    exec(QStringLiteral("INSERT INTO tblCode VALUES ('PrSecHar', 'PRODUCE', 'Produce'), "
                        "('PrSecHar', 'BAKERY', 'Bakery')"));
    // PRODUCE starts with a row for each of two warehouses and none for warehouse 0; BAKERY
    // already has the form the window wants.
    exec(QStringLiteral("INSERT INTO tblCodeXGLAcct (CodeTypeID, CodeID, WarehouseID, Amount) "
                        "VALUES ('PrSecHar', 'PRODUCE', 1, 3), ('PrSecHar', 'PRODUCE', 2, 3), "
                        "('PrSecHar', 'BAKERY', 0, 0.5)"));
    auto form = open(QStringLiteral("FATypes"));
    EXPECT_TRUE(form->caption().startsWith(QStringLiteral("Feeding America Type Codes and "
                                                          "Donated Values (Food Bank Value = ")));
    EXPECT_TRUE(form->caption().contains(QStringLiteral("1.25")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCodeXGLAcct WHERE CodeTypeID = "
                                   "'PrSecHar' AND WarehouseID <> 0")),
              0);
    // The two old PRODUCE rows are replaced by one at the food bank's value, 1.25; their amount of
    // 3 is not carried over.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCodeXGLAcct WHERE CodeID = 'PRODUCE' "
                                   "AND WarehouseID = 0 AND UseSecHarDV = 0 AND Amount = 1.25")),
              1);
    grid::EditableTreeModel &grid = form->grid();
    EXPECT_EQ(form->button(4).caption, QStringLiteral("   &Load FB Amount"));
    const QModelIndex bakery = rowWhere(grid, 0, QStringLiteral("Code"), QStringLiteral("BAKERY"));
    EXPECT_TRUE(grid.isExpanded(bakery));
    // BAKERY's own 0.5 survives the opening, since its row of warehouse 0 was there before.
    EXPECT_EQ(grid.text(grid.childRow(bakery, 0), QStringLiteral("Amount")),
              QStringLiteral("$0.500"));

    // A new type gets its row from Load FB Amount, valued at the food bank's value; other
    // amounts stay.
    form->cmdAction_Click(2);
    const QModelIndex type = grid.activeRow();
    grid.editValue(type, QStringLiteral("Code"), QStringLiteral("DAIRY"));
    grid.editValue(type, QStringLiteral("Description"), QStringLiteral("Dairy"));
    EXPECT_TRUE(form->saveStep());
    // Here saving stores the code alone, while a saved reason gets its rows at once.
    EXPECT_EQ(rowsOf(QStringLiteral("PrSecHar"), QStringLiteral("DAIRY")), 0);
    form->cmdAction_Click(4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCodeXGLAcct WHERE CodeID = 'DAIRY' "
                                   "AND Amount = 1.25")),
              1);
    // Load FB Amount filled in DAIRY's missing row at 1.25 and did not overwrite this one.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCodeXGLAcct WHERE CodeID = 'BAKERY' "
                                   "AND Amount = 0.5")),
              1);
}

} // namespace
