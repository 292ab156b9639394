-- procUpdateAvailable: recomputes the availability summary (tblProductXWH2) of one product in
-- one warehouse, limited to the figures that the kind of change can move.
-- Call: SELECT procUpdateAvailable(warehouse, product, action)
--   action 0 all, 1 receipt, 2 order, 3 allocation, 4 food boxes.
-- Returns the product key, or 0 when the arguments are refused (0 or NULL keys, unknown action).
-- A failing statement raises, so the caller's transaction fails as a whole.
-- The work is procUpdateAvailableSet's, for a set of one pair.
CREATE OR REPLACE FUNCTION procUpdateAvailable(
    p_WarehouseID integer DEFAULT 0,
    p_ProductID integer DEFAULT 0,
    p_Action integer DEFAULT 0)
RETURNS integer
LANGUAGE plpgsql
VOLATILE
SET search_path FROM CURRENT
AS $$
BEGIN
    IF p_WarehouseID IS NULL OR p_WarehouseID = 0 OR p_ProductID IS NULL OR p_ProductID = 0
       OR p_Action IS NULL OR p_Action NOT IN (0, 1, 2, 3, 4) THEN
        RETURN 0;
    END IF;
    PERFORM procUpdateAvailableSet(ARRAY[p_WarehouseID], ARRAY[p_ProductID], p_Action);
    RETURN p_ProductID;
END;
$$;
