/*
 * Reads, checks, copies and deletes bills of materials, whose lines are in tblBOMDet and whose
 * choices per line are in tblBOMDetDet. The functions keep no state between calls. The row locks
 * of deleteBill and lockProductByRef last only as long as the caller's transaction, so the writes
 * they guard belong in that same transaction. The two check functions only report a verdict, and
 * copyBill does not ask for it: the caller runs the check first. billWeight fills the BoxWeight
 * that boxWeightWarning turns into text, and a caller may replace perBox in between.
 */
#include "desk/orders/foodbox/BOMQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "desk/common/AnyRow.h"
#include "platform/text/TextFormats.h"

#include <cmath>

namespace quiv::desk::orders::foodbox::BOMQueries {
namespace {

// The text ends in a line break, so a WHERE clause can be appended directly. The inner join drops
// a product whose category key matches no category.
const char *const kDetails = R"sql(
SELECT p.ProductID, p.ProductName, c.ProductCatName, p.UnitWeight, p.Packing, p.ProductCatID
FROM tblProduct p
JOIN tblProductCat c ON c.ProductCatID = p.ProductCatID
)sql";

} // namespace

Recordset product(PgConnection &conn, long productID)
{
    return conn.query(QStringLiteral("SELECT * FROM tblProduct WHERE ProductID = $1"), {productID});
}

QString gridSource(long productID)
{
    const QString k = sql::number(qint64(productID));
    // The key stands in the text twice, for the lines and for the choices, and the single arg call
    // replaces both %1 marks. Both parts must select the same bill, or RELATE would have choices
    // without a line to hang them on.
    return QStringLiteral("SHAPE {SELECT BOMDetID, ParentProductID, Description, QuantityPer, "
                          "Comment FROM tblBOMDet WHERE ParentProductID = %1 ORDER BY BOMDetID} "
                          "AS BOMDet APPEND ({SELECT BOMDetID, ProductID AS \"Product\", "
                          "ProductCatID, Priority, Comment, MakeFromProductID AS "
                          "\"Make From Product\", MakeFromProductCatID FROM tblBOMDetDet "
                          "WHERE BOMDetID IN (SELECT BOMDetID FROM tblBOMDet WHERE "
                          "ParentProductID = %1) ORDER BY Priority NULLS FIRST, ProductID} "
                          "AS BOMDetDet RELATE 'BOMDetID' TO 'BOMDetID') AS BOMDetDet")
        .arg(k);
}

Recordset componentList(PgConnection &conn)
{
    return conn.query(
        QStringLiteral("SELECT ProductID, ProductRef, ProductName FROM tblProduct INNER JOIN "
                       "tblProductCat "
                       "ON tblProduct.ProductCatID = tblProductCat.ProductCatID "
                       "WHERE Inactive = 0 AND ProductCatName <> 'Food Box' ORDER BY ProductRef"));
}

Recordset productDetails(PgConnection &conn, long productID)
{
    return conn.query(QLatin1String(kDetails) + QStringLiteral("WHERE p.ProductID = $1"),
                      {productID});
}

Recordset choiceDetails(PgConnection &conn, long parentID)
{
    // unnest turns the two product columns of a choice into separate rows, so one IN covers both.
    // A product named by several choices still comes back once, and an empty MakeFromProductID
    // matches nothing.
    return conn.query(
        QLatin1String(kDetails)
            + QStringLiteral("WHERE p.ProductID IN (SELECT unnest(ARRAY[d.ProductID, "
                             "d.MakeFromProductID]) FROM tblBOMDetDet d JOIN tblBOMDet b "
                             "ON b.BOMDetID = d.BOMDetID WHERE b.ParentProductID = $1)"),
        {parentID});
}

QString newParentList()
{
    // The two NOT EXISTS tests take no account of the category, so a food box with a receipt line
    // is left out here although parentCheck would let it pass.
    return QStringLiteral(
        "SELECT tblProduct.ProductID AS ReturnID, tblProduct.ProductRef, tblProduct.ProductName, "
        "tblProductCat.ProductCatName FROM tblProduct INNER JOIN tblProductCat ON "
        "tblProduct.ProductCatID = tblProductCat.ProductCatID WHERE tblProduct.Inactive = 0 AND "
        "tblProduct.BOMInactive = 0 AND NOT EXISTS (SELECT 1 FROM tblBOMDetDet WHERE "
        "tblBOMDetDet.ProductID = tblProduct.ProductID) AND NOT EXISTS (SELECT 1 FROM tblLogDet "
        "WHERE tblLogDet.ProductID = tblProduct.ProductID) ORDER BY tblProduct.ProductRef");
}

ParentCheck parentCheck(PgConnection &conn, long productID)
{
    // The first test that hits decides: a product that is both a component and a make-from product
    // is reported as Component.
    if (common::anyRow(conn,
                       QStringLiteral("SELECT 1 FROM tblBOMDetDet WHERE ProductID = $1 LIMIT 1"),
                       {productID}))
        return ParentCheck::Component;
    if (common::anyRow(
            conn, QStringLiteral("SELECT 1 FROM tblBOMDetDet WHERE MakeFromProductID = $1 LIMIT 1"),
            {productID}))
        return ParentCheck::MakeFrom;
    // A product on receipts starts a bill only as a food box, or when it has lines already.
    const bool onReceipts = common::anyRow(
        conn,
        QStringLiteral("SELECT 1 FROM tblProduct p JOIN tblProductCat c ON c.ProductCatID = "
                       "p.ProductCatID WHERE p.ProductID = $1 AND upper(c.ProductCatName) <> "
                       "'FOOD BOX' AND NOT EXISTS (SELECT 1 FROM tblBOMDet b WHERE "
                       "b.ParentProductID = p.ProductID) AND EXISTS (SELECT 1 FROM tblLogDet l "
                       "WHERE l.ProductID = p.ProductID)"),
        {productID});
    // With a receipt line, a product outside the food-box category and without bill lines gives
    // OnReceipts. The same product with one bill line gives Fine, because the query then finds no
    // row.
    return onReceipts ? ParentCheck::OnReceipts : ParentCheck::Fine;
}

bool hasFoodBoxOrders(PgConnection &conn, long productID)
{
    // The status of the order is not looked at, so a completed order counts as much as an open
    // one.
    return common::anyRow(conn,
                          QStringLiteral("SELECT 1 FROM tblFBO WHERE ParentProductID = $1 LIMIT 1"),
                          {productID});
}

bool deleteBill(PgConnection &conn, long productID)
{
    // An order saved meanwhile holds a share lock of the product row: it is seen below.
    conn.query(QStringLiteral("SELECT 1 FROM tblProduct WHERE ProductID = $1 FOR UPDATE"),
               {productID});
    // The test must come after the row lock. Asked earlier, it could miss an order whose
    // transaction was still open, and the bill would be deleted under it. On refusal nothing has
    // been deleted, but the row stays locked until the transaction ends.
    if (hasFoodBoxOrders(conn, productID))
        return false;
    // Choices go first because they are found through their lines. With the lines already gone the
    // subquery would be empty and the choices would stay behind.
    conn.execute(QStringLiteral("DELETE FROM tblBOMDetDet WHERE BOMDetID IN (SELECT BOMDetID "
                                "FROM tblBOMDet WHERE ParentProductID = $1)"),
                 {productID});
    conn.execute(QStringLiteral("DELETE FROM tblBOMDet WHERE ParentProductID = $1"), {productID});
    return true;
}

long lockProductByRef(PgConnection &conn, const QString &productRef)
{
    // Ordering by ProductID makes the pick repeatable when a reference is shared: of keys 12 and
    // 40 it is 12 that is returned and locked.
    const Recordset r = conn.query(QStringLiteral("SELECT ProductID FROM tblProduct WHERE "
                                                  "ProductRef = $1 ORDER BY ProductID LIMIT 1 "
                                                  "FOR UPDATE"),
                                   {productRef});
    // No row means that nothing was locked either, so the caller has to test for 0 before using
    // the key.
    return r.eof() ? 0 : long(r.Fields(0).toLong());
}

// Tests in the order of receipts, component use and existing lines, and returns the first hit.
// Unlike parentCheck it makes no exception for the food-box category: one receipt line is enough
// to refuse.
CopyCheck copyCheck(PgConnection &conn, long targetID)
{
    if (common::anyRow(conn, QStringLiteral("SELECT 1 FROM tblLogDet WHERE ProductID = $1 LIMIT 1"),
                       {targetID}))
        return CopyCheck::OnReceipts;
    if (common::anyRow(conn,
                       QStringLiteral("SELECT 1 FROM tblBOMDetDet WHERE ProductID = $1 LIMIT 1"),
                       {targetID}))
        return CopyCheck::Component;
    if (common::anyRow(conn,
                       QStringLiteral("SELECT 1 FROM tblBOMDet WHERE ParentProductID = $1 LIMIT 1"),
                       {targetID}))
        return CopyCheck::HasLines;
    return CopyCheck::Fine;
}

void copyBill(PgConnection &conn, long fromID, long toID)
{
    conn.execute(QStringLiteral(R"sql(
WITH lines AS (
    SELECT OldID, nextval(pg_get_serial_sequence('tblBOMDet', 'bomdetid')) AS NewID,
           QuantityPer, Description, Comment
    FROM (SELECT BOMDetID AS OldID, QuantityPer, Description, Comment
          FROM tblBOMDet WHERE ParentProductID = $1 ORDER BY BOMDetID) source
), copied AS (
    INSERT INTO tblBOMDet (BOMDetID, ParentProductID, QuantityPer, Description, Comment)
    SELECT NewID, $2, COALESCE(QuantityPer, 0), COALESCE(Description, ''), COALESCE(Comment, '')
    FROM lines ORDER BY OldID
    RETURNING BOMDetID
)
INSERT INTO tblBOMDetDet (BOMDetID, ProductID, ProductCatID, Priority, Comment, MakeFromProductID,
                          MakeFromProductCatID)
SELECT copied.BOMDetID, d.ProductID, d.ProductCatID, d.Priority, d.Comment, d.MakeFromProductID,
       d.MakeFromProductCatID
FROM copied
JOIN lines ON lines.NewID = copied.BOMDetID
JOIN tblBOMDetDet d ON d.BOMDetID = lines.OldID)sql"),
                 {fromID, toID});
}

void zeroBlankQuantities(PgConnection &conn)
{
    conn.execute(QStringLiteral("UPDATE tblBOMDet SET QuantityPer = 0 WHERE QuantityPer IS NULL"));
}

bool lineHasChoices(PgConnection &conn, long bomDetID)
{
    return common::anyRow(
        conn, QStringLiteral("SELECT 1 FROM tblBOMDetDet WHERE BOMDetID = $1 LIMIT 1"), {bomDetID});
}

BoxWeight billWeight(PgConnection &conn, long productID)
{
    // Each line counts its quantity times the unit weight of one choice. A blank priority ranks as
    // 99, and equal priorities go to the lowest ProductID. Two units at 5 lb and three at 1.5 lb
    // add up to 14.5. The last column tells whether the sum can be trusted: there is at least one
    // line, and no line with a quantity above 0 lacks a product.
    const Recordset r = conn.query(
        QStringLiteral(
            "SELECT p.ProductRef, COALESCE(p.UnitWeight, 0), "
            "(SELECT SUM(COALESCE(b.QuantityPer, 0) * w.UnitWeight) FROM tblBOMDet b "
            "LEFT JOIN LATERAL (SELECT COALESCE(cp.UnitWeight, 0) AS UnitWeight FROM "
            "tblBOMDetDet c JOIN tblProduct cp ON cp.ProductID = c.ProductID "
            "WHERE c.BOMDetID = b.BOMDetID "
            "ORDER BY COALESCE(c.Priority, 99), c.ProductID LIMIT 1) w ON true "
            "WHERE b.ParentProductID = p.ProductID), "
            "EXISTS (SELECT 1 FROM tblBOMDet b WHERE b.ParentProductID = p.ProductID) AND NOT "
            "EXISTS (SELECT 1 FROM tblBOMDet b WHERE b.ParentProductID = p.ProductID AND "
            "COALESCE(b.QuantityPer, 0) > 0 AND NOT EXISTS (SELECT 1 FROM tblBOMDetDet c "
            "JOIN tblProduct cp ON cp.ProductID = c.ProductID WHERE c.BOMDetID = b.BOMDetID)) "
            "FROM tblProduct p WHERE p.ProductID = $1"),
        {qint64(productID)});
    BoxWeight w;
    if (r.eof())
        return w;
    w.productRef = r.Fields(0).toString();
    w.unitWeight = r.Fields(1).toDouble();
    // The sum is null when no line has a product. If the flag still holds, all those lines have no
    // units, so the bill weighs 0 rather than being unknown.
    if (r.Fields(3).toBool())
        w.perBox = r.Fields(2).isNull() ? 0.0 : r.Fields(2).toDouble();
    return w;
}

QString boxWeightWarning(const BoxWeight &w, bool committed)
{
    // Both weights are compared as whole hundredths, so noise in the doubles raises no warning:
    // 24.004 and 24 both give 2400, while 24.01 gives 2401 and is reported. Without a perBox there
    // is nothing to compare.
    if (!w.perBox || std::llround(*w.perBox * 100) == std::llround(w.unitWeight * 100))
        return {};
    const QString perBox = text::groupedNumber(*w.perBox, 2);
    const QString unit = text::groupedNumber(w.unitWeight, 2);
    // Each half gets its own arg call before they are joined, so %1 is the product reference in
    // the first and the unit weight in the second.
    return (committed ? QStringLiteral("Each box of %1 holds %2 lb of components")
                      : QStringLiteral("The bill of materials of %1 adds up to %2 lb a box"))
               .arg(w.productRef, perBox)
           + QStringLiteral(", but the product's unit weight is %1 lb. Agency orders show the "
                            "boxes at the unit weight and charge their service fees by the "
                            "weight of the components. Please correct the unit weight or the "
                            "bill of materials.")
                 .arg(unit);
}

} // namespace quiv::desk::orders::foodbox::BOMQueries
