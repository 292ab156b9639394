#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QList>
#include <QString>

#include <array>

namespace quiv::desk::products {

// The statements of "Product Maintenance": the lists of its combos, the look-ups of a load, the
// checks of a save and the writes that go with a product.
namespace ProductQueries {

// One entry of a combo's list: the key it stores and the text it shows.
struct ListItem
{
    Variant key;
    QString text;
};

constexpr int kCombos = 9;

// The list of combo n (0 "Unit of Meas" to 8 "Nutrition Value:"), in the list's order. The
// category list leaves out the system's own categories ('**' names).
QList<ListItem> comboList(clsDataServer &data, int combo);
// The pick list of combo n: its caption (PassName) and statement (PassSQL0).
QString pickListName(int combo);
QString pickListSql(int combo);

// The settings row (one row; empty when missing).
Recordset settings(clsDataServer &data);
Recordset product(clsDataServer &data, long productID);

// Whether the product has a receipt line, an order line, or is the box of a food-box order.
bool hasReceiptLine(clsDataServer &data, long productID);
bool hasOrderLine(clsDataServer &data, long productID);
bool isFoodBoxParent(clsDataServer &data, long productID);

// Whether another product has this number (letter case ignored).
bool referenceInUse(clsDataServer &data, const QString &reference, long exceptProductID);

struct CategoryFlags
{
    bool found = false;
    bool chargePurchaseCost = false;
    bool purchased = false;
};
CategoryFlags category(clsDataServer &data, long productCatID);

// The before-image of the stored product as an audit row, written by the caller's transaction.
void writeAudit(PgConnection &conn, long productID, const QString &userName);
// A new product's rows in every active warehouse not named "TRANSFER…", active or inactive as
// the product itself is: a product saved active can go on order lines at once, as the
// site's switch to bar codes gives every product the rows of its own state.
void addWarehouseRows(PgConnection &conn, long productID);
// Every row that belongs to the product, and the product; its audit rows stay as its history.
void deleteProduct(PgConnection &conn, long productID);

// Warehouses that "ALL" links: every warehouse not named "TRANSFER…" whose default pick location
// exists, not yet linked to the product; the rows are added, inactive. Returns how many.
int addAllWarehouses(PgConnection &conn, long productID);

// Default pick locations of a warehouse: its active PICK locations, else every active location,
// by name.
QList<ListItem> pickLocations(clsDataServer &data, long warehouseID);
// The active location of the warehouse with that name (letter case ignored), with its name as
// stored; a Null key when there is none.
ListItem activeLocation(clsDataServer &data, long warehouseID, const QString &name);

// The statement the product is written back through (0: a new product).
QString productSql(long productID);
// The statement of a tab's grid (2 alternates to 7 user-defined groups) for the product; the
// user-defined groups with their entries as a shape over the entity's key.
QString tabSql(int tab, long productID, const QString &entity);
// The value list of a tab's grid column: key, name. Empty for a tab without one.
QString tabListSql(int tab);
void setDefaultPickLocation(PgConnection &conn, const Variant &locationID,
                            const Variant &warehouseID, long productID);
// The before-image of a service fee row. The values: UserName, EditMode, ProductID,
// ServiceFeeID, UseDefault, DefaultAmount, UseOverride, OverrideAmount.
void writeFeeAudit(PgConnection &conn, const QList<Variant> &values);
void deleteWarehouse(PgConnection &conn, const Variant &warehouseID, long productID);

} // namespace ProductQueries

} // namespace quiv::desk::products
