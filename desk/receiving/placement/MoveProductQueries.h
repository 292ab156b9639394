#pragma once

#include "dataserver/Recordset.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

namespace quiv {
class clsDataServer;
}

// The statements of "Move Product": the free stock of a location or a pallet goes to another
// location or pallet of the warehouse. Keys as numbers through the literal helpers.
namespace quiv::desk::receiving::placement::MoveProductQueries {

// Where stock is taken from or goes to: a location or a pallet (pallet 0 is no pallet).
struct Place
{
    bool pallet = false;
    long key = 0;
};

// The warehouse's active named locations by name: LocationID, LocationName.
Recordset locations(clsDataServer &data, long warehouseID);
// Whether stock not picked up is at the location.
bool locationHolds(clsDataServer &data, long locationID, long warehouseID);
// The rows of a pallet in the warehouse: PalletID, ProductID.
Recordset palletRows(clsDataServer &data, long palletID, long warehouseID);
// The first free row of the place (free: not picked up, not committed): LogDetDetID at a
// location, ProductID on a pallet; no row when there is none.
Recordset firstFree(clsDataServer &data, const Place &from, long warehouseID);
// Whether free stock of the place is under a physical count.
bool counted(clsDataServer &data, const Place &from, long warehouseID);
// The free rows of the place under lock: LogDetDetID, LogID, ProductID, LocationName, Quantity,
// PalletID.
Recordset lockFree(clsDataServer &data, const Place &from, long warehouseID);
// The rows, while still free, go to the place.
void move(clsDataServer &data, const Place &to, const QList<long> &logDetDetIDs);
// The sums of the receipt lines (receipt, product), in one statement.
void updateSums(clsDataServer &data, const QSet<QPair<long, long>> &lines);

} // namespace quiv::desk::receiving::placement::MoveProductQueries
