#pragma once

#include "dataserver/Recordset.h"
#include "desk/common/KeyedText.h"

#include <QList>
#include <QString>

namespace quiv {
class PgConnection;
}

// The statements of the food-box order form. Values go as parameters, keys as numbers.
namespace quiv::desk::orders::foodbox::FBOQueries {

// A warehouse or box product by key, with its name or reference.
using ListItem = common::KeyedText<long>;

// The order's row; no row for an unknown key.
Recordset order(PgConnection &conn, long fboID);
// The box products: active, with an active bill that has lines, by reference.
QList<ListItem> boxProducts(PgConnection &conn);
// The product's name; no row for an unknown product.
Recordset productName(PgConnection &conn, long productID);
void activateProduct(PgConnection &conn, long productID);

// References are chosen and tested one save at a time, until the saving transaction ends.
void lockReferences(PgConnection &conn);
// The greatest reference between "90000" and "99999" in text order, plus one: "90000" when
// there is none or it is no number.
QString nextReference(PgConnection &conn);
// Whether another order than `exceptID` has the reference.
bool referenceTaken(PgConnection &conn, const QString &reference, long exceptID);
// Holds the box product's row until the transaction ends, so that its bill is not deleted
// under an order being saved.
void keepProduct(PgConnection &conn, long productID);

// ---- The process steps and the delete, each a step of the caller's running transaction.
// The number of the order's lines.
long lineCount(PgConnection &conn, long fboID);
// Locks the order and gives it one line per bill-of-materials line of its box product, only
// when it has none; a status before "2-Built" becomes "2-Built". The status as it then stands;
// no order raises.
QString build(PgConnection &conn, long fboID);
// Writes the status where the order's status is still `asRead`; false when it was not.
bool setStatus(PgConnection &conn, long fboID, const QString &status, const QString &asRead);
// "4-Printed" where the status digit is 4 or less; the status as it then stands.
QString setPrinted(PgConnection &conn, long fboID);
// Cuts the order back to the boxes shipped, where its quantities are still as read.
bool cutBack(PgConnection &conn, long fboID, long ordered, long shipped);
// Deletes the order and its lines where nothing of it has been shipped.
bool deleteOrder(PgConnection &conn, long fboID);

// ---- Transform and Complete
// The box product's category name, the order's quantities and the box product's TI-HI
// (ProductCatName, OrderQuantity, SumWeight, WarehouseID, ParentProductID, PerPallet: TI x HI,
// 0 when either is empty) and the settings row's UseBarCode; no row for an unknown order.
Recordset finishing(PgConnection &conn, long fboID);
// The box product's line on the receipt of the order's warehouse with that reference (LogID,
// ProductCatID); no row when there is none.
Recordset finishedGoodLine(PgConnection &conn, const QString &logRef, long productID,
                           long warehouseID);
// The references of the receipts of the warehouse that have a line of the product, newest
// first, at most `limit`.
QStringList finishedGoodReceipts(PgConnection &conn, long productID, long warehouseID, int limit);
// The bulk stock committed to the order's lines, by receipt, each paired with the first
// component choice (by priority, none counted as 99) of the line's own bill-of-materials line
// that is made from it.
Recordset transformRows(PgConnection &conn, long fboID);
// The units of the line's own components committed to it.
long componentsTied(PgConnection &conn, long fboDetID);
// The stock committed to the order's lines and on no agency order, by key.
Recordset sweepRows(PgConnection &conn, long fboID);
// A finished good's end: "6-Completed", shipped = ordered, each line's shipped = its allocated,
// where the order is not complete yet; false when it was.
bool finishGood(PgConnection &conn, long fboID);
// The row source of the tag of one pallet of received stock.
QString palletTag(long palletID);

// The lines grid: the order's lines with their bill-of-materials line, and under each the
// placement rows committed to it.
QString linesSource(long fboID);

} // namespace quiv::desk::orders::foodbox::FBOQueries
