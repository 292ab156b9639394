/*
 * Builds and runs the PostgreSQL statements behind a receipt line: lookups for the editor, the tab
 * grids, the save, the delete, pallet tags and the fee and markup rows. The functions keep no
 * state between calls and open no transaction here, so the caller supplies the connection and
 * decides the order of calls. Reads return a Recordset from numbered parameters, while writes to
 * the line, its placements and parts of its journal go through LineStock. A typical save locks the
 * line, writes the before-image, inserts or updates the line, then refreshes sums and placement
 * figures. A delete locks placements and checks for commitments and adjustments before removing
 * the line.
 */
#include "desk/receiving/line/LogDetQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/stock/LineStock.h"
#include "desk/common/AnyRow.h"
#include "desk/common/MasterRecordQueries.h"

#include <QStringList>

namespace quiv::desk::receiving::LogDetQueries {

namespace {

// Fixes the order of the line key as $1 LogID, $2 ProductID, $3 ProductCatID, which the statements
// using it rely on. The three arguments are all plain longs, so a swapped pair still compiles. The
// widening to qint64 gives one parameter width on platforms where long is 32 bits.
QList<Variant> keys(long a, long b, long c) { return {qint64(a), qint64(b), qint64(c)}; }

// The inner joins drop a product that has no matching category or unit of measure, while the left
// join keeps one without an A2H category and leaves that name null. The trailing space matters,
// because a WHERE clause is appended directly.
const QString kProductJoins = QStringLiteral(
    "FROM tblProduct INNER JOIN tblProductCat ON tblProduct.ProductCatID = "
    "tblProductCat.ProductCatID INNER JOIN tblUnitMeasure ON tblProduct.UnitMeasureID = "
    "tblUnitMeasure.UnitMeasureID LEFT JOIN tblA2HProdCat ON tblProduct.A2HProdCatID = "
    "tblA2HProdCat.A2HProdCatID ");

} // namespace

// The comma joins act as inner joins, so a receipt whose warehouse or donor row is missing also
// gives no row, not a row with blank names.
Recordset header(PgConnection &c, long logID)
{
    return c.query(
        QStringLiteral(
            "SELECT tblLog.LogID, tblLog.LogRef, tblLog.WarehouseID, tblLog.LogType, "
            "tblLog.PrintFlag, tblLog.DonorID, tblLog.TotalPounds, tblLog.LogConfirmed, "
            "tblLog.LogDate, tblLog.ReceiptTypeID, tblLog.InternalLogRef, "
            "tblWarehouse.WarehouseName, tblDonor.DonorName, tblLog.Approved, "
            "tblWarehouse.DefaultLocationID, tblWarehouse.InActive "
            "FROM tblLog, tblWarehouse, tblDonor WHERE tblLog.WarehouseID = "
            "tblWarehouse.WarehouseID AND tblLog.DonorID = tblDonor.DonorID AND LogID = $1"),
        {qint64(logID)});
}

Recordset line(PgConnection &c, long logID, long productID, long productCatID)
{
    return c.query(QStringLiteral("SELECT * FROM tblLogDet WHERE LogID = $1 AND ProductID = $2 "
                                  "AND ProductCatID = $3"),
                   keys(logID, productID, productCatID));
}

// PostgreSQL holds a row lock until the transaction ends, so the read and the later write belong
// in one transaction on the same connection. Use line() for a plain read.
Recordset lineForUpdate(PgConnection &c, long logID, long productID, long productCatID)
{
    return LineStock(c).lineForUpdate(logID, productID, productCatID);
}

// Inactive products stay in this list with their Inactive flag, so a line already holding one can
// still be resolved. productPickSql() is the narrower list that leaves them out. The <> test also
// drops a category whose name is null.
Recordset productList(PgConnection &c)
{
    return c.query(
        QStringLiteral("SELECT tblProduct.ProductID, tblProduct.ProductRef, tblProduct.Inactive, "
                       "tblProduct.ProductName, tblProduct.ProductCatID, "
                       "tblProductCat.UseDVPerPound, tblProduct.NutritionID, "
                       "tblProduct.MeetsNutritionPolicy, tblProduct.A2HProdCatID, "
                       "tblProductCat.ProductCatName, tblProductCat.Purchased, "
                       "tblProductCat.ChargePurchaseCost, tblProductCat.ChargeServiceFee, "
                       "tblProduct.UnitWeight, tblUnitMeasure.UnitMeasureName, "
                       "tblA2HProdCat.A2HProdCatName, tblProduct.MixedProduct ")
        + kProductJoins
        + QStringLiteral("WHERE tblProductCat.ProductCatName <> 'Food Box' "
                         "ORDER BY tblProduct.ProductRef"));
}

// Returns the text without running it, and it takes no parameters. The quoted aliases are the
// column names the result carries, and the key comes first as ReturnID. Renaming an alias changes
// what a reader of the result finds.
QString productPickSql()
{
    return QStringLiteral("SELECT tblProduct.ProductID AS ReturnID, tblProduct.ProductRef AS "
                          "\"Product No\", tblProduct.ProductName AS \"Product Name\", "
                          "tblProductCat.ProductCatName AS \"Category\", tblProduct.UnitWeight AS "
                          "\"Unit Weight\", tblUnitMeasure.UnitMeasureName AS \"Unit of Measure\", "
                          "tblProduct.Packing AS \"Packing\", tblProduct.MixedProduct AS "
                          "\"MixedProduct\" ")
           + kProductJoins
           + QStringLiteral("WHERE tblProduct.Inactive = 0 AND tblProductCat.ProductCatName <> "
                            "'Food Box' ORDER BY tblProduct.ProductRef");
}

// Finds the categories that share the receipt type's QPRGroup. A type whose group is null matches
// nothing, since null never equals null in a join.
Recordset faCategories(PgConnection &c, const Variant &receiptTypeID)
{
    // A null or empty type is sent as 0, so the comparison with the ID gets a number. With no type
    // of ID 0 the result is simply an empty list.
    return c.query(
        QStringLiteral("SELECT tblReceiptType.ReceiptTypeID, tblA2HProdCat.QPRGroup, "
                       "tblA2HProdCat.A2HProdCatID, tblA2HProdCat.A2HProdCatName "
                       "FROM tblA2HProdCat INNER JOIN tblReceiptType ON "
                       "tblA2HProdCat.QPRGroup = tblReceiptType.QPRGroup "
                       "WHERE tblReceiptType.ReceiptTypeID = $1 "
                       "ORDER BY tblA2HProdCat.A2HProdCatName"),
        {receiptTypeID.isNull() || receiptTypeID.isEmpty() ? Variant(qint64(0)) : receiptTypeID});
}

Recordset adjustReasons(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = "
                                  "'AdjReason' ORDER BY CodeName"));
}

Recordset nutrition(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT NutritionID, NutritionDescription FROM tblNutrition "
                                  "ORDER BY NutritionDescription"));
}

Recordset serviceFeeLevels(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT ServiceFeeID, ServiceFeeName, DefaultAmount FROM "
                                  "tblServiceFee ORDER BY ServiceFeeID"));
}

Recordset markupLevels(PgConnection &c)
{
    return c.query(
        QStringLiteral("SELECT MarkupID, MarkupName, Percent FROM tblMarkup ORDER BY MarkupID"));
}

Recordset settings(PgConnection &c) { return common::foodBankSettings(c); }

// The inner join leaves out a fee link whose ServiceFeeID has no row in tblServiceFee. A product
// without fee links gives an empty result.
Recordset productFees(PgConnection &c, long productID)
{
    return c.query(
        QStringLiteral("SELECT tblServiceFee.ServiceFeeName, "
                       "tblProductXServFee.OverrideAmount, tblProductXServFee.UseOverride "
                       "FROM tblProductXServFee INNER JOIN tblServiceFee ON "
                       "tblProductXServFee.ServiceFeeID = tblServiceFee.ServiceFeeID "
                       "WHERE tblProductXServFee.ProductID = $1"),
        {qint64(productID)});
}

// Reads the product's current defaults, including the two that setDefaultDonorValue() and
// setDefaultUnitCost() change. A row read before those calls holds the old values.
Recordset productMaster(PgConnection &c, long productID)
{
    return c.query(QStringLiteral("SELECT MixedProduct, UseProductDV, DefaultDonorValue, "
                                  "UseDefaultRecpt, DefaultUnitCost FROM tblProduct "
                                  "WHERE ProductID = $1"),
                   {qint64(productID)});
}

// Both forms return the same columns in the same order, so a caller can read either alike. A
// product received under several categories gives one row for each category, in ProductCatID
// order, which keeps the first row predictable.
Recordset debitSource(PgConnection &c, const QString &logRef, long warehouseID,
                      const QString &productRef, bool withWeight)
{
    const QString columns = QStringLiteral(
        "SELECT tblLog.LogRef, tblLogDet.SumAvailable, tblProduct.ProductRef, "
        "tblLogDet.DonorValue, tblLogDet.UnitCost, tblProduct.UnitWeight, tblLogDet.LogID, "
        "tblLogDet.ProductID, tblLogDet.ProductCatID, ");
    const QString from = QStringLiteral(
        "FROM tblLog INNER JOIN tblLogDet ON tblLog.LogID = tblLogDet.LogID INNER JOIN "
        "tblProduct ON tblLogDet.ProductID = tblProduct.ProductID ");
    const QString where = QStringLiteral("WHERE tblLog.LogRef = $1 AND tblLog.WarehouseID = $2 "
                                         "AND tblProduct.ProductRef = $3 ");
    const QList<Variant> params{logRef, qint64(warehouseID), productRef};
    // Without weights the placements are not joined at all, so a line with no free placement is
    // still found. The typed zero keeps SumWeightAvailable a double, as a reader of a weight
    // expects.
    if (!withWeight)
        return c.query(columns + QStringLiteral("0::double precision AS SumWeightAvailable ") + from
                           + where + QStringLiteral("ORDER BY tblLogDet.ProductCatID"),
                       params);
    // Free means that both OrderDetID and FBODetID are 0. Because this is an inner join, a line
    // whose placements are all taken returns no row instead of a weight of 0. For example, free
    // placements of 10 at 2.5 and 4 at 3 sum to 25 + 12 = 37. A plain column added to the select
    // list must also be added to GROUP BY.
    return c.query(
        columns
            + QStringLiteral("SUM(tblLogDetDet.Quantity * tblLogDetDet.Weight) AS "
                             "SumWeightAvailable ")
            + from
            + QStringLiteral("INNER JOIN tblLogDetDet ON tblLogDetDet.LogID = tblLogDet.LogID "
                             "AND tblLogDetDet.ProductID = tblLogDet.ProductID "
                             "AND tblLogDetDet.OrderDetID = 0 AND tblLogDetDet.FBODetID = 0 ")
            + where
            + QStringLiteral("GROUP BY tblLog.LogRef, tblLogDet.SumAvailable, "
                             "tblProduct.ProductRef, tblLogDet.DonorValue, tblLogDet.UnitCost, "
                             "tblProduct.UnitWeight, tblLogDet.LogID, tblLogDet.ProductID, "
                             "tblLogDet.ProductCatID ORDER BY tblLogDet.ProductCatID"),
        params);
}

// Reaches the disposition through the product, so the result is empty both for an unknown product
// and for one whose DispositionID matches nothing.
Recordset disposition(PgConnection &c, long productID)
{
    return c.query(QStringLiteral("SELECT tblDisposition.* FROM tblDisposition INNER JOIN "
                                  "tblProduct ON tblProduct.DispositionID = "
                                  "tblDisposition.DispositionID WHERE tblProduct.ProductID = $1"),
                   {qint64(productID)});
}

// Lists the line's placements with who holds each one. The location must belong to the receipt's
// warehouse, so a placement whose location lies elsewhere does not appear.
Recordset placements(PgConnection &c, long logID, long productID, long productCatID,
                     long warehouseID, bool useBarcode)
{
    // The CASE branches are tested in order, and the order matters. A pre-receipt wins over
    // everything; an order line whose order can no longer be found shows PURGED; a found order
    // shows its reference; then a food box, and otherwise STOCK. COALESCE keeps the FBO: prefix
    // when the reference is null, since joining text to null gives null. The numeric cast is
    // needed because PostgreSQL's two-argument ROUND does not take a double: 4 units at 2.126 show
    // as 8.50.
    QString sql = QStringLiteral(
        "SELECT d.LogDetDetID, d.ProductID, d.ProductCatID, d.WarehouseID, d.LogID, "
        "d.OrderDetID, d.LocationID, tblLocation.LocationName AS \"Location\", d.Quantity, "
        "ROUND((d.Quantity * d.Weight)::numeric, 2) AS \"Weight\", "
        "CASE WHEN tblLog.LogType = 'PreReceipt' THEN 'PreReceipt' "
        "WHEN d.OrderDetID <> 0 AND tblOrder.OrderID IS NULL THEN 'PURGED' "
        "WHEN d.OrderDetID <> 0 THEN tblOrder.OrderRef "
        "WHEN d.FBODetID <> 0 THEN 'FBO:' || COALESCE(tblFBO.FBOrderRef, '') "
        "ELSE 'STOCK' END AS \"OrderRef\", tblOrder.EnteredDate AS \"Entered Date\", "
        "tblOrder.PickUpDate AS \"Pick Up Date\", "
        "CASE WHEN d.OrderDetID <> 0 AND tblOrder.OrderID IS NOT NULL AND tblOrder.PickedUp <> 0 "
        "THEN 'Y' ELSE '' END AS \"Confirmed\"");
    // The base column list ends without a comma, so the optional part brings its own. It goes
    // last, which leaves the positions of the other columns the same with or without barcodes.
    if (useBarcode)
        sql += QStringLiteral(", d.PalletID AS \"PALLET\", tblLocation.LocationType AS \"Type\"");
    // The order and food-box tables are left joined because a free placement has neither. NULLS
    // FIRST puts placements without a pick-up date at the top, where PostgreSQL's ascending order
    // would otherwise put them last.
    sql += QStringLiteral(
        " FROM tblLogDetDet d LEFT JOIN tblOrderDet ON d.OrderDetID = tblOrderDet.OrderDetID "
        "LEFT JOIN tblOrder ON tblOrderDet.OrderID = tblOrder.OrderID "
        "INNER JOIN tblLocation ON d.LocationID = tblLocation.LocationID "
        "INNER JOIN tblLog ON d.LogID = tblLog.LogID AND tblLocation.WarehouseID = "
        "tblLog.WarehouseID "
        "LEFT JOIN tblFBODet ON d.FBODetID = tblFBODet.FBODetID "
        "LEFT JOIN tblFBO ON tblFBODet.FBOID = tblFBO.FBOID "
        "WHERE d.LogID = $1 AND d.ProductID = $2 AND d.ProductCatID = $3 AND tblLog.WarehouseID = "
        "$4 ORDER BY tblOrder.PickUpDate ASC NULLS FIRST, d.LogDetDetID");
    return c.query(sql,
                   {qint64(logID), qint64(productID), qint64(productCatID), qint64(warehouseID)});
}

// The left join keeps a fee row whose level no longer exists, with a null Level. Rows come in
// physical order (ctid), as the key columns may repeat. PostgreSQL writes an updated row as a new
// version, so an edited fee can change its place.
Recordset serviceFees(PgConnection &c, long logID, long productID, long warehouseID)
{
    return c.query(QStringLiteral("SELECT f.LogID, f.WarehouseID, f.ProductID, f.ServiceFeeID, "
                                  "s.ServiceFeeName AS \"Level\", f.Amount FROM tblLogSFee f "
                                  "LEFT JOIN tblServiceFee s ON s.ServiceFeeID = f.ServiceFeeID "
                                  "WHERE f.LogID = $1 AND f.ProductID = $2 AND f.WarehouseID = $3 "
                                  "ORDER BY f.ctid"),
                   {qint64(logID), qint64(productID), qint64(warehouseID)});
}

// Works like serviceFees() on the markup tables, including the ctid order and the null Level for a
// missing markup. The value column is OverridePercent rather than an amount.
Recordset markups(PgConnection &c, long logID, long productID, long warehouseID)
{
    return c.query(QStringLiteral("SELECT m.LogID, m.WarehouseID, m.ProductID, m.MarkupID, "
                                  "k.MarkupName AS \"Level\", m.OverridePercent FROM tblLogMarkup "
                                  "m LEFT JOIN tblMarkup k ON k.MarkupID = m.MarkupID WHERE "
                                  "m.LogID = $1 AND m.ProductID = $2 AND m.WarehouseID = $3 "
                                  "ORDER BY m.ctid"),
                   {qint64(logID), qint64(productID), qint64(warehouseID)});
}

// Takes no category, so the grid shows the journal of the product on this receipt across its
// categories.
Recordset adjustments(PgConnection &c, long logID, long productID, long warehouseID,
                      bool useBarcode)
{
    QString sql =
        QStringLiteral("SELECT a.LogAdjustID, a.LogDetDetID, a.ProductID, a.ProductCatID, "
                       "a.TransDate AS \"Trans Date\", a.UserName AS \"User\", a.Comments, "
                       "a.AdjQty AS \"Adjust Qty\", tblCode.CodeName AS \"Reason\", "
                       "a.OrigLocation AS \"From\", a.NewLocation AS \"To\", "
                       "a.AdjWeight AS \"Adjust Weight\"");
    if (useBarcode)
        sql += QStringLiteral(", a.PalletID AS \"PALLET\"");
    // The IS NULL test keeps entries whose reason has no code row; without it the WHERE would turn
    // the left join into an inner one. Parameters are matched by number, so $2 and $3 may stand
    // before $1 in the text. LogAdjustID settles the order of entries with the same time.
    sql += QStringLiteral(" FROM tblLogAdjust a LEFT JOIN tblCode ON a.AdjReasonID = "
                          "tblCode.CodeID WHERE (tblCode.CodeTypeID = 'AdjReason' OR "
                          "tblCode.CodeID IS NULL) AND a.ProductID = $2 AND a.WarehouseID = $3 "
                          "AND a.LogID = $1 ORDER BY a.TransDate DESC, a.LogAdjustID DESC");
    return c.query(sql, {qint64(logID), qint64(productID), qint64(warehouseID)});
}

// The name and group are returned for a disabled user too, so the row itself does not prove that
// the account is active. A null UserDisabled also fails the = 0 test and gives 0 for the three
// rights. An unknown name or system gives no row.
Recordset user(PgConnection &system, const QString &userName, long sysID)
{
    // A disabled user holds none of the rights.
    return system.query(
        QStringLiteral("SELECT UserName, GroupID, UserDisabled, "
                       "CASE WHEN UserDisabled = 0 THEN TransDatesOverride ELSE 0 END "
                       "AS TransDatesOverride, "
                       "CASE WHEN UserDisabled = 0 THEN UserAllowDeleteLogDet ELSE 0 END "
                       "AS UserAllowDeleteLogDet, "
                       "CASE WHEN UserDisabled = 0 THEN UserAllowChangeDV ELSE 0 END "
                       "AS UserAllowChangeDV "
                       "FROM tblUser WHERE UserName = $1 AND SysID = $2"),
        {userName, qint64(sysID)});
}

namespace {

// Shared by insertLine() and updateLine(), so the two cannot drift apart. Values are matched by
// position: the sixth value is DonorValue, for instance. A column added or moved here needs the
// same change where the value list is built, with the three key columns kept in front.
const QStringList &lineColumns()
{
    static const QStringList columns{"LogID",
                                     "ProductID",
                                     "ProductCatID",
                                     "LogDetRef",
                                     "QuantityRequested",
                                     "DonorValue",
                                     "SpecialCode",
                                     "ProductCondition",
                                     "AgencyLimit",
                                     "UnitCost",
                                     "Pallets",
                                     "OverrideSellPrice",
                                     "OnHold",
                                     "AvailableToOrder",
                                     "PrintPalletTag",
                                     "UseOverrideSell",
                                     "ExpireDate",
                                     "LastShipDate",
                                     "ReceivedDate",
                                     "QuantityReceived",
                                     "A2HProdCatID",
                                     "PublishFlag",
                                     "Weight",
                                     "DonorValueSource",
                                     "ReceivedWeight",
                                     "SumPCost",
                                     "OriginalWeight",
                                     "DVPerPound",
                                     "VAP",
                                     "NutritionID",
                                     "MeetsNutritionPolicy"};
    return columns;
}

} // namespace

void insertLine(PgConnection &c, const QList<Variant> &values)
{
    LineStock(c).insertLine(lineColumns(), values);
}

// The count lets the caller tell a written line from one that was not there to update: 0 means no
// row was changed.
qint64 updateLine(PgConnection &c, const QList<Variant> &values)
{
    return LineStock(c).updateLine(lineColumns(), values);
}

// Needs exactly 28 values in the order of this column list, which differs from lineColumns():
// DonorValue is the twelfth here but the sixth there. Gather them before the line is updated, or
// the old state is lost.
void writeAudit(PgConnection &c, const QList<Variant> &values)
{
    c.execute(QStringLiteral(
                  "INSERT INTO tblLogDetAudit (UserName, AuditDate, EditMode, LogID, ProductID, "
                  "ProductCatID, QuantityRequested, QuantityReceived, Weight, OriginatedID, "
                  "SpecialCode, DonorValue, ProductCondition, PublishFlag, OnHold, "
                  "AvailableToOrder, PrintPalletTag, UnitCost, UseOverrideSell, "
                  "OverrideSellPrice, Pallets, AgencyLimit, LogDetRef, A2HProdCatID, "
                  "DonorValueSource, ExpireDate, LastShipDate, ReceivedDate) VALUES ($1, $2, "
                  "$3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, "
                  "$19, $20, $21, $22, $23, $24, $25, $26, $27, $28)"),
              values);
}

// Copies the row from tblLogDet as it stands, so it must run after the line is written to record
// the new figures. If the line does not exist, nothing is inserted. LOCALTIMESTAMP is the start
// time of the transaction, here kept to milliseconds.
void writePeriodOverride(PgConnection &c, long logID, long productID, long categoryID,
                         const QString &userName)
{
    c.execute(QStringLiteral(
                  "INSERT INTO tblLogDetAudit (UserName, AuditDate, EditMode, LogID, ProductID, "
                  "ProductCatID, QuantityRequested, QuantityReceived, Weight, DonorValue, "
                  "UnitCost, LogDetRef, ReceivedDate) SELECT $4, LOCALTIMESTAMP(3), "
                  "'PeriodOverride', LogID, ProductID, ProductCatID, QuantityRequested, "
                  "QuantityReceived, Weight, DonorValue, UnitCost, LogDetRef, ReceivedDate "
                  "FROM tblLogDet WHERE LogID = $1 AND ProductID = $2 AND ProductCatID = $3"),
              {qint64(logID), qint64(productID), qint64(categoryID), userName});
}

// Changes the product itself, not just this receipt's line, so later reads of the product's
// default see the new value.
void setDefaultDonorValue(PgConnection &c, long productID, double donorValue)
{
    c.execute(QStringLiteral("UPDATE tblProduct SET DefaultDonorValue = $1 WHERE ProductID = $2"),
              {donorValue, qint64(productID)});
}

void setDefaultUnitCost(PgConnection &c, long productID, double unitCost)
{
    c.execute(QStringLiteral("UPDATE tblProduct SET DefaultUnitCost = $1 WHERE ProductID = $2"),
              {unitCost, qint64(productID)});
}

// Resets the flag and the approver together, so an unapproved receipt does not keep the name of
// its former approver.
void clearApproval(PgConnection &c, long logID)
{
    c.execute(QStringLiteral("UPDATE tblLog SET Approved = 0, ApprovedBy = '' WHERE LogID = $1"),
              {qint64(logID)});
}

// Takes no category: the routine is called for the product on the receipt. Since it works on
// stored rows, call it after the writes that it should count.
void updateSums(PgConnection &c, const Variant &logID, const Variant &productID)
{
    c.execute(QStringLiteral("CALL procUpdateSumLogDet($1, $2)"), {logID, productID});
}

// A sum without GROUP BY gives exactly one row even when nothing matches, and both sums are then
// null. Test the values for null, not the result for emptiness.
Recordset earlierDebits(PgConnection &c, long logID, long productID, const QString &reason,
                        const QString &memoKey)
{
    return c.query(
        QStringLiteral("SELECT SUM(AdjQty) AS AdjQty, SUM(AdjWeight) AS AdjWeight FROM "
                       "tblLogAdjust WHERE LogID = $1 AND ProductID = $2 AND AdjReasonID = $3 "
                       "AND DebitLogRef = $4"),
        {qint64(logID), qint64(productID), reason, memoKey});
}

// Read this before the debit rows are written and pass it to markDebits() as `after`. If the
// newest entry is 120 and the debit adds 121 and 122, those two lie after the mark. COALESCE gives
// 0 for an empty journal, so the first entry lies after it too.
Variant lastAdjustment(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT COALESCE(MAX(LogAdjustID), 0) FROM tblLogAdjust"))
        .Fields(0);
}

void markDebits(PgConnection &c, const QString &memoKey, const Variant &after, long logID,
                long productID, const QString &reason)
{
    LineStock(c).markDebits(memoKey, after, logID, productID, reason);
}

// Copies the links whose UseDefault is set, so a product without default fees adds nothing. There
// is no check for existing rows, and a second call would add the fees again. The insert order
// follows ServiceFeeID, which suits the physical order that serviceFees() reads.
void insertDefaultFees(PgConnection &c, long logID, long warehouseID, long productID)
{
    c.execute(QStringLiteral("INSERT INTO tblLogSFee (LogID, WarehouseID, ProductID, "
                             "ServiceFeeID, Amount) SELECT $1, $2, ProductID, ServiceFeeID, "
                             "DefaultAmount FROM tblProductXServFee WHERE ProductID = $3 "
                             "AND UseDefault <> 0 ORDER BY ServiceFeeID"),
              {qint64(logID), qint64(warehouseID), qint64(productID)});
}

void setSystemReceivedDate(PgConnection &c, long logID, long productID, long productCatID)
{
    LineStock(c).setSystemReceivedDate(logID, productID, productCatID);
}

// Unlike setSystemReceivedDate() beside it, this is addressed by receipt and product alone,
// without a category.
void setPreReceiptWeight(PgConnection &c, long logID, long productID)
{
    LineStock(c).setPreReceiptWeight(logID, productID);
}

// The average is weighted by quantity: 10 units at 2 and 30 at 6 give q = 40 and w = 200 / 40 = 5.
// The CASE avoids dividing by zero when the quantities cancel out. With no placements the one row
// still comes back, with both values null.
Recordset placed(PgConnection &c, long logID, long productID, long productCatID)
{
    return c.query(
        QStringLiteral("SELECT SUM(Quantity) AS q, CASE WHEN SUM(Quantity) = 0 THEN 0 ELSE "
                       "SUM(Quantity * Weight) / SUM(Quantity) END AS w FROM tblLogDetDet "
                       "WHERE LogID = $1 AND ProductID = $2 AND ProductCatID = $3"),
        keys(logID, productID, productCatID));
}

// The aggregate returns one row in any case, so reading field 0 needs no emptiness check. Null
// means that no quantity was journaled, which differs from adjustments that add up to 0.
Variant adjusted(PgConnection &c, long logID, long productID)
{
    return c
        .query(QStringLiteral("SELECT SUM(AdjQty) FROM tblLogAdjust WHERE "
                              "LogID = $1 AND ProductID = $2"),
               {qint64(logID), qint64(productID)})
        .Fields(0);
}

void journalExtraPlacements(PgConnection &c, const QList<Variant> &values)
{
    LineStock(c).journalExtraPlacements(values);
}

// Splits the placements by PalletID. Two placements of 40 on pallets and one of 15 with PalletID 0
// give PalletCount 2 and Quantity 15. A null PalletID falls into the ELSE branches and counts as
// loose units. A line without placements gives no row, because of the GROUP BY.
Recordset palletCount(PgConnection &c, long logID, long productID, long productCatID)
{
    return c.query(
        QStringLiteral("SELECT tblProduct.QtyPerPallet, tblProduct.HiValue, SUM(CASE WHEN PalletID "
                       "<> 0 THEN 1 ELSE 0 END) AS PalletCount, SUM(CASE WHEN PalletID <> 0 THEN "
                       "0 ELSE Quantity END) AS Quantity FROM tblLogDetDet, tblProduct WHERE "
                       "tblProduct.ProductID = tblLogDetDet.ProductID AND LogID = $1 AND "
                       "tblLogDetDet.ProductID = $2 AND tblLogDetDet.ProductCatID = $3 GROUP BY "
                       "tblProduct.QtyPerPallet, tblProduct.HiValue"),
        keys(logID, productID, productCatID));
}

void setPallets(PgConnection &c, qint64 count, long logID, long productID, long productCatID)
{
    LineStock(c).setPallets(count, logID, productID, productCatID);
}

// Run this before committedPlacements() and deleteLine(), in the same transaction. Otherwise an
// order could take a placement between the check and the delete.
void lockPlacements(PgConnection &c, const QList<Variant> &key)
{
    LineStock(c).lockPlacements(key);
}

// One row is enough for the answer, hence LIMIT 1. The condition is the opposite of the free test
// in debitSource(): either ID being non-zero commits the placement.
bool committedPlacements(PgConnection &c, const QList<Variant> &key)
{
    return common::anyRow(
        c,
        QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE LogID = $1 AND ProductID = "
                       "$2 AND ProductCatID = $3 AND (OrderDetID <> 0 OR FBODetID "
                       "<> 0) LIMIT 1"),
        key);
}

// Counts only journal entries under this exact category, whereas adjusted() sums over the
// product's categories on the receipt.
bool hasAdjustments(PgConnection &c, const QList<Variant> &key)
{
    return common::anyRow(
        c,
        QStringLiteral("SELECT 1 FROM tblLogAdjust WHERE LogID = $1 AND ProductID = "
                       "$2 AND ProductCatID = $3 LIMIT 1"),
        key);
}

void deleteLine(PgConnection &c, const QList<Variant> &key, long warehouseID)
{
    LineStock(c).deleteLine(key, warehouseID);
}

// COUNT over tblPallet.PalletID skips the null that the left join yields, so a line without tags
// reports 0 and not 1. Tags are matched by receipt and product, and the result has one row for
// each category line with something received.
Recordset palletTags(PgConnection &c, const Variant &logID, const Variant &productID)
{
    return c.query(
        QStringLiteral("SELECT tblLogDet.Pallets, COUNT(tblPallet.PalletID) AS Existing FROM "
                       "tblLogDet LEFT JOIN tblPallet ON tblLogDet.ProductID = "
                       "tblPallet.ProductID AND tblLogDet.LogID = tblPallet.LogID WHERE "
                       "tblLogDet.LogID = $1 AND tblLogDet.ProductID = $2 AND "
                       "tblLogDet.QuantityReceived <> 0 GROUP BY tblLogDet.LogID, "
                       "tblLogDet.ProductID, tblLogDet.ProductCatID, tblLogDet.Pallets"),
        {logID, productID});
}

void setPalletTagsPrinted(PgConnection &c, const Variant &logID, const Variant &productID)
{
    LineStock(c).setPalletTagsPrinted(logID, productID);
}

namespace {

// Holds the three identifiers in which service fees and markups differ, so that one set of
// statements can serve both.
struct FeeTable
{
    QString table, level, value;
};

// Table and column names cannot be bound as parameters, so they are put into the text with arg().
// They come only from these literals; user values stay in the bound $ parameters.
FeeTable feeTable(bool fees)
{
    if (fees)
        return {QStringLiteral("tblLogSFee"), QStringLiteral("ServiceFeeID"),
                QStringLiteral("Amount")};
    return {QStringLiteral("tblLogMarkup"), QStringLiteral("MarkupID"),
            QStringLiteral("OverridePercent")};
}

} // namespace

// The %n marks take names and the $n marks take values, and the two numberings are independent.
// With fees set, %2 and %3 become ServiceFeeID and Amount, filled from $4 and $5. The warehouse
// comes before the product here, unlike in the reading functions.
void insertFeeRow(PgConnection &c, bool fees, long logID, long warehouseID, long productID,
                  long levelID, double value)
{
    const FeeTable t = feeTable(fees);
    c.execute(QStringLiteral("INSERT INTO %1 (LogID, WarehouseID, ProductID, %2, %3) "
                             "VALUES ($1, $2, $3, $4, $5)")
                  .arg(t.table, t.level, t.value),
              {qint64(logID), qint64(warehouseID), qint64(productID), qint64(levelID), value});
}

// The old level and value identify the row, so a row changed by someone else in the meantime gives
// 0 instead of being overwritten. IS NOT DISTINCT FROM lets a null old value match a null column,
// which = would not. The ctid subquery with LIMIT 1 keeps duplicates apart: of two rows with level
// 3 and amount 0.5, one is changed.
qint64 updateFeeRow(PgConnection &c, bool fees, long levelID, double value, long logID,
                    long warehouseID, long productID, const Variant &oldLevel,
                    const Variant &oldValue)
{
    const FeeTable t = feeTable(fees);
    return c.execute(
        QStringLiteral("UPDATE %1 SET %2 = $1, %3 = $2 WHERE ctid = (SELECT ctid FROM %1 "
                       "WHERE LogID = $3 AND WarehouseID = $4 AND ProductID = $5 AND %2 "
                       "IS NOT DISTINCT FROM $6 AND %3 IS NOT DISTINCT FROM $7 LIMIT 1)")
            .arg(t.table, t.level, t.value),
        {qint64(levelID), value, qint64(logID), qint64(warehouseID), qint64(productID), oldLevel,
         oldValue});
}

// The audit table's name is the fee table's name plus Audit, such as tblLogSFeeAudit, with the
// same level and value columns. Pass the old level and value, not the new ones. The time is kept
// to whole seconds.
void writeFeeAudit(PgConnection &c, bool fees, const QString &userName, const QString &editMode,
                   long logID, long warehouseID, long productID, const Variant &level,
                   const Variant &value)
{
    const FeeTable t = feeTable(fees);
    c.execute(
        QStringLiteral("INSERT INTO %1Audit (UserName, AuditDate, EditMode, LogID, "
                       "WarehouseID, ProductID, %2, %3) VALUES ($1, "
                       "LOCALTIMESTAMP(0), $2, $3, $4, $5, $6, $7)")
            .arg(t.table, t.level, t.value),
        {userName, editMode, qint64(logID), qint64(warehouseID), qint64(productID), level, value});
}

// Matches like updateFeeRow(), nulls and duplicates included, so one of two equal rows remains.
// The row count is not returned, so a caller does not learn that the row was already gone.
void deleteFeeRow(PgConnection &c, bool fees, long logID, long warehouseID, long productID,
                  const Variant &level, const Variant &value)
{
    const FeeTable t = feeTable(fees);
    c.execute(QStringLiteral("DELETE FROM %1 WHERE ctid = (SELECT ctid FROM %1 WHERE LogID = "
                             "$1 AND WarehouseID = $2 AND ProductID = $3 AND %2 IS NOT "
                             "DISTINCT FROM $4 AND %3 IS NOT DISTINCT FROM $5 LIMIT 1)")
                  .arg(t.table, t.level, t.value),
              {qint64(logID), qint64(warehouseID), qint64(productID), level, value});
}

// Here the product comes before the warehouse, the reverse of the fee-row functions above. All of
// them are longs, so the compiler does not catch a swap.
void journalFeeChange(PgConnection &c, long logID, long productID, long warehouseID,
                      long serviceFeeID, const QString &userName, const QString &comment,
                      const Variant &before, const Variant &after)
{
    LineStock(c).journalFeeChange(logID, productID, warehouseID, serviceFeeID, userName, comment,
                                  before, after);
}

void setFreePlacementFee(PgConnection &c, double fee, long logID, long productID, long warehouseID)
{
    LineStock(c).setFreePlacementFee(fee, logID, productID, warehouseID);
}

} // namespace quiv::desk::receiving::LogDetQueries
