-- Get_NutritionIDS: the key of the nutrition code with the given description (the lowest when it
-- occurs twice); 0 when there is none.
-- Call: SELECT Get_NutritionIDS(description)
CREATE OR REPLACE FUNCTION Get_NutritionIDS(
    p_NutritionDesc citext)
RETURNS integer
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
AS $$
BEGIN
    RETURN COALESCE((SELECT MIN(NutritionID) FROM tblNutrition
                      WHERE NutritionDescription = p_NutritionDesc), 0);
END;
$$;
