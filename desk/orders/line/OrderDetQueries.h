#pragma once

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QList>
#include <QString>

#include <utility>

namespace quiv {
class PgConnection;
}

// The statements of "Maintain Order Detail". Values go as parameters; the two statements that
// pick lists run are built with keys as numbers.
namespace quiv::desk::orders::line::OrderDetQueries {

// ---- Reading
// The settings the line reads (one row; empty when missing).
Recordset settings(PgConnection &c);
Recordset line(PgConnection &c, long orderDetID);
PgConnection::Statement lineStatement(long orderDetID);
// The order with its agency and, for a child agency, its parent's credit limit and balance.
Recordset orderHeader(PgConnection &c, long orderID);
// A product's reference; the statement fails when the product is gone.
QString productRef(PgConnection &c, long productID);
// The donor value of the receipt pieces committed to a line.
double donorValue(PgConnection &c, long orderDetID);
// The summed rate of the order's weight-based misc charges (Null when none).
Variant weightMiscRate(PgConnection &c, long orderID);
// The List tab: the order's lines, the code column captioned as the site names it.
QString orderLinesSql(const QString &codeCaption, long orderID);
// The quick-entry grid: products with free stock the agency may order, per category.
Recordset quickEntry(PgConnection &c, long warehouseID, long agencyID);
// The pick list "Available Products" of a warehouse.
QString availableProductsSql(long warehouseID);

// ---- Product facts
Recordset product(PgConnection &c, long productID, long warehouseID);
Recordset category(PgConnection &c, long productCatID);
bool agencyMayOrder(PgConnection &c, long agencyID, long productCatID);
PgConnection::Statement agencyMayOrderStatement(long agencyID, long productCatID);
// The agency limit of the product's receipt lines with free stock, lowest receipt first.
Recordset receiptAgencyLimit(PgConnection &c, long productID, long warehouseID);
Variant foodBoxesAvailable(PgConnection &c, long productID, long warehouseID);
Variant stockAvailable(PgConnection &c, long productID, long productCatID, long warehouseID);
// The weight available, with the line's own weight on the order when it is stored already.
double availableWeight(PgConnection &c, long warehouseID, long productID, long productCatID,
                       long orderID, bool stored);
Recordset onOrder(PgConnection &c, long productID, long productCatID, long warehouseID);
Recordset onAllocation(PgConnection &c, long productID, long warehouseID);
Recordset productWarehouse(PgConnection &c, long productID, long warehouseID);

// ---- Prices the database gives
Variant serviceFee(PgConnection &c, long serviceFeeID, long productID, long productCatID,
                   long warehouseID);
Variant purchaseCost(PgConnection &c, long markupID, long productID, long productCatID,
                     long warehouseID);

// ---- Credit memos
// The credited order's lines of a product, summed, with the agency.
Recordset creditedLine(PgConnection &c, const QString &orderRef, long productID);
// What credit memos of the order returned of a product already.
Recordset returnedOnCredits(PgConnection &c, const QString &creditedRef, long productID);
// The same, leaving out one line (0: none left out).
Variant returnedElsewhere(PgConnection &c, long productID, const QString &creditedRef,
                          long exceptOrderDetID);

// ---- Receipt pieces
// Free pieces of a product in a warehouse, oldest first.
Recordset freePieces(PgConnection &c, long productID, long productCatID, long warehouseID);
Recordset freePiecesAtLocation(PgConnection &c, long warehouseID, const QString &locationName);
Recordset freePiecesOnPallet(PgConnection &c, long warehouseID, long palletID);
// The lines of the order with the product in the category, by line number.
Recordset linesOfProduct(PgConnection &c, long orderID, long productID, long productCatID);
PgConnection::Statement linesOfProductStatement(long orderID, long productID, long productCatID);
// The same with the product's mixed flag.
Recordset linesOfProductMixed(PgConnection &c, long orderID, long productID, long productCatID);
// The pages of SSTab1.
Recordset committedPieces(PgConnection &c, long productID, long productCatID, long orderDetID);
Recordset availablePieces(PgConnection &c, long productID, long productCatID, long warehouseID);
Recordset scannedCases(PgConnection &c, long orderDetID);
Recordset piece(PgConnection &c, long logDetDetID);
// Takes the stock lock of the product in the warehouse and locks a piece that is still free,
// not on hold and holds the quantity; false when it is not.
bool lockPieceToApply(PgConnection &c, long warehouseID, long productID, long logDetDetID,
                      long quantity);
// Locks a free piece holding the quantity; false when it is not free.
bool lockFreePiece(PgConnection &c, long logDetDetID, long quantity);
// Units committed to a line.
long committed(PgConnection &c, long orderDetID);
bool hasPieces(PgConnection &c, long orderDetID);
// Frees a piece still committed to the line; its LogID, ProductID, ProductCatID, Quantity and
// PalletID, no row when it is not the line's.
Recordset releasePiece(PgConnection &c, long logDetDetID, long orderDetID);
// The journal row of a piece committed out of a bulk location.
void journalBulkCommit(PgConnection &c, long logDetDetID, const Variant &productID,
                       const Variant &productCatID, long warehouseID, const Variant &logID,
                       const QString &userName, const QString &comment, const Variant &palletID);

// ---- Writing
// The statement of a new line numbered after the order's lines and misc charges, returning it as
// stored. The values: OrderID, ProductID, ProductCatID, Quantity, ChangedSellPrice, SellPrice,
// ChangedSFee, ServiceFee, DetailNotes, OrderDetRef, SumWeight. With `pickedBySystem` (no picking
// orders) every line of the order, the new one too, is picked complete by the system.
PgConnection::Statement insertLineStatement(const QList<Variant> &values, bool pickedBySystem);
// The values: OrderDetID, Quantity, PrintPickList, ChangedSellPrice, SellPrice, ChangedSFee,
// ServiceFee, DetailNotes, OrderDetRef, SumWeight. The line as stored; no row when it is gone.
Recordset updateLine(PgConnection &c, const QList<Variant> &values);
// The line picked complete by the user when its order is.
PgConnection::Statement pickedStampStatement(long orderDetID, const QString &userName);
// The same, with the units committed to the line.
long markPickedAndCommitted(PgConnection &c, long orderDetID, const QString &userName);
void addToLine(PgConnection &c, long orderDetID, long quantity, double weight);
void setLineServiceFee(PgConnection &c, long orderDetID, double fee);
void setLineSellPrice(PgConnection &c, long orderDetID, Money price);
void setPiecesServiceFee(PgConnection &c, long orderDetID, double fee);
void setPiecesPurchCost(PgConnection &c, long orderDetID, Money price);
// The line cut to the units it holds, its weight in proportion.
void reduceToCommitted(PgConnection &c, long orderDetID, long held);
// The donor value of the committed pieces of the line's first warehouse (no row: none).
Recordset committedDonorValue(PgConnection &c, long orderDetID);
// The journal row of a change to a confirmed order of an earlier month. The values:
// ProductID, ProductCatID, WarehouseID, UserName, Comments, SumServiceFee, SumPurchaseCost,
// DonorValue, Weight.
void journalConfirmedChange(PgConnection &c, const QList<Variant> &values);
void insertScannedCase(PgConnection &c, const QString &userName, long warehouseID, long orderDetID,
                       long logID, long productID, long productCatID, double weight);
void allocLimitRemove(PgConnection &c, long orderDetID);
void updateAllocLimit(PgConnection &c, long productID, long agencyID, long warehouseID,
                      const Variant &pickUpDate, long orderDetID);
void updateAvailable(PgConnection &c, long warehouseID, long productID);
// Which misc-charge work a saved line's order needs: OnOrder (the order has misc-charge lines),
// ByCategory (the line's category charges a percentage) and ByAgency (the agency has charges of
// its own). $1 is the order, $2 the line.
PgConnection::Statement miscChargesDue(long orderID, long orderDetID);
// A line's cost and what grants applied to it (no row: no grant).
Recordset lineGrants(PgConnection &c, long orderDetID);
// The order's header (as orderHeader) and a line's grants (as lineGrants), in one round trip.
std::pair<Recordset, Recordset> headerAndGrants(PgConnection &c, long orderID, long orderDetID);
// Its statements, for a caller that sends them with others.
QList<PgConnection::Statement> headerAndGrantsStatements(long orderID, long orderDetID);
// The audit row of a line. The values: OrderID, ProductID, ProductCatID, OrderDetID,
// UserName, QuantityBefore, QuantityAfter, SumWeightBefore, SumWeightAfter, SumPCostBefore,
// SumPCostAfter, SumSFeeBefore, SumSFeeAfter, ReasonComment, AfterConfirmed.
void writeAudit(PgConnection &c, const QList<Variant> &values);
// The statement of the line as stored, with (when `values` are given) its audit row written from
// it in the same statement. The values: OrderDetID, UserName, QuantityBefore, SumWeightBefore,
// SumPCostBefore, SumSFeeBefore, ReasonComment, AfterConfirmed.
PgConnection::Statement lineAuditedStatement(long orderDetID, const QList<Variant> &values);
// A line with its shipping and scanned-case rows; the lines deleted.
qint64 deleteLine(PgConnection &c, long orderDetID);

} // namespace quiv::desk::orders::line::OrderDetQueries
