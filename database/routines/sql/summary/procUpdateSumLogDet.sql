-- procUpdateSumLogDet: recomputes the stored sums of every line of one receipt from its
-- placement rows, the receipt's total pounds, and then the availability of the product.
-- Call: CALL procUpdateSumLogDet(receipt, product)   -- product 0 or NULL: no single product
-- With a product only that product's lines are recomputed (procUpdateSumLogDetSet), so the
-- rest of the receipt is neither rewritten nor locked.
--
-- On a pre-receipt the placed quantity becomes the line's quantities before the weights are
-- worked out, so ReceivedWeight, OriginalWeight and TotalPounds follow the same run.
CREATE OR REPLACE PROCEDURE procUpdateSumLogDet(
    p_LogID integer,
    p_ProductID integer DEFAULT NULL)
LANGUAGE plpgsql
SET search_path FROM CURRENT
AS $$
DECLARE
    v_logtype citext;
    v_warehouse integer;
BEGIN
    IF p_ProductID IS NOT NULL AND p_ProductID <> 0 THEN
        PERFORM procUpdateSumLogDetSet(ARRAY[p_LogID], ARRAY[p_ProductID]);
        RETURN;
    END IF;

    UPDATE tblLogDet ld
       SET (SumOnHand, SumInRecv, SumInBulk, SumInPick, SumOnHold, SumCommitted, SumAvailable) =
           (SELECT COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL), 0),
                   COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL
                                                      AND loc.LocationType = 'RECV'), 0),
                   COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL
                                                      AND loc.LocationType = 'BULK'), 0),
                   COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL
                                                      AND loc.LocationType = 'PICK'), 0),
                   COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL
                                                      AND (ld.OnHold <> 0 OR dd.OnHold <> 0
                                                           OR loc.OnHold <> 0)), 0),
                   COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL
                                                      AND (dd.OrderDetID <> 0
                                                           OR dd.FBODetID <> 0)), 0),
                   COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL
                                                      AND ld.OnHold = 0 AND dd.OrderDetID = 0
                                                      AND dd.FBODetID = 0 AND dd.OnHold = 0
                                                      AND loc.OnHold = 0), 0)
              FROM tblLogDetDet dd
              LEFT JOIN tblLocation loc ON loc.LocationID = dd.LocationID
             WHERE dd.LogID = ld.LogID AND dd.ProductID = ld.ProductID
               AND dd.ProductCatID = ld.ProductCatID)
     WHERE ld.LogID = p_LogID;

    SELECT LogType, WarehouseID INTO v_logtype, v_warehouse FROM tblLog WHERE LogID = p_LogID;

    IF v_logtype = 'PreReceipt' THEN
        UPDATE tblLogDet
           SET QuantityRequested = SumOnHand,
               QuantityReceived = SumOnHand
         WHERE LogID = p_LogID;
    END IF;

    UPDATE tblLogDet ld
       SET ReceivedWeight = ld.Weight * ld.QuantityReceived
      FROM tblProduct p
     WHERE ld.LogID = p_LogID AND p.ProductID = ld.ProductID AND p.MixedProduct = 0;

    IF v_logtype = 'PreReceipt' THEN
        UPDATE tblLogDet SET OriginalWeight = ReceivedWeight WHERE LogID = p_LogID;
    END IF;

    IF p_ProductID IS NOT NULL
       AND EXISTS (SELECT 1 FROM tblProduct WHERE ProductID = p_ProductID AND MixedProduct <> 0) THEN
        UPDATE tblLogDet
           SET DonorValue = (ReceivedWeight * DVPerPound) / QuantityReceived
         WHERE LogID = p_LogID AND ProductID = p_ProductID AND QuantityReceived <> 0;
    END IF;

    UPDATE tblLogDet ld
       SET SumWeight = (SELECT COALESCE(SUM(ROUND((dd.Quantity * dd.Weight)::numeric, 4)), 0)
                          FROM tblLogDetDet dd
                         WHERE dd.LogID = ld.LogID AND dd.ProductID = ld.ProductID
                           AND dd.ProductCatID = ld.ProductCatID AND dd.OrderDetID = 0)
     WHERE ld.LogID = p_LogID;

    UPDATE tblLog
       SET TotalPounds = (SELECT COALESCE(SUM(ReceivedWeight), 0)
                            FROM tblLogDet WHERE LogID = p_LogID)
     WHERE LogID = p_LogID;

    PERFORM procUpdateAvailable(v_warehouse, p_ProductID, 1);
END;
$$;
