/*
 * Checks the functions that turn the typed text of a number box into a value: money, rate,
 * quantity and weight as doubles, moneyUnits as exact ten-thousandths, wholeQuantity and
 * wholeNumber as counts. Each takes the text and a Sign rule and gives an empty optional for a
 * text it refuses, so a refusal cannot be mistaken for 0. The tests put the same texts through
 * several readers side by side, first with negatives allowed and then without, and end with exact
 * money and whole counts.
 */
#include "platform/numbers/BoxNumber.h"

#include <gtest/gtest.h>

using namespace quiv::numbers;

namespace {

const std::optional<double> none;

// What each kind of box makes of a typed text, negatives allowed.
TEST(BoxNumber, EachKindReadsTheWholeTextOrNothing)
{
    struct Row
    {
        const char *text;
        // The columns agree on most texts and part at money's own forms, at the fifth decimal and
        // at size. Quantity takes 2147483647.4 but not 2147483648, and its lower end mirrors this:
        // -2147483648 is refused although a 32-bit integer could hold it. Weight takes 999999999.5
        // and refuses 1234567890.
        std::optional<double> money, rate, quantity, weight;
    };
    const Row rows[] = {
        {"12.5", 12.5, 12.5, 12.5, 12.5},
        {" 1,234.50 ", 1234.5, 1234.5, 1234.5, 1234.5},
        {"1,234,567", 1234567.0, 1234567.0, 1234567.0, 1234567.0},
        {"+7", 7.0, 7.0, 7.0, 7.0},
        {"-5", -5.0, -5.0, -5.0, -5.0},
        {"-.5", -0.5, -0.5, -0.5, -0.5},
        {"5.", 5.0, 5.0, 5.0, 5.0},
        {"007", 7.0, 7.0, 7.0, 7.0},
        // grouping that is not in threes is a typing error, not a number
        {"12,34", none, none, none, none},
        {"1,2345", none, none, none, none},
        {",123", none, none, none, none},
        {"1 234", none, none, none, none},
        // never NaN, infinity or an exponent, whatever the spelling
        {"nan", none, none, none, none},
        {"NaN", none, none, none, none},
        {"inf", none, none, none, none},
        {"-inf", none, none, none, none},
        {"Infinity", none, none, none, none},
        {"1e1", none, none, none, none},
        {"5e-1", none, none, none, none},
        {"1E3", none, none, none, none},
        {"1e999", none, none, none, none},
        {"0x10", none, none, none, none},
        // never the leading digits, never a silent 0
        {"12abc", none, none, none, none},
        {"abc", none, none, none, none},
        {"", none, none, none, none},
        {"   ", none, none, none, none},
        {".", none, none, none, none},
        {"-", none, none, none, none},
        {"--5", none, none, none, none},
        {"5-", none, none, none, none},
        {"\xef\xbc\x91\xef\xbc\x92", none, none, none, none}, // full-width digits
        // money's own forms: a dollar sign, parentheses for a negative, four decimals
        {"$5.00", 5.0, none, none, none},
        {"-$5.00", -5.0, none, none, none},
        {"$-5", -5.0, none, none, none},
        {"(5.00)", -5.0, none, none, none},
        {"(-5)", none, none, none, none},
        {"1.2345", 1.2345, 1.2345, 1.2345, 1.2345},
        {"1.23456", none, 1.23456, 1.23456, 1.23456},
        // sizes: what the columns and a 32-bit count hold
        {"99999999999999", 99999999999999.0, 99999999999999.0, none, none},
        {"999999999999999", none, none, none, none},
        {"2147483647", 2147483647.0, 2147483647.0, 2147483647.0, none},
        {"2147483647.4", 2147483647.4, 2147483647.4, 2147483647.4, none},
        {"2147483648", 2147483648.0, 2147483648.0, none, none},
        {"-2147483648", -2147483648.0, -2147483648.0, none, none},
        {"999999999.5", 999999999.5, 999999999.5, 999999999.5, 999999999.5},
        {"1234567890", 1234567890.0, 1234567890.0, 1234567890.0, none},
    };
    for (const Row &r : rows) {
        // UTF-8 here, Latin-1 in the other tests: the full-width digits are three bytes each, and
        // read as Latin-1 they would be six unrelated characters instead of two digits.
        const QString text = QString::fromUtf8(r.text);
        // No tolerance: the reading has to be the very double that the literal in the row gives.
        EXPECT_EQ(money(text, Sign::Any), r.money) << "money " << r.text;
        EXPECT_EQ(rate(text, Sign::Any), r.rate) << "rate " << r.text;
        EXPECT_EQ(quantity(text, Sign::Any), r.quantity) << "quantity " << r.text;
        EXPECT_EQ(weight(text, Sign::Any), r.weight) << "weight " << r.text;
    }
    // Stands outside the table because a row's char pointer would end at the NUL and test plain
    // 12. QStringLiteral keeps it as a third character.
    EXPECT_EQ(money(QStringLiteral("12\u0000"), Sign::Any), none) << "a NUL is no digit";
}

// A box that takes no negative refuses one in every spelling, and takes 0 however it is signed.
TEST(BoxNumber, BoxesWithoutNegativesRefuseThem)
{
    for (const char *text : {"-5", "-0.01", "(5)", "-$5", "$-5", "-1,000"}) {
        const QString t = QString::fromLatin1(text);
        EXPECT_EQ(money(t, Sign::NotNegative), none) << text;
        EXPECT_EQ(moneyUnits(t, Sign::NotNegative), std::nullopt) << text;
    }
    // Leaves out the parentheses and dollar forms: rate, quantity and weight refuse those under
    // Sign::Any too, so they would show nothing about the sign rule.
    for (const char *text : {"-5", "-0.01", "-1,000"}) {
        const QString t = QString::fromLatin1(text);
        EXPECT_EQ(rate(t, Sign::NotNegative), none) << text;
        EXPECT_EQ(quantity(t, Sign::NotNegative), none) << text;
        EXPECT_EQ(wholeQuantity(t, Sign::NotNegative), std::nullopt) << text;
        EXPECT_EQ(wholeNumber(t, Sign::NotNegative), std::nullopt) << text;
        EXPECT_EQ(weight(t, Sign::NotNegative), none) << text;
    }
    for (const char *text : {"-0", "-0.00", "0", "+0"}) {
        const QString t = QString::fromLatin1(text);
        EXPECT_EQ(money(t, Sign::NotNegative), 0.0) << text;
        // -0.0 == 0.0 holds, so an equality check cannot tell a negative zero from the 0 wanted
        // here; the sign bit can.
        EXPECT_FALSE(std::signbit(*money(t, Sign::Any))) << "no negative zero: " << text;
        EXPECT_EQ(weight(t, Sign::NotNegative), 0.0) << text;
    }
}

// Money in ten-thousandths is exact where a double is not.
TEST(BoxNumber, MoneyUnitsAreExact)
{
    // The largest row cannot pass through a double: at that size doubles are 1/64 apart, and the
    // nearest one is 100000000000000.
    struct Row
    {
        const char *text;
        std::optional<qint64> units;
    };
    const Row rows[] = {
        {"0.1", 1000},
        {"1,234.5678", 12345678},
        {"-0.0001", -1},
        {"(12.30)", -123000},
        {"$99,999,999,999,999.9999", 999999999999999999LL},
        {"0.00001", std::nullopt},
        {"nan", std::nullopt},
        {"1e2", std::nullopt},
    };
    for (const Row &r : rows)
        EXPECT_EQ(moneyUnits(QString::fromLatin1(r.text), Sign::Any), r.units) << r.text;
}

// Counts: rounded halves to even, or refused with any decimal.
TEST(BoxNumber, WholeCounts)
{
    struct Row
    {
        const char *text;
        // wholeQuantity() is held to the first, wholeNumber() to the second. Halves go to the even
        // neighbour, so 2.5 gives 2 and 3.5 gives 4, and the size limit is judged on the rounded
        // value. wholeNumber() minds the value of the decimals, not the point: 2.0 is still 2.
        std::optional<long> rounded, exact;
    };
    const Row rows[] = {
        {"0.5", 0, std::nullopt},
        {"2.5", 2, std::nullopt},
        {"3.5", 4, std::nullopt},
        {"-2.5", -2, std::nullopt},
        {"2.0", 2, 2},
        {"12", 12, 12},
        {"1,000", 1000, 1000},
        {"2147483647", 2147483647, 2147483647},
        {"2147483647.5", std::nullopt, std::nullopt}, // rounds to 2147483648
        {"1e1", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Row &r : rows) {
        const QString t = QString::fromLatin1(r.text);
        EXPECT_EQ(wholeQuantity(t, Sign::Any), r.rounded) << r.text;
        EXPECT_EQ(wholeNumber(t, Sign::Any), r.exact) << r.text;
    }
}

} // namespace
