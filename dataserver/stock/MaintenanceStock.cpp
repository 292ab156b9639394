#include "dataserver/stock/MaintenanceStock.h"

#include "dataserver/SqlLiteral.h"

#include "dataserver/PgConnection.h"

namespace quiv {

namespace {

const QString kNumberPallets = QStringLiteral(R"(
WITH grp AS (
  SELECT d.ProductID, d.WarehouseID, d.LocationID,
         CASE WHEN d.OrderDetID <> 0 THEN 1 ELSE 0 END AS Committed,
         row_number() OVER (ORDER BY d.ProductID, d.WarehouseID, d.LocationID,
                                     CASE WHEN d.OrderDetID <> 0 THEN 1 ELSE 0 END) AS n
  FROM tblLogDetDet d INNER JOIN tblLog ON tblLog.LogID = d.LogID
  WHERE d.PalletID = 0 AND tblLog.LogType <> 'PreReceipt'
  GROUP BY d.ProductID, d.WarehouseID, d.LocationID,
           CASE WHEN d.OrderDetID <> 0 THEN 1 ELSE 0 END),
counter AS (SELECT PalletID AS base FROM tblFoodBank ORDER BY FoodBankID LIMIT 1),
candidate AS (
  SELECT generate_series(c.base + 1,
                         c.base + (SELECT count(*) FROM grp)
                           + (SELECT count(DISTINCT u.PalletID) FROM tblLogDetDet u
                              WHERE u.PalletID > c.base)) AS PalletID
  FROM counter c),
free AS (
  SELECT s.PalletID, row_number() OVER (ORDER BY s.PalletID) AS n
  FROM candidate s
  WHERE NOT EXISTS (SELECT 1 FROM tblLogDetDet u WHERE u.PalletID = s.PalletID)),
numbered AS (
  UPDATE tblLogDetDet d SET PalletID = f.PalletID
  FROM grp g INNER JOIN free f ON f.n = g.n, tblLog l
  WHERE l.LogID = d.LogID AND d.PalletID = 0 AND l.LogType <> 'PreReceipt'
    AND d.ProductID IS NOT DISTINCT FROM g.ProductID
    AND d.WarehouseID IS NOT DISTINCT FROM g.WarehouseID
    AND d.LocationID IS NOT DISTINCT FROM g.LocationID
    AND CASE WHEN d.OrderDetID <> 0 THEN 1 ELSE 0 END = g.Committed
  RETURNING f.PalletID)
UPDATE tblFoodBank SET PalletID = GREATEST(PalletID, (SELECT max(PalletID) FROM numbered))
)");

const QString kCopyNetworkCategories = QStringLiteral(R"(
UPDATE tblLogDet ld
   SET A2HProdCatID = p.A2HProdCatID
  FROM tblProduct p
 WHERE p.ProductID = ld.ProductID
   AND p.A2HProdCatID IS NOT NULL
   AND ld.A2HProdCatID IS DISTINCT FROM p.A2HProdCatID)");

// The stock locks of every (warehouse, product) of the lines of the headers whose keys are $1,
// by warehouse then product, taken by `lock` (the exclusive or the shared advisory lock); made at
// the first call, as a statement list of another file may ask for them as it starts. Table,
// column and function names only.
QString stockLocksOf(const QString &headers, const QString &lines, const QString &key,
                     const QString &lock)
{
    return sql::compose(QStringLiteral(R"(
SELECT count(%4(s.k))
  FROM (SELECT DISTINCT h.WarehouseID, d.ProductID, Get_StockLockKey(h.WarehouseID, d.ProductID) AS k
          FROM %1 h JOIN %2 d ON d.%3 = h.%3
         WHERE h.%3 = ANY ($1::integer[]) AND h.WarehouseID <> 0 AND d.ProductID <> 0
         ORDER BY h.WarehouseID, d.ProductID) s)"),
                        {headers, lines, key, lock});
}

} // namespace

void MaintenanceStock::numberLoosePallets(PgConnection &c) { c.execute(kNumberPallets); }

void MaintenanceStock::copyNetworkCategories(PgConnection &c) { c.execute(kCopyNetworkCategories); }

Recordset MaintenanceStock::purgeReceipts(PgConnection &c, const Variant &keys,
                                          const Variant &cutOff)
{
    return c.query(purgeReceiptsStatement(), {keys, cutOff});
}

const QString &MaintenanceStock::purgeReceiptsStatement()
{
    // Made at the first call: a statement list of another file may ask for it as it starts.
    static const QString statement = QStringLiteral(R"(
WITH t AS (SELECT l.LogID FROM tblLog l
            WHERE l.LogID = ANY ($1::integer[]) AND l.LogDate <= $2::timestamp
              AND NOT EXISTS (SELECT 1 FROM tblLogDetDet s
                               WHERE s.LogID = l.LogID
                                 AND (s.OrderDetID = 0
                                      OR EXISTS (SELECT 1 FROM tblOrderDet d
                                                  WHERE d.OrderDetID = s.OrderDetID)))
              FOR UPDATE),
     placements AS (DELETE FROM tblLogDetDet WHERE LogID IN (SELECT LogID FROM t)),
     lines AS (DELETE FROM tblLogDet WHERE LogID IN (SELECT LogID FROM t)),
     fees AS (DELETE FROM tblLogSFee WHERE LogID IN (SELECT LogID FROM t)),
     markups AS (DELETE FROM tblLogMarkup WHERE LogID IN (SELECT LogID FROM t)),
     journal AS (DELETE FROM tblLogAdjust WHERE LogID IN (SELECT LogID FROM t)),
     counts AS (DELETE FROM tblLogPhyInv WHERE LogID IN (SELECT LogID FROM t)),
     transfers AS (DELETE FROM tblLogTransferDet WHERE LogID IN (SELECT LogID FROM t))
DELETE FROM tblLog WHERE LogID IN (SELECT LogID FROM t) RETURNING LogID)");
    return statement;
}

const QString &MaintenanceStock::orderStockLocks()
{
    // Shared: the order runs read the stock of their own lines and stamp their own placement
    // rows only, so their slices hold it together, and a clerk's write of it waits for them.
    static const QString statement =
        stockLocksOf(QStringLiteral("tblOrder"), QStringLiteral("tblOrderDet"),
                     QStringLiteral("OrderID"), QStringLiteral("pg_advisory_xact_lock_shared"));
    return statement;
}

const QString &MaintenanceStock::receiptStockLocks()
{
    static const QString statement =
        stockLocksOf(QStringLiteral("tblLog"), QStringLiteral("tblLogDet"), QStringLiteral("LogID"),
                     QStringLiteral("pg_advisory_xact_lock"));
    return statement;
}

} // namespace quiv
