#pragma once

#include "dataserver/Recordset.h"
#include "desk/common/KeyedText.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quiv {
class PgConnection;
}

// The statements of the recurring-order batches. Values go as parameters.
namespace quiv::desk::orders::recurring::ROQueries {

// A warehouse by key, with its name.
using ListItem = common::KeyedText<long>;

// One changed cell of a batch: the agency's new quantity of the product.
struct Cell
{
    long agencyID = 0;
    long productID = 0;
    int quantity = 0;
};

// The batch's row; no row for an unknown key. `forUpdate` holds it until the transaction ends.
Recordset batch(PgConnection &conn, long roID, bool forUpdate = false);
// Whether references are typed by hand: the settings row's "RO" counter reads "NoRef".
bool referencesTyped(PgConnection &conn);
// Whether a batch other than `exceptID` has the reference.
bool referenceTaken(PgConnection &conn, const QString &reference, long exceptID);
// The cross-tab's parts: the batch's products (ProductID, ProductRef, ProductName), its agencies
// (AgencyID, AgencyRef, AgencyName), both by reference, and its lines.
Recordset products(PgConnection &conn, long roID);
Recordset agencies(PgConnection &conn, long roID);
Recordset lines(PgConnection &conn, long roID);
// The condition that a category (of the alias) holds the food-box products: its name is
// "Food Box", as the order lines, their confirmation and the food-box workflow read it.
QString foodBoxCategory(const QString &alias);
// Whether a line of the batch is of a product of the category "Food Box".
bool hasFoodBoxLine(PgConnection &conn, long roID);
// Whether food-box orders of the batch (reference "RO" + reference + "-...") exist; with
// `openOnly`, whether one of them is not completed.
bool foodBoxOrders(PgConnection &conn, const QString &roRef, bool openOnly);

// A new batch's header; its key.
long insertBatch(PgConnection &conn, const QString &reference, long warehouseID,
                 const QDate &entered, const QString &createdBy, const QDate &batchDate);
// The header as the form shows it; a flag of the steps is raised, never lowered.
void updateBatch(PgConnection &conn, long roID, const QString &reference, const QDate &entered,
                 const QString &createdBy, const QDate &batchDate, bool fbosDone,
                 bool ordersDone, bool completed);
// The cells in one statement; a cell without a line changes nothing.
void writeCells(PgConnection &conn, long roID, const QList<Cell> &cells);
// The lines, then the header.
void deleteBatch(PgConnection &conn, long roID);
// A copy of the lines of `sourceID` under `targetID`, with their quantities or 0, no order.
void copyLines(PgConnection &conn, long sourceID, long targetID, bool quantities);

} // namespace quiv::desk::orders::recurring::ROQueries
