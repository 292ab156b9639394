-- Get_StockLockKey: the advisory-lock key of the stock of one (warehouse, product), the same key
-- the data server takes for it ('stock:warehouse:product' in the current schema), so that the
-- routines and the programs queue on one lock. A plain expression, inlined into its callers,
-- which run in the business schema.
-- Call: PERFORM pg_advisory_xact_lock(Get_StockLockKey(warehouse, product))
CREATE OR REPLACE FUNCTION Get_StockLockKey(p_WarehouseID integer, p_ProductID integer)
RETURNS bigint
LANGUAGE sql
STABLE
AS $$
SELECT hashtextextended(current_schema() || ':' || ('stock:' || p_WarehouseID || ':' || p_ProductID),
                        0)
$$;
