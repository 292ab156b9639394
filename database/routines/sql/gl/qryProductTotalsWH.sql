-- qryProductTotalsWH: stock figures per product and warehouse.
CREATE OR REPLACE VIEW qryProductTotalsWH AS
SELECT qryUnionInventory.ProductID, qryUnionInventory.WarehouseID,
       SUM(qryUnionInventory."On Hand") AS OnHand,
       SUM(qryUnionInventory."On Hold") AS OnHold,
       SUM(qryUnionInventory.Committed) AS OnCommit,
       SUM(qryUnionInventory.OnAlloc) AS OnAlloc,
       SUM(qryUnionInventory.OnOrderNC) AS OnOrderNC,
       SUM(qryUnionInventory."On Hand" - qryUnionInventory."On Hold"
           - qryUnionInventory.Committed - qryUnionInventory.OnAlloc
           - qryUnionInventory.OnOrderNC) AS Available
  FROM (SELECT i.ProductID, i.WarehouseID, i."On Hand", i."On Hold", i.Committed,
               0 AS OnAlloc, 0 AS OnOrderNC, 1 AS tbl
          FROM qryInvByWHSE2 i
        UNION ALL
        SELECT n.ProductID, n.WarehouseID, 0, 0, 0, 0, n.OnOrderNC, 2
          FROM qryOnOrderNCbyWHSE n
        UNION ALL
        SELECT a.ProductID, a.WarehouseID, 0, 0, 0, a.OnAlloc, 0, 3
          FROM qryOnAllocbyWHSE a) qryUnionInventory
 GROUP BY qryUnionInventory.ProductID, qryUnionInventory.WarehouseID;
