-- procLockOrderStock: the locks that come before a write of an order's stock as a whole (its
-- pickup), in the one order of every stock writer: the stock lock of every product of the
-- order's lines, in the order's warehouse and in that of each receipt that gave them stock,
-- then those receipts, then their lines of those products, each kind in key order. The
-- placement rows the caller changes next come last.
-- Call: SELECT procLockOrderStock(order)   -- inside the caller's transaction
-- Returns the number of receipt lines locked.
CREATE OR REPLACE FUNCTION procLockOrderStock(p_OrderID integer)
RETURNS integer
LANGUAGE plpgsql
VOLATILE
SET search_path FROM CURRENT
SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
    v_count integer;
BEGIN
    -- Once per transaction and order: a confirmation locks up front and then ships through
    -- procConfirmOrderLogDets, which asks again. The mark goes with a rolled-back savepoint as
    -- its locks do.
    IF current_setting('quiv.order_stock_locked', true) = p_OrderID::text THEN
        RETURN 0;
    END IF;
    PERFORM pg_advisory_xact_lock(Get_StockLockKey(s.w, s.p))
       FROM (SELECT o.WarehouseID, od.ProductID
               FROM tblOrder o
               JOIN tblOrderDet od ON od.OrderID = o.OrderID
              WHERE o.OrderID = p_OrderID
             UNION
             SELECT l.WarehouseID, d.ProductID
               FROM tblOrderDet od
               JOIN tblLogDetDet d ON d.OrderDetID = od.OrderDetID
               JOIN tblLog l ON l.LogID = d.LogID
              WHERE od.OrderID = p_OrderID AND od.OrderDetID <> 0) s (w, p)
      WHERE s.w <> 0 AND s.p <> 0
      ORDER BY s.w, s.p;

    PERFORM 1 FROM tblLog l
      WHERE l.LogID IN (SELECT d.LogID
                          FROM tblOrderDet od
                          JOIN tblLogDetDet d ON d.OrderDetID = od.OrderDetID
                         WHERE od.OrderID = p_OrderID AND od.OrderDetID <> 0)
      ORDER BY l.LogID
        FOR NO KEY UPDATE;

    PERFORM 1 FROM tblLogDet ld
      WHERE (ld.LogID, ld.ProductID) IN
            (SELECT d.LogID, d.ProductID
               FROM tblOrderDet od
               JOIN tblLogDetDet d ON d.OrderDetID = od.OrderDetID
              WHERE od.OrderID = p_OrderID AND od.OrderDetID <> 0)
      ORDER BY ld.LogID, ld.ProductID, ld.ProductCatID
        FOR NO KEY UPDATE;
    GET DIAGNOSTICS v_count = ROW_COUNT;
    PERFORM set_config('quiv.order_stock_locked', p_OrderID::text, true);
    RETURN v_count;
END;
$$;
