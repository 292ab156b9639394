/*
 * Runs the single SQL steps that lock, free, price, journal and mark the placement rows of an
 * order line, on the caller's connection and without a transaction of their own. A piece is free
 * while its OrderDetID and FBODetID are both 0, and the functions that lock or free a piece put
 * the expected owner in the WHERE clause, so that a row coming back is the proof that it still
 * held. The row locks taken here last until the caller's transaction ends, so a piece found free
 * stays so for the writes that follow in it.
 */
#include "dataserver/stock/OrderLineStock.h"

#include "dataserver/stock/StockSql.h"

namespace quiv::stock {

// The stock lock comes before the row lock, the order that keeps two savers of the same product
// from waiting on each other. FOR UPDATE OF dd locks just the placement row; the receipt line and
// the location are read for their holds and stay open to others. A piece with exactly the quantity
// passes.
bool lockPieceToApply(PgConnection &c, long warehouseID, long productID, long logDetDetID,
                      long quantity)
{
    c.execute(lockStock(warehouseID, productID));
    return !c.queryPrepared(
                 QStringLiteral("SELECT 1 FROM tblLogDetDet dd JOIN tblLogDet ld ON ld.LogID = "
                                "dd.LogID AND ld.ProductID = dd.ProductID AND ld.ProductCatID "
                                "= dd.ProductCatID JOIN tblLocation loc ON loc.LocationID = "
                                "dd.LocationID WHERE dd.LogDetDetID = $1 AND dd.OrderDetID = 0 "
                                "AND dd.FBODetID = 0 AND dd.Quantity >= $2 AND dd.OnHold = 0 "
                                "AND ld.OnHold = 0 AND loc.OnHold = 0 FOR UPDATE OF dd"),
                 {qint64(logDetDetID), qint64(quantity)})
                .eof();
}

// Checks neither holds nor the warehouse and takes no stock lock; a caller that needs that lock
// must take it first.
bool lockFreePiece(PgConnection &c, long logDetDetID, long quantity)
{
    return !c.queryPrepared(
                 QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE LogDetDetID = $1 AND "
                                "OrderDetID = 0 AND FBODetID = 0 AND Quantity >= $2 FOR UPDATE"),
                 {qint64(logDetDetID), qint64(quantity)})
                .eof();
}

// The pick marks are cleared with the commitment, so the piece does not look picked when it is
// committed again. A second release finds OrderDetID 0 and returns no row, which keeps a caller
// from counting the units back twice.
Recordset releasePiece(PgConnection &c, long logDetDetID, long orderDetID)
{
    return c.queryPrepared(QStringLiteral("UPDATE tblLogDetDet SET TransDate = LOCALTIMESTAMP, "
                                          "OrderDetID = 0, PickedUp = NULL, PickedDate = NULL, "
                                          "PickedBy = '', PickedQty = 0 WHERE LogDetDetID = $1 "
                                          "AND OrderDetID = $2 RETURNING LogID, ProductID, "
                                          "ProductCatID, Quantity, PalletID"),
                           {qint64(logDetDetID), qint64(orderDetID)});
}

// Quantities, weights and money are all 0, since the entry records a move and not a change of
// stock.
void journalBulkCommit(PgConnection &c, long logDetDetID, const Variant &productID,
                       const Variant &productCatID, long warehouseID, const Variant &logID,
                       const QString &userName, const QString &comment, const Variant &palletID)
{
    c.executePrepared(
        QStringLiteral("INSERT INTO tblLogAdjust (LogDetDetID, ProductID, ProductCatID, "
                       "WarehouseID, LogID, ServiceFeeID, TransDate, UserName, Comments, "
                       "OrigLocation, NewLocation, OrigQty, AdjQty, AdjReasonID, SumServiceFee, "
                       "SumPurchaseCost, DonorValue, Weight, PalletID, OrderDetID, AdjWeight) "
                       "VALUES ($1, $2, $3, $4, $5, 0, LOCALTIMESTAMP, $6, $7, '0', '0', 0, 0, "
                       "'**Move**', 0, 0, 0, 0, $8, 0, 0)"),
        {qint64(logDetDetID), productID, productCatID, qint64(warehouseID), logID, userName,
         comment, palletID});
}

// Needs a real line: free pieces carry OrderDetID 0, so a call with 0 would set the fee on all of
// them.
void setPiecesServiceFee(PgConnection &c, long orderDetID, double fee)
{
    c.executePrepared(QStringLiteral("UPDATE tblLogDetDet SET ServiceFee = $2 WHERE "
                                     "OrderDetID = $1"),
                      {qint64(orderDetID), fee});
}

void setPiecesPurchCost(PgConnection &c, long orderDetID, Money price)
{
    c.executePrepared(QStringLiteral("UPDATE tblLogDetDet SET PurchCost = $2 WHERE "
                                     "OrderDetID = $1"),
                      {qint64(orderDetID), price});
}

// The list is bound by position to $1 to $9, so it must hold exactly nine values in the order of
// the column list; quantities are written as 0, and just the money and weight figures carry the
// change.
void journalConfirmedChange(PgConnection &c, const QList<Variant> &values)
{
    c.executePrepared(
        QStringLiteral("INSERT INTO tblLogAdjust (ProductID, ProductCatID, WarehouseID, "
                       "ServiceFeeID, TransDate, UserName, Comments, OrigLocation, "
                       "NewLocation, OrigQty, AdjQty, AdjReasonID, SumServiceFee, "
                       "SumPurchaseCost, DonorValue, Weight) VALUES ($1, $2, $3, 0, "
                       "LOCALTIMESTAMP, $4, $5, '0', '0', 0, 0, '**94**', $6, $7, $8, "
                       "$9)"),
        values);
}

void insertScannedCase(PgConnection &c, const QString &userName, long warehouseID, long orderDetID,
                       long logID, long productID, long productCatID, double weight)
{
    c.executePrepared(
        QStringLiteral("INSERT INTO tblMPCase (ScanFrom, UserName, WarehouseID, "
                       "OrderDetID, LogID, ProductID, ProductCatID, Quantity, CaseWeight, "
                       "DateRecordAdded) VALUES ('OrderEntry', $1, $2, $3, $4, $5, $6, "
                       "1, $7, LOCALTIMESTAMP)"),
        {userName, qint64(warehouseID), qint64(orderDetID), qint64(logID), qint64(productID),
         qint64(productCatID), weight});
}

void deleteScannedCases(PgConnection &c, long orderDetID)
{
    c.executePrepared(QStringLiteral("DELETE FROM tblMPCase WHERE OrderDetID = $1"),
                      {qint64(orderDetID)});
}

// `lines` becomes part of the SQL text and is not bound, so it must be SQL written by the program
// and never text a user typed. It may use $1 and $2 alone, as $3 and $4 are the user and the time.
// Pieces already picked are stamped again.
void markPiecesPicked(PgConnection &c, const QString &lines, const Variant &first,
                      const Variant &second, const QString &userName, const QDateTime &stamp)
{
    c.execute(QStringLiteral("UPDATE tblLogDetDet SET PickedBy = $3, PickedDate = $4, "
                             "PickedQty = Quantity WHERE OrderDetID IN (")
                  + lines + QStringLiteral(")"),
              {first, second, userName, Variant(stamp)});
}

void deleteFreeBoxes(PgConnection &c, long fboID)
{
    c.execute(QStringLiteral("DELETE FROM tblFoodBoxInv WHERE FBOID = $1 AND OrderDetID = 0"),
              {qint64(fboID)});
}

// Asking for both the food-box line and OrderDetID 0 leaves alone a piece that has since been tied
// elsewhere or committed; a second call returns false.
bool untieFoodBoxPiece(PgConnection &c, long logDetDetID, long fboDetID)
{
    return !c.query(QStringLiteral("UPDATE tblLogDetDet SET FBODetID = 0 WHERE LogDetDetID = "
                                   "$1 AND FBODetID = $2 AND OrderDetID = 0 RETURNING 1"),
                    {qint64(logDetDetID), qint64(fboDetID)})
                .eof();
}

} // namespace quiv::stock
