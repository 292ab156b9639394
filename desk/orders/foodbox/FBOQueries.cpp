/*
 * Holds the SQL of the food-box orders, from choosing a reference to finishing the order. Apart
 * from two functions that only build SQL text, each runs on the connection passed in and keeps no
 * state, so the caller decides which calls share a transaction. Row locks taken here last until
 * that transaction ends. Updates that depend on the order's state carry the condition in their
 * WHERE clause, and the result tells whether a row was hit or which status now stands.
 */
#include "desk/orders/foodbox/FBOQueries.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "desk/common/AnyRow.h"
#include "desk/common/PalletTagQuery.h"
#include "desk/common/ReferenceQueries.h"

namespace quiv::desk::orders::foodbox::FBOQueries {
namespace {

// The locking and the test for a taken reference share this description, so both work on the same
// table and column.
const common::ReferenceColumn kFBOReference{"tblFBO", "FBOID", "FBOrderRef"};

QList<ListItem> items(PgConnection &conn, const QString &sql)
{
    return common::keyedTexts<long>(conn.query(sql));
}

} // namespace

Recordset order(PgConnection &conn, long fboID)
{
    return conn.query(QStringLiteral("SELECT * FROM tblFBO WHERE FBOID = $1"), {fboID});
}

// The join keeps out products without a bill line, and DISTINCT brings a product with 12 bill
// lines down to one entry. A product has to be active in both flags to be listed.
QList<ListItem> boxProducts(PgConnection &conn)
{
    return items(conn, QStringLiteral("SELECT DISTINCT tblProduct.ProductID, tblProduct.ProductRef "
                                      "FROM tblProduct INNER JOIN tblBOMDet ON "
                                      "tblProduct.ProductID = tblBOMDet.ParentProductID "
                                      "WHERE Inactive = 0 AND BOMInactive = 0 "
                                      "ORDER BY tblProduct.ProductRef"));
}

Recordset productName(PgConnection &conn, long productID)
{
    return conn.query(QStringLiteral("SELECT ProductName FROM tblProduct WHERE ProductID = $1"),
                      {productID});
}

// Clears the product's own flag only; BOMInactive, the other condition of boxProducts, is left as
// it is.
void activateProduct(PgConnection &conn, long productID)
{
    conn.execute(QStringLiteral("UPDATE tblProduct SET Inactive = 0 WHERE ProductID = $1"),
                 {productID});
}

// Has to come before nextReference and referenceTaken in the same transaction. Otherwise two saves
// could both read 90012 as the greatest and both choose 90013.
void lockReferences(PgConnection &conn) { common::lockReferences(conn, kFBOReference); }

// The column is compared as text, which is why a shorter reference such as 9500 also falls within
// the range. With 90012 as the greatest the result is 90013.
QString nextReference(PgConnection &conn)
{
    const Recordset r = conn.query(
        QStringLiteral("SELECT MAX(FBOrderRef) AS OrderRef FROM tblFBO WHERE FBOrderRef >= '90000' "
                       "AND FBOrderRef <= '99999'"));
    // MAX over no rows still returns one row, holding null, so null is the usual sign that no
    // reference lies in the range.
    const Variant greatest = r.eof() ? Variant::null() : r.Fields(0);
    // A number as the text stands, blanks around it allowed (9500, 9.5E3), counted on whole.
    bool ok = false;
    const double number = greatest.isNull() ? 0 : greatest.toString().trimmed().toDouble(&ok);
    // ok is still false when there was no reference at all, because nothing was converted. That
    // case and a text that is no number both start the count at 90000.
    if (!ok)
        return QStringLiteral("90000");
    return QString::number(Variant(number).toLong() + 1);
}

bool referenceTaken(PgConnection &conn, const QString &reference, long exceptID)
{
    return common::referenceTaken(conn, kFBOReference, reference, exceptID);
}

// FOR KEY SHARE keeps others from deleting the product or changing its key until the transaction
// ends, yet lets them update its other columns. It therefore has no lasting effect outside a
// transaction.
void keepProduct(PgConnection &conn, long productID)
{
    conn.query(QStringLiteral("SELECT 1 FROM tblProduct WHERE ProductID = $1 FOR KEY SHARE"),
               {productID});
}

long lineCount(PgConnection &conn, long fboID)
{
    // count(*) always returns exactly one row, so the field is read without a test for the end.
    return long(
        conn.query(QStringLiteral("SELECT count(*) FROM tblFBODet WHERE FBOID = $1"), {fboID})
            .Fields(0)
            .toLong());
}

namespace {

// The status digit as a number; 0 for none.
const QString kDigit = QStringLiteral("(CASE WHEN left(Status, 1) ~ '^[0-9]$' "
                                      "THEN left(Status, 1)::integer ELSE 0 END)");

// Empty when the order is gone. Read after a conditional update, it gives the status that really
// stands, whether or not the update applied.
QString statusOf(PgConnection &conn, long fboID)
{
    const Recordset r =
        conn.query(QStringLiteral("SELECT Status FROM tblFBO WHERE FBOID = $1"), {fboID});
    return r.eof() ? QString() : r.Fields(0).toString();
}

} // namespace

QString build(PgConnection &conn, long fboID)
{
    // Locking the order row makes two builds of the same order take turns: the second waits here
    // and then finds the lines of the first.
    if (conn.query(QStringLiteral("SELECT 1 FROM tblFBO WHERE FBOID = $1 FOR UPDATE"), {fboID})
            .eof())
        throw DataServerError(err::NoCurrentRecord, kProviderSource,
                              QStringLiteral("This Food Box Order is no longer on file!"));
    // Makes one line for each line of the product's bill: 3 per box and 200 boxes require 600. If
    // the order has any line already, nothing is inserted, so a repeated build neither doubles the
    // lines nor recalculates them.
    conn.execute(
        QStringLiteral("INSERT INTO tblFBODet (FBOID, BOMDetID, RequiredQuantity, "
                       "AllocatedQuantity, ShippedQuantity, SumWeight) "
                       "SELECT f.FBOID, b.BOMDetID, b.QuantityPer * f.OrderQuantity, 0, 0, 0 "
                       "FROM tblFBO f JOIN tblBOMDet b ON b.ParentProductID = f.ParentProductID "
                       "WHERE f.FBOID = $1 AND NOT EXISTS (SELECT 1 FROM tblFBODet d "
                       "WHERE d.FBOID = f.FBOID) ORDER BY b.BOMDetID"),
        {fboID});
    // Only raises the status: an order at 3 or beyond keeps its own, and the caller learns from
    // the return value which one stands.
    conn.execute(QStringLiteral("UPDATE tblFBO SET Status = '2-Built' WHERE FBOID = $1 AND ")
                     + kDigit + QStringLiteral(" < 2"),
                 {fboID});
    return statusOf(conn, fboID);
}

// Writes only if the status is still the one the caller read; false means that it has changed
// since or the order is gone. A null status is compared as an empty text.
bool setStatus(PgConnection &conn, long fboID, const QString &status, const QString &asRead)
{
    return common::anyRow(conn,
                          QStringLiteral("UPDATE tblFBO SET Status = $2 WHERE FBOID = $1 "
                                         "AND COALESCE(Status, '') = $3 RETURNING 1"),
                          {fboID, status, asRead});
}

// The limit includes 4, so a pick list can be printed again, while an order already at 5 or 6 is
// not set back.
QString setPrinted(PgConnection &conn, long fboID)
{
    conn.execute(QStringLiteral("UPDATE tblFBO SET Status = '4-Printed' WHERE FBOID = $1 AND ")
                     + kDigit + QStringLiteral(" <= 4"),
                 {fboID});
    return statusOf(conn, fboID);
}

// Lowers the order to what has shipped: 100 ordered with 60 shipped becomes 60, leaving nothing
// available. Both figures must still be those the caller read, otherwise no row is changed and the
// result is false.
bool cutBack(PgConnection &conn, long fboID, long ordered, long shipped)
{
    return common::anyRow(conn,
                          QStringLiteral("UPDATE tblFBO SET OrderQuantity = ShippedQuantity "
                                         "WHERE FBOID = $1 AND OrderQuantity = $2 "
                                         "AND ShippedQuantity = $3 RETURNING 1"),
                          {fboID, ordered, shipped});
}

// False means that something has shipped or the order is gone. The lines have been deleted by
// then, so the call belongs in a transaction that the caller rolls back on false.
bool deleteOrder(PgConnection &conn, long fboID)
{
    conn.execute(QStringLiteral("DELETE FROM tblFBODet WHERE FBOID = $1"), {fboID});
    return common::anyRow(conn,
                          QStringLiteral("DELETE FROM tblFBO WHERE FBOID = $1 "
                                         "AND COALESCE(ShippedQuantity, 0) = 0 RETURNING 1"),
                          {fboID});
}

// Gives one row with what the finishing needs, or none if the order or its product is missing; a
// missing category only leaves its name null. PerPallet is a product of two columns, so 10 times 5
// gives 50 and a null in either gives null. UseBarCode comes from the food bank with the lowest
// key, or 0 if there is none.
Recordset finishing(PgConnection &conn, long fboID)
{
    return conn.query(
        QStringLiteral("SELECT c.ProductCatName, COALESCE(f.OrderQuantity, 0) AS OrderQuantity, "
                       "COALESCE(f.SumWeight, 0) AS SumWeight, f.WarehouseID, f.ParentProductID, "
                       "p.QtyPerPallet * p.HIValue AS PerPallet, "
                       "COALESCE((SELECT UseBarCode FROM tblFoodBank ORDER BY FoodBankID "
                       "LIMIT 1), 0) AS UseBarCode FROM tblFBO f "
                       "JOIN tblProduct p ON p.ProductID = f.ParentProductID "
                       "LEFT JOIN tblProductCat c ON c.ProductCatID = p.ProductCatID "
                       "WHERE f.FBOID = $1"),
        {fboID});
}

// Several receipts may carry the same reference, so the ordering makes LIMIT 1 pick the same line
// each time: the lowest LogID, then the lowest category.
Recordset finishedGoodLine(PgConnection &conn, const QString &logRef, long productID,
                           long warehouseID)
{
    return conn.query(QStringLiteral("SELECT d.LogID, d.ProductCatID FROM tblLog g "
                                     "JOIN tblLogDet d ON d.LogID = g.LogID "
                                     "WHERE g.LogType = 'Receipt' AND g.LogRef = $1 "
                                     "AND d.ProductID = $2 AND g.WarehouseID = $3 "
                                     "ORDER BY d.LogID, d.ProductCatID LIMIT 1"),
                      {logRef, productID, warehouseID});
}

// The receipts with the highest LogID come first, at most limit of them. EXISTS lists a receipt
// once even when several of its lines hold the product.
QStringList finishedGoodReceipts(PgConnection &conn, long productID, long warehouseID, int limit)
{
    QStringList refs;
    for (Recordset r = conn.query(QStringLiteral("SELECT g.LogRef FROM tblLog g "
                                                 "WHERE g.LogType = 'Receipt' AND g.WarehouseID = $2 "
                                                 "AND EXISTS (SELECT 1 FROM tblLogDet d WHERE "
                                                 "d.LogID = g.LogID AND d.ProductID = $1) "
                                                 "ORDER BY g.LogID DESC LIMIT $3"),
                                  {productID, warehouseID, limit});
         !r.eof(); r.MoveNext())
        refs << r.Fields(0).toString();
    return refs;
}

// Pairs the stock tied to each line with the product to be made from it. Stock is first summed by
// line, log, product and warehouse, so pieces of 40 and 60 from one log count as 100.
Recordset transformRows(PgConnection &conn, long fboID)
{
    // One stock sum can match several components of the bill. DISTINCT ON keeps the one with the
    // lowest priority, a null counting as 99, and then the lowest product key, so the same stock
    // is not used twice. It dictates the inner sort order, which is why the outer query sorts
    // again by line, priority and log.
    return conn.query(
        QStringLiteral(
            "SELECT * FROM (SELECT DISTINCT ON (l.FBODetID, s.LogID, s.ProductID, s.WarehouseID) "
            "s.LogID, ch.MakeFromProductID, ch.MakeFromProductCatID, s.Quantity, "
            "COALESCE(m.UnitWeight, 0) AS FromUnitWeight, m.ProductRef AS FromProductRef, "
            "ch.ProductID, ch.ProductCatID, COALESCE(p.UnitWeight, 0) AS ToUnitWeight, "
            "p.ProductRef AS ToProductRef, l.FBODetID, COALESCE(l.RequiredQuantity, 0) "
            "AS RequiredQuantity, s.WarehouseID, COALESCE(ch.Priority, 99) AS Priority "
            "FROM tblFBODet l "
            "JOIN (SELECT FBODetID, LogID, ProductID, WarehouseID, SUM(Quantity) AS Quantity "
            "FROM tblLogDetDet WHERE OrderDetID = 0 AND FBODetID <> 0 "
            "GROUP BY FBODetID, LogID, ProductID, WarehouseID) s ON s.FBODetID = l.FBODetID "
            "JOIN tblBOMDetDet ch ON ch.BOMDetID = l.BOMDetID "
            "AND ch.MakeFromProductID = s.ProductID "
            "JOIN tblProduct m ON m.ProductID = ch.MakeFromProductID "
            "JOIN tblProduct p ON p.ProductID = ch.ProductID "
            "WHERE l.FBOID = $1 AND s.Quantity > 0 "
            "ORDER BY l.FBODetID, s.LogID, s.ProductID, s.WarehouseID, "
            "COALESCE(ch.Priority, 99), ch.ProductID) x "
            "ORDER BY FBODetID, Priority, LogID"),
        {fboID});
}

// Counts the tied stock that is already one of the line's components, not the stock they are made
// from. IN is used instead of a join, so 50 pieces of a component listed twice in the bill count
// as 50 and not 100. No stock gives 0.
long componentsTied(PgConnection &conn, long fboDetID)
{
    return long(conn.query(QStringLiteral("SELECT COALESCE(SUM(dd.Quantity), 0) FROM tblFBODet l "
                                          "JOIN tblLogDetDet dd ON dd.FBODetID = l.FBODetID "
                                          "WHERE l.FBODetID = $1 AND dd.ProductID IN (SELECT "
                                          "ch.ProductID FROM tblBOMDetDet ch "
                                          "WHERE ch.BOMDetID = l.BOMDetID)"),
                           {fboDetID})
                    .Fields(0)
                    .toLong());
}

// Returns the single stock rows, not sums, each with its own LogDetDetID. Weight is the total of
// the row: 20 pieces at 1.5 give 30.
Recordset sweepRows(PgConnection &conn, long fboID)
{
    return conn.query(QStringLiteral("SELECT dd.WarehouseID, dd.ProductID, dd.ProductCatID, "
                                     "dd.LogID, dd.LocationID, dd.PalletID, dd.Quantity, "
                                     "dd.Quantity * dd.Weight AS Weight, dd.LogDetDetID, "
                                     "dd.FBODetID FROM tblFBODet l JOIN tblLogDetDet dd "
                                     "ON dd.FBODetID = l.FBODetID WHERE l.FBOID = $1 "
                                     "AND dd.OrderDetID = 0 ORDER BY dd.LogDetDetID"),
                      {fboID});
}

// The condition on the digit lets an order be finished only once: a second call hits no row and
// returns false before any line is touched. Shipped is set equal to ordered, so nothing stays
// available.
bool finishGood(PgConnection &conn, long fboID)
{
    if (conn.query(QStringLiteral("UPDATE tblFBO SET Status = '6-Completed', ShippedQuantity = "
                                  "OrderQuantity WHERE FBOID = $1 AND ")
                       + kDigit + QStringLiteral(" < 6 RETURNING 1"),
                   {fboID})
            .eof())
        return false;
    conn.execute(QStringLiteral("UPDATE tblFBODet SET ShippedQuantity = AllocatedQuantity "
                                "WHERE FBOID = $1"),
                 {fboID});
    return true;
}

QString palletTag(long palletID)
{
    return common::placementPalletTags(
        QStringLiteral("tblLogDetDet.PalletID = %1").arg(sql::number(qint64(palletID))));
}

// Builds the two-level source that ShowFBODetail binds: the order's lines, and under each the
// stock tied to it by FBODetID. The key columns must stay in both selects for that relation,
// although the grid hides them. A line without stock still appears, with nothing below it.
QString linesSource(long fboID)
{
    const QString k = sql::number(qint64(fboID));
    // The key is written into the text because the source is passed on as a string without
    // parameters. The single arg call fills both places marked %1, so lines and stock belong to
    // the same order.
    return QStringLiteral(
               "SHAPE {SELECT tblFBODet.FBODetID, tblFBODet.FBOID, tblFBODet.BOMDetID, "
               "tblBOMDet.Description, tblBOMDet.QuantityPer, tblFBODet.RequiredQuantity, "
               "tblFBODet.AllocatedQuantity, tblFBODet.ShippedQuantity, tblBOMDet.Comment "
               "FROM tblFBODet INNER JOIN tblBOMDet ON tblFBODet.BOMDetID = tblBOMDet.BOMDetID "
               "WHERE tblFBODet.FBOID = %1 ORDER BY tblFBODet.FBODetID} AS FBODet "
               "APPEND ({SELECT tblFBO.FBOID, tblLogDetDet.FBODetID, tblLogDetDet.ProductID, "
               "tblLogDetDet.ProductCatID, tblProduct.ProductRef, tblProduct.ProductName, "
               "tblProductCat.ProductCatName, tblLogDetDet.Quantity, tblLogDetDet.PurchCost, "
               "tblLogDetDet.ServiceFee, tblLog.LogRef FROM tblLogDetDet "
               "INNER JOIN tblFBODet ON tblLogDetDet.FBODetID = tblFBODet.FBODetID "
               "INNER JOIN tblProduct ON tblLogDetDet.ProductID = tblProduct.ProductID "
               "INNER JOIN tblProductCat ON tblLogDetDet.ProductCatID = "
               "tblProductCat.ProductCatID INNER JOIN tblFBO ON tblFBODet.FBOID = tblFBO.FBOID "
               "INNER JOIN tblLog ON tblLogDetDet.LogID = tblLog.LogID WHERE tblFBO.FBOID = %1 "
               "ORDER BY tblLogDetDet.LogDetDetID} AS FBODetDet "
               "RELATE 'FBODetID' TO 'FBODetID') AS FBODetDET")
        .arg(k);
}

} // namespace quiv::desk::orders::foodbox::FBOQueries
