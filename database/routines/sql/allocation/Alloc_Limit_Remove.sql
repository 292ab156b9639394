-- Alloc_Limit_Remove: gives back what one order line holds of its agency's quantity limits.
-- Every usage row of the line in a quantity-limit batch of the order's warehouse whose window
-- holds the pickup day is deleted and its quantity returned to the open limit rows of its batch,
-- agency and product. When the line has none there, its usage rows in other quantity-limit
-- batches (the order moved to another day or warehouse) become open limit rows again.
-- Call: CALL Alloc_Limit_Remove(order line)
CREATE OR REPLACE PROCEDURE Alloc_Limit_Remove(
    p_OrderDetID integer)
LANGUAGE plpgsql
SET search_path FROM CURRENT
AS $$
DECLARE
    v_warehouse integer := 0;
    v_day date;
    v_found bigint;
BEGIN
    IF p_OrderDetID IS NULL OR p_OrderDetID = 0 THEN
        RETURN;
    END IF;

    SELECT o.WarehouseID, o.PickUpDate::date
      INTO v_warehouse, v_day
      FROM tblOrderDet od
      JOIN tblOrder o ON o.OrderID = od.OrderID
     WHERE od.OrderDetID = p_OrderDetID;

    -- Taking the rows with DELETE ... RETURNING gives each quantity back exactly once.
    WITH gone AS (
        DELETE FROM tblAllocBatchDet d
         USING tblAllocBatch b
         WHERE b.BatchID = d.BatchID AND d.OrderDetID = p_OrderDetID
           AND b.LimitMethod = 'QtyLimit' AND b.WarehouseID = v_warehouse
           AND b.EffDate::date <= v_day AND v_day <= b.ExpDate::date
        RETURNING d.BatchID, d.AgencyID, d.ProductID, d.QtyAccepted),
    back AS (
        SELECT BatchID, AgencyID, ProductID, SUM(QtyAccepted) AS Qty
          FROM gone GROUP BY BatchID, AgencyID, ProductID),
    given AS (
        UPDATE tblAllocBatchDet t
           SET GroupLimit = t.GroupLimit + back.Qty
          FROM back
         WHERE t.BatchID = back.BatchID AND t.AgencyID = back.AgencyID
           AND t.ProductID = back.ProductID
           AND t.QtyAccepted = 0 AND t.QtyLimit = 0 AND t.IsComplete = 0
        RETURNING 1)
    SELECT COUNT(*) INTO v_found FROM gone;

    IF v_found = 0 THEN
        UPDATE tblAllocBatchDet d
           SET GroupLimit = d.QtyLimit,
               QtyLimit = 0,
               QtyAccepted = 0,
               IsComplete = 0,
               OrderDetID = 0,
               OrderID = 0
          FROM tblAllocBatch b
         WHERE b.BatchID = d.BatchID AND d.OrderDetID = p_OrderDetID
           AND b.LimitMethod = 'QtyLimit';
    END IF;
END;
$$;
