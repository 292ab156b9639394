-- The settings row, made only when there is none; its values are the columns' defaults and
-- the same number and name that the settings editor gives a new row. The market value starts
-- at 0, as every upgrade leaves it; the settings editor's checks accept the other values (no
-- credit prompt, no survey interval, the standard SMTP port).
INSERT INTO tblFoodBank (FoodBankRef, Name, CurrentValue, CreditApplyPrompt, DaysBetweenStats,
                         SMTPPort)
SELECT '001', 'Test', 0, '0', '0', '25'
WHERE NOT EXISTS (SELECT 1 FROM tblFoodBank);
