-- qryOnAllocbyProduct: quantity and weight held back by allocation batches per product.
CREATE OR REPLACE VIEW qryOnAllocbyProduct AS
SELECT bd.ProductID,
       SUM(CASE WHEN bd.IsComplete = 0 THEN bd.QtyLimit
                WHEN bd.OrderDetID = 0 AND bd.TransferID = 0 THEN bd.QtyAccepted
                WHEN t.TransferID IS NOT NULL AND t.Closed = 0 THEN bd.QtyAccepted
                ELSE 0 END) AS OnAlloc,
       SUM((CASE WHEN bd.IsComplete = 0 THEN bd.QtyLimit
                WHEN bd.OrderDetID = 0 AND bd.TransferID = 0 THEN bd.QtyAccepted
                WHEN t.TransferID IS NOT NULL AND t.Closed = 0 THEN bd.QtyAccepted
                ELSE 0 END) * p.UnitWeight) AS OnAllocWeight
  FROM tblAllocBatchDet bd
  JOIN tblAllocBatch b ON b.BatchID = bd.BatchID
  JOIN tblProduct p ON p.ProductID = bd.ProductID
  LEFT JOIN tblLogTransfer t ON t.TransferID = bd.TransferID
 GROUP BY bd.ProductID;
