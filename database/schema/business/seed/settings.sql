-- The settings row, made only when there is none; its values are the columns' defaults and
-- the same number and name that the settings editor gives a new row. The market value starts
-- at 0, as every upgrade leaves it.
INSERT INTO tblFoodBank (FoodBankRef, Name, CurrentValue)
SELECT '001', 'Test', 0
WHERE NOT EXISTS (SELECT 1 FROM tblFoodBank);
