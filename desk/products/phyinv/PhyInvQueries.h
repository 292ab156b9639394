#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/StockLineKey.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The SQL of the count window: the count file tblLogPhyInv of one warehouse, what step 2 adds
// to it, the state changes of the printing steps and the views of its grid.
namespace quiv::desk::products::phyinv::PhyInvQueries {

// What step 2 adds: the Select By key, Select How and Location Type of the window.
struct Selection
{
    enum class How { All, Range, Selected };
    enum class LocationType { Pick, Bulk, Both };

    QString key; // "ProductName", "ProductRef", ..., "LocationID", "PickLocationLess"
    How how = How::Selected;
    LocationType locationType = LocationType::Both;
    QString from;
    QString to;
    QString locationRef;  // "Selected" under "LocationID": the reference of the From location
    double threshold = 0; // "PickLocationLess"
    long warehouseID = 0;
    bool useBarCode = false;
};

Recordset warehouses(PgConnection &c);
// Categories of the warehouse's count rows, by name: ProductCatID, ProductCatName.
Recordset categories(PgConnection &c, long warehouseID);
bool useBarCode(PgConnection &c);
// The From and TO entries of a Select By key ("Pick"); the location keys only of the warehouse.
Recordset pickList(PgConnection &c, const QString &key, long warehouseID);
// The reference of the warehouse's location of that name; Null when there is none.
Variant locationRef(PgConnection &c, long warehouseID, const QString &name);

// Ordinary products' counted weight follows the count, in the warehouse's rows.
void normaliseWeights(PgConnection &c, long warehouseID);
bool fileHasRows(PgConnection &c, long warehouseID);
// The warehouse's count rows, their audit and its mixed-product case entries of the count.
void clearFile(PgConnection &c, long warehouseID);

// Each adds the selected groups that are not in the file yet and gives how many it added.
qint64 addStock(PgConnection &c, const Selection &s);
qint64 addFoodBoxes(PgConnection &c, const Selection &s);
qint64 addEmptyLocations(PgConnection &c, const Selection &s);
// Drops the warehouse's rows left with nothing on hand and nothing counted, and gives the new
// rows their first state.
void tidyAfterAdding(PgConnection &c, long warehouseID);

// State 1 (count sheet printed) or 2 (on the variance register) for the rows in `fromStates`
// and the rows of their receipt, product, category and location; category 0: every category.
qint64 markState(PgConnection &c, long warehouseID, long categoryID, const QString &fromStates,
                 int state);
// The first mixed-product row whose count and weight cannot both be right: ProductRef, PalletID.
Recordset mixedMismatch(PgConnection &c, long warehouseID);

enum class GridView { CountEntry, NoEntries, WhoMadeEntry };
QString gridQuery(GridView view, long warehouseID);

// ---- Count entry

// The key of one count row.
struct CountKey : StockLineKey
{
    long locationID = 0;
    long palletID = 0;
    long logDetDetID = 0;
    long fboID = 0; // the food-box order of a food-box row, else 0

    QList<Variant> params() const;
    bool operator==(const CountKey &) const = default;
};
// The condition on a count row "c" by its key, as $1 to $8 of CountKey::params.
QString rowKeyCondition();

// The count row under its row lock, with what its edits need of its product and category:
// PhysicalCount, PhysicalWeight, MixedProduct, UnitWeight, ProductCatName. No row: it was
// posted or cleared since the grid read it.
Recordset lockCountRow(PgConnection &c, const CountKey &k);
// Stores a count, and for an ordinary product the weight that follows it; the value stored.
void storeCount(PgConnection &c, const CountKey &k, long count, bool weightFollows);
void storeWeight(PgConnection &c, const CountKey &k, double weight);
// Weight of an ordinary product's rows of the row's receipt, product, category, location and
// pallet: their count times the unit weight.
void weightFollowsCount(PgConnection &c, const CountKey &k);
// Donor value of the counted stock, and the state "count entered", of the rows an edit of this
// row stands for: a pallet's rows in the warehouse with bar codes on (this row only without a
// pallet), else the rows of its receipt, product, category and location; food boxes by their
// food-box order's donor value per box.
void recomputeDonorValue(PgConnection &c, const CountKey &k, bool foodBox, bool useBarCode);
// One audit row of an entry, with the row's count and quantities as they are now.
void auditEntry(PgConnection &c, const CountKey &k, const QString &user, const QDateTime &when,
                long fromCount, long toCount, double fromWeight, double toWeight);
// PhysicalCount and PhysicalWeight of the row as stored.
Recordset countRow(PgConnection &c, const CountKey &k);

// ---- Update Inventory

// Rows of the selection (category 0: every category) whose count was entered or changed since
// the variance register.
bool hasEnteredRows(PgConnection &c, long warehouseID, long categoryID);
// The settings row's TransCloseDate (null when none) and DebugMode, as stored now.
Recordset postingSettings(PgConnection &c);
// ProductRef of the first row of the selection whose stock has grown since it was added (the
// current available units above those recorded); Null when there is none.
Variant stockMoved(PgConnection &c, long warehouseID, long categoryID, bool useBarCode);

} // namespace quiv::desk::products::phyinv::PhyInvQueries
