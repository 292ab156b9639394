-- Get_VAP: the value-added-product amount of the receipt line whose stock of the product an
-- order from the warehouse would take first (any category or receipt); 0 when there is none.
-- Call: SELECT Get_VAP(product, warehouse)
CREATE OR REPLACE FUNCTION Get_VAP(
    p_ProductID integer,
    p_WarehouseID integer)
RETURNS double precision
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
AS $$
DECLARE
    v_vap double precision;
BEGIN
    SELECT ld.VAP INTO v_vap
      FROM tblLogDetDet dd
      JOIN tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID
                       AND ld.ProductCatID = dd.ProductCatID
      JOIN tblLog l ON l.LogID = dd.LogID
      JOIN tblLocation loc ON loc.LocationID = dd.LocationID
     WHERE dd.ProductID = p_ProductID AND dd.WarehouseID = p_WarehouseID
       AND dd.Quantity > 0 AND dd.OrderDetID = 0 AND dd.FBODetID = 0
       AND ld.OnHold = 0 AND l.LogType <> 'PreReceipt'
     ORDER BY {{expiryFirst}}, loc.LocationType DESC, dd.PalletID, dd.TransDate,
              dd.LogDetDetID
     LIMIT 1;
    RETURN COALESCE(v_vap, 0);
END;
$$;
