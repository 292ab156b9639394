-- procConfirmOrderLogDets: the stock side of an order's pickup, with a fixed number of
-- statements whatever the number of its lines. The receipt lines that gave the order stock get
-- their sums and, in the same pass, the order's pickup date as their last ship date
-- (procUpdateSumLogDetLines), their receipts their total pounds; the availability of those
-- products and of the order's is refreshed as an order changes it; every product of the order
-- gets the pickup date as its last shipment. A credit memo's lines hold no stock: its products
-- are stamped only.
-- Call: SELECT procConfirmOrderLogDets(order)
-- Returns the number of receipt lines recomputed; 0 for an unknown order.
--
-- The locks of procLockOrderStock come first; a caller that changes the order's placements
-- before this call takes them itself before those changes.
CREATE OR REPLACE FUNCTION procConfirmOrderLogDets(p_OrderID integer)
RETURNS integer
LANGUAGE plpgsql
VOLATILE
SET search_path FROM CURRENT
SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
    v_memo boolean;
    v_logs integer[];
    v_products integer[];
    v_warehouses integer[];
    v_count integer;
BEGIN
    SELECT COALESCE(o.OrderType = 'CreditMemo', false) INTO v_memo
      FROM tblOrder o WHERE o.OrderID = p_OrderID;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    IF NOT v_memo THEN
        PERFORM procLockOrderStock(p_OrderID);
    END IF;

    SELECT array_agg(g.LogID), array_agg(g.ProductID)
      INTO v_logs, v_products
      FROM (SELECT DISTINCT d.LogID, d.ProductID
              FROM tblOrderDet od
              JOIN tblLogDetDet d ON d.OrderDetID = od.OrderDetID
             WHERE od.OrderID = p_OrderID AND od.OrderDetID <> 0) g;
    v_count := procUpdateSumLogDetLines(v_logs, v_products, p_OrderID);

    SELECT array_agg(x.w), array_agg(x.p)
      INTO v_warehouses, v_products
      FROM (SELECT l.WarehouseID, d.ProductID
              FROM tblOrderDet od
              JOIN tblLogDetDet d ON d.OrderDetID = od.OrderDetID
              JOIN tblLog l ON l.LogID = d.LogID
             WHERE od.OrderID = p_OrderID AND od.OrderDetID <> 0
            UNION
            SELECT o.WarehouseID, od.ProductID
              FROM tblOrder o
              JOIN tblOrderDet od ON od.OrderID = o.OrderID
             WHERE o.OrderID = p_OrderID AND NOT v_memo) x (w, p);
    IF v_products IS NOT NULL THEN
        PERFORM procUpdateAvailableSet(v_warehouses, v_products,
                                       CASE WHEN v_memo THEN 1 ELSE 2 END);
    END IF;

    -- The latest shipment: an order picked up before the last one leaves the later date.
    UPDATE tblProduct p
       SET LastShipped = GREATEST(p.LastShipped, o.PickUpDate::date)
      FROM tblOrder o
     WHERE o.OrderID = p_OrderID
       AND EXISTS (SELECT 1 FROM tblOrderDet od
                    WHERE od.OrderID = p_OrderID AND od.ProductID = p.ProductID);
    RETURN v_count;
END;
$$;
