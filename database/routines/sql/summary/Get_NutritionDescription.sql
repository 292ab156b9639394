-- Get_NutritionDescription: the nutrition class of a product: with the flag set, that of the
-- product itself ('' when it has none); otherwise that of the receipt line of the product whose
-- available stock in the warehouse expires first (undated stock last), NULL when there is none.
-- Call: SELECT Get_NutritionDescription(product, warehouse, use product fields 1/0)
CREATE OR REPLACE FUNCTION Get_NutritionDescription(
    p_ProductID integer,
    p_WarehouseID integer,
    p_booUseProductNutritionFields integer)
RETURNS citext
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
AS $$
DECLARE
    v_description citext;
BEGIN
    IF p_booUseProductNutritionFields <> 0 THEN
        SELECT n.NutritionDescription INTO v_description
          FROM tblProduct p
          JOIN tblNutrition n ON n.NutritionID = p.NutritionID
         WHERE p.ProductID = p_ProductID;
        RETURN COALESCE(v_description, '');
    END IF;

    SELECT n.NutritionDescription INTO v_description
      FROM tblLogDet ld
      JOIN tblLog l ON l.LogID = ld.LogID
      LEFT JOIN tblNutrition n ON n.NutritionID = ld.NutritionID
     WHERE ld.ProductID = p_ProductID AND l.LogType = 'Receipt'
       AND l.WarehouseID = p_WarehouseID AND ld.OnHold = 0 AND ld.SumAvailable > 0
     ORDER BY {{expiryFirst}}, ld.LogID, ld.ProductCatID
     LIMIT 1;
    RETURN v_description;
END;
$$;
