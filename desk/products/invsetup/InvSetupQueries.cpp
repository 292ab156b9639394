#include "desk/products/invsetup/InvSetupQueries.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/StockSql.h"

#include <QStringList>

namespace quiv::desk::products::invsetup::InvSetupQueries {

namespace {

Variant key(long value) { return Variant(qint64(value)); }

long firstLong(const Recordset &r)
{
    return r.eof() || r.Fields(0).isNull() ? 0 : long(r.Fields(0).toLong());
}

QString ids(const QList<long> &keys)
{
    QStringList out;
    for (long k : keys)
        out << sql::number(k);
    return QLatin1Char('{') + out.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A tag row is free while it names no product and no stock carries its number.
const QString kFreeTag = QStringLiteral(
    "p.ProductID = 0 AND NOT EXISTS (SELECT 1 FROM tblLogDetDet d WHERE d.PalletID = p.PalletID)");

} // namespace

Recordset warehouses(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT WarehouseID, WarehouseName FROM tblWarehouse "
                                  "ORDER BY WarehouseName, WarehouseID"));
}

Recordset locations(PgConnection &c, long warehouseID)
{
    return c.query(QStringLiteral("SELECT LocationID, LocationName FROM tblLocation WHERE "
                                  "WarehouseID = $1 AND Inactive = 0 ORDER BY LocationRef, "
                                  "LocationID"),
                   {key(warehouseID)});
}

Recordset products(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT DISTINCT ProductID, ProductRef FROM tblProduct WHERE "
                                  "Inactive = 0 ORDER BY ProductRef, ProductID"));
}

Recordset receipts(PgConnection &c, long warehouseID, long productID)
{
    return c.query(QStringLiteral("SELECT g.LogID, g.LogRef, g.LogDate, dn.DonorName FROM tblLog g "
                                  "INNER JOIN tblLogDet ld ON ld.LogID = g.LogID LEFT JOIN "
                                  "tblDonor dn ON dn.DonorID = g.DonorID WHERE g.WarehouseID = $1 "
                                  "AND ld.ProductID = $2 AND ld.SumAvailable > 0 ORDER BY "
                                  "g.LogRef, g.LogID"),
                   {key(warehouseID), key(productID)});
}

Recordset freePallets(PgConnection &c, long warehouseID)
{
    return c.query(QStringLiteral("SELECT DISTINCT p.PalletID, p.PalletID AS PalletText FROM "
                                  "tblPallet p WHERE p.WarehouseID = $1 AND ")
                       + kFreeTag + QStringLiteral(" ORDER BY p.PalletID"),
                   {key(warehouseID)});
}

Recordset printers(PgConnection &c, long warehouseID)
{
    return c.query(QStringLiteral("SELECT QueueName, QueueName || ' : ' || COALESCE(Description, "
                                  "'') AS PrinterName, ServerPrinterID FROM tblServerPrinter "
                                  "WHERE WarehouseID = $1 AND MixedProductLabels <> 0 ORDER BY "
                                  "ServerPrinterID"),
                   {key(warehouseID)});
}

long locationByName(PgConnection &c, long warehouseID, const QString &name)
{
    return firstLong(c.query(QStringLiteral("SELECT LocationID FROM tblLocation WHERE "
                                            "WarehouseID = $1 AND LocationName = $2 ORDER BY "
                                            "Inactive, LocationID LIMIT 1"),
                             {key(warehouseID), name}));
}

Variant receiptDonor(PgConnection &c, const QString &logRef)
{
    const Recordset r =
        c.query(QStringLiteral("SELECT COALESCE(dn.DonorName, '') FROM tblLog g LEFT JOIN "
                               "tblDonor dn ON dn.DonorID = g.DonorID WHERE g.LogRef = $1 "
                               "ORDER BY g.LogID LIMIT 1"),
                {logRef});
    return r.eof() ? Variant::null() : r.Fields(0);
}

Recordset productByID(PgConnection &c, long productID)
{
    return c.query(QStringLiteral("SELECT ProductID, ProductRef, ProductName, Inactive, "
                                  "MixedProduct, UnitWeight FROM tblProduct WHERE ProductID = $1"),
                   {key(productID)});
}

Recordset productByRef(PgConnection &c, const QString &productRef)
{
    return c.query(QStringLiteral("SELECT ProductID, ProductRef, ProductName, Inactive, "
                                  "MixedProduct, UnitWeight FROM tblProduct WHERE ProductRef = "
                                  "$1 ORDER BY ProductID LIMIT 1"),
                   {productRef});
}

QString productPickQuery(const QString &customerType)
{
    const bool faCategory = customerType.compare(QLatin1String("KELM"), Qt::CaseInsensitive) != 0
                            && customerType.compare(QLatin1String("WLB"), Qt::CaseInsensitive)
                                   != 0;
    return QStringLiteral(
               "SELECT p.ProductID AS ReturnID, p.ProductRef AS \"Product No\", p.ProductName "
               "AS \"Product Name\", pc.ProductCatName AS \"Category\", p.UnitWeight AS \"Unit "
               "Weight\", um.UnitMeasureName AS \"Unit of Measure\", p.Packing, p.MixedProduct")
           + (faCategory ? QStringLiteral(", a.A2HProdCatName AS \"FA Category\"") : QString())
           + QStringLiteral(" FROM tblProduct p LEFT JOIN tblProductCat pc ON pc.ProductCatID = "
                            "p.ProductCatID LEFT JOIN tblUnitMeasure um ON um.UnitMeasureID = "
                            "p.UnitMeasureID LEFT JOIN tblA2HProdCat a ON a.A2HProdCatID = "
                            "p.A2HProdCatID WHERE p.Inactive = 0 AND COALESCE(pc.ProductCatName, "
                            "'') <> 'Food Box' ORDER BY p.ProductRef");
}

Variant foodBankValue(PgConnection &c, const QString &column)
{
    static const QStringList known{QStringLiteral("SetPalletIDs"), QStringLiteral("CustomerType")};
    if (!known.contains(column))
        return Variant::null();
    const Recordset r = c.query(QStringLiteral("SELECT %1 FROM tblFoodBank LIMIT 1").arg(column));
    return r.eof() ? Variant::null() : r.Fields(0);
}

long receiptOnFile(PgConnection &c, long warehouseID, long productID, const QString &logRef)
{
    return firstLong(c.query(QStringLiteral("SELECT g.LogID FROM tblLog g WHERE g.LogRef = $1 AND "
                                            "g.WarehouseID = $2 AND EXISTS (SELECT 1 FROM "
                                            "tblLogDet ld WHERE ld.LogID = g.LogID AND "
                                            "ld.ProductID = $3) ORDER BY g.LogID LIMIT 1"),
                             {logRef, key(warehouseID), key(productID)}));
}

long latestReceipt(PgConnection &c, long warehouseID, long productID)
{
    return firstLong(c.query(QStringLiteral("SELECT g.LogID FROM tblLog g INNER JOIN tblLogDet ld "
                                            "ON ld.LogID = g.LogID WHERE g.WarehouseID = $1 AND "
                                            "ld.ProductID = $2 ORDER BY ld.ReceivedDate DESC "
                                            "NULLS LAST, g.LogID DESC LIMIT 1"),
                             {key(warehouseID), key(productID)}));
}

void lockPallet(PgConnection &c, long palletID)
{
    c.execute(stock::lockName(QStringLiteral("pallet:%1").arg(palletID)));
}

Recordset stockOnPallet(PgConnection &c, long palletID)
{
    return c.query(QStringLiteral("SELECT COALESCE(g.LogRef, '') AS LogRef, "
                                  "COALESCE(p.ProductRef, '') AS ProductRef FROM tblLogDetDet d "
                                  "LEFT JOIN tblLog g ON g.LogID = d.LogID LEFT JOIN tblProduct p "
                                  "ON p.ProductID = d.ProductID WHERE d.PalletID = $1 AND $1 <> 0 "
                                  "ORDER BY d.LogDetDetID LIMIT 1"),
                   {key(palletID)});
}

QList<long> unassignedTags(PgConnection &c, long logID)
{
    QList<long> out;
    for (Recordset r = c.query(QStringLiteral("SELECT DISTINCT PalletID FROM tblPallet WHERE "
                                              "LogID = $1 AND OriginalQty = 0 ORDER BY 1"),
                               {key(logID)});
         !r.eof(); r.MoveNext())
        out << long(r.Fields(0).toLong());
    return out;
}

bool takeFreeTag(PgConnection &c, long palletID, long warehouseID, long logID, long productID,
                 long quantity)
{
    return c.execute(QStringLiteral("UPDATE tblPallet p SET LogID = $3, ProductID = $4, "
                                    "OriginalQty = $5 WHERE p.PalletID = $1 AND p.WarehouseID = "
                                    "$2 AND ")
                         + kFreeTag,
                     {key(palletID), key(warehouseID), key(logID), key(productID), key(quantity)})
           > 0;
}

long lowestFreePallet(PgConnection &c, long warehouseID)
{
    return firstLong(c.query(QStringLiteral("SELECT MIN(p.PalletID) FROM tblPallet p WHERE "
                                            "p.WarehouseID = $1 AND ")
                                 + kFreeTag,
                             {key(warehouseID)}));
}

namespace {

// Food-box stock still without a pallet on orders not yet shipped, in every warehouse.
const QString kFoodBoxGroups = QStringLiteral(
    "FROM tblLogDetDet d INNER JOIN tblFBODet fd ON fd.FBODetID = d.FBODetID INNER JOIN tblFBO f "
    "ON f.FBOID = fd.FBOID WHERE d.FBODetID <> 0 AND d.PalletID = 0 AND "
    "COALESCE(f.OrderQuantity, 0) - COALESCE(fd.ShippedQuantity, 0) > 0");

} // namespace

QList<std::pair<long, long>> foodBoxStock(PgConnection &c)
{
    QList<std::pair<long, long>> out;
    for (Recordset r = c.query(QStringLiteral("SELECT DISTINCT d.WarehouseID, d.ProductID ")
                               + kFoodBoxGroups + QStringLiteral(" ORDER BY 1, 2"));
         !r.eof(); r.MoveNext())
        out.append({long(r.Fields(0).toLong()), long(r.Fields(1).toLong())});
    return out;
}

int palletiseFoodBoxes(PgConnection &c, const QString &userName,
                       const std::function<long()> &newPallet)
{
    QList<long> warehouses, products, lines, categories, pallets;
    for (Recordset r = c.query(QStringLiteral("SELECT d.WarehouseID, d.ProductID, d.FBODetID, "
                                              "MIN(d.ProductCatID) ")
                               + kFoodBoxGroups
                               + QStringLiteral(" GROUP BY d.WarehouseID, d.ProductID, "
                                                "d.FBODetID ORDER BY 1, 2, 3"));
         !r.eof(); r.MoveNext()) {
        warehouses << long(r.Fields(0).toLong());
        products << long(r.Fields(1).toLong());
        lines << long(r.Fields(2).toLong());
        categories << long(r.Fields(3).toLong());
    }
    if (products.isEmpty())
        return 0;
    for (qsizetype i = 0; i < products.size(); ++i)
        pallets << newPallet();

    const QList<Variant> params{userName,   ids(warehouses), ids(products),
                                ids(lines), ids(categories), ids(pallets)};
    const QString groups = QStringLiteral(
        "unnest($2::integer[], $3::integer[], $4::integer[], $5::integer[], $6::integer[]) AS "
        "g(wh, prod, line, cat, pal)");
    c.execute(QStringLiteral("INSERT INTO tblPallet (UserName, PalletID, DateCreated, LogID, "
                             "ProductID, ProductCatID, PalletIDBC, WarehouseID, OriginalQty, "
                             "Printed) SELECT $1, g.pal, LOCALTIMESTAMP(3), 0, g.prod, g.cat, '', "
                             "g.wh, 0, 1 FROM ")
                  + groups,
              params);
    const Recordset done = c.query(
        QStringLiteral("WITH g AS (SELECT * FROM ") + groups
            + QStringLiteral("), upd AS (UPDATE tblLogDetDet d SET PalletID = g.pal FROM g WHERE "
                             "d.WarehouseID = g.wh AND d.ProductID = g.prod AND d.FBODetID = "
                             "g.line AND d.PalletID = 0 RETURNING d.PalletID) SELECT "
                             "count(DISTINCT PalletID), $1::text FROM upd"),
        params);
    // Every group was read under the stock locks: one that took no row was changed meanwhile.
    if (done.Fields(0).toLong() != products.size())
        throw DataServerError(err::RowChanged, QStringLiteral("frmInventorySetup"),
                              QStringLiteral("The food-box stock changed while it was put on "
                                             "pallets."),
                              QStringLiteral("40001"));
    return int(products.size());
}

void moveToLocation(PgConnection &c, long palletID, long locationID)
{
    c.execute(QStringLiteral("UPDATE tblLogDetDet SET LocationID = $2 WHERE PalletID = $1 AND "
                             "$1 <> 0"),
              {key(palletID), key(locationID)});
}

long palletReceipt(PgConnection &c, long palletID, long warehouseID)
{
    return firstLong(c.query(QStringLiteral("SELECT CASE WHEN COUNT(DISTINCT LogID) = 1 THEN "
                                            "MIN(LogID) ELSE 0 END FROM tblLogDetDet WHERE "
                                            "PalletID = $1 AND WarehouseID = $2 AND $1 <> 0"),
                             {key(palletID), key(warehouseID)}));
}

void fillTagRow(PgConnection &c, long palletID, long logID, long productID, long quantity)
{
    c.execute(QStringLiteral("UPDATE tblPallet SET LogID = $2, ProductID = $3, OriginalQty = $4 "
                             "WHERE PalletID = $1 AND $1 <> 0"),
              {key(palletID), key(logID), key(productID), key(quantity)});
}

QString palletLabelQuery(long palletID)
{
    return QStringLiteral(
               "SELECT DISTINCT d.WarehouseID, w.WarehouseRef, d.PalletID, d.ProductID, "
               "p.ProductName, p.ProductRef, dn.DonorRef, dn.DonorName, g.LogRef, "
               "p.QtyPerPallet, p.HIValue, ld.ReceivedDate, ld.ExpireDate FROM tblLogDetDet d "
               "INNER JOIN tblLogDet ld ON ld.LogID = d.LogID AND ld.ProductID = d.ProductID AND "
               "ld.ProductCatID = d.ProductCatID INNER JOIN tblLog g ON g.LogID = d.LogID LEFT "
               "JOIN tblDonor dn ON dn.DonorID = g.DonorID INNER JOIN tblProduct p ON "
               "p.ProductID = d.ProductID INNER JOIN tblWarehouse w ON w.WarehouseID = "
               "d.WarehouseID WHERE d.PalletID = ")
           + sql::number(palletID);
}

QString caseLabelQuery(long productID, long warehouseID, const QString &logRef, double caseWeight)
{
    return QStringLiteral("SELECT %1 AS LogRef, ProductRef, ProductID, ProductName, "
                          "CAST(%2 AS double precision) AS CaseWeight, '' AS WarehouseRef, %3 AS "
                          "WarehouseID, 0 AS LD1PrintOnTransform, 0 AS LD2PrintOnTransform, 0 AS "
                          "LD1PrintOnReceipt, 0 AS LD2PrintOnReceipt FROM tblProduct WHERE "
                          "ProductID = %4")
        .arg(sql::text(logRef), sql::number(caseWeight), sql::number(warehouseID),
             sql::number(productID));
}

qint64 setPrinted(PgConnection &c, long warehouseID)
{
    return c.execute(QStringLiteral("UPDATE tblPallet SET Printed = 1 WHERE WarehouseID = $1 AND "
                                    "Printed = 0"),
                     {key(warehouseID)});
}

void insertCase(PgConnection &c, long warehouseID, long productID, long quantity,
                double caseWeight, const QString &userName, const QString &logRef)
{
    c.execute(QStringLiteral("INSERT INTO tblMPCase (ScanFrom, WarehouseID, OrderDetID, LogID, "
                             "ProductID, ProductCatID, Quantity, CaseWeight, DateRecordAdded, "
                             "UserName, LogRef) VALUES ($1, $2, 0, 0, $3, 0, $4, $5, "
                             "LOCALTIMESTAMP(0), $6, $7)"),
              {kScanFrom, key(warehouseID), key(productID), key(quantity), Variant(caseWeight),
               userName, logRef});
}

QString entriesQuery(long warehouseID)
{
    return QStringLiteral("SELECT c.MPCaseID, p.ProductRef, p.ProductName, c.LogRef, c.Quantity, "
                          "c.CaseWeight, c.DateRecordAdded, c.UserName, w.WarehouseRef, "
                          "w.WarehouseName FROM tblMPCase c INNER JOIN tblProduct p ON "
                          "p.ProductID = c.ProductID INNER JOIN tblWarehouse w ON w.WarehouseID "
                          "= c.WarehouseID WHERE c.ScanFrom = ")
           + sql::text(kScanFrom) + QStringLiteral(" AND c.WarehouseID = ")
           + sql::number(warehouseID) + QStringLiteral(" ORDER BY c.MPCaseID");
}

qint64 deleteCases(PgConnection &c, long warehouseID, const QList<long> &caseIDs)
{
    return c.execute(QStringLiteral("DELETE FROM tblMPCase WHERE ScanFrom = $1 AND WarehouseID = "
                                    "$2 AND MPCaseID = ANY($3::integer[])"),
                     {kScanFrom, key(warehouseID), ids(caseIDs)});
}

bool updateCase(PgConnection &c, long caseID, const QString &column, const Variant &value)
{
    static const QStringList editable{QStringLiteral("LogRef"), QStringLiteral("Quantity"),
                                      QStringLiteral("CaseWeight")};
    const qsizetype i = editable.indexOf(column, 0);
    if (i < 0)
        return false;
    return c.execute(QStringLiteral("UPDATE tblMPCase SET %1 = $2 WHERE MPCaseID = $1 AND "
                                    "ScanFrom = $3")
                         .arg(editable.at(i)),
                     {key(caseID), value, kScanFrom})
           > 0;
}

} // namespace quiv::desk::products::invsetup::InvSetupQueries
