-- procUpdateAvailable: recomputes the availability summary (tblProductXWH2) of one product in
-- one warehouse, limited to the figures that the kind of change can move.
-- Call: SELECT procUpdateAvailable(warehouse, product, action)
--   action 0 all, 1 receipt, 2 order, 3 allocation, 4 food boxes.
-- Returns the product key, or 0 when the arguments are refused (0 or NULL keys, unknown action).
-- A failing statement raises, so the caller's transaction fails as a whole.
-- procUpdateAvailableSet works out the same figures for many pairs at once; a single pair stays
-- here, where its few small statements are cheap to plan.
--
-- OnHold counts only held stock that is not committed: committed stock is in Committed already,
-- and each unit is taken off QtyAvailable once. Because commits and holds both end here with
-- action 1 (placement rows) or 2 (orders), both actions refresh OnHand, OnHold and Committed
-- together. OnAlloc leaves out quantity-limit batches: such a batch caps what an agency may
-- order, the stock itself stays free until the order takes it.
CREATE OR REPLACE FUNCTION procUpdateAvailable(
    p_WarehouseID integer DEFAULT 0,
    p_ProductID integer DEFAULT 0,
    p_Action integer DEFAULT 0)
RETURNS integer
LANGUAGE plpgsql
VOLATILE
SET search_path FROM CURRENT
AS $$
DECLARE
    v_action integer := p_Action;
    v_foodbox boolean;
    v_onhand integer;
    v_onhold integer;
    v_onordernc integer;
    v_committed integer;
    v_onalloc integer;
BEGIN
    IF p_WarehouseID IS NULL OR p_WarehouseID = 0 OR p_ProductID IS NULL OR p_ProductID = 0
       OR v_action IS NULL OR v_action NOT IN (0, 1, 2, 3, 4) THEN
        RETURN 0;
    END IF;

    SELECT EXISTS (SELECT 1
                     FROM tblProduct p
                     JOIN tblProductCat c ON c.ProductCatID = p.ProductCatID
                    WHERE p.ProductID = p_ProductID AND c.ProductCatName = 'Food Box')
      INTO v_foodbox;
    IF v_foodbox THEN
        v_action := 4;
    END IF;

    -- The product's stock lock first, as every stock writer takes it (see procUpdateAvailableSet).
    PERFORM pg_advisory_xact_lock(Get_StockLockKey(p_WarehouseID, p_ProductID));

    INSERT INTO tblProductXWH2 (ProductID, WarehouseID, OnHand, OnHold, OnOrderNC, Committed,
                                OnAlloc, QtyAvailable)
    VALUES (p_ProductID, p_WarehouseID, 0, 0, 0, 0, 0, 0)
    ON CONFLICT DO NOTHING;

    -- The row is held until the caller's transaction ends, so two refreshes of one pair queue.
    SELECT OnHand, OnHold, OnOrderNC, Committed, OnAlloc
      INTO v_onhand, v_onhold, v_onordernc, v_committed, v_onalloc
      FROM tblProductXWH2
     WHERE ProductID = p_ProductID AND WarehouseID = p_WarehouseID
       FOR UPDATE;

    IF v_action IN (0, 1, 2) THEN
        SELECT COALESCE(SUM(dd.Quantity), 0),
               COALESCE(SUM(dd.Quantity) FILTER (WHERE dd.OrderDetID <> 0 OR dd.FBODetID <> 0), 0)
          INTO v_onhand, v_committed
          FROM tblLogDetDet dd
          JOIN tblLog l ON l.LogID = dd.LogID
         WHERE dd.ProductID = p_ProductID AND dd.WarehouseID = p_WarehouseID
           AND dd.PickedUp IS NULL AND l.LogType <> 'PreReceipt';

        SELECT COALESCE(SUM(dd.Quantity), 0)
          INTO v_onhold
          FROM tblLogDetDet dd
          JOIN tblLog l ON l.LogID = dd.LogID
          JOIN tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID
                           AND ld.ProductCatID = dd.ProductCatID
          JOIN tblLocation loc ON loc.LocationID = dd.LocationID
                              AND loc.WarehouseID = l.WarehouseID
         WHERE dd.ProductID = p_ProductID AND dd.WarehouseID = p_WarehouseID
           AND dd.PickedUp IS NULL AND l.LogType <> 'PreReceipt'
           AND dd.OrderDetID = 0 AND dd.FBODetID = 0
           AND (dd.OnHold <> 0 OR ld.OnHold <> 0 OR loc.OnHold <> 0);
    END IF;

    IF v_action IN (0, 2, 3) THEN
        SELECT COALESCE(SUM(od.Quantity), 0)
          INTO v_onordernc
          FROM tblOrderDet od
          JOIN tblOrder o ON o.OrderID = od.OrderID
         WHERE od.ProductID = p_ProductID AND o.WarehouseID = p_WarehouseID
           AND o.OrderType <> 'CreditMemo' AND o.PickedUp = 0 AND od.Quantity <> 0
           AND NOT EXISTS (SELECT 1 FROM tblLogDetDet dd WHERE dd.OrderDetID = od.OrderDetID);
    END IF;

    IF v_action IN (0, 3, 4) THEN
        SELECT COALESCE(SUM(CASE
                                WHEN d.IsComplete = 0 THEN d.QtyLimit
                                WHEN d.OrderDetID = 0 AND d.TransferID = 0 THEN d.QtyAccepted
                                WHEN t.Closed = 0 THEN d.QtyAccepted
                                ELSE 0
                            END), 0)
          INTO v_onalloc
          FROM tblAllocBatchDet d
          JOIN tblAllocBatch b ON b.BatchID = d.BatchID
          LEFT JOIN tblLogTransfer t ON t.TransferID = d.TransferID
         WHERE d.ProductID = p_ProductID AND b.WarehouseID = p_WarehouseID
           AND b.LimitMethod <> 'QtyLimit';
    END IF;

    -- Finished food boxes live in tblFoodBoxInv, not in placement rows.
    IF v_foodbox THEN
        SELECT COALESCE(SUM(fbi.Quantity), 0)
          INTO v_onhand
          FROM tblFoodBoxInv fbi
          JOIN tblFBO f ON f.FBOID = fbi.FBOID
          LEFT JOIN tblOrderDet od ON od.OrderDetID = fbi.OrderDetID
          LEFT JOIN tblOrder o ON o.OrderID = od.OrderID
         WHERE f.Status = '6-Completed' AND f.WarehouseID = p_WarehouseID
           AND f.ParentProductID = p_ProductID
           AND (od.OrderDetID IS NULL OR o.PickedUp = 0);

        SELECT COALESCE(SUM(od.Quantity), 0)
          INTO v_onordernc
          FROM tblOrderDet od
          JOIN tblOrder o ON o.OrderID = od.OrderID
          JOIN tblProductCat c ON c.ProductCatID = od.ProductCatID
         WHERE c.ProductCatName = 'Food Box' AND od.ProductID = p_ProductID
           AND o.WarehouseID = p_WarehouseID AND o.PickedUp = 0 AND od.Quantity > 0
           AND NOT EXISTS (SELECT 1 FROM tblFoodBoxInv fbi WHERE fbi.OrderDetID = od.OrderDetID);

        SELECT COALESCE(SUM(fbi.Quantity), 0)
          INTO v_committed
          FROM tblFoodBoxInv fbi
          JOIN tblOrderDet od ON od.OrderDetID = fbi.OrderDetID
          JOIN tblOrder o ON o.OrderID = od.OrderID
          JOIN tblProductCat c ON c.ProductCatID = od.ProductCatID
         WHERE c.ProductCatName = 'Food Box' AND od.ProductID = p_ProductID
           AND o.WarehouseID = p_WarehouseID AND o.PickedUp = 0 AND od.Quantity > 0;
    END IF;

    UPDATE tblProductXWH2
       SET OnHand = v_onhand,
           OnHold = v_onhold,
           OnOrderNC = v_onordernc,
           Committed = v_committed,
           OnAlloc = v_onalloc,
           QtyAvailable = v_onhand - v_onhold - v_onordernc - v_committed - v_onalloc
     WHERE ProductID = p_ProductID AND WarehouseID = p_WarehouseID;

    RETURN p_ProductID;
END;
$$;
