// Warehouses with their locations: the two default locations of each warehouse, the first
// location a new warehouse gets, and the deletion of locations that hold stock history.
#include "console/setup/Warehouses.h"

#include "console/setup/SetupLists.h"
#include "console/setup/SetupTables.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/PlacementStock.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::console::setup {
namespace {

// Keys of two unbound grid columns that show location names. The ids behind them are in the bound
// columns DefaultLocationID (receiving) and DefaultPickLocID (picking), which stay hidden.
const QString kRecv = QStringLiteral("DefaultRecv");
const QString kPick = QStringLiteral("DefaultPick");

// Without a schema the bare name is used and the connection's search path decides where it is
// found. With one, the schema is quoted as an identifier and joined to the name by a dot.
QString table(const QString &schema, const char *name)
{
    return schema.isEmpty() ? QString::fromLatin1(name)
                            : sql::identifier(schema) + QLatin1Char('.') + QLatin1String(name);
}

// Compared without regard to case, like the other column keys in these rules.
bool isDefaultColumn(const QString &key)
{
    return key.compare(kRecv, Qt::CaseInsensitive) == 0
           || key.compare(kPick, Qt::CaseInsensitive) == 0;
}

// Rules for the grid of warehouses (band 0) and locations (band 1). The two default columns are
// not part of the query: fillDefaults shows the names, cellActivated builds a list for the
// warehouse at hand, listPicked writes the choice, and cellLeaving takes the list away again. The
// first location of a warehouse is prefilled on insert and becomes both defaults once written.
class WarehouseRules : public SetupRules
{
public:
    // Hides the id and name columns that the query delivers for the defaults and adds the two
    // unbound columns in their place. These must exist before they are styled and filled.
    void afterBind(CodeFormLogic &form) override
    {
        grid::EditableTreeModel &grid = form.grid();
        step(form, "accounts", [&] { GetGLAccounts(form.data(), grid); });
        for (const char *key : {"GLCashAcct", "GLARAcct", "GLDiscAcct"})
            listColumn(grid, 0, QString::fromLatin1(key), QStringLiteral("GLAccts"));
        grid.setColumnHidden(0, QStringLiteral("DefaultRecvLocID"), true);
        step(form, "branches", [&] {
            queryList(form, QStringLiteral("Branches"),
                      QStringLiteral("SELECT BranchID, BranchRef || ' : ' || BranchName AS "
                                     "\"Branches\" FROM tblBranch ORDER BY BranchRef"));
            listColumn(grid, 0, QStringLiteral("BranchID"), QStringLiteral("Branches"));
        });
        grid.setColumnHidden(0, QStringLiteral("DefaultLocationID"), true);
        grid.setColumnHidden(0, QStringLiteral("LocationName"), true);
        // Unbound, so that a choice here does not belong to the warehouse row's own update;
        // listPicked writes it with a statement of its own.
        grid.addUnboundColumn(0, kRecv, QStringLiteral("Default Recv Loc"));
        grid.setColumnHidden(0, QStringLiteral("DefaultPickLocID"), true);
        grid.setColumnHidden(0, QStringLiteral("PickLocationName"), true);
        grid.addUnboundColumn(0, kPick, QStringLiteral("Default Pick Loc"));
        // The defaults are chosen from their lists only; the choice is written at once.
        grid.setColumnStyle(0, kRecv, grid::ColumnStyle::DropDownList);
        grid.setColumnStyle(0, kPick, grid::ColumnStyle::DropDownList);
        fillDefaults(form);
        form.button(1).visible = true;
    }

    // Requerying brings new rows from the query, which knows nothing of the unbound columns, so
    // these are filled again.
    void afterRequery(CodeFormLogic &form) override { fillDefaults(form); }

    // Builds the list at the moment a cell is entered, because the locations to choose from differ
    // from one warehouse row to the next.
    void cellActivated(CodeFormLogic &form, const QModelIndex &row, const QString &key) override
    {
        grid::EditableTreeModel &grid = form.grid();
        if (key.compare(QLatin1String("LocationType"), Qt::CaseInsensitive) == 0) {
            wordList(grid, QStringLiteral("lstLocType"),
                     {QStringLiteral("BULK"), QStringLiteral("PICK")});
            listColumn(grid, 1, QStringLiteral("LocationType"), QStringLiteral("lstLocType"));
            return;
        }
        if (!isDefaultColumn(key) || grid.bandOf(row) != 0)
            return;
        // A warehouse that has no id yet gets an empty list, as it cannot have locations.
        const Variant warehouse = grid.value(row, QStringLiteral("WarehouseID"));
        grid::ValueList list;
        if (!warehouse.isNull() && !warehouse.isEmpty()) {
            const Recordset rows = form.conn().query(
                QStringLiteral("SELECT LocationID, LocationName FROM tblLocation WHERE "
                               "WarehouseID = $1 ORDER BY LocationName"),
                {warehouse});
            for (int r = 0; r < rows.RecordCount(); ++r)
                list.items.append({rows.value(r, 0), rows.value(r, 1).toString()});
        }
        // Both default columns share this one list name, so the list of the cell entered before is
        // removed first.
        grid.removeValueList(QStringLiteral("lstLoc"));
        grid.setValueList(QStringLiteral("lstLoc"), list);
        listColumn(grid, 0, key, QStringLiteral("lstLoc"), grid::ColumnStyle::DropDownList);
    }

    void cellLeaving(CodeFormLogic &form, const QModelIndex &row, const QString &key) override
    {
        if (!isDefaultColumn(key))
            return;
        // The column keeps showing the name once its list is gone.
        grid::EditableTreeModel &grid = form.grid();
        // Read before the list goes: after a pick the cell may hold a location id that only the
        // list turns into a name. With the list gone the id itself would show, so the name is
        // written back as the value.
        const QString shown = grid.text(row, key);
        grid.setColumnValueList(0, key, {});
        grid.removeValueList(QStringLiteral("lstLoc"));
        grid.setValue(row, key, shown);
    }

    // Stores the chosen default at once, without waiting for the row to be saved, and then brings
    // the grid's copy into line.
    void listPicked(CodeFormLogic &form, const QModelIndex &row, const QString &key) override
    {
        if (!isDefaultColumn(key) || form.model().bandOf(row) != 0)
            return;
        grid::EditableTreeModel &grid = form.grid();
        const bool recv = key.compare(kRecv, Qt::CaseInsensitive) == 0;
        // The cell's value is the picked LocationID, its text the location's name; both are
        // needed, the id for the statement and the name for display.
        const Variant location = grid.value(row, key);
        const Variant warehouse = grid.value(row, QStringLiteral("WarehouseID"));
        const QString name = grid.text(row, key);
        if (location.isNull() || warehouse.isNull())
            return;
        try {
            // The chosen location by its key, and only a location of this warehouse.
            const qint64 n = form.conn().execute(
                QStringLiteral("UPDATE tblWarehouse SET %1 = $1 WHERE WarehouseID = $2 AND "
                               "EXISTS (SELECT 1 FROM tblLocation WHERE LocationID = $1 AND "
                               "WarehouseID = $2)")
                    .arg(recv ? QStringLiteral("DefaultLocationID")
                              : QStringLiteral("DefaultPickLocID")),
                {location, warehouse});
            // No row was updated, for instance because the location has been deleted or now
            // belongs to another warehouse. The stored ids in the grid then stay as they were.
            if (n == 0)
                return;
        } catch (const DataServerError &e) {
            form.dlg().inform(
                failureText(form.services(), QStringLiteral("Setting the default location"), e),
                QStringLiteral("Update tblWarehouse"), Dialogs::Icon::Information);
            return;
        }
        // The database already holds the choice, so the id and the name go in as stored values of
        // the hidden bound columns. The visible cell receives the name instead of the id.
        grid.setStoredValue(
            row, recv ? QStringLiteral("DefaultLocationID") : QStringLiteral("DefaultPickLocID"),
            location);
        grid.setStoredValue(
            row, recv ? QStringLiteral("LocationName") : QStringLiteral("PickLocationName"), name);
        grid.setValue(row, key, name);
    }

    // Proposes a reference, name and type for the first location of a warehouse. For warehouse 12
    // the new line starts as DOCK12; a warehouse with one stored location gets an empty line.
    void afterRowInsert(CodeFormLogic &form, const QModelIndex &row) override
    {
        grid::EditableTreeModel &grid = form.grid();
        if (grid.bandOf(row) != 1)
            return;
        // The warehouse id comes from the parent row and is missing until that row has been
        // stored; without it there is nothing to count.
        const Variant warehouse = grid.value(grid.parentRow(row), QStringLiteral("WarehouseID"));
        if (warehouse.isNull() || warehouse.isEmpty())
            return;
        // Counted in the table, not in the grid, so lines that have not been written yet are left
        // out.
        const qint64 stored =
            form.conn()
                .query(QStringLiteral("SELECT count(LocationID) AS LocationCount FROM "
                                      "tblLocation WHERE WarehouseID = $1"),
                       {warehouse})
                .Fields(0)
                .toLong();
        if (stored != 0)
            return;
        const QString dock = firstLocationName(warehouse.toLong());
        grid.setValue(row, QStringLiteral("LocationRef"), dock);
        grid.setValue(row, QStringLiteral("LocationName"), dock);
        grid.setValue(row, QStringLiteral("LocationType"), kFirstLocationType);
    }

    // Once a location is written and it is the warehouse's sole one, it becomes both defaults.
    // This also runs when that sole location is edited, which carries a new name up to the
    // warehouse row.
    void afterRowUpdate(CodeFormLogic &form, const QModelIndex &row) override
    {
        grid::EditableTreeModel &grid = form.grid();
        if (grid.bandOf(row) != 1)
            return;
        const QModelIndex parent = grid.parentRow(row);
        const Variant warehouse = grid.value(parent, QStringLiteral("WarehouseID"));
        if (warehouse.isNull() || warehouse.isEmpty())
            return;
        // Zero means that the warehouse has no location or more than one; its defaults are then
        // left to the user.
        if (makeSoleLocationTheDefaults(form.conn(), warehouse.toLong()) == 0)
            return;
        const Variant location = grid.value(row, QStringLiteral("LocationID"));
        const Variant name = grid.value(row, QStringLiteral("LocationName"));
        // Repeats on the parent row what the statement did in the database, so the new defaults
        // appear without requerying the grid.
        grid.setStoredValue(parent, QStringLiteral("DefaultLocationID"), location);
        grid.setStoredValue(parent, QStringLiteral("DefaultPickLocID"), location);
        grid.setStoredValue(parent, QStringLiteral("LocationName"), name);
        grid.setStoredValue(parent, QStringLiteral("PickLocationName"), name);
        grid.setValue(parent, kRecv, name);
        grid.setValue(parent, kPick, name);
    }

    // Every warehouse needs a default receiving location of its own.
    bool checkAfterWrite(CodeFormLogic &form) override
    {
        Recordset rows;
        // The join asks for the default location and for the same warehouse, so LocationID is null
        // when no default is set and also when the default points to a location of another
        // warehouse.
        form.data().GetRst_Static(
            QStringLiteral("SELECT tblLocation.LocationID, tblWarehouse.WarehouseRef, "
                           "tblWarehouse.WarehouseName FROM tblWarehouse LEFT OUTER JOIN "
                           "tblLocation ON tblWarehouse.WarehouseID = tblLocation.WarehouseID "
                           "AND tblWarehouse.DefaultLocationID = tblLocation.LocationID "
                           "ORDER BY tblWarehouse.WarehouseID"),
            rows);
        for (int r = 0; r < rows.RecordCount(); ++r)
            if (rows.value(r, 0).isNull()) {
                form.dlg().inform(QStringLiteral("Please enter a Default Recv Loc and Default "
                                                 "Pick Loc for Warehouse: ")
                                      + rows.value(r, 1).toString(),
                                  {}, Dialogs::Icon::None);
                // Stops at the first warehouse without a match, in order of WarehouseID, so the
                // user is told of one at a time.
                return false;
            }
        return true;
    }

    // A warehouse's default location stays: stock falls back on it, and products copy it.
    QString deletionRefusal(CodeFormLogic &form, const QModelIndex &row) override
    {
        // Warehouses and lines that were never stored get no refusal from here; an empty text
        // stands for no objection.
        if (form.model().bandOf(row) != 1 || form.model().isNewRow(row))
            return {};
        return isADefault(form, form.model().storedValue(row, QStringLiteral("LocationID")))
                   ? defaultRefusal()
                   : QString();
    }

    // Returns true whatever came of it, also when the deletion was refused or the user answered
    // No.
    bool deleteButton(CodeFormLogic &form) override
    {
        deleteLocation(form);
        return true;
    }

private:
    static QString defaultRefusal()
    {
        return QStringLiteral("This Location is a Default Recv Loc or Default Pick Loc of its "
                              "Warehouse. Choose another default before deleting it!");
    }

    // Looks at both defaults of all warehouses, not just the one the location belongs to. A
    // location without an id cannot be a default, so that case needs no query.
    static bool isADefault(CodeFormLogic &form, const Variant &location)
    {
        if (location.isNull() || location.isEmpty())
            return false;
        return !form.conn()
                    .query(QStringLiteral("SELECT 1 FROM tblWarehouse WHERE DefaultLocationID = "
                                          "$1 OR DefaultPickLocID = $1 LIMIT 1"),
                           {location})
                    .eof();
    }

    // Copies the joined names into the unbound columns, row by row over band 0. A warehouse
    // without a default has a null name from the outer join.
    static void fillDefaults(CodeFormLogic &form)
    {
        grid::EditableTreeModel &grid = form.grid();
        for (int r = 0; r < grid.topRowCount(); ++r) {
            const QModelIndex row = grid.topRow(r);
            grid.setValue(row, kRecv, grid.value(row, QStringLiteral("LocationName")));
            grid.setValue(row, kPick, grid.value(row, QStringLiteral("PickLocationName")));
        }
    }

    // Deletes one stored location, with the refusals ordered from cheap to costly: selection,
    // band, unsaved row, default location, then placements. Placements of picked-up orders are
    // moved to the default receiving location before the row goes; other placements block the
    // deletion.
    static void deleteLocation(CodeFormLogic &form)
    {
        grid::EditableTreeModel &grid = form.grid();
        Dialogs &dlg = form.dlg();
        if (grid.selectedRows().size() > 1) {
            dlg.inform(QStringLiteral("Select only one row to be deleted!"), {},
                       Dialogs::Icon::None);
            return;
        }
        const QModelIndex row = form.rowToDelete();
        if (!row.isValid()) {
            dlg.inform(QStringLiteral("Select the location to be deleted!"), {},
                       Dialogs::Icon::None);
            return;
        }
        if (grid.bandOf(row) == 0) {
            dlg.inform(QStringLiteral("Cannot delete records!"), {}, Dialogs::Icon::Critical);
            return;
        }
        if (grid.isNewRow(row)) {
            grid.cancelRowUpdate(row); // never stored: nothing to delete
            return;
        }
        // The stored id is used, as it identifies the row in the database whatever the grid shows.
        const Variant location = grid.storedValue(row, QStringLiteral("LocationID"));
        try {
            PgConnection &c = form.conn();
            if (isADefault(form, location)) {
                dlg.inform(defaultRefusal(), {}, Dialogs::Icon::Information);
                return;
            }
            // The placement rows on the location, and those of orders already picked up,
            // which alone may move to the warehouse's default receiving location.
            const Recordset counts = c.query(
                QStringLiteral("SELECT count(*) AS Placed, count(*) FILTER (WHERE "
                               "d.OrderDetID <> 0 AND o.PickedUp <> 0) AS PickedUp, "
                               "(SELECT w.DefaultLocationID FROM tblLocation l JOIN tblWarehouse "
                               "w ON w.WarehouseID = l.WarehouseID WHERE l.LocationID = $1) AS "
                               "DefaultLocationID FROM tblLogDetDet d LEFT JOIN tblOrderDet od "
                               "ON d.OrderDetID = od.OrderDetID LEFT JOIN tblOrder o ON "
                               "od.OrderID = o.OrderID WHERE d.LocationID = $1"),
                {location});
            // The outer joins keep placements that have no order. Their PickedUp is null, so they
            // count as placed but not as picked up, and thereby block the deletion.
            const qint64 placed = counts.Fields(0).toLong();
            const qint64 pickedUp = counts.Fields(1).toLong();
            const Variant fallback = counts.Fields(2);
            // With 5 placed and 4 picked up one placement cannot move, so it is refused. With 5
            // and 5 it goes on if there is a default to move them to. With 0 placed the default
            // does not matter.
            if (placed > pickedUp || (placed > 0 && fallback.isNull())) {
                dlg.inform(QStringLiteral("Cannot Be Deleted!"), {}, Dialogs::Icon::None);
                return;
            }
            if (!dlg.askYesNo(QStringLiteral("Are you sure you want to delete this Location? ")))
                return;
            // Opened after the question is answered, so no transaction waits on the user. Moving
            // the placements and deleting the location then succeed or fail together.
            Transaction t(c);
            // Has to come before the DELETE, whose NOT EXISTS would otherwise find these same
            // placements and remove nothing.
            if (placed > 0)
                PlacementStock(c).relinkPickedUp(long(location.toLong()), fallback);
            // Stock placed on it meanwhile keeps it.
            const qint64 deleted = c.execute(
                QStringLiteral("DELETE FROM tblLocation WHERE LocationID = $1 AND NOT EXISTS "
                               "(SELECT 1 FROM tblLogDetDet WHERE LocationID = $1)"),
                {location});
            // Zero rows means that a placement is still on the location or that the location is
            // already gone. The rollback also takes back the placements moved just before.
            if (deleted == 0) {
                t.rollback();
                dlg.inform(QStringLiteral("Cannot Be Deleted!"), {}, Dialogs::Icon::None);
                return;
            }
            t.commit();
        } catch (const DataServerError &e) {
            dlg.inform(failureText(form.services(), QStringLiteral("Deleting the location"), e), {},
                       Dialogs::Icon::Critical);
            return;
        }
        // Reached only after a commit, since each refusal and error has returned by then.
        form.requery();
    }
};

} // namespace

// Derived from the warehouse's key, so two warehouses never get the same name: 7 gives DOCK7.
QString firstLocationName(qint64 warehouseID)
{
    return QStringLiteral("DOCK") + QString::number(warehouseID);
}

// Returns the id of the location that became both defaults, or 0 when nothing changed. Defaults
// set earlier are overwritten. HAVING lets the inner query yield a row for exactly one location:
// with location 41 alone the result is 41, with 41 and 42 there is no row to join and the update
// touches nothing. min() is there because an aggregate query needs one, and over a single row it
// is that row's id.
qint64 makeSoleLocationTheDefaults(PgConnection &conn, qint64 warehouseID, const QString &schema)
{
    // One statement: the count and the update cannot fall apart.
    const Recordset r = conn.query(
        QStringLiteral("UPDATE %1 w SET DefaultLocationID = l.LocationID, DefaultPickLocID = "
                       "l.LocationID FROM (SELECT min(LocationID) AS LocationID FROM %2 WHERE "
                       "WarehouseID = $1 HAVING count(*) = 1) l WHERE w.WarehouseID = $1 "
                       "RETURNING l.LocationID")
            .arg(table(schema, "tblWarehouse"), table(schema, "tblLocation")),
        {Variant(warehouseID)});
    return r.eof() ? 0 : r.Fields(0).toLong();
}

// Gives a warehouse its first location and makes it both defaults, returning the new LocationID.
// It does not look for existing locations, so the caller must know that there are none. The
// transaction keeps a location from being left behind without the defaults that point to it.
qint64 addFirstLocation(PgConnection &conn, qint64 warehouseID, const QString &schema)
{
    Transaction t(conn);
    const QString dock = firstLocationName(warehouseID);
    // RETURNING hands back the key the database assigned, which the update below needs. The dock
    // name, $2, serves as both reference and name.
    const qint64 location =
        conn.query(QStringLiteral("INSERT INTO %1 (WarehouseID, LocationRef, LocationName, "
                                  "LocationType) VALUES ($1, $2, $2, $3) RETURNING LocationID")
                       .arg(table(schema, "tblLocation")),
                   {Variant(warehouseID), dock, kFirstLocationType})
            .Fields(0)
            .toLong();
    conn.execute(QStringLiteral("UPDATE %1 SET DefaultLocationID = $2, DefaultPickLocID = $2 "
                                "WHERE WarehouseID = $1")
                     .arg(table(schema, "tblWarehouse")),
                 {Variant(warehouseID), Variant(location)});
    t.commit();
    return location;
}

// Binds warehouses with their locations beneath, related by WarehouseID. tblLocation is joined
// twice, once for each default, so that both names come with the warehouse row; the joins are
// outer ones to keep warehouses that have no default yet.
void configureWarehouse(CodeFormLogic &form)
{
    form.setPassName(QStringLiteral("Warehouse"));
    form.setPassSQL(QStringLiteral(
        "SHAPE {SELECT tblWarehouse.*, tblLocation.LocationName, tblLocation_1.LocationName AS "
        "PickLocationName FROM tblWarehouse LEFT OUTER JOIN tblLocation tblLocation_1 ON "
        "tblWarehouse.DefaultPickLocID = tblLocation_1.LocationID LEFT OUTER JOIN tblLocation ON "
        "tblWarehouse.DefaultLocationID = tblLocation.LocationID ORDER BY "
        "tblWarehouse.WarehouseID} AS Warehouse APPEND ({SELECT WarehouseID, LocationID, "
        "LocationRef, LocationName, Comment, LocationType, Inactive, OnHold FROM tblLocation "
        "ORDER BY LocationID} AS Location RELATE 'WarehouseID' TO 'WarehouseID') AS Location"));
    form.setCaption(QStringLiteral("Warehouse and Location Maintenance"));
    // Taken after the statement has been set, as the steps below work on the columns of the loaded
    // grid.
    grid::EditableTreeModel &grid = form.grid();
    // Keys and the relating column are hidden but stay in the statement, because the rules read
    // WarehouseID and LocationID from the rows.
    step(form, "columns", [&] {
        grid.setColumnHidden(0, QStringLiteral("WarehouseID"), true);
        grid.setColumnHidden(1, QStringLiteral("WarehouseID"), true);
        grid.setColumnHidden(1, QStringLiteral("LocationID"), true);
    });
    // The three columns are tied to the list only when GetGLAccounts reports success, so they
    // never point at a list that could not be built here.
    step(form, "accounts", [&] {
        if (GetGLAccounts(form.data(), grid))
            for (const char *key : {"GLCashAcct", "GLARAcct", "GLDiscAcct"})
                grid.setColumnValueList(0, QString::fromLatin1(key), QStringLiteral("GLAccts"));
    });
}

std::unique_ptr<SetupRules> warehouseRules() { return std::make_unique<WarehouseRules>(); }

} // namespace quiv::console::setup
