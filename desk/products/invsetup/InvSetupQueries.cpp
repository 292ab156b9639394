/*
 * Builds the SQL behind the window and, for most functions, runs it at once on the caller's
 * connection with the values bound as parameters. The pick list, label and entry grid queries are
 * instead returned as text for another component to run, so their values are written in as
 * literals. Changes to case entries go through InventoryStock under one shared source mark. No
 * state is kept between calls, and no function here starts a transaction or takes a lock itself:
 * Set_PalletID locks a number first and then repeats the look-up that has to hold.
 */
#include "desk/products/invsetup/InvSetupQueries.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/InventoryStock.h"

#include <QStringList>

namespace quiv::desk::products::invsetup::InvSetupQueries {

namespace {

Variant key(long value) { return Variant(qint64(value)); }

// Folds "no row" and "a row holding NULL" into 0, which callers read as "none". The NULL test
// matters for MIN, which gives one NULL row over an empty set, so eof() alone would not catch it.
long firstLong(const Recordset &r)
{
    return r.eof() || r.Fields(0).isNull() ? 0 : long(r.Fields(0).toLong());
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

// Sorted by LocationRef although the list shows LocationName. Inactive locations are left out
// here, but locationByName still finds one whose name is typed.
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

// Uses the same condition as lowestFreePallet, so the first row here is the number that function
// would give at that moment. The alias p is required by kFreeTag. The number is selected twice
// because a list needs a bound value and a text.
Recordset freePallets(PgConnection &c, long warehouseID)
{
    return c.query(QStringLiteral("SELECT DISTINCT p.PalletID, p.PalletID AS PalletText FROM "
                                  "tblPallet p WHERE p.WarehouseID = $1 AND ")
                       + kFreeTag + QStringLiteral(" ORDER BY p.PalletID"),
                   {key(warehouseID)});
}

Recordset printers(PgConnection &c, long warehouseID)
{
    // In PostgreSQL, joining text with NULL gives NULL, so without COALESCE a printer with no
    // description would have no list text at all. Queue "Q1" without one shows as "Q1 : ".
    return c.query(QStringLiteral("SELECT QueueName, QueueName || ' : ' || COALESCE(Description, "
                                  "'') AS PrinterName, ServerPrinterID FROM tblServerPrinter "
                                  "WHERE WarehouseID = $1 AND MixedProductLabels <> 0 ORDER BY "
                                  "ServerPrinterID"),
                   {key(warehouseID)});
}

long locationByName(PgConnection &c, long warehouseID, const QString &name)
{
    // Sorting by Inactive first makes an active location win when an inactive one has the same
    // name; the lowest LocationID settles what is left.
    return firstLong(c.query(QStringLiteral("SELECT LocationID FROM tblLocation WHERE "
                                            "WarehouseID = $1 AND LocationName = $2 ORDER BY "
                                            "Inactive, LocationID LIMIT 1"),
                             {key(warehouseID), name}));
}

// Two results look alike but differ: Null means no receipt has that reference, while an empty text
// means the receipt exists without a donor. The COALESCE keeps them apart.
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

// Inactive products are found as well, and the Inactive column comes with the row so that the
// caller can decide. An unknown reference gives an empty recordset.
Recordset productByRef(PgConnection &c, const QString &productRef)
{
    return c.query(QStringLiteral("SELECT ProductID, ProductRef, ProductName, Inactive, "
                                  "MixedProduct, UnitWeight FROM tblProduct WHERE ProductRef = "
                                  "$1 ORDER BY ProductID LIMIT 1"),
                   {productRef});
}

QString productPickQuery(const QString &customerType)
{
    // The customer type is compared without regard to case, so "kelm" drops the column just as
    // "KELM" does; an empty type keeps it.
    const bool faCategory = customerType.compare(QLatin1String("KELM"), Qt::CaseInsensitive) != 0
                            && customerType.compare(QLatin1String("WLB"), Qt::CaseInsensitive)
                                   != 0;
    // The ReturnID alias is the value the pick list hands back. COALESCE keeps products without a
    // category: NULL <> 'Food Box' is not true in SQL, so they would otherwise drop out.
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
    // A column name cannot be a bound parameter and goes into the statement as text, so only names
    // on this list get that far. The match is case-sensitive, and any other name gives Null, the
    // same as an empty table.
    static const QStringList known{QStringLiteral("SetPalletIDs"), QStringLiteral("CustomerType")};
    if (!known.contains(column))
        return Variant::null();
    const Recordset r = c.query(QStringLiteral("SELECT %1 FROM tblFoodBank LIMIT 1").arg(column));
    return r.eof() ? Variant::null() : r.Fields(0);
}

long receiptOnFile(PgConnection &c, long warehouseID, long productID, const QString &logRef)
{
    // EXISTS rather than a join, because the product may stand on several lines of one receipt. If
    // receipts of the warehouse share the reference, the lowest LogID is taken.
    return firstLong(c.query(QStringLiteral("SELECT g.LogID FROM tblLog g WHERE g.LogRef = $1 AND "
                                            "g.WarehouseID = $2 AND EXISTS (SELECT 1 FROM "
                                            "tblLogDet ld WHERE ld.LogID = g.LogID AND "
                                            "ld.ProductID = $3) ORDER BY g.LogID LIMIT 1"),
                             {logRef, key(warehouseID), key(productID)}));
}

long latestReceipt(PgConnection &c, long warehouseID, long productID)
{
    // PostgreSQL puts NULL first in a descending sort, so without NULLS LAST a line with no
    // received date would beat every dated one. On equal dates the higher LogID wins. Unlike
    // receipts(), this does not ask for available stock.
    return firstLong(c.query(QStringLiteral("SELECT g.LogID FROM tblLog g INNER JOIN tblLogDet ld "
                                            "ON ld.LogID = g.LogID WHERE g.WarehouseID = $1 AND "
                                            "ld.ProductID = $2 ORDER BY ld.ReceivedDate DESC "
                                            "NULLS LAST, g.LogID DESC LIMIT 1"),
                             {key(warehouseID), key(productID)}));
}

Recordset stockOnPallet(PgConnection &c, long palletID)
{
    // The left joins keep a stock row whose receipt or product is missing, so the pallet still
    // counts as taken. Pallet 0 gives no row by the $1 <> 0 test. Set_PalletID calls this before
    // its transaction and, for a typed number, again under the number's lock.
    return c.query(QStringLiteral("SELECT COALESCE(g.LogRef, '') AS LogRef, "
                                  "COALESCE(p.ProductRef, '') AS ProductRef FROM tblLogDetDet d "
                                  "LEFT JOIN tblLog g ON g.LogID = d.LogID LEFT JOIN tblProduct p "
                                  "ON p.ProductID = d.ProductID WHERE d.PalletID = $1 AND $1 <> 0 "
                                  "ORDER BY d.LogDetDetID LIMIT 1"),
                   {key(palletID)});
}

// When the list is not empty, Set_PalletID accepts only a number in it; an empty list sets no
// limit.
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

// The number is only read, not reserved, so another workstation may get the same one. Set_PalletID
// therefore locks it, tries takeFreeTag and asks again when that fails; on 0 it turns to the
// counter.
long lowestFreePallet(PgConnection &c, long warehouseID)
{
    return firstLong(c.query(QStringLiteral("SELECT MIN(p.PalletID) FROM tblPallet p WHERE "
                                            "p.WarehouseID = $1 AND ")
                                 + kFreeTag,
                             {key(warehouseID)}));
}

long palletReceipt(PgConnection &c, long palletID, long warehouseID)
{
    // An aggregate without GROUP BY gives one row even for an empty pallet. Stock from receipts 7
    // and 7 counts one receipt and gives 7; from 7 and 9 it counts two and gives 0, as does no
    // stock.
    return firstLong(c.query(QStringLiteral("SELECT CASE WHEN COUNT(DISTINCT LogID) = 1 THEN "
                                            "MIN(LogID) ELSE 0 END FROM tblLogDetDet WHERE "
                                            "PalletID = $1 AND WarehouseID = $2 AND $1 <> 0"),
                             {key(palletID), key(warehouseID)}));
}

QString palletLabelQuery(long palletID)
{
    // DISTINCT merges stock rows that differ only in columns not selected, so they do not repeat a
    // label. A stock row without a matching receipt line, receipt, product or warehouse gives no
    // label row, because those joins are inner.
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
    // All four values go into one arg() call, which fills the places in a single pass. With
    // chained calls, a receipt reference containing "%3" would itself be filled in by a later
    // value.
    return QStringLiteral("SELECT %1 AS LogRef, ProductRef, ProductID, ProductName, "
                          "CAST(%2 AS double precision) AS CaseWeight, '' AS WarehouseRef, %3 AS "
                          "WarehouseID, 0 AS LD1PrintOnTransform, 0 AS LD2PrintOnTransform, 0 AS "
                          "LD1PrintOnReceipt, 0 AS LD2PrintOnReceipt FROM tblProduct WHERE "
                          "ProductID = %4")
        .arg(sql::text(logRef), sql::number(caseWeight), sql::number(warehouseID),
             sql::number(productID));
}

void insertCase(PgConnection &c, long warehouseID, long productID, long quantity, double caseWeight,
                const QString &userName, const QString &logRef)
{
    InventoryStock(c).insertCase(kScanFrom, warehouseID, productID, quantity, caseWeight, userName,
                                 logRef);
}

QString entriesQuery(long warehouseID)
{
    // Filters on the same mark that insertCase writes, so entries from other sources stay out of
    // the grid. MPCaseID is the key that deleteCases and updateCase need to address a row.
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
    return InventoryStock(c).deleteCases(kScanFrom, warehouseID, caseIDs);
}

// Takes no warehouse, unlike deleteCases: the entry is addressed by its key and the source mark
// alone.
bool updateCase(PgConnection &c, long caseID, const QString &column, const Variant &value)
{
    return InventoryStock(c).updateCase(kScanFrom, caseID, column, value);
}

} // namespace quiv::desk::products::invsetup::InvSetupQueries
