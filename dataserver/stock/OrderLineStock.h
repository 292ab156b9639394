#pragma once

// The placement rows, journal rows and scanned cases that an order line's save writes beside
// the commitments of Allocate and UnAllocate. Each is a step of the caller's running
// transaction, under the locks the caller took in the stock members' lock order
// (DataServerStock.h): the order, then the stock lock of the line's product, then the rows.
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "platform/money/Money.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace quiv::stock {

// Takes the stock lock of the product in the warehouse, then locks a piece that is still free,
// not on hold (nor its receipt line or location) and holds the quantity; false when it is not.
bool lockPieceToApply(PgConnection &c, long warehouseID, long productID, long logDetDetID,
                      long quantity);
// Locks a free piece holding the quantity; false when it is not free.
bool lockFreePiece(PgConnection &c, long logDetDetID, long quantity);
// Frees a piece still committed to the line; its LogID, ProductID, ProductCatID, Quantity and
// PalletID, no row when it is not the line's.
Recordset releasePiece(PgConnection &c, long logDetDetID, long orderDetID);
// The journal row of a piece committed out of a bulk location.
void journalBulkCommit(PgConnection &c, long logDetDetID, const Variant &productID,
                       const Variant &productCatID, long warehouseID, const Variant &logID,
                       const QString &userName, const QString &comment, const Variant &palletID);
// The service fee, or the purchase cost, of every piece committed to the line.
void setPiecesServiceFee(PgConnection &c, long orderDetID, double fee);
void setPiecesPurchCost(PgConnection &c, long orderDetID, Money price);
// The journal row of a change to a confirmed order of an earlier month. The values:
// ProductID, ProductCatID, WarehouseID, UserName, Comments, SumServiceFee, SumPurchaseCost,
// DonorValue, Weight.
void journalConfirmedChange(PgConnection &c, const QList<Variant> &values);
// One case scanned at order entry onto the line.
void insertScannedCase(PgConnection &c, const QString &userName, long warehouseID, long orderDetID,
                       long logID, long productID, long productCatID, double weight);
// The cases scanned onto a line that is deleted.
void deleteScannedCases(PgConnection &c, long orderDetID);

// Marks picked, by the user at the time, the pieces committed to the lines that `lines` selects
// (a subquery of OrderDetIDs over the statement's parameters $1 and $2).
void markPiecesPicked(PgConnection &c, const QString &lines, const Variant &first,
                      const Variant &second, const QString &userName, const QDateTime &stamp);

// Deletes a food-box order's finished boxes that are on no agency order.
void deleteFreeBoxes(PgConnection &c, long fboID);
// Unties a piece from a food-box order line where it is still tied and on no agency order line;
// false when it was not.
bool untieFoodBoxPiece(PgConnection &c, long logDetDetID, long fboDetID);

} // namespace quiv::stock
