-- procUpdateSumOrderDet: recomputes weight, price and fee of the lines of one order (or of one
-- line), refreshes the availability of their products and totals the order header over all
-- its lines.
-- Call: CALL procUpdateSumOrderDet(order, line)   -- line NULL: every line of the order
--
-- Credit memos are priced from the line. An order not yet picked while stock is committed at
-- picking (UsePickLocations) is priced from the product, receipt and agency settings, keeping a
-- price or fee typed by a user; otherwise its sums come from the placement rows committed to
-- each line. Food-box lines are priced from the box product; a box without a fee override for
-- the agency's fee level carries no fee.
CREATE OR REPLACE PROCEDURE procUpdateSumOrderDet(
    p_OrderID integer,
    p_OrderDetID integer DEFAULT NULL)
LANGUAGE plpgsql
SET search_path FROM CURRENT
AS $$
DECLARE
    v_usepicklocations smallint;
    v_picked timestamp;
    v_ordertype citext;
    v_warehouse integer;
BEGIN
    SELECT UsePickLocations INTO v_usepicklocations FROM tblFoodbank LIMIT 1;
    SELECT PickedCompleteDate, OrderType, WarehouseID
      INTO v_picked, v_ordertype, v_warehouse
      FROM tblOrder
     WHERE OrderID = p_OrderID;
    IF NOT FOUND THEN
        RETURN;
    END IF;

    IF v_ordertype = 'CreditMemo' THEN
        UPDATE tblOrderDet od
           SET SumWeight = CASE WHEN p.MixedProduct = 0 THEN od.Quantity * p.UnitWeight
                                ELSE od.SumWeight END,
               SumPCost = od.Quantity * od.SellPrice,
               SumSFee = CASE WHEN p.MixedProduct = 0 THEN od.Quantity * p.UnitWeight
                              ELSE od.SumWeight END * od.ServiceFee
          FROM tblProduct p
         WHERE p.ProductID = od.ProductID AND od.OrderID = p_OrderID
           AND (p_OrderDetID IS NULL OR od.OrderDetID = p_OrderDetID);

    ELSIF v_picked IS NULL AND v_usepicklocations <> 0 THEN
        -- Mixed product: a web-portal line is weighed from the stock; other lines keep what
        -- order entry recorded.
        UPDATE tblOrderDet od
           SET SumWeight = CASE
                               WHEN p.MixedProduct = 0 THEN od.Quantity * p.UnitWeight
                               WHEN o.EnteredBy = 'OOL ORDER'
                                   THEN od.Quantity * Get_Weight(od.ProductID, o.WarehouseID)
                               ELSE od.SumWeight
                           END
          FROM tblOrder o, tblProduct p, tblAgency a
         WHERE o.OrderID = od.OrderID AND p.ProductID = od.ProductID AND a.AgencyID = o.AgencyID
           AND od.OrderID = p_OrderID
           AND (p_OrderDetID IS NULL OR od.OrderDetID = p_OrderDetID);

        -- Price and fee in one pass, each line written once: neither reads what the other sets.
        UPDATE tblOrderDet od
           SET SellPrice = CASE
                               WHEN x.MixedProduct = 0 AND od.ChangedSellPrice <> 0 THEN od.SellPrice
                               WHEN x.MixedProduct = 0 OR x.Portal THEN x.Price
                               ELSE od.SellPrice
                           END,
               SumPCost = CASE
                              WHEN x.MixedProduct = 0 AND od.ChangedSellPrice <> 0
                                  THEN od.SellPrice * od.Quantity
                              WHEN x.MixedProduct = 0 OR x.Portal THEN od.Quantity * x.Price
                              ELSE od.SellPrice * od.Quantity
                          END,
               ServiceFee = CASE
                                WHEN x.MixedProduct = 0 AND od.ChangedSFee <> 0 THEN od.ServiceFee
                                WHEN x.MixedProduct = 0 OR x.Portal THEN x.Fee
                                ELSE od.ServiceFee
                            END,
               SumSFee = CASE
                             WHEN x.MixedProduct = 0 AND od.ChangedSFee <> 0
                                 THEN od.ServiceFee * od.Quantity * x.UnitWeight
                             WHEN x.MixedProduct = 0 THEN od.Quantity * x.UnitWeight * x.Fee
                             WHEN x.Portal
                                 THEN ROUND((od.Quantity * Get_Weight(od.ProductID, x.WarehouseID)
                                             * x.Fee)::numeric, 2)
                             ELSE od.ServiceFee * od.SumWeight
                         END
          FROM (SELECT c.OrderDetID, p.MixedProduct, p.UnitWeight, o.WarehouseID,
                       o.EnteredBy = 'OOL ORDER' AS Portal,
                       ROUND(Get_OrderPurchCost(a.MarkupID, NULL, c.ProductID, c.ProductCatID,
                                                o.WarehouseID)::numeric(19, 4), 2) AS Price,
                       Get_OrderServiceFee(a.ServiceFeeID, NULL, c.ProductID, c.ProductCatID,
                                           o.WarehouseID) AS Fee
                  FROM tblOrderDet c
                  JOIN tblOrder o ON o.OrderID = c.OrderID
                  JOIN tblProduct p ON p.ProductID = c.ProductID
                  JOIN tblAgency a ON a.AgencyID = o.AgencyID
                 WHERE c.OrderID = p_OrderID
                   AND (p_OrderDetID IS NULL OR c.OrderDetID = p_OrderDetID)) x
         WHERE x.OrderDetID = od.OrderDetID;

    ELSE
        UPDATE tblOrderDet od
           SET SumWeight = COALESCE(s.Weight, 0),
               SumPCost = COALESCE(s.PCost, 0),
               SumSFee = COALESCE(s.SFee, 0)
          FROM tblOrderDet c
          LEFT JOIN (SELECT dd.OrderDetID,
                            SUM(COALESCE(dd.Quantity * dd.Weight, 0)) AS Weight,
                            SUM(COALESCE(dd.Quantity * dd.PurchCost, 0)) AS PCost,
                            SUM(COALESCE(dd.Quantity * dd.Weight * dd.ServiceFee, 0)) AS SFee
                       FROM tblLogDetDet dd
                      WHERE dd.OrderDetID IN (SELECT OrderDetID FROM tblOrderDet
                                               WHERE OrderID = p_OrderID)
                      GROUP BY dd.OrderDetID) s ON s.OrderDetID = c.OrderDetID
         WHERE c.OrderDetID = od.OrderDetID AND od.OrderID = p_OrderID
           AND (p_OrderDetID IS NULL OR od.OrderDetID = p_OrderDetID);
    END IF;

    UPDATE tblOrderDet od
       SET SumWeight = od.Quantity * p.UnitWeight,
           SumPCost = CASE WHEN p.UseOverrideUnitCost <> 0 THEN od.Quantity * p.OverrideUnitCost
                           ELSE od.SumPCost END,
           SumSFee = COALESCE((SELECT od.Quantity * p.UnitWeight * f.OverrideAmount
                                 FROM tblOrder o
                                 JOIN tblAgency a ON a.AgencyID = o.AgencyID
                                 JOIN tblProductXServFee f ON f.ServiceFeeID = a.ServiceFeeID
                                WHERE o.OrderID = od.OrderID AND f.ProductID = od.ProductID
                                  AND f.UseOverride <> 0
                                ORDER BY f.OverrideAmount IS NULL
                                LIMIT 1), 0)
      FROM tblProduct p, tblProductCat c
     WHERE p.ProductID = od.ProductID AND c.ProductCatID = od.ProductCatID
       AND c.ProductCatName = 'Food Box' AND od.OrderID = p_OrderID
       AND (p_OrderDetID IS NULL OR od.OrderDetID = p_OrderDetID);

    PERFORM procUpdateAvailableSet(array_agg(v_warehouse), array_agg(ProductID), 2)
       FROM (SELECT DISTINCT ProductID FROM tblOrderDet
              WHERE OrderID = p_OrderID AND (p_OrderDetID IS NULL OR OrderDetID = p_OrderDetID)
                AND ProductID IS NOT NULL) d;

    UPDATE tblOrder o
       SET (SumWeight, SumPCost, SumSFee) =
           (SELECT COALESCE(SUM(SumWeight), 0), COALESCE(SUM(SumPCost), 0),
                   COALESCE(SUM(SumSFee), 0)
              FROM tblOrderDet WHERE OrderID = o.OrderID)
     WHERE o.OrderID = p_OrderID;
END;
$$;
