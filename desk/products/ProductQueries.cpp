/*
 * Builds and runs the SQL behind the product form, keeping no state between calls. The functions
 * taking a clsDataServer only read, through its connection, and turn rows into lists, flags or a
 * recordset. Those taking a PgConnection write on the connection they are handed and open no
 * transaction themselves, so a caller that needs several writes to stand or fall together must
 * bracket them. A third group only returns statement text for the pick lists, the product's
 * write-back and the tab grids. Keys and names travel as bound parameters, except in that returned
 * text, where the product's key is written in as digits.
 */
#include "desk/products/ProductQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/lists/UserDefinedGroupsTab.h"

namespace quiv::desk::products::ProductQueries {

namespace {

// An entry's position in kSources is the combo's number, so the entries may not be reordered
// without renumbering the form's combos. With fewer than kCombos entries the remaining pointers
// would be null.
struct ComboSource
{
    // items() reads these columns by position, not by name, so a list that put the text first
    // would store names as keys.
    const char *list;     // the combo's own list: key column first, shown column second
    const char *pickName; // PassName of its pick list
    // The key column is aliased ReturnID because that is the column the pick list service hands
    // back as the choice.
    const char *pickSql;  // PassSQL0 of its pick list
};

// The system's own categories ('**' names) stay out of the category list; its pick list offers
// them.
const std::array<ComboSource, kCombos> kSources{{
    {"SELECT UnitMeasureID, UnitMeasureName FROM tblUnitMeasure ORDER BY UnitMeasureName",
     "Unit of Measure", "SELECT UnitMeasureID AS ReturnID, UnitMeasureName FROM tblUnitMeasure"},
    {"SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = 'PrSecHar' ORDER BY CodeName",
     "FA Type", "SELECT CodeID AS ReturnID, CodeName FROM tblCode WHERE CodeTypeID = 'PrSecHar'"},
    {"SELECT ProductCatID, ProductCatName FROM tblProductCat "
     "WHERE ProductCatName NOT LIKE '**%' ORDER BY ProductCatName",
     "Category", "SELECT ProductCatID AS ReturnID, ProductCatName FROM tblProductCat"},
    {"SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = 'PrStr' ORDER BY CodeName", "Storage",
     "SELECT CodeID AS ReturnID, CodeName FROM tblCode WHERE CodeTypeID = 'PrStr'"},
    {"SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = 'PrCls' ORDER BY CodeName", "Class",
     "SELECT CodeID AS ReturnID, CodeName FROM tblCode WHERE CodeTypeID = 'PrCls'"},
    {"SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = 'PrCyc' ORDER BY CodeName",
     "Cycle Count", "SELECT CodeID AS ReturnID, CodeName FROM tblCode WHERE CodeTypeID = 'PrCyc'"},
    {"SELECT DispositionID, DispositionName FROM tblDisposition", "Disposition",
     "SELECT DispositionID AS ReturnID, DispositionName FROM tblDisposition"},
    {"SELECT A2HProdCatID, A2HProdCatName FROM tblA2HProdCat", "FA Product Cat",
     "SELECT A2HProdCatID AS ReturnID, A2HProdCatName FROM tblA2HProdCat"},
    {"SELECT NutritionID, NutritionDescription FROM tblNutrition ORDER BY NutritionDescription",
     "Nutrition Code", "SELECT NutritionID AS ReturnID, NutritionDescription FROM tblNutrition"},
}};

// The statement must take the product's key as its only parameter, $1. Just the presence of a row
// counts, which is why the callers select a constant with LIMIT 1.
bool any(clsDataServer &data, const QString &sql, long productID)
{
    return !data.connection().query(sql, {Variant(productID)}).eof();
}

// Reads from the recordset's current row to its end and keeps the statement's order. A null name
// becomes an empty text, so the entry stays in the list with its key.
QList<ListItem> items(const Recordset &rows)
{
    QList<ListItem> out;
    // MoveNext changes the recordset, so the walk needs a non-const one of its own.
    Recordset r = rows;
    for (; !r.eof(); r.MoveNext())
        out.append({r.Fields(0), r.Fields(1).isNull() ? QString() : r.Fields(1).toString()});
    return out;
}

} // namespace

QList<ListItem> comboList(clsDataServer &data, int combo)
{
    // A number outside 0 to kCombos - 1 gives an empty list without a query; with 9 combos, 8 is
    // the last valid one and 9 already falls out here.
    if (combo < 0 || combo >= kCombos)
        return {};
    return items(data.connection().query(QString::fromLatin1(kSources[combo].list)));
}

QString pickListName(int combo)
{
    return combo >= 0 && combo < kCombos ? QString::fromLatin1(kSources[combo].pickName)
                                         : QString();
}

QString pickListSql(int combo)
{
    return combo >= 0 && combo < kCombos ? QString::fromLatin1(kSources[combo].pickSql) : QString();
}

Recordset settings(clsDataServer &data)
{
    return data.connection().query(QStringLiteral("SELECT * FROM tblFoodBank LIMIT 1"));
}

Recordset product(clsDataServer &data, long productID)
{
    return data.connection().query(QStringLiteral("SELECT * FROM tblProduct WHERE ProductID = $1"),
                                   {Variant(productID)});
}

bool hasReceiptLine(clsDataServer &data, long productID)
{
    return any(data, QStringLiteral("SELECT 1 FROM tblLogDet WHERE ProductID = $1 LIMIT 1"),
               productID);
}

bool hasOrderLine(clsDataServer &data, long productID)
{
    return any(data, QStringLiteral("SELECT 1 FROM tblOrderDet WHERE ProductID = $1 LIMIT 1"),
               productID);
}

bool isFoodBoxParent(clsDataServer &data, long productID)
{
    return any(data, QStringLiteral("SELECT 1 FROM tblFBO WHERE ParentProductID = $1 LIMIT 1"),
               productID);
}

// The product being saved is left out by its key, otherwise saving it again under its unchanged
// number would report that number as taken.
bool referenceInUse(clsDataServer &data, const QString &reference, long exceptProductID)
{
    return !data.connection()
                .query(QStringLiteral("SELECT 1 FROM tblProduct WHERE ProductRef = $1 "
                                      "AND ProductID <> $2 LIMIT 1"),
                       {reference, Variant(exceptProductID)})
                .eof();
}

// When no category has the key, all three flags are false; `found` is what tells a missing
// category from one that is simply not purchased.
CategoryFlags category(clsDataServer &data, long productCatID)
{
    const Recordset r = data.connection().query(
        QStringLiteral("SELECT ChargePurchaseCost, Purchased FROM tblProductCat "
                       "WHERE ProductCatID = $1"),
        {Variant(productCatID)});
    if (r.eof())
        return {};
    return {true, r.Fields(0).toLong() != 0, r.Fields(1).toLong() != 0};
}

// Copies the row as the table holds it at this moment, so it has to run before the product's
// update on the same connection; afterwards it would record the new values. For a key without a
// row it inserts nothing.
void writeAudit(PgConnection &conn, long productID, const QString &userName)
{
    // One list serves both the INSERT and the SELECT, since arg() replaces both %1 marks, so
    // values and columns can't drift apart. A column added here must exist in both tblProduct and
    // tblProductAudit.
    static const QString columns = QStringLiteral(
        "ProductID, ProductRef, ProductName, SecHarvType, ProductCatID, StorageID, ClassID, "
        "CycleCountID, CoveredByGrant, UnitMeasureID, Packing, Inactive, ShoppingList, "
        "UseDefaultRecpt, DefaultWHLoc, DefaultUnitCost, UseOverrideUnitCost, OverrideUnitCost, "
        "UPC, A2HProdCatID, USOnly, InternationalOnly, OFR, UseBoxInventory, DefaultDonorValue, "
        "Equipment, DonorValueSource, HIValue, OnSite, OffSite, OOLList, ProductRefBC, "
        "RecurringOrders, Comment, ReorderPoint, QtyPerPallet, MarkupPercent, UnitWeight, "
        "ReorderQuantity, DefaultCube, DispositionID, LastShipped");
    conn.execute(QStringLiteral("INSERT INTO tblProductAudit (UserName, AuditDate, EditMode, %1) "
                                "SELECT $1, LOCALTIMESTAMP(0), 'Update', %1 FROM tblProduct "
                                "WHERE ProductID = $2")
                     .arg(columns),
                 {userName, Variant(productID)});
}

// The product's row must already be stored and visible on this connection, because the subquery
// takes Inactive from it: null or 0 gives 0, anything else, such as -1, gives 1. COALESCE on the
// name keeps unnamed warehouses, as NOT LIKE on a null would drop them. Rows that conflict with
// existing ones are skipped, leaving those as they are.
void addWarehouseRows(PgConnection &conn, long productID)
{
    conn.execute(QStringLiteral("INSERT INTO tblProductXWH (ProductID, WarehouseID, Inactive, "
                                "ShoppingList, DefaultPickLocID, WHSEReplenQty, LocReplenQty, "
                                "LocReplenPoint, OOLList) "
                                "SELECT $1, WarehouseID, (SELECT CASE WHEN COALESCE(p.Inactive, "
                                "0) <> 0 THEN 1 ELSE 0 END FROM tblProduct p WHERE p.ProductID = "
                                "$1), 0, DefaultPickLocID, 0, 0, 0, 0 "
                                "FROM tblWarehouse WHERE Inactive = 0 "
                                "AND COALESCE(WarehouseName, '') NOT LIKE 'TRANSFER%' "
                                "ON CONFLICT DO NOTHING"),
                 {Variant(productID)});
}

// Dependent rows go first and the product last. These are several separate statements, so without
// a surrounding transaction a failure halfway leaves the product with part of its rows gone.
void deleteProduct(PgConnection &conn, long productID)
{
    const QList<Variant> key{Variant(productID)};
    for (const char *table : {"tblProductAlt", "tblProductXWH", "tblProductXWH2",
                              "tblProductXServFee", "tblProductMemo", "tblProductXUser"})
        conn.execute(
            QStringLiteral("DELETE FROM %1 WHERE ProductID = $1").arg(QString::fromLatin1(table)),
            key);
    // The product's dated user-defined entries are those holding values of product fields.
    conn.execute(QStringLiteral("WITH entries AS (SELECT DISTINCT h.UserDefinedHdrID "
                                "FROM tblUserDefinedHdr h "
                                "JOIN tblUserDefinedDet d ON d.UserDefinedHDRID = "
                                "h.UserDefinedHdrID "
                                "JOIN tblUserDefined f ON f.UserDefinedID = d.UserDefinedID "
                                "WHERE h.EntityID = $1 AND f.UserDefinedType = 'UserDefProduct'), "
                                "gone AS (DELETE FROM tblUserDefinedDet WHERE UserDefinedHDRID IN "
                                "(SELECT UserDefinedHdrID FROM entries)) "
                                "DELETE FROM tblUserDefinedHdr WHERE UserDefinedHdrID IN "
                                "(SELECT UserDefinedHdrID FROM entries)"),
                 key);
    conn.execute(QStringLiteral("DELETE FROM tblEntityXUserDefinedGroup WHERE EntityID = $1 "
                                "AND UserDefinedType = 'UserDefProduct'"),
                 key);
    conn.execute(QStringLiteral("DELETE FROM tblProduct WHERE ProductID = $1"), key);
}

// The inner join drops warehouses whose default pick location is null or matches no location.
// Inactive warehouses are not filtered out, while the grid of tab 3 hides them, so the count
// returned can be higher than the number of rows that appear there.
int addAllWarehouses(PgConnection &conn, long productID)
{
    return int(conn.execute(
        QStringLiteral("INSERT INTO tblProductXWH (ProductID, WarehouseID, DefaultPickLocID, "
                       "Inactive, ShoppingList, OOLList) "
                       "SELECT $1, w.WarehouseID, w.DefaultPickLocID, 1, 0, 0 "
                       "FROM tblWarehouse w JOIN tblLocation l ON l.LocationID = "
                       "w.DefaultPickLocID "
                       "WHERE COALESCE(w.WarehouseName, '') NOT LIKE 'TRANSFER%' "
                       "AND NOT EXISTS (SELECT 1 FROM tblProductXWH x WHERE x.ProductID = $1 "
                       "AND x.WarehouseID = w.WarehouseID) "
                       "ON CONFLICT DO NOTHING"),
        {Variant(productID)}));
}

QList<ListItem> pickLocations(clsDataServer &data, long warehouseID)
{
    QList<ListItem> out = items(data.connection().query(
        QStringLiteral("SELECT LocationID, LocationName FROM tblLocation WHERE WarehouseID = $1 "
                       "AND LocationType = 'PICK' AND Inactive = 0 ORDER BY LocationName"),
        {Variant(warehouseID)}));
    // The fallback runs only when there is no active PICK location at all. A warehouse with one
    // PICK and five other active locations offers just that one; with no PICK it offers all five.
    if (out.isEmpty())
        out = items(data.connection().query(
            QStringLiteral("SELECT LocationID, LocationName FROM tblLocation "
                           "WHERE WarehouseID = $1 AND Inactive = 0 ORDER BY LocationName"),
            {Variant(warehouseID)}));
    return out;
}

// The warehouse is part of the test because a location of the same name in another warehouse must
// not match.
ListItem activeLocation(clsDataServer &data, long warehouseID, const QString &name)
{
    const Recordset r = data.connection().query(
        QStringLiteral("SELECT LocationID, LocationName FROM tblLocation WHERE LocationName = $1 "
                       "AND WarehouseID = $2 AND Inactive = 0 LIMIT 1"),
        {name, Variant(warehouseID)});
    if (r.eof())
        return {Variant::null(), {}};
    return {r.Fields(0), r.Fields(1).toString()};
}

// The key is put into the text because the statement is returned without parameters; being a long,
// it can only add digits and a sign.
QString productSql(long productID)
{
    return QStringLiteral("SELECT * FROM tblProduct WHERE ProductID = %1").arg(productID);
}

// Tabs without a grid statement, such as 0 and 1, give an empty string. Tab 7 takes its key from
// `entity` and ignores productID; text that is no number becomes 0 there.
QString tabSql(int tab, long productID, const QString &entity)
{
    const QString key = QString::number(productID);
    switch (tab) {
    case 2:
        return QStringLiteral("SELECT * FROM tblProductAlt WHERE ProductID = ") + key;
    // The outer join keeps rows that have no pick location, while the inner join drops those of
    // inactive warehouses. Inactive here is the product's own state in that warehouse. PickLocID
    // carries the location's name and DefaultPickLocID its key.
    case 3:
        return QStringLiteral(
                   "SELECT tblProductXWH.ProductID, tblProductXWH.WarehouseID, "
                   "tblProductXWH.Inactive, tblProductXWH.ShoppingList, "
                   "tblProductXWH.WHSEReplenQty AS \"WHSE Replenish\", "
                   "tblProductXWH.LocReplenQty AS \"Loc Replenish Qty\", "
                   "tblProductXWH.LocReplenPoint AS \"Loc Replenish Point\", "
                   "tblProductXWH.OOLList AS \"OOL List\", tblProductXWH.DefaultPickLocID, "
                   "tblLocation.LocationName AS PickLocID "
                   "FROM tblProductXWH LEFT OUTER JOIN tblLocation "
                   "ON tblProductXWH.DefaultPickLocID = tblLocation.LocationID "
                   "INNER JOIN tblWarehouse ON tblWarehouse.WarehouseID = "
                   "tblProductXWH.WarehouseID WHERE tblProductXWH.ProductID = ")
               + key + QStringLiteral(" AND tblWarehouse.Inactive = 0");
    case 4:
        return QStringLiteral("SELECT * FROM tblProductXServFee WHERE ProductID = ") + key;
    case 5:
        return QStringLiteral("SELECT * FROM tblProductMemo WHERE ProductID = ") + key
               + QStringLiteral(" ORDER BY MemoDate DESC");
    case 6:
        return QStringLiteral("SELECT * FROM tblProductXUser WHERE ProductID = ") + key;
    case 7:
        return lists::UserDefinedGroupsTab::statement(QStringLiteral("UserDefProduct"),
                                                      entity.toLongLong());
    default:
        return {};
    }
}

// Column order matters as in the combo lists: key, then name. The warehouse list has the same
// Inactive = 0 test as the grid of tab 3, so the warehouses of its rows are found in it.
QString tabListSql(int tab)
{
    switch (tab) {
    case 2:
        return QStringLiteral("SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = 'PrAlt'");
    case 3:
        return QStringLiteral("SELECT WarehouseID, WarehouseName FROM tblWarehouse WHERE "
                              "Inactive = 0 ORDER BY WarehouseName");
    case 4:
        return QStringLiteral("SELECT ServiceFeeID, ServiceFeeName FROM tblServiceFee");
    case 6:
        return QStringLiteral(
            "SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = 'UserDefProduct'");
    default:
        return {};
    }
}

// Warehouse and product together pick the row; when the product is not linked to that warehouse,
// nothing is updated and no row is added.
void setDefaultPickLocation(PgConnection &conn, const Variant &locationID,
                            const Variant &warehouseID, long productID)
{
    conn.execute(QStringLiteral("UPDATE tblProductXWH SET DefaultPickLocID = "
                                "$1 WHERE WarehouseID = $2 AND ProductID = $3"),
                 {locationID, warehouseID, Variant(qint64(productID))});
}

// The values come from the caller, not from the table, so the old amounts can be recorded even
// after the row has been overwritten. Eight values fill nine columns: AuditDate is set by the
// server, so the second value is EditMode. Null flags are stored as 0, while null amounts stay
// null.
void writeFeeAudit(PgConnection &conn, const QList<Variant> &values)
{
    conn.execute(QStringLiteral("INSERT INTO tblProductXServFeeAudit (UserName, AuditDate, "
                                "EditMode, ProductID, ServiceFeeID, UseDefault, DefaultAmount, "
                                "UseOverride, OverrideAmount) VALUES ($1, LOCALTIMESTAMP(0), $2, "
                                "$3, $4, COALESCE($5::smallint, 0), $6, COALESCE($7::smallint, "
                                "0), $8)"),
                 values);
}

// Removes only the product's link to the warehouse; the warehouse itself and its links to other
// products stay.
void deleteWarehouse(PgConnection &conn, const Variant &warehouseID, long productID)
{
    conn.execute(QStringLiteral("DELETE FROM tblProductXWH WHERE WarehouseID = $1 "
                                "AND ProductID = $2"),
                 {warehouseID, Variant(qint64(productID))});
}

} // namespace quiv::desk::products::ProductQueries
