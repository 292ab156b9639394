-- procUpdateSumLogDetSet: recomputes the stored sums of the receipt lines of many (receipt,
-- product) pairs at once, the total pounds of their receipts, and the availability of their
-- products, with a fixed number of statements whatever the number of pairs. The pairs come as
-- two arrays read side by side; a pair with a 0 or NULL key is passed over.
-- Call: SELECT procUpdateSumLogDetSet(receipts, products)
-- Returns the number of receipt lines recomputed.
--
-- Only the lines of the pairs are locked and rewritten, never the rest of their receipts. Locks
-- follow the one order of every stock writer: the stock lock of each (warehouse, product), then
-- the receipt headers, then the receipt lines, each in key order. On a pre-receipt the placed
-- quantity becomes the line's quantities before the weights are worked out; a mixed product's
-- donor value follows its received weight.
CREATE OR REPLACE FUNCTION procUpdateSumLogDetSet(
    p_LogIDs integer[],
    p_ProductIDs integer[])
RETURNS integer
LANGUAGE plpgsql
VOLATILE
SET search_path FROM CURRENT
SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
    v_logs integer[];
    v_products integer[];
    v_warehouses integer[];
    v_count integer;
BEGIN
    SELECT array_agg(u.l ORDER BY u.l, u.p), array_agg(u.p ORDER BY u.l, u.p)
      INTO v_logs, v_products
      FROM (SELECT DISTINCT u.l, u.p
              FROM unnest(p_LogIDs, p_ProductIDs) AS u(l, p)
             WHERE u.l <> 0 AND u.p <> 0) u;
    IF v_logs IS NULL THEN
        RETURN 0;
    END IF;

    PERFORM pg_advisory_xact_lock(hashtextextended(
                current_schema() || ':' || ('stock:' || s.w || ':' || s.p), 0))
       FROM (SELECT DISTINCT l.WarehouseID AS w, u.p
               FROM unnest(v_logs, v_products) AS u(l, p)
               JOIN tblLog l ON l.LogID = u.l) s
      ORDER BY s.w, s.p;

    PERFORM 1 FROM tblLog l
      WHERE l.LogID IN (SELECT DISTINCT u.l FROM unnest(v_logs) AS u(l))
      ORDER BY l.LogID
        FOR NO KEY UPDATE;

    PERFORM 1 FROM tblLogDet ld
      WHERE (ld.LogID, ld.ProductID) IN (SELECT u.l, u.p FROM unnest(v_logs, v_products) AS u(l, p))
      ORDER BY ld.LogID, ld.ProductID, ld.ProductCatID
        FOR NO KEY UPDATE;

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
     WHERE (ld.LogID, ld.ProductID) IN (SELECT u.l, u.p FROM unnest(v_logs, v_products) AS u(l, p));
    GET DIAGNOSTICS v_count = ROW_COUNT;

    UPDATE tblLogDet ld
       SET QuantityRequested = ld.SumOnHand,
           QuantityReceived = ld.SumOnHand
      FROM tblLog l
     WHERE l.LogID = ld.LogID AND l.LogType = 'PreReceipt'
       AND (ld.LogID, ld.ProductID) IN (SELECT u.l, u.p FROM unnest(v_logs, v_products) AS u(l, p));

    UPDATE tblLogDet ld
       SET ReceivedWeight = ld.Weight * ld.QuantityReceived
      FROM tblProduct p
     WHERE p.ProductID = ld.ProductID AND p.MixedProduct = 0
       AND (ld.LogID, ld.ProductID) IN (SELECT u.l, u.p FROM unnest(v_logs, v_products) AS u(l, p));

    UPDATE tblLogDet ld
       SET OriginalWeight = ld.ReceivedWeight
      FROM tblLog l
     WHERE l.LogID = ld.LogID AND l.LogType = 'PreReceipt'
       AND (ld.LogID, ld.ProductID) IN (SELECT u.l, u.p FROM unnest(v_logs, v_products) AS u(l, p));

    UPDATE tblLogDet ld
       SET DonorValue = (ld.ReceivedWeight * ld.DVPerPound) / ld.QuantityReceived
      FROM tblProduct p
     WHERE p.ProductID = ld.ProductID AND p.MixedProduct <> 0 AND ld.QuantityReceived <> 0
       AND (ld.LogID, ld.ProductID) IN (SELECT u.l, u.p FROM unnest(v_logs, v_products) AS u(l, p));

    UPDATE tblLogDet ld
       SET SumWeight = (SELECT COALESCE(SUM(ROUND((dd.Quantity * dd.Weight)::numeric, 4)), 0)
                          FROM tblLogDetDet dd
                         WHERE dd.LogID = ld.LogID AND dd.ProductID = ld.ProductID
                           AND dd.ProductCatID = ld.ProductCatID AND dd.OrderDetID = 0)
     WHERE (ld.LogID, ld.ProductID) IN (SELECT u.l, u.p FROM unnest(v_logs, v_products) AS u(l, p));

    UPDATE tblLog l
       SET TotalPounds = (SELECT COALESCE(SUM(ld.ReceivedWeight), 0)
                            FROM tblLogDet ld WHERE ld.LogID = l.LogID)
     WHERE l.LogID IN (SELECT DISTINCT u.l FROM unnest(v_logs) AS u(l));

    SELECT array_agg(l.WarehouseID), array_agg(u.p)
      INTO v_warehouses, v_products
      FROM unnest(v_logs, v_products) AS u(l, p)
      JOIN tblLog l ON l.LogID = u.l;
    PERFORM procUpdateAvailableSet(v_warehouses, v_products, 1);
    RETURN v_count;
END;
$$;
