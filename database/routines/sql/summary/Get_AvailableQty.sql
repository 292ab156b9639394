-- Get_AvailableQty: what is still free to order of a product in a warehouse: the available
-- stock of its receipt lines less the open order quantity not yet committed (negative when
-- open orders exceed it); a food box answers from the availability summary.
-- Call: SELECT Get_AvailableQty(product, warehouse) AS GetAvailableQty
CREATE OR REPLACE FUNCTION Get_AvailableQty(
    p_ProductID integer,
    p_WarehouseID integer)
RETURNS integer
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
AS $$
DECLARE
    v_lines bigint;
    v_available bigint;
    v_onorder bigint;
BEGIN
    IF EXISTS (SELECT 1
                 FROM tblProduct p
                 JOIN tblProductCat c ON c.ProductCatID = p.ProductCatID
                WHERE p.ProductID = p_ProductID AND c.ProductCatName = 'Food Box') THEN
        RETURN COALESCE((SELECT QtyAvailable FROM tblProductXWH2
                          WHERE ProductID = p_ProductID AND WarehouseID = p_WarehouseID), 0);
    END IF;

    SELECT COUNT(*), COALESCE(SUM(ld.SumAvailable), 0)
      INTO v_lines, v_available
      FROM tblLogDet ld
      JOIN tblLog l ON l.LogID = ld.LogID
     WHERE ld.ProductID = p_ProductID AND l.WarehouseID = p_WarehouseID;

    IF v_lines = 0 THEN
        RETURN 0;
    END IF;

    -- The view has a row per category; the open quantity is taken off once, in total.
    SELECT COALESCE(SUM(OnOrderNC), 0)
      INTO v_onorder
      FROM qryOnOrderNCbyWHSE
     WHERE ProductID = p_ProductID AND WarehouseID = p_WarehouseID;

    RETURN v_available - v_onorder;
END;
$$;
