/*
 * Writes stock, pallet-tag and case-entry changes as single parameterised SQL statements on one
 * borrowed connection, which is the only state the methods share. No method here begins or commits
 * a transaction, so the caller's transaction decides what lasts and how long the locks are held.
 * For food boxes the path runs from foodBoxStock, which gives the pairs to lock, through
 * lockStockOf to palletiseFoodBoxes, which reads the groups again under those locks. A lost race
 * shows as a false result, or as an exception when pallets were already being written.
 */
#include "dataserver/stock/InventoryStock.h"

#include "dataserver/SqlLiteral.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/stock/StockSql.h"

#include <QStringList>

#include <algorithm>

namespace quiv {

namespace {

Variant key(long value) { return Variant(qint64(value)); }

// Builds a PostgreSQL array literal so that a whole list travels as one parameter: 4, 7, 9 becomes
// {4,7,9}. An empty list becomes {}, which the server reads as an array without elements.
QString ids(const QList<long> &keys)
{
    QStringList out;
    for (long k : keys)
        out << QString::number(k);
    return QLatin1Char('{') + out.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A tag row is free while it names no product and no stock carries its number.
const QString kFreeTag = QStringLiteral(
    "p.ProductID = 0 AND NOT EXISTS (SELECT 1 FROM tblLogDetDet d WHERE d.PalletID = p.PalletID)");

// Food-box stock still without a pallet on orders not yet shipped, in every warehouse.
const QString kFoodBoxGroups = QStringLiteral(
    "FROM tblLogDetDet d INNER JOIN tblFBODet fd ON fd.FBODetID = d.FBODetID INNER JOIN tblFBO f "
    "ON f.FBOID = fd.FBOID WHERE d.FBODetID <> 0 AND d.PalletID = 0 AND "
    "COALESCE(f.OrderQuantity, 0) - COALESCE(fd.ShippedQuantity, 0) > 0");

} // namespace

// The list is taken by value because it is sorted in place. Pairs sort by warehouse and then
// product, so two runs that touch the same stock take their locks in the same order and cannot
// deadlock on each other. Sorting must come first, since std::unique drops only neighbouring
// duplicates: (2,5), (1,9), (2,5) ends as (1,9), (2,5).
void InventoryStock::lockStockOf(QList<std::pair<long, long>> warehouseProducts)
{
    std::sort(warehouseProducts.begin(), warehouseProducts.end());
    warehouseProducts.erase(std::unique(warehouseProducts.begin(), warehouseProducts.end()),
                            warehouseProducts.end());
    for (const auto &[warehouseID, productID] : warehouseProducts)
        m_c.execute(stock::lockStock(warehouseID, productID));
}

void InventoryStock::lockPallet(long palletID)
{
    m_c.execute(stock::lockName(QStringLiteral("pallet:%1").arg(palletID)));
}

bool InventoryStock::takeFreeTag(long palletID, long warehouseID, long logID, long productID,
                                 long quantity)
{
    // Test and claim are one UPDATE, so no other statement can slip between finding the tag free
    // and filling it. Zero changed rows means that the tag is missing, belongs to another
    // warehouse or is already in use; the caller cannot tell which.
    return m_c.execute(QStringLiteral("UPDATE tblPallet p SET LogID = $3, ProductID = $4, "
                                      "OriginalQty = $5 WHERE p.PalletID = $1 AND p.WarehouseID = "
                                      "$2 AND ")
                           + kFreeTag,
                       {key(palletID), key(warehouseID), key(logID), key(productID), key(quantity)})
           > 0;
}

// Uses the same row condition as palletiseFoodBoxes, so the pairs locked and the groups placed
// follow one definition. DISTINCT folds several food-box lines of one product into a single pair.
QList<std::pair<long, long>> InventoryStock::foodBoxStock()
{
    QList<std::pair<long, long>> out;
    for (Recordset r = m_c.query(QStringLiteral("SELECT DISTINCT d.WarehouseID, d.ProductID ")
                                 + kFoodBoxGroups + QStringLiteral(" ORDER BY 1, 2"));
         !r.eof(); r.MoveNext())
        out.append({long(r.Fields(0).toLong()), long(r.Fields(1).toLong())});
    return out;
}

// Works in three steps: read the groups, insert one tag row for each, then point the stock rows at
// the new pallets. The five lists run in parallel, so index i describes the same group in each of
// them.
int InventoryStock::palletiseFoodBoxes(const QString &userName,
                                       const std::function<long()> &newPallet)
{
    QList<long> warehouses, products, lines, categories, pallets;
    // The category is not part of the group key, so MIN picks one for the tag: rows with
    // categories 3 and 5 give a tag with 3.
    for (Recordset r = m_c.query(QStringLiteral("SELECT d.WarehouseID, d.ProductID, d.FBODetID, "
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
    // Numbers are drawn only once the groups are known, so a run without stock uses none. Each
    // call must give a different number, because the check at the end counts distinct pallets.
    for (qsizetype i = 0; i < products.size(); ++i)
        pallets << newPallet();

    const QList<Variant> params{userName,   ids(warehouses), ids(products),
                                ids(lines), ids(categories), ids(pallets)};
    // Unnest with several arrays pairs them by position, giving one row per group. Both statements
    // below share this text and the parameter list, so the numbers $2 to $6 must keep matching the
    // order in params.
    const QString groups = QStringLiteral(
        "unnest($2::integer[], $3::integer[], $4::integer[], $5::integer[], $6::integer[]) AS "
        "g(wh, prod, line, cat, pal)");
    m_c.execute(
        QStringLiteral("INSERT INTO tblPallet (UserName, PalletID, DateCreated, LogID, "
                       "ProductID, ProductCatID, PalletIDBC, WarehouseID, OriginalQty, "
                       "Printed) SELECT $1, g.pal, LOCALTIMESTAMP(3), 0, g.prod, g.cat, '', "
                       "g.wh, 0, 1 FROM ")
            + groups,
        params);
    // The condition PalletID = 0 is repeated so that stock which got a pallet in the meantime is
    // not moved again. $1 is selected only because the shared list still passes the user name, and
    // PostgreSQL cannot derive a type for a parameter the statement never mentions.
    const Recordset done = m_c.query(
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

void InventoryStock::moveToLocation(long palletID, long locationID)
{
    // Pallet 0 marks stock without a pallet; without the second condition a call with 0 would move
    // all of that stock at once.
    m_c.execute(QStringLiteral("UPDATE tblLogDetDet SET LocationID = $2 WHERE PalletID = $1 AND "
                               "$1 <> 0"),
                {key(palletID), key(locationID)});
}

// Unlike takeFreeTag this does not ask whether the tag is free: it overwrites what the row held,
// and reports nothing if no such row exists.
void InventoryStock::fillTagRow(long palletID, long logID, long productID, long quantity)
{
    m_c.execute(QStringLiteral("UPDATE tblPallet SET LogID = $2, ProductID = $3, OriginalQty = $4 "
                               "WHERE PalletID = $1 AND $1 <> 0"),
                {key(palletID), key(logID), key(productID), key(quantity)});
}

qint64 InventoryStock::setPrinted(long warehouseID)
{
    // Tags already printed are left out, so the result counts just the ones that changed.
    return m_c.execute(QStringLiteral("UPDATE tblPallet SET Printed = 1 WHERE WarehouseID = $1 AND "
                                      "Printed = 0"),
                       {key(warehouseID)});
}

void InventoryStock::insertCase(const QString &scanFrom, long warehouseID, long productID,
                                long quantity, double caseWeight, const QString &userName,
                                const QString &logRef)
{
    // The receipt is kept only as the text in LogRef; LogID stays 0. LOCALTIMESTAMP is the start
    // of the transaction, so entries added in one transaction carry the same time, here in whole
    // seconds.
    m_c.execute(QStringLiteral("INSERT INTO tblMPCase (ScanFrom, WarehouseID, OrderDetID, LogID, "
                               "ProductID, ProductCatID, Quantity, CaseWeight, DateRecordAdded, "
                               "UserName, LogRef) VALUES ($1, $2, 0, 0, $3, 0, $4, $5, "
                               "LOCALTIMESTAMP(0), $6, $7)"),
                {scanFrom, key(warehouseID), key(productID), key(quantity), Variant(caseWeight),
                 userName, logRef});
}

qint64 InventoryStock::deleteCases(const QString &scanFrom, long warehouseID,
                                   const QList<long> &caseIDs)
{
    // Keys that belong to another window or warehouse are passed over and missing from the count.
    // An empty list deletes nothing.
    return m_c.execute(QStringLiteral("DELETE FROM tblMPCase WHERE ScanFrom = $1 AND WarehouseID = "
                                      "$2 AND MPCaseID = ANY($3::integer[])"),
                       {scanFrom, key(warehouseID), ids(caseIDs)});
}

bool InventoryStock::updateCase(const QString &scanFrom, long caseID, const QString &column,
                                const Variant &value)
{
    // A column name cannot be a bound parameter, so it goes into the SQL text, and only from this
    // list. Any other name, including one in different case, returns false before a statement
    // runs, the same answer as for a missing entry.
    static const QStringList editable{QStringLiteral("LogRef"), QStringLiteral("Quantity"),
                                      QStringLiteral("CaseWeight")};
    const qsizetype i = editable.indexOf(column, 0);
    if (i < 0)
        return false;
    return m_c.execute(sql::compose(QStringLiteral("UPDATE tblMPCase SET %1 = $2 WHERE "
                                                   "MPCaseID = $1 AND ScanFrom = $3"),
                                    {editable.at(i)}),
                       {key(caseID), value, scanFrom})
           > 0;
}

} // namespace quiv
