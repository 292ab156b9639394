/*
 * Turns each step of saving or deleting a receipt line into SQL with bound values and runs it on a
 * borrowed connection. Nothing here begins or commits a transaction, so the row locks last only as
 * long as the one the caller has opened. Most steps identify the line by receipt, product and
 * category in that order, and some leave the category out and so reach the product's rows in every
 * category. A step that matches no row passes silently, except that updateLine hands its row count
 * back to the caller.
 */
#include "dataserver/stock/LineStock.h"

#include "dataserver/PgConnection.h"
#include "dataserver/stock/StockSql.h"

namespace quiv {

namespace {

// The order of the three values is the contract: statements that use this helper expect receipt,
// product and category as $1, $2 and $3.
QList<Variant> keys(long a, long b, long c) { return {qint64(a), qint64(b), qint64(c)}; }

} // namespace

void LineStock::lockProductStock(long warehouseID, long productID)
{
    m_c.execute(stock::lockStock(warehouseID, productID));
}

// An empty result means that there is no such line, and then no row is locked either.
Recordset LineStock::lineForUpdate(long logID, long productID, long productCatID)
{
    return m_c.query(QStringLiteral("SELECT * FROM tblLogDet WHERE LogID = $1 AND ProductID = $2 "
                                    "AND ProductCatID = $3 FOR UPDATE"),
                     keys(logID, productID, productCatID));
}

// Three columns give the marks $1, $2, $3, so values must have one entry for each column. Column
// names go into the SQL text itself and must come from the program, not from input.
void LineStock::insertLine(const QStringList &columns, const QList<Variant> &values)
{
    QStringList marks;
    for (int i = 1; i <= columns.size(); ++i)
        marks << QLatin1Char('$') + QString::number(i);
    m_c.execute(QStringLiteral("INSERT INTO tblLogDet (") + columns.join(QStringLiteral(", "))
                    + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", "))
                    + QLatin1Char(')'),
                values);
}

// The loop starts at 3 because the first three columns are the key, used in WHERE and not
// rewritten. The fourth column, at index 3, becomes $4, so values is the full list, key included.
// At least one column beyond the key is needed, or the SET list is empty and the statement fails.
qint64 LineStock::updateLine(const QStringList &columns, const QList<Variant> &values)
{
    QStringList sets;
    for (int i = 3; i < columns.size(); ++i)
        sets << columns[i] + QStringLiteral(" = $") + QString::number(i + 1);
    return m_c.execute(
        QStringLiteral("UPDATE tblLogDet SET ") + sets.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE LogID = $1 AND ProductID = $2 AND ProductCatID = $3"),
        values);
}

void LineStock::markDebits(const QString &memoKey, const Variant &after, long logID, long productID,
                           const QString &reason)
{
    // The comparison is strict, so the row whose ID equals `after` is left alone. A null `after`
    // matches nothing.
    m_c.execute(QStringLiteral("UPDATE tblLogAdjust SET DebitLogRef = $1 WHERE LogAdjustID > $2 "
                               "AND LogID = $3 AND ProductID = $4 AND AdjReasonID = $5 "
                               "AND DebitLogRef = ''"),
                {memoKey, after, qint64(logID), qint64(productID), reason});
}

void LineStock::setSystemReceivedDate(long logID, long productID, long productCatID)
{
    // LOCALTIMESTAMP is the database's time at the start of the transaction, here rounded to whole
    // seconds, so the client's clock has no influence.
    m_c.execute(QStringLiteral("UPDATE tblLogDet SET SysReceivedDate = LOCALTIMESTAMP(0) WHERE "
                               "LogID = $1 AND ProductID = $2 AND ProductCatID = $3"),
                keys(logID, productID, productCatID));
}

void LineStock::setPreReceiptWeight(long logID, long productID)
{
    // A sum without GROUP BY returns one row even over no placements, with a null total. HAVING
    // drops that row, so the stored weight isn't overwritten with null. Placements of 10 at 2.5
    // and 4 at 3 give 37.
    m_c.execute(
        QStringLiteral("UPDATE tblLogDet SET ReceivedWeight = s.w FROM (SELECT SUM(Quantity * "
                       "Weight) AS w FROM tblLogDetDet WHERE LogID = $1 AND ProductID = $2 "
                       "HAVING COUNT(*) > 0) s WHERE tblLogDet.LogID = $1 AND tblLogDet.ProductID "
                       "= $2"),
        {qint64(logID), qint64(productID)});
}

void LineStock::journalExtraPlacements(const QList<Variant> &values)
{
    // The comment and reason are fixed in the text and take no placeholder, which is why OrigQty
    // is $7 although it is the eighth column.
    m_c.execute(QStringLiteral("INSERT INTO tblLogAdjust (LogID, ProductID, ProductCatID, "
                               "WarehouseID, TransDate, UserName, Comments, OrigQty, AdjQty, "
                               "AdjReasonID, AdjWeight) VALUES ($1, $2, $3, $4, $5, $6, "
                               "'logdetdets>adjs', $7, $8, '07', $9)"),
                values);
}

void LineStock::setPallets(qint64 count, long logID, long productID, long productCatID)
{
    // The count is $1 here, which moves the key to $2 to $4, so keys() alone doesn't fit.
    m_c.execute(QStringLiteral("UPDATE tblLogDet SET Pallets = $1 WHERE LogID = $2 AND "
                               "ProductID = $3 AND ProductCatID = $4"),
                {count, qint64(logID), qint64(productID), qint64(productCatID)});
}

void LineStock::lockPlacements(const QList<Variant> &key)
{
    // Run only for its row locks; the result is dropped.
    m_c.query(QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE LogID = $1 AND ProductID = $2 "
                             "AND ProductCatID = $3 FOR UPDATE"),
              key);
}

void LineStock::deleteLine(const QList<Variant> &key, long warehouseID)
{
    // Fees and markups are matched by receipt and product alone, so they take two values of the
    // key and not all three.
    m_c.execute(QStringLiteral("DELETE FROM tblLogSFee WHERE LogID = $1 AND ProductID = $2"),
                {key[0], key[1]});
    m_c.execute(QStringLiteral("DELETE FROM tblLogMarkup WHERE LogID = $1 AND ProductID = $2"),
                {key[0], key[1]});
    // The line itself goes last, after the rows that belong to it.
    for (const QString &table : {QStringLiteral("tblLogAdjust"), QStringLiteral("tblLogDetDet"),
                                 QStringLiteral("tblPallet"), QStringLiteral("tblLogDet")})
        m_c.execute(QStringLiteral("DELETE FROM ") + table
                        + QStringLiteral(" WHERE LogID = $1 AND ProductID = $2 AND "
                                         "ProductCatID = $3"),
                    key);
    // Both recalculations come after the deletes, so that they work from the rows that remain.
    m_c.execute(QStringLiteral("CALL procUpdateSumLogDet($1, $2)"), {key[0], key[1]});
    m_c.query(QStringLiteral("SELECT procUpdateAvailable($1, $2, 1)"),
              {qint64(warehouseID), key[1]});
}

void LineStock::setPalletTagsPrinted(const Variant &logID, const Variant &productID)
{
    m_c.execute(QStringLiteral("UPDATE tblLogDet SET PrintPalletTag = 1 WHERE LogID = $1 AND "
                               "ProductID = $2"),
                {logID, productID});
}

void LineStock::journalFeeChange(long logID, long productID, long warehouseID, long serviceFeeID,
                                 const QString &userName, const QString &comment,
                                 const Variant &before, const Variant &after)
{
    // Placement, category, quantities and weight are written as 0, because the row records a
    // change of amount and moves no stock. The old and new fees are in the last two columns.
    m_c.execute(
        QStringLiteral("INSERT INTO tblLogAdjust (LogDetDetID, LogID, ProductID, ProductCatID, "
                       "WarehouseID, ServiceFeeID, TransDate, UserName, Comments, OrigQty, AdjQty, "
                       "AdjWeight, OrigSFAmount, NewSFAmount) VALUES (0, $1, $2, 0, $3, $4, "
                       "CURRENT_DATE, $5, $6, 0, 0, 0, $7, $8)"),
        {qint64(logID), qint64(productID), qint64(warehouseID), qint64(serviceFeeID), userName,
         comment, before, after});
}

void LineStock::setFreePlacementFee(double fee, long logID, long productID, long warehouseID)
{
    // Placements of the same product and receipt in another warehouse keep their fee.
    m_c.execute(QStringLiteral("UPDATE tblLogDetDet SET ServiceFee = $1 WHERE OrderDetID = 0 AND "
                               "LogID = $2 AND ProductID = $3 AND WarehouseID = $4"),
                {fee, qint64(logID), qint64(productID), qint64(warehouseID)});
}

} // namespace quiv
