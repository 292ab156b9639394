-- procUpdateSumLogDetSet: recomputes the stored sums of the receipt lines of many (receipt,
-- product) pairs at once, the total pounds of their receipts, and the availability of their
-- products, with a fixed number of statements whatever the number of pairs. The pairs come as
-- two arrays read side by side; a pair with a 0 or NULL key is passed over.
-- Call: SELECT procUpdateSumLogDetSet(receipts, products [, refresh availability])
-- Returns the number of receipt lines recomputed. A caller that refreshes the availability of
-- the same products itself later in its transaction passes false and saves a second refresh.
--
-- Only the lines of the pairs are locked and rewritten, never the rest of their receipts. Locks
-- follow the one order of every stock writer: the stock lock of each (warehouse, product), then
-- the receipt headers, then the receipt lines, each in key order. On a pre-receipt the placed
-- quantity becomes the line's quantities before the weights are worked out; a mixed product's
-- donor value follows its received weight.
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
       SET (SumOnHand, SumInRecv, SumInBulk, SumInPick, SumOnHold, SumCommitted, SumAvailable,
            SumWeight) =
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
                                                      AND loc.OnHold = 0), 0),
                   COALESCE(SUM(ROUND((dd.Quantity * dd.Weight)::numeric, 4))
                                FILTER (WHERE dd.OrderDetID = 0), 0)
              FROM tblLogDetDet dd
              LEFT JOIN tblLocation loc ON loc.LocationID = dd.LocationID
             WHERE dd.LogID = ld.LogID AND dd.ProductID = ld.ProductID
               AND dd.ProductCatID = ld.ProductCatID)
     WHERE (ld.LogID, ld.ProductID) IN (SELECT u.l, u.p FROM unnest(v_logs, v_products) AS u(l, p));
    GET DIAGNOSTICS v_count = ROW_COUNT;

    -- What follows from the sums, in one pass: a pre-receipt's placed quantity becomes its
    -- quantities; a product's received weight follows its quantity, a mixed product's donor value
    -- its weight; a pre-receipt keeps that weight as its original one.
    UPDATE tblLogDet ld
       SET QuantityRequested = CASE WHEN f.pre THEN ld.SumOnHand ELSE ld.QuantityRequested END,
           QuantityReceived = f.qr,
           ReceivedWeight = f.rw,
           OriginalWeight = CASE WHEN f.pre THEN f.rw ELSE ld.OriginalWeight END,
           DonorValue = CASE WHEN f.mixed AND f.qr <> 0 THEN (f.rw * ld.DVPerPound) / f.qr
                             ELSE ld.DonorValue END
      FROM (SELECT x.LogID, x.ProductID, x.ProductCatID, q.pre, p.MixedProduct <> 0 AS mixed,
                   q.qr,
                   CASE WHEN p.MixedProduct = 0 THEN x.Weight * q.qr
                        ELSE x.ReceivedWeight END AS rw
              FROM tblLogDet x
              LEFT JOIN tblLog l ON l.LogID = x.LogID
              LEFT JOIN tblProduct p ON p.ProductID = x.ProductID
              CROSS JOIN LATERAL (
                  SELECT COALESCE(l.LogType = 'PreReceipt', false) AS pre,
                         CASE WHEN l.LogType = 'PreReceipt' THEN x.SumOnHand
                              ELSE x.QuantityReceived END AS qr) q
             WHERE (x.LogID, x.ProductID) IN
                   (SELECT u.l, u.p FROM unnest(v_logs, v_products) AS u(l, p))) f
     WHERE ld.LogID = f.LogID AND ld.ProductID = f.ProductID
       AND ld.ProductCatID = f.ProductCatID;

    UPDATE tblLog l
       SET TotalPounds = (SELECT COALESCE(SUM(ld.ReceivedWeight), 0)
                            FROM tblLogDet ld WHERE ld.LogID = l.LogID)
     WHERE l.LogID IN (SELECT DISTINCT u.l FROM unnest(v_logs) AS u(l));

    IF p_Available IS DISTINCT FROM false THEN
        SELECT array_agg(l.WarehouseID), array_agg(u.p)
          INTO v_warehouses, v_products
          FROM unnest(v_logs, v_products) AS u(l, p)
          JOIN tblLog l ON l.LogID = u.l;
        PERFORM procUpdateAvailableSet(v_warehouses, v_products, 1);
    END IF;
    RETURN v_count;
END;
$$;
