/*
 * Builds the SQL for the window's lists, look-ups, stock checks and runs. One group of functions
 * returns statement text with the numeric keys already written into it, ready to be run elsewhere;
 * the other runs its statement at once on the caller's connection with bound parameters and hands
 * back the rows. No state is kept between calls, so each answer reflects the database at that
 * moment. Stock is read mainly from the placement rows in tblLogDetDet, where OrderDetID = 0 and
 * FBODetID = 0 together mark a row not tied to an order.
 */
#include "desk/products/transform/TransformQueries.h"

#include "dataserver/ExpiryOrder.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/PalletRows.h"

namespace quiv::desk::products::transform::queries {
namespace {

// Widens the key to 64 bits, because long is only 32 bits wide on some platforms and the bound
// type should not depend on that.
Variant key(long value) { return Variant(qint64(value)); }

} // namespace

QString scaleTypes()
{
    return QStringLiteral("SELECT * FROM tblCode WHERE CodeTypeID = 'ScaleType' ORDER BY CodeName");
}

QString warehouses()
{
    return QStringLiteral("SELECT * FROM tblWarehouse ORDER BY WarehouseName");
}

// The inner join drops a product whose category row is missing, while the left joins keep one
// without a unit or A2H category. The text must end inside its WHERE clause, since
// toProductsOrdered() appends the ORDER BY directly.
QString toProducts()
{
    return QStringLiteral(
        "SELECT p.ProductID, p.ProductRef, p.ProductName, p.ProductCatID, p.A2HProdCatID, "
        "c.ProductCatName, p.UnitWeight, u.UnitMeasureName, a.A2HProdCatName, p.MixedProduct "
        "FROM tblProduct p JOIN tblProductCat c ON c.ProductCatID = p.ProductCatID "
        "LEFT JOIN tblUnitMeasure u ON u.UnitMeasureID = p.UnitMeasureID "
        "LEFT JOIN tblA2HProdCat a ON a.A2HProdCatID = p.A2HProdCatID "
        "WHERE p.Inactive = 0 AND c.ProductCatName <> 'Food Box'");
}

QString toProductsOrdered() { return toProducts() + QStringLiteral(" ORDER BY p.ProductRef"); }

// Grouping includes the category of the receipt line, so a product received under two categories
// appears twice. Lines are chosen by SumOnHand but summed by SumAvailable: a product with 10 on
// hand and 0 available is still listed, with Available 0.
QString fromProducts(long warehouseID)
{
    return QStringLiteral(
               "SELECT p.ProductID, p.ProductName, p.ProductRef, c.ProductCatName, "
               "d.ProductCatID, SUM(d.SumAvailable) AS Available, u.UnitMeasureName AS UM, "
               "p.MixedProduct FROM tblLogDet d JOIN tblLog l ON l.LogID = d.LogID "
               "JOIN tblProduct p ON p.ProductID = d.ProductID "
               "JOIN tblProductCat c ON c.ProductCatID = d.ProductCatID "
               "LEFT JOIN tblUnitMeasure u ON u.UnitMeasureID = p.UnitMeasureID "
               "WHERE l.WarehouseID = %1 AND l.LogType = 'Receipt' AND d.SumOnHand > 0 "
               "AND p.Inactive = 0 GROUP BY p.ProductID, p.ProductName, p.ProductRef, "
               "c.ProductCatName, d.ProductCatID, u.UnitMeasureName, p.MixedProduct")
        .arg(sql::number(warehouseID));
}

// ReturnID changes its meaning with the mode: a pallet number in mode 0, a location key in the
// others. Code that uses the chosen ID has to know the mode it was listed under, as
// sourceQuantity() does through its `pallet` flag.
QString fromSources(int mode, long productID, long warehouseID)
{
    const QString product = sql::number(productID);
    const QString warehouse = sql::number(warehouseID);
    // The pallet number is also cast to text as ReturnName, so that column holds text here just as
    // the location name does in the other modes.
    if (mode == 0)
        return QStringLiteral(
                   "SELECT q.PalletID AS ReturnID, q.PalletID AS Pallet, loc.LocationName, "
                   "q.SumAvailable AS Quantity, q.PalletID::text AS ReturnName "
                   "FROM qryInvByWHSElocPallet q JOIN tblLocation loc "
                   "ON loc.LocationID = q.LocationID WHERE q.ProductID = %1 "
                   "AND q.WarehouseID = %2 AND q.SumAvailable > 0 ORDER BY q.PalletID")
            .arg(product, warehouse);
    // Shared by both location modes: stock not picked up, not tied to an order, and from receipts
    // only. The trailing space matters, because a GROUP BY is appended straight after it.
    const QString rows = QStringLiteral(
                             "FROM tblLogDetDet d JOIN tblLog l ON l.LogID = d.LogID "
                             "JOIN tblLocation loc ON loc.LocationID = d.LocationID "
                             "WHERE d.ProductID = %1 AND d.WarehouseID = %2 AND d.PickedUp IS NULL "
                             "AND d.OrderDetID = 0 AND d.FBODetID = 0 AND l.LogType = 'Receipt' "
                             "AND d.Quantity > 0 ")
                             .arg(product, warehouse);
    // The location's reference rides along, so a scanned or typed reference finds its row.
    const QString sums = QStringLiteral("SUM(d.Quantity) AS Quantity, "
                                        "ROUND(SUM(d.Quantity * d.Weight)::numeric) AS Weight, "
                                        "loc.LocationName AS ReturnName, loc.LocationRef ");
    // One row per location, whatever the receipt, with the earliest TransDate standing for all.
    // Two receipts of 10 and 5 units at one location show here as a single row of 15, but as rows
    // of 10 and 5 in the receipt mode below.
    if (mode == 1)
        return QStringLiteral("SELECT d.LocationID AS ReturnID, loc.LocationName, "
                              "MIN(d.TransDate) AS TransDate, ")
            + sums + rows
            + QStringLiteral("GROUP BY d.LocationID, loc.LocationName, loc.LocationRef");
    // Any mode other than 0 and 1 ends here. TransDate is part of the grouping, so one receipt put
    // in the same location at two different times gives two rows with the same ReturnID and LogID.
    return QStringLiteral("SELECT d.LocationID AS ReturnID, l.LogRef, l.LogID, loc.LocationName, "
                          "d.TransDate, ")
        + sums + rows
        + QStringLiteral("GROUP BY d.LocationID, l.LogRef, l.LogID, loc.LocationName, "
                         "loc.LocationRef, d.TransDate");
}

// LIMIT 1 makes this a plain existence test. The join needs a placement row as well as a count row
// for the same product and warehouse, so a count row alone gives false.
bool beingCounted(PgConnection &c, long productID, long warehouseID)
{
    return !c.query(QStringLiteral("SELECT 1 FROM tblLogDetDet d JOIN tblLogPhyInv p "
                                   "ON p.ProductID = d.ProductID AND p.WarehouseID = d.WarehouseID "
                                   "WHERE d.ProductID = $1 AND d.WarehouseID = $2 LIMIT 1"),
                    {key(productID), key(warehouseID)})
                .eof();
}

// Returns no row when tblProductXWH2 has none for the product and warehouse, so eof() must be
// tested before a field is read. A mixed product gets weight 0 because it has no single unit
// weight to multiply by; receiptsSummary() offers a weight summed from the receipts instead.
Recordset availability(PgConnection &c, long productID, long warehouseID, int extra)
{
    // Only fixed text is inserted, and an `extra` other than 1 or 2 adds nothing. With
    // QtyAvailable 40, OnOrderNC 10 and OnAlloc 5, Available is 40 for 0, 50 for 1 and 55 for 2.
    const QString more = extra == 2   ? QStringLiteral(" + x.OnOrderNC + x.OnAlloc")
                         : extra == 1 ? QStringLiteral(" + x.OnOrderNC")
                                      : QString();
    return c.query(QStringLiteral("SELECT x.QtyAvailable%1 AS Available, "
                                  "CASE WHEN p.MixedProduct <> 0 THEN 0 "
                                  "ELSE COALESCE(p.UnitWeight, 0) * x.QtyAvailable END "
                                  "AS AvailableWeight FROM tblProductXWH2 x JOIN tblProduct p "
                                  "ON p.ProductID = x.ProductID WHERE x.WarehouseID = $1 "
                                  "AND x.ProductID = $2")
                       .arg(more),
                   {key(warehouseID), key(productID)});
}

// Gives one row per category the product was received under, so the first row need not be the
// whole stock. Available counts units on hold too, and COALESCE keeps a null in one of the two
// sums from wiping out the other.
Recordset receiptsSummary(PgConnection &c, long productID, long warehouseID)
{
    return c.query(
        QStringLiteral(
            "SELECT p.ProductID, p.ProductName, p.ProductRef, c.ProductCatName, d.ProductCatID, "
            "u.UnitMeasureName, p.Packing, p.UnitWeight, p.UseBoxInventory, p.MixedProduct, "
            "SUM(COALESCE(d.SumAvailable, 0) + COALESCE(d.SumOnHold, 0)) AS Available, "
            "SUM(d.SumWeight) AS AvailableWeight FROM tblLogDet d "
            "JOIN tblLog l ON l.LogID = d.LogID JOIN tblProduct p ON p.ProductID = d.ProductID "
            "LEFT JOIN tblUnitMeasure u ON u.UnitMeasureID = p.UnitMeasureID "
            "JOIN tblProductCat c ON c.ProductCatID = d.ProductCatID "
            "WHERE l.WarehouseID = $1 AND l.LogType = 'Receipt' AND d.ProductID = $2 "
            "GROUP BY p.ProductID, p.ProductName, p.ProductRef, c.ProductCatName, "
            "d.ProductCatID, u.UnitMeasureName, p.Packing, p.UnitWeight, p.UseBoxInventory, "
            "p.MixedProduct"),
        {key(warehouseID), key(productID)});
}

// The left joins return the product even when its category or unit is missing, so those names can
// be null.
Recordset toProduct(PgConnection &c, long productID)
{
    return c.query(QStringLiteral(
                       "SELECT p.ProductName, p.ProductCatID, c.ProductCatName, p.UseBoxInventory, "
                       "p.Packing, p.UnitWeight, u.UnitMeasureName, p.DefaultDonorValue, "
                       "p.DonorValueSource, p.MixedProduct, p.QtyPerPallet, p.HIValue "
                       "FROM tblProduct p LEFT JOIN tblProductCat c "
                       "ON c.ProductCatID = p.ProductCatID LEFT JOIN tblUnitMeasure u "
                       "ON u.UnitMeasureID = p.UnitMeasureID WHERE p.ProductID = $1"),
                   {key(productID)});
}

// DefaultLocationID comes from the warehouse and repeats on every row, which lets the caller find
// the default without a second query. A warehouse whose locations are all inactive or unnamed
// gives no rows, and so no default either.
Recordset toLocations(PgConnection &c, long warehouseID)
{
    return c.query(QStringLiteral("SELECT loc.LocationID, loc.LocationName, loc.LocationRef, "
                                  "w.DefaultLocationID "
                                  "FROM tblLocation loc JOIN tblWarehouse w "
                                  "ON w.WarehouseID = loc.WarehouseID WHERE loc.WarehouseID = $1 "
                                  "AND COALESCE(loc.LocationName, '') <> '' AND loc.Inactive = 0 "
                                  "ORDER BY loc.LocationRef"),
                   {key(warehouseID)});
}

Recordset locationByName(PgConnection &c, long warehouseID, const QString &name)
{
    return c.query(QStringLiteral("SELECT LocationID FROM tblLocation WHERE WarehouseID = $1 "
                                  "AND LocationName = $2"),
                   {key(warehouseID), Variant(name)});
}

// A column name cannot be a bound parameter, so it is put into the text from two fixed names. A
// sum without GROUP BY always returns one row: when nothing matches, eof() is false and both
// fields are null.
Recordset sourceQuantity(PgConnection &c, long productID, long warehouseID, long id, bool pallet)
{
    return c.query(QStringLiteral("SELECT SUM(Quantity) AS SOQuantity, "
                                  "SUM(Quantity * Weight) AS SOWeight FROM tblLogDetDet "
                                  "WHERE ProductID = $1 AND WarehouseID = $2 AND PickedUp IS NULL "
                                  "AND OrderDetID = 0 AND FBODetID = 0 AND %1 = $3")
                       .arg(pallet ? QStringLiteral("PalletID") : QStringLiteral("LocationID")),
                   {key(productID), key(warehouseID), key(id)});
}

// The placeholders are matched by number, not by where they stand in the text, so $4 may come
// first while the receipt key stays last in the list. As in sourceQuantity(), no match gives one
// row of nulls.
Recordset sourceQuantityOfReceipt(PgConnection &c, long productID, long warehouseID, long id,
                                  long logID)
{
    return c.query(QStringLiteral("SELECT SUM(d.Quantity) AS SOQuantity, "
                                  "SUM(d.Quantity * d.Weight) AS SOWeight FROM tblLogDetDet d "
                                  "JOIN tblLog l ON l.LogID = d.LogID WHERE l.LogID = $4 "
                                  "AND d.ProductID = $1 AND d.WarehouseID = $2 "
                                  "AND d.LocationID = $3 AND d.PickedUp IS NULL"),
                   {key(productID), key(warehouseID), key(id), key(logID)});
}

namespace {

// Turns the null that SUM gives over no rows into 0, so the three counts below never have to tell
// "no stock" from "no row".
long units(PgConnection &c, const QString &sql, const QList<Variant> &params)
{
    const Recordset r = c.query(sql, params);
    return r.eof() || r.Fields(0).isNull() ? 0 : long(r.Fields(0).toLong());
}

} // namespace

// PalletID 0 stands for stock on no pallet. The extra test makes a call with 0 return 0 instead of
// the sum of all loose units of the product.
long onPallet(PgConnection &c, long productID, long palletID)
{
    return units(c,
                 QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE PalletID = $1 "
                                "AND PalletID <> 0 AND ProductID = $2 AND OrderDetID = 0 "
                                "AND FBODetID = 0"),
                 {key(palletID), key(productID)});
}

long atLocation(PgConnection &c, long productID, long warehouseID, long locationID)
{
    return units(c,
                 QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE ProductID = $1 "
                                "AND WarehouseID = $2 AND LocationID = $3 AND OrderDetID = 0 "
                                "AND FBODetID = 0"),
                 {key(productID), key(warehouseID), key(locationID)});
}

// The reference is bound as text exactly as given, so an unknown one yields 0, the same as a known
// location without stock.
long atLocationRef(PgConnection &c, long productID, long warehouseID, const QString &ref)
{
    return units(c,
                 QStringLiteral("SELECT SUM(d.Quantity) FROM tblLogDetDet d JOIN tblLocation l "
                                "ON l.LocationID = d.LocationID WHERE d.ProductID = $1 "
                                "AND d.WarehouseID = $2 AND l.LocationRef = $3 "
                                "AND d.OrderDetID = 0 AND d.FBODetID = 0"),
                 {key(productID), key(warehouseID), Variant(ref)});
}

// LIMIT 1 without an order relies on the table holding a single row. An empty table gives an empty
// recordset.
Recordset settingsRow(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT transformPCatWarn, MaxWeightDiffOnTransform "
                                  "FROM tblFoodBank LIMIT 1"));
}

// Both values belong to the product, not to a warehouse, so the change applies wherever it is
// stocked. `ti` is stored as QtyPerPallet, and incompletePallets() multiplies the pair into its
// Full figure.
void updateTIHI(PgConnection &c, long productID, qint64 ti, qint64 hi)
{
    c.execute(QStringLiteral("UPDATE tblProduct SET QtyPerPallet = $1, HIValue = $2 "
                             "WHERE ProductID = $3"),
              {Variant(ti), Variant(hi), key(productID)});
}

// Quantity is returned beside Full but not compared with it, so the caller decides which pallets
// have room. With TI 10 and HI 5, Full is 50, and a pallet holding 30 could take 20 more. A
// missing TI or HI makes Full 0. MAX only satisfies the grouping, as every row has the same
// product.
Recordset incompletePallets(PgConnection &c, long productID, long warehouseID, long locationID,
                            const QString &userName)
{
    return c.query(QStringLiteral("SELECT d.PalletID, SUM(d.Quantity) AS Quantity, "
                                  "MAX(COALESCE(p.QtyPerPallet, 0) * COALESCE(p.HIValue, 0)) "
                                  "AS Full FROM tblLogDetDet d JOIN tblProduct p "
                                  "ON p.ProductID = d.ProductID JOIN tblPallet t "
                                  "ON t.PalletID = d.PalletID WHERE d.ProductID = $1 "
                                  "AND d.WarehouseID = $2 AND d.LocationID = $3 "
                                  "AND d.PickedUp IS NULL AND d.PalletID <> 0 "
                                  "AND t.UserName = $4 GROUP BY d.PalletID ORDER BY d.PalletID"),
                   {key(productID), key(warehouseID), key(locationID), Variant(userName)});
}

void insertPallet(PgConnection &c, const QString &userName, long palletID, long productID,
                  long categoryID, long warehouseID)
{
    // The values are matched by position to the members of NewPallet. Most are integers, so a
    // swapped pair would still compile and store the wrong keys.
    stock::NewPallet row{userName, palletID, 0, productID, categoryID, warehouseID};
    row.serverSeconds = true;
    row.barcode = QString();
    stock::insertPallet(c, row);
}

Recordset fromStock(PgConnection &c, const StockChoice &s)
{
    // The first three parameters serve both statements below, so their order must keep matching $1
    // to $3 in each.
    QList<Variant> params{key(s.warehouseID), key(s.productID), key(s.categoryID)};
    // With a chosen source, each placement row comes back on its own with its LogDetDetID. The
    // grouped statement further down has no such column, so a caller must know which branch it
    // asked for before reading it.
    if (s.useSource) {
        QString sql = QStringLiteral(
            "SELECT dd.LogDetDetID, dd.LogID, dd.ProductID, dd.ProductCatID, "
            "dd.Quantity AS Available, dd.Weight AS LDDWeight, "
            "dd.Quantity * dd.Weight AS SumWeight, dd.PalletID FROM tblLog l "
            "JOIN tblLogDet ld ON ld.LogID = l.LogID JOIN tblLogDetDet dd "
            "ON dd.LogID = ld.LogID AND dd.ProductID = ld.ProductID "
            "AND dd.ProductCatID = ld.ProductCatID WHERE l.LogType = 'Receipt' "
            "AND dd.WarehouseID = $1 AND dd.ProductID = $2 AND dd.ProductCatID = $3 "
            "AND dd.OrderDetID = 0 AND dd.FBODetID = 0 AND dd.PickedUp IS NULL "
            "AND ld.OnHold = 0 AND dd.Quantity <> 0 ");
        // Both variants use $4 for `source`, so the parameter list stays the same whichever column
        // is tested. The pallet variant also rules out 0, which would otherwise match all loose
        // stock.
        sql += s.byPallet ? QStringLiteral("AND dd.PalletID = $4 AND dd.PalletID <> 0 ")
                          : QStringLiteral("AND dd.LocationID = $4 ");
        params << key(s.source);
        // $5 is added to the text and to the list together, because PostgreSQL rejects a statement
        // whose parameter count differs from its placeholders.
        if (s.logID) {
            sql += QStringLiteral("AND dd.LogID = $5 ");
            params << key(s.logID);
        }
        // The row order decides which stock is used up first. With barcodes the expiry order
        // leads, then the received date; without them the oldest TransDate does. LogDetDetID comes
        // last in both, so equal rows keep a fixed order.
        sql += s.useBarcode ? QStringLiteral("ORDER BY ") + stockorder::expiryFirst()
                                  + QStringLiteral(", ld.ReceivedDate, dd.PalletID, dd.LogDetDetID")
                            : QStringLiteral("ORDER BY dd.TransDate, dd.LogDetDetID");
        return c.query(sql, params);
    }
    // Ranks 'Pick' locations first, 'BULK' second and everything else, null included, third. The
    // trailing comma belongs to the text, so leaving it out altogether still gives a valid ORDER
    // BY.
    const QString kind = QStringLiteral("CASE loc.LocationType WHEN 'Pick' THEN 1 "
                                        "WHEN 'BULK' THEN 2 ELSE 3 END, ");
    // LDDWeight is an average weighted by quantity: 10 units at 2 and 30 at 4 make SumWeight 140
    // and LDDWeight 3.5. Negative quantities pass the row filter, so a group can cancel out to 0;
    // HAVING removes it before the division is worked out. Columns used for sorting, such as
    // ReceivedDate and ExpireDate, must stay in the GROUP BY.
    return c.query(
        QStringLiteral(
            "SELECT l.LogID, l.LogRef, p.ProductID, p.ProductName, p.ProductRef, "
            "c.ProductCatName, ld.ProductCatID, SUM(dd.Quantity) AS Available, "
            "SUM(dd.Quantity * dd.Weight) / SUM(dd.Quantity) AS LDDWeight, "
            "SUM(dd.Quantity * dd.Weight) AS SumWeight, dd.PalletID FROM tblLocation loc "
            "JOIN tblLogDetDet dd ON dd.LocationID = loc.LocationID JOIN tblLogDet ld "
            "ON ld.ProductID = dd.ProductID AND ld.LogID = dd.LogID "
            "AND ld.ProductCatID = dd.ProductCatID JOIN tblLog l ON l.LogID = ld.LogID "
            "JOIN tblProduct p ON p.ProductID = ld.ProductID JOIN tblProductCat c "
            "ON c.ProductCatID = ld.ProductCatID WHERE l.WarehouseID = $1 "
            "AND p.ProductID = $2 AND ld.ProductCatID = $3 AND dd.OrderDetID = 0 "
            "AND dd.FBODetID = 0 AND dd.PickedUp IS NULL AND l.LogType = 'Receipt' "
            "AND dd.Quantity <> 0 GROUP BY l.LogDate, l.LogID, l.LogRef, p.ProductID, "
            "p.ProductName, p.ProductRef, c.ProductCatName, ld.ProductCatID, "
            "ld.ReceivedDate, ld.ExpireDate, loc.LocationType, dd.PalletID HAVING "
            "SUM(dd.Quantity) <> 0 ORDER BY %1%2, ld.ReceivedDate, "
            "loc.LocationType, l.LogID, dd.PalletID")
            .arg(s.usePickLocations ? kind : QString(), stockorder::expiryFirst()),
        params);
}

// Queries the database only to choose between two statements, then returns the chosen one as text.
// The pallet number is therefore written into it rather than bound.
QString palletLabelRows(PgConnection &c, long palletID)
{
    const QString from = QStringLiteral(
        " FROM tblDonor dn JOIN tblLog l ON l.DonorID = dn.DonorID JOIN tblLogDet ld "
        "ON ld.LogID = l.LogID JOIN tblLogDetDet dd ON dd.LogID = ld.LogID "
        "AND dd.ProductID = ld.ProductID AND dd.ProductCatID = ld.ProductCatID "
        "JOIN tblWarehouse w ON w.WarehouseID = dd.WarehouseID JOIN tblProduct p "
        "ON p.ProductID = dd.ProductID WHERE dd.PalletID = %1")
                             .arg(sql::number(palletID));
    // DISTINCT folds several placements of the same receipt line into one row, so splitting stock
    // on a pallet does not by itself count as several receipts.
    const QString one = QStringLiteral(
                            "SELECT DISTINCT dd.WarehouseID, w.WarehouseRef, dd.PalletID, "
                            "dd.ProductID, p.ProductName, p.ProductRef, dn.DonorRef, "
                            "dn.DonorName, l.LogRef, p.QtyPerPallet, p.HIValue, "
                            "ld.ReceivedDate, ld.ExpireDate")
                        + from;
    // A pallet with no rows also takes this path and gets a statement that returns nothing.
    if (c.query(QStringLiteral("SELECT count(*) FROM (") + one + QStringLiteral(") x"))
            .Fields(0)
            .toLong()
        <= 1)
        return one;
    // Has the same column names in the same order as the single form, so a label can read either.
    // The earliest received and expiry dates stand for the whole group. Grouping is by product: a
    // pallet of two products gives two rows, both marked 'MULTIPLE'.
    return QStringLiteral("SELECT dd.WarehouseID, w.WarehouseRef, dd.PalletID, dd.ProductID, "
                          "p.ProductName, p.ProductRef, '' AS DonorRef, "
                          "'MULTIPLE' AS DonorName, 'MULTIPLE' AS LogRef, p.QtyPerPallet, "
                          "p.HIValue, MIN(ld.ReceivedDate) AS ReceivedDate, "
                          "MIN(ld.ExpireDate) AS ExpireDate")
        + from
        + QStringLiteral(" GROUP BY dd.WarehouseID, w.WarehouseRef, dd.PalletID, dd.ProductID, "
                         "p.ProductName, p.ProductRef, p.QtyPerPallet, p.HIValue");
}

// Number 0 finds nothing even if such a row exists, in line with 0 meaning no pallet.
Recordset pallet(PgConnection &c, long palletID)
{
    return c.query(QStringLiteral("SELECT PalletID, Printed FROM tblPallet WHERE PalletID = $1 "
                                  "AND PalletID <> 0"),
                   {key(palletID)});
}

} // namespace quiv::desk::products::transform::queries
