-- procUpdateAvailableSet: procUpdateAvailable for many (warehouse, product) pairs at once, with a
-- fixed number of statements whatever the number of pairs. The pairs come as two arrays read
-- side by side; a pair with a 0 or NULL key is passed over, a pair given twice counts once.
-- Call: SELECT procUpdateAvailableSet(warehouses, products, action)
--   action 0 all, 1 receipt, 2 order, 3 allocation, 4 food boxes (a food-box product always 4).
-- Returns the number of pairs refreshed, 0 when the action is refused.
-- A failing statement raises, so the caller's transaction fails as a whole.
--
-- The figures are procUpdateAvailable's, pair by pair:
-- OnHold counts only held stock that is not committed: committed stock is in Committed already,
-- and each unit is taken off QtyAvailable once. Because commits and holds both end here with
-- action 1 (placement rows) or 2 (orders), both actions refresh OnHand, OnHold and Committed
-- together. OnAlloc leaves out quantity-limit batches: such a batch caps what an agency may
-- order, the stock itself stays free until the order takes it. Finished food boxes live in
-- tblFoodBoxInv, not in placement rows.
CREATE OR REPLACE FUNCTION procUpdateAvailableSet(
    p_WarehouseIDs integer[],
    p_ProductIDs integer[],
    p_Action integer DEFAULT 0)
RETURNS integer
LANGUAGE plpgsql
VOLATILE
SET search_path FROM CURRENT
-- Planned once per session: a plan made for the sizes of the first arrays is good for any. The
-- summary rows are found by product through the key (ProductID = ANY), not by reading every
-- product's row, which such a plan would otherwise do.
SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
    v_count integer;
    v_pairs integer;
    v_have integer;
    v_try integer;
BEGIN
    IF p_Action IS NULL OR p_Action NOT IN (0, 1, 2, 3, 4) THEN
        RETURN 0;
    END IF;

    -- The stock lock of each pair first, in the one order of every stock writer (a caller that
    -- holds them already passes straight on), so that the summary rows below are taken only
    -- by the writer that holds the product's stock.
    PERFORM pg_advisory_xact_lock(Get_StockLockKey(s.w, s.p))
       FROM (SELECT DISTINCT u.w, u.p
               FROM unnest(p_WarehouseIDs, p_ProductIDs) AS u(w, p)
              WHERE u.w <> 0 AND u.p <> 0) s
      ORDER BY s.w, s.p;
    GET DIAGNOSTICS v_pairs = ROW_COUNT;

    -- The rows are held until the caller's transaction ends, taken in key order so that two
    -- refreshes of overlapping sets queue instead of deadlocking. Pairs without their row get
    -- one, and are then held too (only then is the insert sent).
    FOR v_try IN 1 .. 2 LOOP
        SELECT count(*) INTO v_have
          FROM (SELECT x.ProductID, x.WarehouseID
                  FROM tblProductXWH2 x
                 WHERE x.ProductID = ANY (p_ProductIDs)
                   AND (x.ProductID, x.WarehouseID) IN
                       (SELECT u.p, u.w FROM unnest(p_WarehouseIDs, p_ProductIDs) AS u(w, p))
                 ORDER BY x.ProductID, x.WarehouseID
                   FOR UPDATE OF x) h
         WHERE h.ProductID <> 0 AND h.WarehouseID <> 0;
        EXIT WHEN v_have >= v_pairs OR v_try = 2;
        INSERT INTO tblProductXWH2 (ProductID, WarehouseID, OnHand, OnHold, OnOrderNC, Committed,
                                    OnAlloc, QtyAvailable)
        SELECT DISTINCT u.p, u.w, 0, 0, 0, 0, 0, 0
          FROM unnest(p_WarehouseIDs, p_ProductIDs) AS u(w, p)
         WHERE u.w <> 0 AND u.p <> 0
         ORDER BY u.p, u.w
        ON CONFLICT DO NOTHING;
    END LOOP;

    -- Placement rows and orders move only on-hand, held, committed and ordered figures: without
    -- a food box among the products, the other figures stay as stored, and the statement that
    -- sums them is not even started.
    IF p_Action IN (1, 2) AND NOT EXISTS (
           SELECT 1
             FROM tblProduct pr
             JOIN tblProductCat c ON c.ProductCatID = pr.ProductCatID
            WHERE pr.ProductID = ANY (p_ProductIDs) AND c.ProductCatName = 'Food Box') THEN
        WITH k AS (
            SELECT x.ProductID AS p, x.WarehouseID AS w, x.OnOrderNC
              FROM tblProductXWH2 x
             WHERE x.ProductID = ANY (p_ProductIDs)
               AND (x.ProductID, x.WarehouseID) IN
                   (SELECT u.p, u.w FROM unnest(p_WarehouseIDs, p_ProductIDs) AS u(w, p))
        ),
        -- placed and ordered sum as the full statement's below do; change them together.
        placed AS MATERIALIZED (
            SELECT dd.ProductID AS p, dd.WarehouseID AS w, SUM(dd.Quantity) AS OnHand,
                   SUM(dd.Quantity) FILTER (WHERE dd.OrderDetID <> 0 OR dd.FBODetID <> 0)
                       AS Committed,
                   SUM(dd.Quantity) FILTER (WHERE dd.OrderDetID = 0 AND dd.FBODetID = 0
                                              AND ld.LogID IS NOT NULL
                                              AND loc.LocationID IS NOT NULL
                                              AND (dd.OnHold <> 0 OR ld.OnHold <> 0
                                                   OR loc.OnHold <> 0)) AS OnHold
              FROM tblLogDetDet dd
              JOIN tblLog l ON l.LogID = dd.LogID
              LEFT JOIN tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID
                                    AND ld.ProductCatID = dd.ProductCatID
              LEFT JOIN tblLocation loc ON loc.LocationID = dd.LocationID
                                       AND loc.WarehouseID = l.WarehouseID
             WHERE (dd.ProductID, dd.WarehouseID) IN (SELECT k.p, k.w FROM k)
               AND dd.PickedUp IS NULL AND l.LogType <> 'PreReceipt'
             GROUP BY dd.ProductID, dd.WarehouseID
        ),
        -- The open orders of the pairs' warehouses first, then their lines of the products: the
        -- cost follows the orders still open, not every line the products ever had.
        openOrders AS MATERIALIZED (
            SELECT o.OrderID, o.WarehouseID
              FROM tblOrder o
             WHERE p_Action = 2 AND o.WarehouseID IN (SELECT k.w FROM k)
               AND o.PickedUp = 0 AND o.OrderType <> 'CreditMemo'
        ),
        ordered AS MATERIALIZED (
            SELECT od.ProductID AS p, o.WarehouseID AS w, SUM(od.Quantity) AS OnOrderNC
              FROM openOrders o
              JOIN tblOrderDet od ON od.OrderID = o.OrderID AND od.ProductID = ANY (p_ProductIDs)
             WHERE (od.ProductID, o.WarehouseID) IN (SELECT k.p, k.w FROM k)
               AND od.Quantity <> 0
               AND NOT EXISTS (SELECT 1 FROM tblLogDetDet dd WHERE dd.OrderDetID = od.OrderDetID)
             GROUP BY od.ProductID, o.WarehouseID
        ),
        n AS (
            SELECT k.p, k.w, COALESCE(pl.OnHand, 0) AS OnHand, COALESCE(pl.OnHold, 0) AS OnHold,
                   CASE WHEN p_Action = 2 THEN COALESCE(od.OnOrderNC, 0)
                        ELSE k.OnOrderNC END AS OnOrderNC,
                   COALESCE(pl.Committed, 0) AS Committed
              FROM k
              LEFT JOIN placed pl ON pl.p = k.p AND pl.w = k.w
              LEFT JOIN ordered od ON od.p = k.p AND od.w = k.w
        )
        UPDATE tblProductXWH2 x
           SET OnHand = n.OnHand,
               OnHold = n.OnHold,
               OnOrderNC = n.OnOrderNC,
               Committed = n.Committed,
               QtyAvailable = n.OnHand - n.OnHold - n.OnOrderNC - n.Committed - x.OnAlloc
          FROM n
         WHERE x.ProductID = ANY (p_ProductIDs) AND x.ProductID = n.p AND x.WarehouseID = n.w;
        GET DIAGNOSTICS v_count = ROW_COUNT;
    ELSE
        -- Each figure is summed once for all pairs, whatever plan is kept for the statement (one
        -- made for a few pairs would sum it again for each pair).
        WITH k AS (
            SELECT x.ProductID AS p, x.WarehouseID AS w, x.OnHand, x.OnHold, x.OnOrderNC,
                   x.Committed, x.OnAlloc,
                   EXISTS (SELECT 1
                             FROM tblProduct pr
                             JOIN tblProductCat c ON c.ProductCatID = pr.ProductCatID
                            WHERE pr.ProductID = x.ProductID AND c.ProductCatName = 'Food Box')
                       AS FoodBox
              FROM tblProductXWH2 x
             WHERE x.ProductID = ANY (p_ProductIDs)
               AND (x.ProductID, x.WarehouseID) IN
                   (SELECT u.p, u.w FROM unnest(p_WarehouseIDs, p_ProductIDs) AS u(w, p))
        ),
        a AS (
            SELECT k.*, CASE WHEN k.FoodBox THEN 4 ELSE p_Action END AS Action FROM k
        ),
        -- On hand, committed and held from one pass over the live placement rows: held stock is
        -- free stock on hold by its row, its receipt line or its location (of the receipt's
        -- warehouse).
        placed AS MATERIALIZED (
            SELECT dd.ProductID AS p, dd.WarehouseID AS w, SUM(dd.Quantity) AS OnHand,
                   SUM(dd.Quantity) FILTER (WHERE dd.OrderDetID <> 0 OR dd.FBODetID <> 0) AS Committed,
                   SUM(dd.Quantity) FILTER (WHERE dd.OrderDetID = 0 AND dd.FBODetID = 0
                                              AND ld.LogID IS NOT NULL AND loc.LocationID IS NOT NULL
                                              AND (dd.OnHold <> 0 OR ld.OnHold <> 0
                                                   OR loc.OnHold <> 0)) AS OnHold
              FROM tblLogDetDet dd
              JOIN tblLog l ON l.LogID = dd.LogID
              LEFT JOIN tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID
                                    AND ld.ProductCatID = dd.ProductCatID
              LEFT JOIN tblLocation loc ON loc.LocationID = dd.LocationID
                                       AND loc.WarehouseID = l.WarehouseID
             WHERE (dd.ProductID, dd.WarehouseID) IN
                   (SELECT a.p, a.w FROM a WHERE a.Action IN (0, 1, 2))
               AND dd.PickedUp IS NULL AND l.LogType <> 'PreReceipt'
             GROUP BY dd.ProductID, dd.WarehouseID
        ),
        openOrders AS MATERIALIZED (
            SELECT o.OrderID, o.WarehouseID
              FROM tblOrder o
             WHERE o.WarehouseID IN
                   (SELECT a.w FROM a WHERE a.Action IN (0, 2, 3) AND NOT a.FoodBox)
               AND o.PickedUp = 0 AND o.OrderType <> 'CreditMemo'
        ),
        ordered AS MATERIALIZED (
            SELECT od.ProductID AS p, o.WarehouseID AS w, SUM(od.Quantity) AS OnOrderNC
              FROM openOrders o
              JOIN tblOrderDet od ON od.OrderID = o.OrderID AND od.ProductID = ANY (p_ProductIDs)
             WHERE (od.ProductID, o.WarehouseID) IN
                   (SELECT a.p, a.w FROM a WHERE a.Action IN (0, 2, 3) AND NOT a.FoodBox)
               AND od.Quantity <> 0
               AND NOT EXISTS (SELECT 1 FROM tblLogDetDet dd WHERE dd.OrderDetID = od.OrderDetID)
             GROUP BY od.ProductID, o.WarehouseID
        ),
        allocated AS MATERIALIZED (
            SELECT d.ProductID AS p, b.WarehouseID AS w,
                   SUM(CASE
                           WHEN d.IsComplete = 0 THEN d.QtyLimit
                           WHEN d.OrderDetID = 0 AND d.TransferID = 0 THEN d.QtyAccepted
                           WHEN t.Closed = 0 THEN d.QtyAccepted
                           ELSE 0
                       END) AS OnAlloc
              FROM tblAllocBatchDet d
              JOIN tblAllocBatch b ON b.BatchID = d.BatchID
              LEFT JOIN tblLogTransfer t ON t.TransferID = d.TransferID
             WHERE (d.ProductID, b.WarehouseID) IN (SELECT a.p, a.w FROM a WHERE a.Action IN (0, 3, 4))
               AND b.LimitMethod <> 'QtyLimit'
             GROUP BY d.ProductID, b.WarehouseID
        ),
        boxes AS MATERIALIZED (
            SELECT f.ParentProductID AS p, f.WarehouseID AS w, SUM(fbi.Quantity) AS OnHand
              FROM tblFoodBoxInv fbi
              JOIN tblFBO f ON f.FBOID = fbi.FBOID
              LEFT JOIN tblOrderDet od ON od.OrderDetID = fbi.OrderDetID
              LEFT JOIN tblOrder o ON o.OrderID = od.OrderID
             WHERE (f.ParentProductID, f.WarehouseID) IN (SELECT a.p, a.w FROM a WHERE a.FoodBox)
               AND f.Status = '6-Completed'
               AND (od.OrderDetID IS NULL OR o.PickedUp = 0)
             GROUP BY f.ParentProductID, f.WarehouseID
        ),
        boxesOrdered AS MATERIALIZED (
            SELECT od.ProductID AS p, o.WarehouseID AS w, SUM(od.Quantity) AS OnOrderNC
              FROM tblOrderDet od
              JOIN tblOrder o ON o.OrderID = od.OrderID
              JOIN tblProductCat c ON c.ProductCatID = od.ProductCatID
             WHERE (od.ProductID, o.WarehouseID) IN (SELECT a.p, a.w FROM a WHERE a.FoodBox)
               AND c.ProductCatName = 'Food Box' AND o.PickedUp = 0 AND od.Quantity > 0
               AND NOT EXISTS (SELECT 1 FROM tblFoodBoxInv fbi WHERE fbi.OrderDetID = od.OrderDetID)
             GROUP BY od.ProductID, o.WarehouseID
        ),
        boxesCommitted AS MATERIALIZED (
            SELECT od.ProductID AS p, o.WarehouseID AS w, SUM(fbi.Quantity) AS Committed
              FROM tblFoodBoxInv fbi
              JOIN tblOrderDet od ON od.OrderDetID = fbi.OrderDetID
              JOIN tblOrder o ON o.OrderID = od.OrderID
              JOIN tblProductCat c ON c.ProductCatID = od.ProductCatID
             WHERE (od.ProductID, o.WarehouseID) IN (SELECT a.p, a.w FROM a WHERE a.FoodBox)
               AND c.ProductCatName = 'Food Box' AND o.PickedUp = 0 AND od.Quantity > 0
             GROUP BY od.ProductID, o.WarehouseID
        ),
        n AS (
            SELECT a.p, a.w,
                   CASE WHEN a.FoodBox THEN COALESCE(bx.OnHand, 0)
                        WHEN a.Action IN (0, 1, 2) THEN COALESCE(pl.OnHand, 0)
                        ELSE a.OnHand END AS OnHand,
                   CASE WHEN a.Action IN (0, 1, 2) THEN COALESCE(pl.OnHold, 0)
                        ELSE a.OnHold END AS OnHold,
                   CASE WHEN a.FoodBox THEN COALESCE(bo.OnOrderNC, 0)
                        WHEN a.Action IN (0, 2, 3) THEN COALESCE(od.OnOrderNC, 0)
                        ELSE a.OnOrderNC END AS OnOrderNC,
                   CASE WHEN a.FoodBox THEN COALESCE(bc.Committed, 0)
                        WHEN a.Action IN (0, 1, 2) THEN COALESCE(pl.Committed, 0)
                        ELSE a.Committed END AS Committed,
                   CASE WHEN a.Action IN (0, 3, 4) THEN COALESCE(al.OnAlloc, 0)
                        ELSE a.OnAlloc END AS OnAlloc
              FROM a
              LEFT JOIN placed pl ON pl.p = a.p AND pl.w = a.w
              LEFT JOIN ordered od ON od.p = a.p AND od.w = a.w
              LEFT JOIN allocated al ON al.p = a.p AND al.w = a.w
              LEFT JOIN boxes bx ON bx.p = a.p AND bx.w = a.w
              LEFT JOIN boxesOrdered bo ON bo.p = a.p AND bo.w = a.w
              LEFT JOIN boxesCommitted bc ON bc.p = a.p AND bc.w = a.w
        )
        UPDATE tblProductXWH2 x
           SET OnHand = n.OnHand,
               OnHold = n.OnHold,
               OnOrderNC = n.OnOrderNC,
               Committed = n.Committed,
               OnAlloc = n.OnAlloc,
               QtyAvailable = n.OnHand - n.OnHold - n.OnOrderNC - n.Committed - n.OnAlloc
          FROM n
         WHERE x.ProductID = ANY (p_ProductIDs) AND x.ProductID = n.p AND x.WarehouseID = n.w;
        GET DIAGNOSTICS v_count = ROW_COUNT;
    END IF;
    RETURN v_count;
END;
$$;
