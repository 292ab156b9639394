-- The settings row, made only when there is none; its values are the columns' defaults and
-- the same number and name that the settings editor gives a new row.
INSERT INTO tblFoodBank (FoodBankRef, Name)
SELECT '001', 'Test'
WHERE NOT EXISTS (SELECT 1 FROM tblFoodBank);
