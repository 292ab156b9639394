/*
 * Issues the SQL that changes a receipt's lines, placement rows and pallets, on the connection
 * handed to the constructor. Nothing here begins or commits a transaction, so row locks taken by
 * the reading methods last until the caller's transaction ends, and a thrown error relies on the
 * caller's rollback. To fill pallets, the stock locks come first, then the loose rows are read
 * under lock, and fillPallet checks those rows again as it writes. A key of 0 in PalletID,
 * OrderDetID or FBODetID means that the placement row has none.
 */
#include "dataserver/stock/ReceiptStock.h"

#include "dataserver/DataServerCore.h"
#include "dataserver/PgConnection.h"
#include "dataserver/ServerBasics.h"
#include "dataserver/stock/StockSql.h"

#include <QStringList>

namespace quiv {

namespace {

// A list of keys or counts as one array value.
Variant intArray(const QStringList &values)
{
    // The keys 4, 7 and 9 become {4,7,9}, and an empty list becomes {}, which is a valid empty
    // array. Nothing is quoted, so the values must be plain numbers.
    return Variant(QLatin1Char('{') + values.join(QLatin1Char(',')) + QLatin1Char('}'));
}

// A time as the statements stored it, to the second.
Variant seconds(QDateTime when)
{
    // Cuts the milliseconds off and does not round: 10:15:30.750 becomes 10:15:30.
    when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
    return Variant(when);
}

} // namespace

void ReceiptStock::run(const QString &statement, const QList<Variant> &values)
{
    // The row count is dropped, so a statement that matches no row passes without an error.
    underSource(DataServerCore::kSource, [&] { return m_c.execute(statement, values); });
}

void ReceiptStock::setQtyToReceive(qint64 logID, qint64 productID, qint64 categoryID,
                                   qint64 quantity)
{
    // Replaces the quantity and does not add to it; receiveOrdered later moves it into
    // QuantityReceived.
    m_c.execute(QStringLiteral("UPDATE tblLogDet SET QtyToReceive = $4 WHERE LogID = $1 AND "
                               "ProductID = $2 AND ProductCatID = $3"),
                {logID, productID, categoryID, quantity});
}

Recordset ReceiptStock::lockPlacements(qint64 logID)
{
    // Locking in key order lets two transactions on the same receipt wait for each other instead
    // of deadlocking.
    return m_c.query(QStringLiteral("SELECT LogDetDetID, Quantity, PalletID, "
                                    "OrderDetID, FBODetID FROM tblLogDetDet "
                                    "WHERE LogID = $1 ORDER BY LogDetDetID FOR UPDATE"),
                     {logID});
}

void ReceiptStock::deleteReceipt(qint64 logID)
{
    // Placement rows go whatever their OrderDetID or FBODetID holds. A caller that must spare
    // committed stock looks at the rows of lockPlacements first.
    for (const QString &statement : {QStringLiteral("DELETE FROM tblLogDetDet WHERE LogID = $1"),
                                     QStringLiteral("DELETE FROM tblLogDet WHERE LogID = $1"),
                                     QStringLiteral("DELETE FROM tblLogSFee WHERE LogID = $1"),
                                     QStringLiteral("DELETE FROM tblLogMarkUp WHERE LogID = $1")})
        m_c.execute(statement, {logID});
    // The mark replaces whatever comment the header had.
    m_c.execute(QStringLiteral("UPDATE tblLog SET Comment = 'DELETED', PrintedReceipt = 1 "
                               "WHERE LogID = $1"),
                {logID});
    // Runs after the deletes, so the sums are worked out for a receipt without lines.
    m_c.execute(QStringLiteral("CALL procUpdateSumLogDet($1, 0)"), {logID});
}

void ReceiptStock::setPalletTagFlags(qint64 logID)
{
    m_c.execute(QStringLiteral("UPDATE tblLogDet SET PrintPalletTag = 1 WHERE LogID = $1"),
                {logID});
}

Recordset ReceiptStock::palletLines(qint64 logID, bool automatic)
{
    // Made counts pallets by receipt and product, not by category, so two lines of one product in
    // different categories show the same number. Lines with nothing received are left out unless
    // the product is mixed. The lock names d alone because PostgreSQL refuses FOR UPDATE on the
    // nullable side of an outer join.
    return m_c.query(
        QStringLiteral("SELECT d.ProductID, d.ProductCatID, CASE WHEN $2::integer <> 0 THEN 1 "
                       "ELSE COALESCE(d.Pallets, 0) END AS Pallets, (SELECT COUNT(*) "
                       "FROM tblPallet t WHERE t.LogID = d.LogID AND t.ProductID = "
                       "d.ProductID) AS Made FROM tblLogDet d LEFT JOIN tblProduct p ON "
                       "p.ProductID = d.ProductID WHERE d.LogID = $1 AND "
                       "(COALESCE(d.QuantityReceived, 0) <> 0 OR COALESCE(p.MixedProduct, 0) "
                       "<> 0) ORDER BY d.ProductID, d.ProductCatID FOR UPDATE OF d"),
        {logID, Variant(automatic)});
}

void ReceiptStock::assignPallet(qint64 palletID, qint64 logID, qint64 productID)
{
    // Matches by product without the category, so the product's loose rows of every category go on
    // this one pallet, committed rows included. A second call for the same product finds none
    // left.
    m_c.execute(QStringLiteral("UPDATE tblLogDetDet SET PalletID = $1 WHERE LogID = "
                               "$2 AND ProductID = $3 AND PalletID = 0"),
                {palletID, logID, productID});
}

void ReceiptStock::lockLooseStock(qint64 logID)
{
    // The query is run for the locks its select list takes, and its result is dropped. DISTINCT
    // gives one lock for each warehouse and product, and the sorted subquery has receipts that
    // share products ask for them in the same order.
    m_c.query(QStringLiteral("SELECT ")
                  + stock::lockStockOf(QStringLiteral("x.WarehouseID::text"),
                                       QStringLiteral("x.ProductID::text"))
                  + QStringLiteral(" FROM (SELECT DISTINCT WarehouseID, ProductID FROM "
                                   "tblLogDetDet WHERE LogID = $1 AND PalletID = 0 "
                                   "ORDER BY WarehouseID, ProductID) x"),
              {logID});
}

Recordset ReceiptStock::looseRows(qint64 logID)
{
    // The quantities read here are what fillPallet expects to find again when it writes.
    return m_c.query(QStringLiteral("SELECT LogDetDetID, ProductID, ProductCatID, Quantity "
                                    "FROM tblLogDetDet WHERE LogID = $1 AND PalletID = 0 "
                                    "AND OrderDetID = 0 AND FBODetID = 0 AND Quantity > 0 "
                                    "ORDER BY LogDetDetID FOR UPDATE"),
                     {logID});
}

void ReceiptStock::fillPallet(qint64 palletID, const QList<QPair<qint64, qint64>> &whole,
                              qint64 split, qint64 splitQuantity, qint64 take, qint64 total)
{
    // Added to each placement statement below, so a row put on a pallet or committed since it was
    // read matches nothing and the count check fails.
    const QString free = QStringLiteral(" AND PalletID = 0 AND OrderDetID = 0 AND FBODetID = 0");
    // Taking 25 of a row of 40 first copies the row with 15, which stays on no pallet, then cuts
    // the row itself to 25 and puts it on the pallet. The copy must come first: after the update
    // the row is neither loose nor at 40, and the copy's condition would miss it.
    if (split != 0) {
        QStringList columns;
        // The column names come from the database, and the copy overrides the quantity alone.
        for (Recordset r = m_c.query(stock::placementColumnsQuery()); !r.eof(); r.MoveNext())
            columns << r.Fields(0).toString();
        const QString where =
            QStringLiteral("LogDetDetID = $1::integer AND Quantity = $2::integer") + free;
        if (m_c.execute(
                stock::copyPlacement(columns, where,
                                     {{QStringLiteral("quantity"), QStringLiteral("$3::integer")}}),
                {split, splitQuantity, splitQuantity - take})
            != 1)
            throw stock::stockChanged(QStringLiteral("put on a pallet"));
        // The row still holds its full quantity here, so it is matched against splitQuantity, not
        // against take. A failure at this point leaves the copy to the caller's rollback.
        if (m_c.execute(QStringLiteral("UPDATE tblLogDetDet SET Quantity = $2, PalletID = $3 "
                                       "WHERE LogDetDetID = $1 AND Quantity = $4")
                            + free,
                        {split, take, palletID, splitQuantity})
            != 1)
            throw stock::stockChanged(QStringLiteral("put on a pallet"));
    }
    // The two arrays are paired by position: ids {11,12} with quantities {5,8} match row 11 at 5
    // and row 12 at 8. An id listed twice is updated once, so the count falls short and the call
    // fails.
    if (!whole.isEmpty()) {
        QStringList ids, quantities;
        for (const auto &[id, quantity] : whole) {
            ids << QString::number(id);
            quantities << QString::number(quantity);
        }
        if (m_c.execute(QStringLiteral("UPDATE tblLogDetDet SET PalletID = $1 WHERE (LogDetDetID, "
                                       "Quantity) IN (SELECT * FROM unnest($2::integer[], "
                                       "$3::integer[]))")
                            + free,
                        {palletID, intArray(ids), intArray(quantities)})
            != whole.size())
            throw stock::stockChanged(QStringLiteral("put on a pallet"));
    }
    // The total is stored as given, not summed here. For whole rows of 5 and 8 and a take of 25,
    // the caller passes 38.
    m_c.execute(QStringLiteral("UPDATE tblPallet SET OriginalQty = $2 WHERE PalletID = $1"),
                {palletID, total});
}

void ReceiptStock::setPalletsPrinted(qint64 logID, const QList<std::array<qint64, 3>> &pallets)
{
    QStringList products, categories, ids;
    for (const auto &p : pallets) {
        products << QString::number(p[0]);
        categories << QString::number(p[1]);
        ids << QString::number(p[2]);
    }
    // Pallets already printed, or whose three keys no longer match, are passed over without an
    // error.
    m_c.execute(QStringLiteral("UPDATE tblPallet SET Printed = 1 WHERE Printed = 0 AND "
                               "LogID = $1 AND (ProductID, ProductCatID, PalletID) IN (SELECT * "
                               "FROM unnest($2::integer[], $3::integer[], $4::integer[]))"),
                {logID, intArray(products), intArray(categories), intArray(ids)});
    // Ticks every line of the receipt, not just those of the pallets listed.
    m_c.execute(QStringLiteral("UPDATE tblLogDet SET PrintPalletTag = 1 WHERE LogID = $1"),
                {logID});
}

void ReceiptStock::receiveOrdered(qint64 poLogID, qint64 productID)
{
    // One per line of the order: the statement is kept prepared.
    underSource(DataServerCore::kSource, [&] {
        // Both right-hand sides read the old row, so 10 received and 5 to receive become 15 and 0.
        // Running it again adds 0. Every category's line of the product is taken, except those
        // whose QtyToReceive is null.
        return m_c.executePrepared(
            QStringLiteral("UPDATE tblLogDet SET QuantityReceived = COALESCE(QuantityReceived, 0) "
                           "+ QtyToReceive, QtyToReceive = 0 WHERE LogID = $1 AND ProductID = $2 "
                           "AND QtyToReceive IS NOT NULL"),
            {poLogID, productID});
    });
}

// With 100 received, a QtyPerPallet of 20 and a HIValue of 2, a pallet holds 40 and the line
// counts 3 pallets. A HIValue of zero or null counts as 1, and a QtyPerPallet of zero or null
// gives 0 pallets.
void ReceiptStock::countPreReceiptPallets(qint64 logID)
{
    // Whole-number division would round 100/48 down before it could be rounded up.
    run(QStringLiteral(
            "UPDATE tblLogDet SET PrintPalletTag = 0, Pallets = (CASE WHEN "
            "COALESCE(tblProduct.QtyPerPallet, 0) <> 0 THEN CAST(CEIL("
            "CAST(COALESCE(tblLogDet.QuantityReceived, 0) AS numeric) / (tblProduct.QtyPerPallet * "
            "(CASE WHEN COALESCE(tblProduct.HIValue, 0) = 0 THEN 1 ELSE tblProduct.HIValue END))) "
            "AS integer) ELSE 0 END) FROM tblProduct WHERE tblLogDet.ProductID = "
            "tblProduct.ProductID AND tblLogDet.LogID = $1"),
        {logID});
}

void ReceiptStock::markSentToNetwork(qint64 logID)
{
    m_c.executePrepared(QStringLiteral("UPDATE tblLogDet SET BlueToA2H = 1 WHERE LogID = $1"),
                        {logID});
}

Recordset ReceiptStock::lockFreeRows(qint64 logID)
{
    // Unlike looseRows, this keeps rows already on a pallet and rows of zero quantity. The inner
    // join drops placement rows without a matching line, and the lines themselves are not locked.
    return m_c.query(
        QStringLiteral("SELECT dd.LogDetDetID, dd.ProductID, dd.ProductCatID, dd.PalletID, "
                       "COALESCE(dd.Quantity, 0) AS Quantity, COALESCE(dd.Weight, 0) AS Weight "
                       "FROM tblLogDetDet dd JOIN tblLogDet ld ON ld.LogID = dd.LogID "
                       "AND ld.ProductID = dd.ProductID AND ld.ProductCatID = dd.ProductCatID "
                       "WHERE dd.LogID = $1 AND dd.OrderDetID = 0 AND dd.FBODetID = 0 "
                       "ORDER BY dd.ProductID, dd.LogDetDetID FOR UPDATE OF dd"),
        {logID});
}

void ReceiptStock::palletRow(const QString &userName, qint64 palletID, const QDateTime &created,
                             qint64 logID, qint64 productID, qint64 productCatID,
                             qint64 warehouseID, qint64 logDetDetID)
{
    m_c.execute(
        QStringLiteral("INSERT INTO tblPallet (UserName, PalletID, DateCreated, LogID, "
                       "ProductID, ProductCatID, PalletIDBC, WarehouseID, Printed) VALUES "
                       "($1, $2, $3, $4, $5, $6, '', $7, 1)"),
        {userName, palletID, Variant(created), logID, productID, productCatID, warehouseID});
    // The row's present PalletID is not checked here, so the caller must pass a row it has locked
    // and read as being on no pallet.
    run(QStringLiteral("UPDATE tblLogDetDet SET PalletID = $1 WHERE LogDetDetID = $2"),
        {palletID, logDetDetID});
}

void ReceiptStock::receiveOn(qint64 logID, const QDateTime &received, const QDateTime &now)
{
    // The type changes before the procedure is called, so the sums are recomputed with the header
    // already a receipt.
    run(QStringLiteral("UPDATE tblLog SET LogType = 'Receipt' WHERE LogID = $1"), {logID});
    run(QStringLiteral("CALL procUpdateSumLogDet($1, 0)"), {logID});
    run(QStringLiteral("UPDATE tblLogDet SET ReceivedDate = $1, SysReceivedDate = $2 WHERE "
                       "LogID = $3"),
        {seconds(received), seconds(now), logID});
}

} // namespace quiv
