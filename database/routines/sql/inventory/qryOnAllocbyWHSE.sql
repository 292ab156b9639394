-- qryOnAllocbyWHSE: quantity held back by allocation batches per product and warehouse: the
-- limit of an incomplete batch line, else the accepted quantity while it has gone to neither
-- an order line nor a transfer, or its transfer is still open.
CREATE OR REPLACE VIEW qryOnAllocbyWHSE AS
SELECT bd.ProductID, b.WarehouseID,
       SUM(CASE WHEN bd.IsComplete = 0 THEN bd.QtyLimit
                WHEN bd.OrderDetID = 0 AND bd.TransferID = 0 THEN bd.QtyAccepted
                WHEN t.TransferID IS NOT NULL AND t.Closed = 0 THEN bd.QtyAccepted
                ELSE 0 END) AS OnAlloc
  FROM tblAllocBatchDet bd
  JOIN tblAllocBatch b ON b.BatchID = bd.BatchID
  LEFT JOIN tblLogTransfer t ON t.TransferID = bd.TransferID
 GROUP BY bd.ProductID, b.WarehouseID;
