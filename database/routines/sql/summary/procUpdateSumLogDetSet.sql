-- procUpdateSumLogDetSet: recomputes the stored sums of the receipt lines of many (receipt,
-- product) pairs at once, the total pounds of their receipts (procUpdateSumLogDetLines), and the
-- availability of their products, with a fixed number of statements whatever the number of
-- pairs. The pairs come as two arrays read side by side; a pair with a 0 or NULL key is passed
-- over.
-- Call: SELECT procUpdateSumLogDetSet(receipts, products [, refresh availability])
-- Returns the number of receipt lines recomputed. A caller that refreshes the availability of
-- the same products itself later in its transaction passes false and saves a second refresh.
--
-- Only the lines of the pairs are locked and rewritten, never the rest of their receipts. Locks
-- follow the one order of every stock writer: the stock lock of each (warehouse, product), then
-- the receipt headers whose total can change, then the receipt lines, each in key order; the
-- availability rows come under the stock locks already held.
CREATE OR REPLACE FUNCTION procUpdateSumLogDetSet(
    p_LogIDs integer[],
    p_ProductIDs integer[],
    p_Available boolean DEFAULT true)
RETURNS integer
LANGUAGE plpgsql
VOLATILE
SET search_path FROM CURRENT
SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
    v_warehouses integer[];
    v_products integer[];
    v_count integer;
BEGIN
    v_count := procUpdateSumLogDetLines(p_LogIDs, p_ProductIDs, 0);
    IF p_Available IS NOT DISTINCT FROM false THEN
        RETURN v_count;
    END IF;

    SELECT array_agg(l.WarehouseID), array_agg(u.p)
      INTO v_warehouses, v_products
      FROM unnest(p_LogIDs, p_ProductIDs) AS u(l, p)
      JOIN tblLog l ON l.LogID = u.l
     WHERE u.l <> 0 AND u.p <> 0;
    IF v_products IS NOT NULL THEN
        PERFORM procUpdateAvailableSet(v_warehouses, v_products, 1);
    END IF;
    RETURN v_count;
END;
$$;
