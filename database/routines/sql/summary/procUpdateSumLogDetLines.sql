-- procUpdateSumLogDetLines: the receipt-line part of procUpdateSumLogDetSet, for callers that
-- refresh availability themselves: recomputes the stored sums of the receipt lines of many
-- (receipt, product) pairs at once and the total pounds of their receipts, with a fixed number
-- of statements whatever the number of pairs. The pairs come as two arrays read side by side; a
-- pair with a 0 or NULL key is passed over.
-- Call: SELECT procUpdateSumLogDetLines(receipts, products, order [, value products])
--   order 0: sums only. An order's key: its pickup also stamps, in the same pass, the lines
--   that gave it stock (those holding a placement row of one of its lines) with its pickup
--   date as their last ship date; the pairs should name those lines.
--   value products: the products whose mixed-product lines take their donor value from their
--   received weight; NULL (the default) for every product of the pairs.
-- Returns the number of receipt lines recomputed.
--
-- Every line of the pairs gets its figures, whether it still has placement rows or none (then
-- 0); only the lines of the pairs are locked and rewritten, never the rest of their receipts,
-- and a line whose figures come out as they were is not written at all. Locks follow the one order of
-- every stock writer: the stock lock of each (warehouse, product), then the receipt headers
-- whose total pounds can change, then the receipt lines, each in key order. On a pre-receipt the placed quantity becomes the
-- line's quantities before the weights are worked out; a mixed product's donor value follows its
-- received weight.
CREATE OR REPLACE FUNCTION procUpdateSumLogDetLines(
    p_LogIDs integer[],
    p_ProductIDs integer[],
    p_ShipOrderID integer DEFAULT 0,
    p_ValueProductIDs integer[] DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql
VOLATILE
SET search_path FROM CURRENT
-- Planned once per session: a plan made for the sizes of the first arrays is good for any.
SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
    v_logs integer[];
    v_products integer[];
    v_shipping boolean := false;
    v_shipdate timestamp(3);
    v_headers integer[];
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
    IF p_ShipOrderID IS NOT NULL AND p_ShipOrderID <> 0 THEN
        SELECT o.PickUpDate::date INTO v_shipdate FROM tblOrder o WHERE o.OrderID = p_ShipOrderID;
        v_shipping := FOUND;
    END IF;

    PERFORM pg_advisory_xact_lock(Get_StockLockKey(s.w, s.p))
       FROM (SELECT DISTINCT l.WarehouseID AS w, u.p
               FROM unnest(v_logs, v_products) AS u(l, p)
               JOIN tblLog l ON l.LogID = u.l) s
      ORDER BY s.w, s.p;

    -- A receipt's header is locked and its total pounds written only when this call can change
    -- that total: a pre-receipt (its quantities follow its placements), a line whose received
    -- weight no longer follows from its own columns, or a total that no longer matches its
    -- lines (a line deleted). Committing, moving or shipping stock changes none of them, so
    -- clerks drawing on one receipt at once do not queue on its header. Read after the stock
    -- locks, which every writer of these lines holds too; a writer of another product's line
    -- of the receipt writes the total itself.
    SELECT array_agg(x.LogID ORDER BY x.LogID) INTO v_headers
      FROM tblLog x
     WHERE x.LogID IN (SELECT DISTINCT u.l FROM unnest(v_logs) AS u(l))
       AND (x.LogType = 'PreReceipt'
            OR x.TotalPounds IS NULL
            OR abs(x.TotalPounds - (SELECT COALESCE(SUM(t.ReceivedWeight), 0)
                                      FROM tblLogDet t WHERE t.LogID = x.LogID)) > 1e-6
            OR EXISTS (SELECT 1
                         FROM tblLogDet ld
                         JOIN tblProduct p ON p.ProductID = ld.ProductID
                        WHERE ld.LogID = x.LogID
                          AND ld.ProductID IN (SELECT u.p FROM unnest(v_logs, v_products) AS u(l, p)
                                                WHERE u.l = x.LogID)
                          AND p.MixedProduct = 0
                          AND ld.ReceivedWeight IS DISTINCT FROM ld.Weight * ld.QuantityReceived));

    IF v_headers IS NOT NULL THEN
        PERFORM 1 FROM tblLog l
          WHERE l.LogID = ANY (v_headers)
          ORDER BY l.LogID
            FOR NO KEY UPDATE;
    END IF;

    PERFORM 1 FROM tblLogDet ld
      WHERE (ld.LogID, ld.ProductID) IN (SELECT u.l, u.p FROM unnest(v_logs, v_products) AS u(l, p))
      ORDER BY ld.LogID, ld.ProductID, ld.ProductCatID
        FOR NO KEY UPDATE;
    GET DIAGNOSTICS v_count = ROW_COUNT;

    -- One pass over the lines: each is written once, and only when a figure changed (a pickup
    -- moves the on-hand sums and the ship date, not the weights). The figures follow one another
    -- as in the stored order of work: on a pre-receipt the placed quantity becomes the line's
    -- quantities, then the received weight (a plain product), the original weight (a
    -- pre-receipt) and a mixed product's donor value follow from them.
    UPDATE tblLogDet ld
       SET (SumOnHand, SumInRecv, SumInBulk, SumInPick, SumOnHold, SumCommitted, SumAvailable,
            QuantityRequested, QuantityReceived, ReceivedWeight, OriginalWeight, DonorValue,
            SumWeight, LastShipDate) =
           (n.SumOnHand, n.SumInRecv, n.SumInBulk, n.SumInPick, n.SumOnHold, n.SumCommitted,
            n.SumAvailable, n.QuantityRequested, n.QuantityReceived, n.ReceivedWeight,
            n.OriginalWeight, n.DonorValue, n.SumWeight, n.LastShipDate)
      FROM (SELECT cur.LogID, cur.ProductID, cur.ProductCatID, s.SumOnHand, s.SumInRecv,
                   s.SumInBulk, s.SumInPick, s.SumOnHold, s.SumCommitted, s.SumAvailable,
                   q.QuantityRequested, q.QuantityReceived, w.ReceivedWeight,
                   CASE WHEN k.Pre THEN w.ReceivedWeight ELSE cur.OriginalWeight END
                       AS OriginalWeight,
                   CASE WHEN k.Mixed AND q.QuantityReceived <> 0
                             AND (p_ValueProductIDs IS NULL
                                  OR cur.ProductID = ANY (p_ValueProductIDs))
                        THEN ((w.ReceivedWeight * cur.DVPerPound) / q.QuantityReceived)
                             ::numeric(19,4)
                        ELSE cur.DonorValue END AS DonorValue,
                   s.SumWeight,
                   CASE WHEN sh.LogID IS NOT NULL THEN v_shipdate ELSE cur.LastShipDate END
                       AS LastShipDate
              FROM tblLogDet cur
              LEFT JOIN (SELECT DISTINCT d.LogID, d.ProductID, d.ProductCatID
                           FROM tblOrderDet od
                           JOIN tblLogDetDet d ON d.OrderDetID = od.OrderDetID
                          WHERE v_shipping AND od.OrderID = p_ShipOrderID
                            AND od.OrderDetID <> 0) sh
                     ON sh.LogID = cur.LogID AND sh.ProductID = cur.ProductID
                    AND sh.ProductCatID = cur.ProductCatID
              LEFT JOIN tblLog l ON l.LogID = cur.LogID
              LEFT JOIN tblProduct p ON p.ProductID = cur.ProductID
              CROSS JOIN LATERAL (
                  SELECT COALESCE(l.LogType = 'PreReceipt', false) AS Pre,
                         COALESCE(p.MixedProduct = 0, false) AS Plain,
                         COALESCE(p.MixedProduct <> 0, false) AS Mixed) k
              CROSS JOIN LATERAL (
                  SELECT COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL), 0)
                             ::integer AS SumOnHand,
                         COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL
                                                            AND loc.LocationType = 'RECV'), 0)
                             ::integer AS SumInRecv,
                         COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL
                                                            AND loc.LocationType = 'BULK'), 0)
                             ::integer AS SumInBulk,
                         COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL
                                                            AND loc.LocationType = 'PICK'), 0)
                             ::integer AS SumInPick,
                         COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL
                                                            AND (cur.OnHold <> 0
                                                                 OR dd.OnHold <> 0
                                                                 OR loc.OnHold <> 0)), 0)
                             ::integer AS SumOnHold,
                         COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL
                                                            AND (dd.OrderDetID <> 0
                                                                 OR dd.FBODetID <> 0)), 0)
                             ::integer AS SumCommitted,
                         COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.PickedUp IS NULL
                                                            AND cur.OnHold = 0
                                                            AND dd.OrderDetID = 0
                                                            AND dd.FBODetID = 0
                                                            AND dd.OnHold = 0
                                                            AND loc.OnHold = 0), 0)
                             ::integer AS SumAvailable,
                         COALESCE(SUM(ROUND((dd.Quantity * dd.Weight)::numeric, 4))
                                      FILTER (WHERE dd.OrderDetID = 0), 0)
                             ::double precision AS SumWeight
                    FROM tblLogDetDet dd
                    LEFT JOIN tblLocation loc ON loc.LocationID = dd.LocationID
                   WHERE dd.LogID = cur.LogID AND dd.ProductID = cur.ProductID
                     AND dd.ProductCatID = cur.ProductCatID) s
              CROSS JOIN LATERAL (
                  SELECT CASE WHEN k.Pre THEN s.SumOnHand ELSE cur.QuantityRequested END
                             AS QuantityRequested,
                         CASE WHEN k.Pre THEN s.SumOnHand ELSE cur.QuantityReceived END
                             AS QuantityReceived) q
              CROSS JOIN LATERAL (
                  SELECT CASE WHEN k.Plain THEN cur.Weight * q.QuantityReceived
                              ELSE cur.ReceivedWeight END AS ReceivedWeight) w
             WHERE (cur.LogID, cur.ProductID) IN
                   (SELECT u.l, u.p FROM unnest(v_logs, v_products) AS u(l, p))) n
     WHERE ld.LogID = n.LogID AND ld.ProductID = n.ProductID AND ld.ProductCatID = n.ProductCatID
       AND (ld.SumOnHand, ld.SumInRecv, ld.SumInBulk, ld.SumInPick, ld.SumOnHold,
            ld.SumCommitted, ld.SumAvailable, ld.QuantityRequested, ld.QuantityReceived,
            ld.ReceivedWeight, ld.OriginalWeight, ld.DonorValue, ld.SumWeight, ld.LastShipDate)
           IS DISTINCT FROM
           (n.SumOnHand, n.SumInRecv, n.SumInBulk, n.SumInPick, n.SumOnHold, n.SumCommitted,
            n.SumAvailable, n.QuantityRequested, n.QuantityReceived, n.ReceivedWeight,
            n.OriginalWeight, n.DonorValue, n.SumWeight, n.LastShipDate);

    IF v_headers IS NOT NULL THEN
        UPDATE tblLog l
           SET TotalPounds = t.Total
          FROM (SELECT h.LogID, (SELECT COALESCE(SUM(ld.ReceivedWeight), 0)
                                   FROM tblLogDet ld WHERE ld.LogID = h.LogID) AS Total
                  FROM unnest(v_headers) AS h(LogID)) t
         WHERE l.LogID = ANY (v_headers) AND l.LogID = t.LogID
           AND l.TotalPounds IS DISTINCT FROM t.Total;
    END IF;

    RETURN v_count;
END;
$$;
