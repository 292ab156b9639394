-- procUpdateAllocLimit: charges one order line against its agency's quantity limits: first gives
-- back what the line held, then takes the line's quantity from an open limit row that covers
-- it, or spreads it over smaller limits; a part that no limit covers stays uncharged. Each
-- charge is recorded as a usage row of the line (QtyLimit and QtyAccepted = the quantity taken
-- from that limit). The limit rows are locked while they are read and written.
-- Call: CALL procUpdateAllocLimit(product, agency, warehouse, pickup date, order line)
CREATE OR REPLACE PROCEDURE procUpdateAllocLimit(
    p_ProdID integer,
    p_AgyID integer,
    p_WHID integer,
    p_PUDate timestamp,
    p_OrderDetID integer)
LANGUAGE plpgsql
SET search_path FROM CURRENT
AS $$
DECLARE
    v_day date := p_PUDate::date;
    v_order integer;
    v_left integer;
    v_take integer;
    r record;
BEGIN
    CALL Alloc_Limit_Remove(p_OrderDetID);

    SELECT OrderID, Quantity INTO v_order, v_left
      FROM tblOrderDet WHERE OrderDetID = p_OrderDetID;
    IF NOT FOUND OR v_left IS NULL OR v_left <= 0 THEN
        RETURN;
    END IF;

    WHILE v_left > 0 LOOP
        -- A limit that covers what is left; failing that, the next smaller one.
        SELECT d.* INTO r
          FROM tblAllocBatchDet d
          JOIN tblAllocBatch b ON b.BatchID = d.BatchID
         WHERE d.ProductID = p_ProdID AND d.AgencyID = p_AgyID AND d.IsComplete = 0
           AND d.GroupLimit > 0
           AND b.LimitMethod = 'QtyLimit' AND b.WarehouseID = p_WHID
           AND b.EffDate::date <= v_day AND v_day <= b.ExpDate::date
         ORDER BY d.GroupLimit >= v_left DESC, d.BatchDetID
         LIMIT 1
           FOR UPDATE OF d;
        EXIT WHEN NOT FOUND;

        v_take := LEAST(r.GroupLimit, v_left);
        INSERT INTO tblAllocBatchDet (BatchID, EffDate, ExpDate, GeneratedDate, AgencyID,
                                      AllocGroupID, ProductID, AllocPercent, QtyLimit,
                                      QtyAccepted, IsComplete, QtyTransfered, OrderID,
                                      OrderDetID, TransferID, GroupLimit, DeliveriesPerPeriod,
                                      CountAsOne, Bonus, PickupDate)
        VALUES (r.BatchID, r.EffDate, r.ExpDate, LOCALTIMESTAMP, p_AgyID,
                r.AllocGroupID, p_ProdID, r.AllocPercent, v_take,
                v_take, 1, 0, v_order,
                p_OrderDetID, 0, 0, r.DeliveriesPerPeriod,
                r.CountAsOne, r.Bonus, p_PUDate);

        UPDATE tblAllocBatchDet
           SET GroupLimit = r.GroupLimit - v_take
         WHERE BatchID = r.BatchID AND ProductID = p_ProdID AND AgencyID = p_AgyID
           AND IsComplete = 0;

        v_left := v_left - v_take;
    END LOOP;
END;
$$;
