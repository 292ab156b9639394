-- Get_Alloc_Limit: how much of a product the agency may still order for a pickup date under the
-- quantity-limit allocation batches of a warehouse, with what the given order line already
-- holds added back (so editing a saved line may reuse its own charge); -1 when no limit applies.
-- Windows are compared by day: a row holds the pickup day from its first to its last day.
-- Call: SELECT Get_Alloc_Limit(product, agency, warehouse, pickup date, order line or 0)
CREATE OR REPLACE FUNCTION Get_Alloc_Limit(
    p_ProdID integer,
    p_AgyID integer,
    p_WHID integer,
    p_PUDate timestamp,
    p_OrderDetID integer)
RETURNS integer
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
-- Planned once per session: its statements look up one key, which a generic plan serves well.
SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
    v_day date := p_PUDate::date;
    v_rows bigint;
    v_limit bigint;
    v_held bigint := 0;
BEGIN
    SELECT COUNT(*), COALESCE(SUM(d.GroupLimit), 0)
      INTO v_rows, v_limit
      FROM tblAllocBatchDet d
      JOIN tblAllocBatch b ON b.BatchID = d.BatchID
     WHERE d.ProductID = p_ProdID AND d.AgencyID = p_AgyID
       AND d.OrderDetID = 0 AND d.TransferID = 0 AND d.IsComplete = 0
       AND d.EffDate::date <= v_day AND v_day <= d.ExpDate::date
       AND b.LimitMethod = 'QtyLimit' AND b.WarehouseID = p_WHID;
    IF v_rows = 0 THEN
        RETURN -1;
    END IF;

    IF p_OrderDetID IS NOT NULL AND p_OrderDetID <> 0 THEN
        SELECT COALESCE(SUM(d.QtyAccepted), 0)
          INTO v_held
          FROM tblAllocBatchDet d
          JOIN tblAllocBatch b ON b.BatchID = d.BatchID
         WHERE d.ProductID = p_ProdID AND d.AgencyID = p_AgyID AND d.OrderDetID = p_OrderDetID
           AND d.EffDate::date <= v_day AND v_day <= d.ExpDate::date
           AND b.WarehouseID = p_WHID;
    END IF;
    RETURN v_limit + v_held;
END;
$$;
