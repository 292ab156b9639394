#pragma once

#include "dataserver/Recordset.h"

#include <QList>
#include <QString>

namespace quiv {
class PgConnection;
}

namespace quiv::desk::receiving::LogDetQueries {

// The receipt header of a line joined with its warehouse and donor; no row when it is gone.
Recordset header(PgConnection &c, long logID);
// The line's own row (every column).
Recordset line(PgConnection &c, long logID, long productID, long productCatID);
// The line's row locked for the save, with its current sums.
Recordset lineForUpdate(PgConnection &c, long logID, long productID, long productCatID);
// Products a receipt may take (no food boxes), with their category's flags, by reference.
Recordset productList(PgConnection &c);
// The pick list's statement of active products.
QString productPickSql();
Recordset faCategories(PgConnection &c, const Variant &receiptTypeID);
Recordset adjustReasons(PgConnection &c);
Recordset nutrition(PgConnection &c);
Recordset serviceFeeLevels(PgConnection &c);
Recordset markupLevels(PgConnection &c);
Recordset settings(PgConnection &c);
Recordset productFees(PgConnection &c, long productID);
Recordset productMaster(PgConnection &c, long productID);
// The debited line of a debit memo: by the debited receipt's reference, the memo's warehouse
// and the product's reference; SumWeightAvailable is the weight of its free placements.
Recordset debitSource(PgConnection &c, const QString &logRef, long warehouseID,
                      const QString &productRef, bool withWeight);
Recordset disposition(PgConnection &c, long productID);

// The tab grids of a line.
Recordset placements(PgConnection &c, long logID, long productID, long productCatID,
                     long warehouseID, bool useBarcode);
Recordset serviceFees(PgConnection &c, long logID, long productID, long warehouseID);
Recordset markups(PgConnection &c, long logID, long productID, long warehouseID);
Recordset adjustments(PgConnection &c, long logID, long productID, long warehouseID,
                      bool useBarcode);

// The signed-in user's row of the system database.
Recordset user(PgConnection &system, const QString &userName, long sysID);

// ---- The save
// The columns a line's write sets, in the order of its values: LogID, ProductID, ProductCatID
// (the key), then LogDetRef, QuantityRequested, DonorValue, SpecialCode, ProductCondition,
// AgencyLimit, UnitCost, Pallets, OverrideSellPrice, OnHold, AvailableToOrder, PrintPalletTag,
// UseOverrideSell, ExpireDate, LastShipDate, ReceivedDate, QuantityReceived, A2HProdCatID,
// PublishFlag, Weight, DonorValueSource, ReceivedWeight, SumPCost, OriginalWeight, DVPerPound,
// VAP, NutritionID, MeetsNutritionPolicy.
void insertLine(PgConnection &c, const QList<Variant> &values);
// The same values; the rows written.
qint64 updateLine(PgConnection &c, const QList<Variant> &values);
// The before-image of a line (user, date, edit mode, then the line's columns as tblLogDetAudit
// names them).
void writeAudit(PgConnection &c, const QList<Variant> &values);
// The row an override of the closed period leaves: the line as written, by `userName`.
void writePeriodOverride(PgConnection &c, long logID, long productID, long categoryID,
                         const QString &userName);
void setDefaultDonorValue(PgConnection &c, long productID, double donorValue);
void setDefaultUnitCost(PgConnection &c, long productID, double unitCost);
// The receipt (a purchase order) asks for approval again.
void clearApproval(PgConnection &c, long logID);
// The line's sums, through the stored routine.
void updateSums(PgConnection &c, const Variant &logID, const Variant &productID);

// What a debit memo took before from the debited line (AdjQty, AdjWeight).
Recordset earlierDebits(PgConnection &c, long logID, long productID, const QString &reason,
                        const QString &memoKey);
// The newest journal row now (0: none).
Variant lastAdjustment(PgConnection &c);
// The debit rows written after `after` get the memo's key.
void markDebits(PgConnection &c, const QString &memoKey, const Variant &after, long logID,
                long productID, const QString &reason);

// The product's default fees on a new line.
void insertDefaultFees(PgConnection &c, long logID, long warehouseID, long productID);
void setSystemReceivedDate(PgConnection &c, long logID, long productID, long productCatID);
// A pre-receipt line's received weight from its placements, when it has some.
void setPreReceiptWeight(PgConnection &c, long logID, long productID);
// The placed quantity (q) and its average weight (w).
Recordset placed(PgConnection &c, long logID, long productID, long productCatID);
// The quantity the journal adjusted (Null: none).
Variant adjusted(PgConnection &c, long logID, long productID);
// The journal row of placements over what the line received. The values: LogID, ProductID,
// ProductCatID, WarehouseID, TransDate, UserName, OrigQty, AdjQty, AdjWeight.
void journalExtraPlacements(PgConnection &c, const QList<Variant> &values);
// Pallets placed and the units not on one, with the product's pallet size.
Recordset palletCount(PgConnection &c, long logID, long productID, long productCatID);
void setPallets(PgConnection &c, qint64 count, long logID, long productID, long productCatID);

// ---- Delete (the key: LogID, ProductID, ProductCatID)
// Holds the line's placements.
void lockPlacements(PgConnection &c, const QList<Variant> &key);
// Whether an order or a food box holds some of the line.
bool committedPlacements(PgConnection &c, const QList<Variant> &key);
bool hasAdjustments(PgConnection &c, const QList<Variant> &key);
// The line with its fees, markups, journal, placements and pallets, then the product's sums and
// availability in the warehouse.
void deleteLine(PgConnection &c, const QList<Variant> &key, long warehouseID);

// ---- Pallet tags
// The pallets the line asks for and the tags it has (no row: nothing received).
Recordset palletTags(PgConnection &c, const Variant &logID, const Variant &productID);
void setPalletTagsPrinted(PgConnection &c, const Variant &logID, const Variant &productID);

// ---- Fee and markup rows (fees: tblLogSFee by ServiceFeeID and Amount; else tblLogMarkup by
// MarkupID and OverridePercent)
void insertFeeRow(PgConnection &c, bool fees, long logID, long warehouseID, long productID,
                  long levelID, double value);
// Changes one row that still has the old level and value; the rows written.
qint64 updateFeeRow(PgConnection &c, bool fees, long levelID, double value, long logID,
                    long warehouseID, long productID, const Variant &oldLevel,
                    const Variant &oldValue);
// The before-image of a changed row.
void writeFeeAudit(PgConnection &c, bool fees, const QString &userName, const QString &editMode,
                   long logID, long warehouseID, long productID, const Variant &level,
                   const Variant &value);
void deleteFeeRow(PgConnection &c, bool fees, long logID, long warehouseID, long productID,
                  const Variant &level, const Variant &value);
// The journal row of a fee change on a confirmed receipt.
void journalFeeChange(PgConnection &c, long logID, long productID, long warehouseID,
                      long serviceFeeID, const QString &userName, const QString &comment,
                      const Variant &before, const Variant &after);
// The fee of the placements of the receipt's product in its warehouse that no agency order line
// holds: the fee rows are the product's on the receipt, so every category's line takes it, and
// so does stock a food-box line holds.
void setFreePlacementFee(PgConnection &c, double fee, long logID, long productID, long warehouseID);

} // namespace quiv::desk::receiving::LogDetQueries
