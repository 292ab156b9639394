-- procUpdateSumLogDet: recomputes the stored sums of every line of one receipt from its
-- placement rows, the receipt's total pounds, and then the availability of the product.
-- Call: CALL procUpdateSumLogDet(receipt, product)   -- product 0 or NULL: no single product
-- Every line is written whatever product is named, also a line whose rows have all gone
-- elsewhere (deleted, moved to another line, transformed away): its sums become 0. Only the
-- named product's mixed-product line takes a donor value from its received weight, and only
-- its availability is refreshed (none without a product).
--
-- The lines are recomputed by procUpdateSumLogDetLines, set-based and in the one lock order of
-- every stock writer: the stock locks of the receipt's products (and of the named one), the
-- header when its total can change, then the lines. On a pre-receipt the placed quantity
-- becomes the line's quantities before the weights are worked out, so ReceivedWeight,
-- OriginalWeight and TotalPounds follow the same run.
CREATE OR REPLACE PROCEDURE procUpdateSumLogDet(
    p_LogID integer,
    p_ProductID integer DEFAULT NULL)
LANGUAGE plpgsql
SET search_path FROM CURRENT
AS $$
DECLARE
    v_product integer := NULLIF(p_ProductID, 0);
    v_warehouse integer;
    v_products integer[];
BEGIN
    SELECT l.WarehouseID,
           ARRAY(SELECT DISTINCT ld.ProductID FROM tblLogDet ld
                  WHERE ld.LogID = l.LogID AND ld.ProductID <> 0
                 UNION
                 SELECT v_product WHERE v_product IS NOT NULL)
      INTO v_warehouse, v_products
      FROM tblLog l
     WHERE l.LogID = p_LogID;
    IF NOT FOUND THEN
        RETURN;
    END IF;

    PERFORM procUpdateSumLogDetLines(array_fill(p_LogID, ARRAY[cardinality(v_products)]),
                                     v_products, 0,
                                     CASE WHEN v_product IS NULL THEN '{}'::integer[]
                                          ELSE ARRAY[v_product] END);

    -- A receipt without lines weighs nothing; with lines the call above keeps its total.
    IF NOT EXISTS (SELECT 1 FROM tblLogDet WHERE LogID = p_LogID) THEN
        UPDATE tblLog SET TotalPounds = 0
         WHERE LogID = p_LogID AND TotalPounds IS DISTINCT FROM 0;
    END IF;

    IF v_product IS NOT NULL THEN
        PERFORM procUpdateAvailableSet(ARRAY[v_warehouse], ARRAY[v_product], 1);
    END IF;
END;
$$;
