#include "desk/orders/foodbox/FBOQueries.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

namespace quiv::desk::orders::foodbox::FBOQueries {
namespace {

QList<ListItem> items(PgConnection &conn, const QString &sql)
{
    QList<ListItem> out;
    Recordset r = conn.query(sql);
    for (; !r.eof(); r.MoveNext())
        out.append({long(r.Fields(0).toLong()), r.Fields(1).toString()});
    return out;
}

} // namespace

Recordset order(PgConnection &conn, long fboID)
{
    return conn.query(QStringLiteral("SELECT * FROM tblFBO WHERE FBOID = $1"), {fboID});
}

QList<ListItem> warehouses(PgConnection &conn)
{
    return items(conn, QStringLiteral("SELECT WarehouseID, WarehouseName FROM tblWarehouse "
                                      "ORDER BY WarehouseName"));
}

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

void activateProduct(PgConnection &conn, long productID)
{
    conn.execute(QStringLiteral("UPDATE tblProduct SET Inactive = 0 WHERE ProductID = $1"),
                 {productID});
}

void lockReferences(PgConnection &conn)
{
    conn.query(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('tblFBO.FBOrderRef'))"));
}

QString nextReference(PgConnection &conn)
{
    const Recordset r = conn.query(
        QStringLiteral("SELECT MAX(FBOrderRef) AS OrderRef FROM tblFBO WHERE FBOrderRef >= '90000' "
                       "AND FBOrderRef <= '99999'"));
    const Variant greatest = r.eof() ? Variant::null() : r.Fields(0);
    // A number as the text stands, blanks around it allowed (9500, 9.5E3), counted on whole.
    bool ok = false;
    const double number = greatest.isNull() ? 0 : greatest.toString().trimmed().toDouble(&ok);
    if (!ok)
        return QStringLiteral("90000");
    return QString::number(Variant(number).toLong() + 1);
}

bool referenceTaken(PgConnection &conn, const QString &reference, long exceptID)
{
    return !conn.query(QStringLiteral("SELECT 1 FROM tblFBO WHERE FBOrderRef = $1 AND FBOID <> $2 "
                                      "LIMIT 1"),
                       {reference, exceptID})
                .eof();
}

QString lockHolder(PgConnection &conn, long fboID)
{
    const Recordset r = conn.query(QStringLiteral("SELECT UserName FROM tblRecordLocks WHERE "
                                                  "TableName = 'tblFBO' AND KeyField1 = $1 "
                                                  "LIMIT 1"),
                                   {QString::number(fboID)});
    return r.eof() ? QString() : r.Fields(0).toString();
}

void keepProduct(PgConnection &conn, long productID)
{
    conn.query(QStringLiteral("SELECT 1 FROM tblProduct WHERE ProductID = $1 FOR KEY SHARE"),
               {productID});
}

long lineCount(PgConnection &conn, long fboID)
{
    return long(
        conn.query(QStringLiteral("SELECT count(*) FROM tblFBODet WHERE FBOID = $1"), {fboID})
            .Fields(0)
            .toLong());
}

namespace {

// The status digit as a number; 0 for none.
const QString kDigit = QStringLiteral("(CASE WHEN left(Status, 1) ~ '^[0-9]$' "
                                      "THEN left(Status, 1)::integer ELSE 0 END)");

QString statusOf(PgConnection &conn, long fboID)
{
    const Recordset r =
        conn.query(QStringLiteral("SELECT Status FROM tblFBO WHERE FBOID = $1"), {fboID});
    return r.eof() ? QString() : r.Fields(0).toString();
}

} // namespace

QString build(PgConnection &conn, long fboID)
{
    if (conn.query(QStringLiteral("SELECT 1 FROM tblFBO WHERE FBOID = $1 FOR UPDATE"), {fboID})
            .eof())
        throw DataServerError(err::NoCurrentRecord, kProviderSource,
                              QStringLiteral("This Food Box Order is no longer on file!"));
    conn.execute(
        QStringLiteral("INSERT INTO tblFBODet (FBOID, BOMDetID, RequiredQuantity, "
                       "AllocatedQuantity, ShippedQuantity, SumWeight) "
                       "SELECT f.FBOID, b.BOMDetID, b.QuantityPer * f.OrderQuantity, 0, 0, 0 "
                       "FROM tblFBO f JOIN tblBOMDet b ON b.ParentProductID = f.ParentProductID "
                       "WHERE f.FBOID = $1 AND NOT EXISTS (SELECT 1 FROM tblFBODet d "
                       "WHERE d.FBOID = f.FBOID) ORDER BY b.BOMDetID"),
        {fboID});
    conn.execute(QStringLiteral("UPDATE tblFBO SET Status = '2-Built' WHERE FBOID = $1 AND ")
                     + kDigit + QStringLiteral(" < 2"),
                 {fboID});
    return statusOf(conn, fboID);
}

bool setStatus(PgConnection &conn, long fboID, const QString &status, const QString &asRead)
{
    return !conn.query(QStringLiteral("UPDATE tblFBO SET Status = $2 WHERE FBOID = $1 "
                                      "AND COALESCE(Status, '') = $3 RETURNING 1"),
                       {fboID, status, asRead})
                .eof();
}

QString setPrinted(PgConnection &conn, long fboID)
{
    conn.execute(QStringLiteral("UPDATE tblFBO SET Status = '4-Printed' WHERE FBOID = $1 AND ")
                     + kDigit + QStringLiteral(" <= 4"),
                 {fboID});
    return statusOf(conn, fboID);
}

void deleteFreeBoxes(PgConnection &conn, long fboID)
{
    conn.execute(QStringLiteral("DELETE FROM tblFoodBoxInv WHERE FBOID = $1 AND OrderDetID = 0"),
                 {fboID});
}

bool cutBack(PgConnection &conn, long fboID, long ordered, long shipped)
{
    return !conn.query(QStringLiteral("UPDATE tblFBO SET OrderQuantity = ShippedQuantity "
                                      "WHERE FBOID = $1 AND OrderQuantity = $2 "
                                      "AND ShippedQuantity = $3 RETURNING 1"),
                       {fboID, ordered, shipped})
                .eof();
}

bool deleteOrder(PgConnection &conn, long fboID)
{
    conn.execute(QStringLiteral("DELETE FROM tblFBODet WHERE FBOID = $1"), {fboID});
    return !conn.query(QStringLiteral("DELETE FROM tblFBO WHERE FBOID = $1 "
                                      "AND COALESCE(ShippedQuantity, 0) = 0 RETURNING 1"),
                       {fboID})
                .eof();
}

QString linesSource(long fboID)
{
    const QString k = sql::number(qint64(fboID));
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
