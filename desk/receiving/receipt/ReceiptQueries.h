#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/KeyedText.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

namespace quiv {
class PgConnection;
}

// The SQL of "Receipt Maintenance": values always as parameters or literals of the helpers.
namespace quiv::desk::receiving::queries {

inline const QString kLockTable = QStringLiteral("tblLog");

// An entry of a combo: its key as text and its name.
using ListRow = common::KeyedText<QString>;

// The lists of the form's combos.
QList<ListRow> warehouses(PgConnection &c);
QList<ListRow> codes(PgConnection &c, const QString &codeType);
QList<ListRow> receiptTypes(PgConnection &c);
QList<ListRow> foodDrives(PgConnection &c);

// The settings row (the first of tblFoodBank).
Recordset settings(PgConnection &c);

Recordset header(PgConnection &c, qint64 logID);
Recordset donorByID(PgConnection &c, qint64 donorID);
Recordset donorByRef(PgConnection &c, const QString &ref);

// The warehouse of the donor's last header with pounds; 0 for none.
qint64 lastDonorWarehouse(PgConnection &c, qint64 donorID);
bool warehouseInactive(PgConnection &c, qint64 warehouseID);
// Whether the receipt type asks for a national-network donor ID and the donor lacks one.
bool lacksBlueReceiptDonorID(PgConnection &c, const QString &receiptTypeKey,
                             const QString &donorKey);

// Hands the holder's lock row to `userName` in one statement; false when the holder no longer
// has it.
bool takeOverLock(PgConnection &c, qint64 logID, const QString &holder, const QString &userName);

// Locks the header row for the save; false when it is gone.
bool lockHeader(PgConnection &c, qint64 logID);
// The before-image of the stored header as one audit row.
void writeAudit(PgConnection &c, qint64 logID, const QString &userName, const QString &editMode);
// Whether another header has the reference (letter case ignored). Callers hold the reference
// lock (lockReferences) so that two saves cannot both pass.
bool referenceTaken(PgConnection &c, const QString &ref, qint64 exceptLogID);
void lockReferences(PgConnection &c);

// Display look-ups.
QString foodDriveName(PgConnection &c, qint64 foodDriveID);
bool blueToA2H(PgConnection &c, qint64 logID);
QString orderFromReceipt(PgConnection &c, qint64 logID);

// The lines grid: every line of the header, also one whose product, category or code is
// missing. `typeCaption` names the network type column; `showVAP` adds "VAP Value".
QString linesQuery(const QString &logType, const QString &typeCaption, bool showVAP);
// Totals of the lines (FBCost, BasePrice, Quantity, Cases, TotalWeight).
Recordset totals(PgConnection &c, qint64 logID, bool purchaseOrder);
// Pallets and unassigned placement rows (Pallets, UNAssigned).
Recordset palletCounts(PgConnection &c, qint64 logID);
qint64 linePallets(PgConnection &c, qint64 logID);

// Sets the quantity to receive of a purchase-order line.
void setQtyToReceive(PgConnection &c, qint64 logID, qint64 productID, qint64 categoryID,
                     qint64 quantity);

// The statement the header is written back through (0: a new header).
QString headerSql(qint64 logID);
// The donor pick list.
QString donorPickSql();
// The header a debit memo debits, by its reference (LogType, DonorRef, WarehouseID,
// ReceiptTypeID of the first one).
Recordset debitedReceipt(PgConnection &c, const QString &logRef);
// The sums of every line of the header.
void updateSums(PgConnection &c, qint64 logID);

// ---- Delete
bool hasLines(PgConnection &c, qint64 logID);
// Whether an agency order or a food-box order holds some of the stock.
bool hasCommittedStock(PgConnection &c, qint64 logID);
// The placements under lock: LogDetDetID, Quantity, PalletID, OrderDetID, FBODetID.
Recordset lockPlacements(PgConnection &c, qint64 logID);
// The lines, placements, fees and markups go; the header stays, marked deleted.
void deleteReceipt(PgConnection &c, qint64 logID);

// ---- Printing and receiving
void setNoticePrinted(PgConnection &c, qint64 logID);
void setReceiptPrinted(PgConnection &c, qint64 logID);
// A product's units that are on no pallet (Quantity, ProductRef), by reference.
Recordset unpalleted(PgConnection &c, qint64 logID);
// The pre-receipt becomes a receipt received on the date, its lines' sums recomputed.
void receivePreReceipt(PgConnection &c, qint64 logID, const QDateTime &received);
// The donor's last donation after a receipt came in: the later of the one on file and this
// receipt's received lines (the donor's other receipts are not read again).
void raiseLastDonation(PgConnection &c, qint64 logID);

// ---- Pallet tags
void clearPalletTagFlags(PgConnection &c, qint64 logID);
void setPalletTagFlags(PgConnection &c, qint64 logID);
bool autoAssignPallets(PgConnection &c, qint64 warehouseID);
// The lines to make pallets for, under lock: ProductID, ProductCatID, the pallets wanted (one
// per line when pallets are assigned by themselves) and those made.
Recordset palletLines(PgConnection &c, qint64 logID, bool automatic);
void insertPallet(PgConnection &c, const QString &userName, qint64 palletID, qint64 logID,
                  qint64 productID, qint64 productCatID, qint64 warehouseID);
// The line's placements on no pallet go on the pallet.
void assignPallet(PgConnection &c, qint64 palletID, qint64 logID, qint64 productID);
// The stock locks of the products whose placements on the receipt are on no pallet.
void lockLooseStock(PgConnection &c, qint64 logID);
// The receipt's free placements on no pallet, locked, in key order: LogDetDetID, ProductID,
// ProductCatID, Quantity.
Recordset looseRows(PgConnection &c, qint64 logID);
// The receipt's pallets that hold no stock yet, by product and number: ProductID, PalletID,
// and the product's pallet: QtyPerPallet x HIValue, QtyPerPallet without layers, 0 unknown.
Recordset emptyPallets(PgConnection &c, qint64 logID);
// Puts free placements on no pallet on the pallet: `whole` rows as they stand, and of the row
// `split` (0: none) `take` units, the rest of it staying on no pallet; the pallet's original
// quantity becomes `total`. Fails as a change of stock when a row is no longer as read.
void fillPallet(PgConnection &c, qint64 palletID, const QList<QPair<qint64, qint64>> &whole,
                qint64 split, qint64 splitQuantity, qint64 take, qint64 total);
// The pallets of the header not printed yet: ProductID, ProductCatID, PalletID.
Recordset unprintedPallets(PgConnection &c, qint64 logID);
// The condition naming exactly these pallets (product, category, pallet each).
QString palletJob(const QList<std::array<qint64, 3>> &pallets);
// The tag rows of the job's pallets.
QString palletTagsSql(qint64 logID, const QString &job);
void setPalletsPrinted(PgConnection &c, qint64 logID, const QList<std::array<qint64, 3>> &pallets);
// The pallets of the header, for the pick list.
QString palletListSql(qint64 logID);

} // namespace quiv::desk::receiving::queries
