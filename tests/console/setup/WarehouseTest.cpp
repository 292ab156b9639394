/*
 * Tests the Warehouse code form, where warehouses are band 0 and their locations band 1, and the
 * two functions that set a warehouse's default locations. The helpers write rows straight into the
 * tables, so a form sees them if they were there before open() or after requery(). The tests then
 * act through the form's buttons, cell events and close check, and compare the dialogs, the grid
 * and the stored rows. Throughout, a warehouse needs a default receiving location before the
 * window may close, and its first location is what normally provides one.
 */
#include "console/setup/Warehouses.h"
#include "tests/console/setup/SetupFixture.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console::setup;
using namespace quiv::test;

namespace {

class Warehouses : public SetupDb
{
protected:
    qint64 warehouse(qint64 id, const QString &ref)
    {
        // The caller picks the key because the name of the first location is built from it. The
        // reference serves as the name too.
        return insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseID, WarehouseRef, "
                                     "WarehouseName) VALUES ($1, $2, $2) RETURNING WarehouseID"),
                      {Variant(id), ref});
    }
    qint64 location(qint64 wh, const QString &name)
    {
        // The type is BULK, unlike the PICK given to a first location, and the warehouse's default
        // columns are not part of this insert.
        return insert(QStringLiteral("INSERT INTO tblLocation (WarehouseID, LocationRef, "
                                     "LocationName, LocationType) VALUES ($1, $2, $2, 'BULK') "
                                     "RETURNING LocationID"),
                      {Variant(wh), name});
    }
    // Returns the Variant itself, so a test can tell a null default from a number. The column name
    // is put into the text because a query parameter can stand for a value but not for a column.
    Variant defaultOf(qint64 wh, const char *column)
    {
        return db.data_db()
            .query(QStringLiteral("SELECT %1 FROM tblWarehouse WHERE WarehouseID = $1")
                       .arg(QLatin1String(column)),
                   {Variant(wh)})
            .Fields(0);
    }
    // A placement row on a location, committed to an order line of an order picked up or not.
    void placement(qint64 loc, bool committed, bool pickedUp)
    {
        qint64 line = 0;
        if (committed) {
            // PickedUp belongs to the order, so the order comes first, then its line, then the
            // placement, with the returned key of one used by the next.
            const qint64 order = insert(QStringLiteral("INSERT INTO tblOrder (PickedUp) VALUES "
                                                       "($1) RETURNING OrderID"),
                                        {Variant(pickedUp ? 1 : 0)});
            line = insert(QStringLiteral("INSERT INTO tblOrderDet (OrderID) VALUES ($1) "
                                         "RETURNING OrderDetID"),
                          {Variant(order)});
        }
        exec(QStringLiteral("INSERT INTO tblLogDetDet (LocationID, Quantity, OrderDetID) VALUES "
                            "($1, 5, $2)"),
             {Variant(loc), Variant(line)});
    }
};

TEST_F(Warehouses, TheFirstLocationIsTheDockAndBecomesBothDefaults)
{
    warehouse(12, QStringLiteral("W12"));
    auto form = open(QStringLiteral("Warehouse"));
    grid::EditableTreeModel &grid = form->grid();
    EXPECT_TRUE(form->button(1).visible);
    const QModelIndex wh = rowWhere(grid, 0, QStringLiteral("WarehouseID"), QStringLiteral("12"));
    ASSERT_TRUE(wh.isValid());
    EXPECT_EQ(grid.column(0, QStringLiteral("DefaultRecv"))->caption,
              QStringLiteral("Default Recv Loc"));

    select(grid, wh);
    form->cmdAction_Click(4); // New Code: the warehouse has no location yet
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Please enter a Default Recv Loc and Default "
                                                "Pick Loc for Warehouse: W12")));
    // The message did not stop the button: a location row was added and is now active.
    const QModelIndex first = grid.activeRow();
    ASSERT_EQ(grid.bandOf(first), 1);
    // The number is the WarehouseID: 12 gives DOCK12, while the warehouse's reference is W12.
    EXPECT_EQ(grid.value(first, QStringLiteral("LocationRef")).toString(),
              QStringLiteral("DOCK12"));
    EXPECT_EQ(grid.value(first, QStringLiteral("LocationName")).toString(),
              QStringLiteral("DOCK12"));
    EXPECT_EQ(grid.value(first, QStringLiteral("LocationType")).toString(), QStringLiteral("PICK"));

    // Drops the message from the click above, so the empty list below proves that saving had
    // nothing to complain about.
    dialogs.clear();
    EXPECT_TRUE(form->saveStep());
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join('|').toStdString();
    // The key is read after saveStep, from the same grid row, and must be what both default
    // columns now hold.
    const qint64 dock = grid.value(first, QStringLiteral("LocationID")).toLong();
    EXPECT_EQ(defaultOf(12, "DefaultLocationID").toLong(), dock);
    EXPECT_EQ(defaultOf(12, "DefaultPickLocID").toLong(), dock);
    // The warehouse row shows the new default by its name at once, without a requery.
    EXPECT_EQ(grid.text(wh, QStringLiteral("DefaultRecv")), QStringLiteral("DOCK12"));

    // A second location is not prefilled and leaves the defaults alone; it is not written
    // without its reference.
    form->cmdAction_Click(4);
    const QModelIndex second = grid.activeRow();
    // Null rather than DOCK12: the prefill applies to the first location alone.
    EXPECT_TRUE(grid.value(second, QStringLiteral("LocationRef")).isNull());
    grid.editValue(second, QStringLiteral("LocationName"), QStringLiteral("A-01"));
    // Button 0 saves before it closes, and false means that the window stays open.
    EXPECT_FALSE(form->cmdAction_Click(0));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("This row has no code yet. Please enter its "
                                                "code, or press UnDo to drop the row.")));
    // The refused row is still waiting with its typed name, so adding the reference is enough for
    // the next click to succeed.
    EXPECT_TRUE(grid.isPending(second));
    grid.editValue(second, QStringLiteral("LocationRef"), QStringLiteral("A-01"));
    EXPECT_TRUE(form->cmdAction_Click(0)); // saved and may close
    EXPECT_EQ(defaultOf(12, "DefaultLocationID").toLong(), dock);

    // A warehouse row edited after its defaults were set is written over them unharmed.
    grid.editValue(wh, QStringLiteral("City"), QStringLiteral("Springfield"));
    EXPECT_TRUE(form->saveStep());
    EXPECT_FALSE(form->writeFailed());
}

TEST_F(Warehouses, AWarehouseWithoutDefaultsKeepsTheWindowOpen)
{
    warehouse(3, QStringLiteral("W3"));
    auto form = open(QStringLiteral("Warehouse"));
    EXPECT_FALSE(form->cmdAction_Click(0));
    // The button and the window's own close are separate ways out, and both have to refuse.
    EXPECT_FALSE(form->QueryUnload());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Please enter a Default Recv Loc and Default "
                                                "Pick Loc for Warehouse: W3")));
    // Its only stored location, chosen from the list, makes it whole.
    const qint64 loc = location(3, QStringLiteral("Back"));
    // The location was inserted behind the form's back, so the form must read again; the indexes
    // used below are taken after that.
    form->requery();
    grid::EditableTreeModel &grid = form->grid();
    const QModelIndex wh = grid.topRow(0);
    // The calls keep the order of a user's actions: enter the cell, read its list, pick an item,
    // handle the pick, leave the cell.
    form->CellActivated(wh, QStringLiteral("DefaultRecv"));
    const QModelIndex cell = grid.cellIndex(wh, QStringLiteral("DefaultRecv"));
    EXPECT_EQ(cell.data(grid::EditableTreeModel::ValueListRole).toStringList(),
              QStringList{"Back"});
    // The pick is made by position: item 0 is Back, and its LocationID is what gets stored.
    EXPECT_TRUE(grid.setData(cell, 0, grid::EditableTreeModel::ListItemRole));
    form->AfterListPick(wh, QStringLiteral("DefaultRecv"));
    // The default is in the table right after the pick, before the cell is left and with no save
    // asked for.
    EXPECT_EQ(defaultOf(3, "DefaultLocationID").toLong(), loc);
    EXPECT_TRUE(defaultOf(3, "DefaultPickLocID").isNull()); // only the receiving one is checked
    form->CellLeaving(wh, QStringLiteral("DefaultRecv"));
    EXPECT_EQ(grid.text(wh, QStringLiteral("DefaultRecv")), QStringLiteral("Back"));
    // The pick default is still null here, so the close check is satisfied by the receiving
    // default.
    EXPECT_TRUE(form->QueryUnload());
}

TEST_F(Warehouses, DeletingALocationMovesOnlyPickedUpStockToTheDefault)
{
    warehouse(1, QStringLiteral("W1"));
    // DOCK1 has to be made before the other two, because a location becomes the default only while
    // it is the warehouse's sole one.
    const qint64 dock = addFirstLocation(db.data_db(), 1);
    const qint64 shelf = location(1, QStringLiteral("Shelf"));
    const qint64 bin = location(1, QStringLiteral("Bin"));
    // Shelf holds two placements of picked-up orders and may be emptied; Bin holds one of an order
    // still to be picked up and may not.
    placement(shelf, true, true);
    placement(shelf, true, true);
    placement(bin, true, false);

    auto form = open(QStringLiteral("Warehouse"));
    grid::EditableTreeModel &grid = form->grid();
    // Warehouses themselves are not deleted by the button.
    select(grid, grid.topRow(0));
    form->cmdAction_Click(1);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Cannot delete records!")));

    // Stock of an order not picked up keeps its location.
    select(grid, rowWhere(grid, 1, QStringLiteral("LocationName"), QStringLiteral("Bin")));
    form->cmdAction_Click(1);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Cannot Be Deleted!")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLocation WHERE LocationID = $1"),
                    {Variant(bin)}),
              1);

    // The default receiving location itself is never deleted, so no stock points at a location
    // that is gone.
    dialogs.clear();
    // The dialogs were cleared so that the check for some message below is about the dock and not
    // about the refusals before it.
    select(grid, rowWhere(grid, 1, QStringLiteral("LocationName"), QStringLiteral("DOCK1")));
    form->cmdAction_Click(1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLocation WHERE LocationID = $1"),
                    {Variant(dock)}),
              1);
    EXPECT_FALSE(dialogs.shown().isEmpty());

    select(grid, rowWhere(grid, 1, QStringLiteral("LocationName"), QStringLiteral("Shelf")));
    // The answer is queued before the click, because the question is asked and answered while the
    // click runs.
    dialogs.queueYes();
    form->cmdAction_Click(1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLocation WHERE LocationID = $1"),
                    {Variant(shelf)}),
              0);
    // Both Shelf rows arrived at the dock, which had none before; the Bin row is not among them.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE LocationID = $1"),
                    {Variant(dock)}),
              2);
    // The row has also left the grid, with no requery by the test.
    EXPECT_FALSE(
        rowWhere(grid, 1, QStringLiteral("LocationName"), QStringLiteral("Shelf")).isValid());

    // Through the grid's own deletion a location with any stock is refused.
    select(grid, rowWhere(grid, 1, QStringLiteral("LocationName"), QStringLiteral("Bin")));
    // Button 1 and deleteSelectedRows check separately and word their refusals differently, so a
    // change to one does not cover the other.
    EXPECT_FALSE(form->deleteSelectedRows());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("There are Products that use this Location. "
                                                "Cannot Delete!")));
    // DOCK1 and Bin are still there, so the warehouse has locations and has to stay.
    select(grid, grid.topRow(0));
    EXPECT_FALSE(form->deleteSelectedRows());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("There are Locations for this Warehouse. "
                                                "Cannot Delete!")));
}

// Delete with no location chosen says so, instead of doing nothing.
TEST_F(Warehouses, DeleteWithNoLocationChosenSaysSo)
{
    warehouse(1, QStringLiteral("W1"));
    addFirstLocation(db.data_db(), 1);
    auto form = open(QStringLiteral("Warehouse"));
    // The test depends on the form opening with no active row; otherwise the click would act on
    // that row instead of asking for one.
    ASSERT_FALSE(form->grid().activeRow().isValid());
    form->cmdAction_Click(1);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Select the location to be deleted!")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLocation")), 1);
}

TEST_F(Warehouses, OnHoldWarnsOnStoredLocationsOnly)
{
    warehouse(1, QStringLiteral("W1"));
    addFirstLocation(db.data_db(), 1);
    auto form = open(QStringLiteral("Warehouse"));
    grid::EditableTreeModel &grid = form->grid();
    const QString warning = QStringLiteral("Setting the OnHold flag does not update the product "
                                           "on hold until the product is moved into this "
                                           "location!");
    // The first child of the first warehouse is DOCK1, which is already in the table.
    const QModelIndex stored = grid.childRow(grid.topRow(0), 0);
    EXPECT_TRUE(grid.setData(grid.cellIndex(stored, QStringLiteral("OnHold")), Qt::Checked,
                             Qt::CheckStateRole));
    EXPECT_TRUE(dialogs.wasShown(warning));
    // Without this, wasShown would still find the first warning and the last check would fail.
    dialogs.clear();
    select(grid, stored);
    form->cmdAction_Click(4);
    // The active row is the location just added by button 4 and not saved yet, so no product can
    // be in it and the warning would be pointless.
    EXPECT_TRUE(grid.setData(grid.cellIndex(grid.activeRow(), QStringLiteral("OnHold")),
                             Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(dialogs.wasShown(warning));
}

TEST_F(Warehouses, TheFirstRunsWarehouseGetsTheSameFirstLocation)
{
    warehouse(7, QStringLiteral("W7"));
    // No form is involved here, yet the row and both defaults must match what the form produces
    // for a first location.
    const qint64 loc = addFirstLocation(db.data_db(), 7, db.data());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLocation WHERE LocationID = $1 AND "
                                   "LocationRef = 'DOCK7' AND LocationName = 'DOCK7' AND "
                                   "LocationType = 'PICK'"),
                    {Variant(loc)}),
              1);
    EXPECT_EQ(defaultOf(7, "DefaultLocationID").toLong(), loc);
    EXPECT_EQ(defaultOf(7, "DefaultPickLocID").toLong(), loc);
    // With a second location there is no sole one to make the default.
    location(7, QStringLiteral("Aisle"));
    // Zero says that no default was set: the warehouse now has DOCK7 and Aisle, and neither is the
    // only one.
    EXPECT_EQ(makeSoleLocationTheDefaults(db.data_db(), 7), 0);
}

} // namespace
