-- procAllocLimitCombine: merges the open limit rows of an agency in a batch, per product, into
-- the row with the lowest key: it receives their total and the others that hold a limit are
-- deleted (rows at 0 stay). With both keys the one agency and batch is combined; without, every
-- agency, batch and product with more than one open row holding a limit in a quantity-limit
-- batch that has not expired.
-- Call: CALL procAllocLimitCombine(agency, batch)   -- both 0: all of them
CREATE OR REPLACE PROCEDURE procAllocLimitCombine(
    p_AgencyID integer DEFAULT 0,
    p_BatchID integer DEFAULT 0)
LANGUAGE plpgsql
SET search_path FROM CURRENT
AS $$
DECLARE
    g record;
    v_keep integer;
    v_total bigint;
BEGIN
    FOR g IN
        SELECT d.BatchID, d.AgencyID, d.ProductID
          FROM tblAllocBatchDet d
         WHERE COALESCE(p_AgencyID, 0) <> 0 AND COALESCE(p_BatchID, 0) <> 0
           AND d.BatchID = p_BatchID AND d.AgencyID = p_AgencyID AND d.IsComplete = 0
         GROUP BY d.BatchID, d.AgencyID, d.ProductID
        UNION ALL
        SELECT d.BatchID, d.AgencyID, d.ProductID
          FROM tblAllocBatchDet d
          JOIN tblAllocBatch b ON b.BatchID = d.BatchID
         WHERE NOT (COALESCE(p_AgencyID, 0) <> 0 AND COALESCE(p_BatchID, 0) <> 0)
           AND d.IsComplete = 0 AND d.GroupLimit <> 0
           AND b.LimitMethod = 'QtyLimit' AND b.ExpDate::date >= CURRENT_DATE
         GROUP BY d.BatchID, d.AgencyID, d.ProductID
        HAVING COUNT(*) > 1
         ORDER BY 1, 2, 3
    LOOP
        PERFORM 1 FROM tblAllocBatchDet
          WHERE BatchID = g.BatchID AND AgencyID = g.AgencyID AND ProductID = g.ProductID
            AND IsComplete = 0
          ORDER BY BatchDetID
            FOR UPDATE;

        SELECT MIN(BatchDetID), COALESCE(SUM(GroupLimit), 0)
          INTO v_keep, v_total
          FROM tblAllocBatchDet
         WHERE BatchID = g.BatchID AND AgencyID = g.AgencyID AND ProductID = g.ProductID
           AND IsComplete = 0;
        CONTINUE WHEN v_keep IS NULL;

        UPDATE tblAllocBatchDet SET GroupLimit = v_total WHERE BatchDetID = v_keep;
        DELETE FROM tblAllocBatchDet
         WHERE BatchID = g.BatchID AND AgencyID = g.AgencyID AND ProductID = g.ProductID
           AND IsComplete = 0 AND GroupLimit <> 0 AND BatchDetID <> v_keep;
    END LOOP;
END;
$$;
