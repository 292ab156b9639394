/*
 * Runs one table of amounts through moneyShown and both forms of moneyInParentheses, covering
 * sign, grouping of thousands and rounding of halves to the even cent.
 */
#include "dataserver/grants/GrantMoney.h"

#include <gtest/gtest.h>

using namespace quiv::grants;

TEST(GrantMoney, AnAmountIsShownToTheCentWithLessThanNothingInParentheses)
{
    const struct
    {
        Money amount; // ten-thousandths
        const char *shown;
        const char *ledger;
        const char *dollars;
    } cases[] = {
        {0, "0.00", "0.00", "$0.00"},
        {12345000, "1,234.50", "1,234.50", "$1,234.50"},
        {-200000, "20.00", "(20.00)", "($20.00)"},
        {-40, "0.00", "(0.00)", "($0.00)"}, // less than half a cent below nothing
        {50, "0.00", "0.00", "$0.00"},      // half a cent goes to the even cent
        {150, "0.02", "0.02", "$0.02"},
        {-12345678901250, "1,234,567,890.12", "(1,234,567,890.12)", "($1,234,567,890.12)"},
    };
    for (const auto &c : cases) {
        // The `shown` column carries no sign, so moneyShown gets the magnitude: -200000 gives
        // "20.00" there and "(20.00)" from moneyInParentheses, which takes the signed amount.
        const Money magnitude = c.amount < 0 ? -c.amount : c.amount;
        EXPECT_EQ(moneyShown(magnitude), QLatin1String(c.shown)) << c.amount;
        EXPECT_EQ(moneyInParentheses(c.amount), QLatin1String(c.ledger)) << c.amount;
        EXPECT_EQ(moneyInParentheses(c.amount, true), QLatin1String(c.dollars)) << c.amount;
    }
}
