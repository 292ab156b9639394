/*
 * Pins down Money, an amount held as a whole number of ten-thousandths, so that 12.34 is 123400
 * units. The tests mainly walk tables that pair an input with the exact units or text expected,
 * and a failure names its row by the input. Text comes in through parse() as typed and through
 * fromDecimal() from the database, both giving an empty optional for what they refuse. It goes out
 * through decimalText() in full, or to the cent through shown(), inParentheses() and boxText().
 */
#include "platform/money/Money.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace quiv {
// Amounts in a failed expectation read as their decimal text.
void PrintTo(Money m, std::ostream *os) { *os << m.decimalText().toStdString(); }
} // namespace quiv

using quiv::Money;
using Rounding = quiv::Money::Rounding;
using quiv::numbers::Sign;

namespace {
Money units(qint64 u) { return Money::fromUnits(u); }
} // namespace

// What a clerk types, as the money boxes read it: the whole text an amount or nothing.
TEST(Money, TypedTextIsAnAmountOnlyWhenTheWholeOfItIsOne)
{
    const struct
    {
        const char *typed;
        std::optional<qint64> units;
    } cases[] = {
        {"12.34", 123400},
        {"  $1,234.5678 ", 12345678},
        {"-0.0001", -1},
        {"(20.00)", -200000},
        {"-$3.25", -32500},
        {"$-3.25", -32500},
        {".5", 5000},
        {"0", 0},
        {"99,999,999,999,999.9999", 999999999999999999LL},
        {"100,000,000,000,000", std::nullopt}, // fifteen whole digits
        {"0.00001", std::nullopt},             // the database keeps four decimals
        {"", std::nullopt},
        {"$", std::nullopt},
        {"12abc", std::nullopt},
        {"1e2", std::nullopt},
        {"nan", std::nullopt},
        {"1,23.00", std::nullopt},
        {"(-5)", std::nullopt},
        {"12.3.4", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<Money> m = Money::parse(QString::fromLatin1(c.typed));
        // Has to be an ASSERT: it leaves the test when only one side holds a value, so *c.units
        // below is not read from an empty optional.
        ASSERT_EQ(m.has_value(), c.units.has_value()) << c.typed;
        if (m) {
            EXPECT_EQ(m->units(), *c.units) << c.typed;
        }
    }
    // The sign rule looks at the value read, not at the minus: -0.00 has one and passes as zero,
    // -1.00 is refused.
    EXPECT_FALSE(Money::parse(QStringLiteral("-1.00"), Sign::NotNegative));
    EXPECT_EQ(Money::parse(QStringLiteral("-0.00"), Sign::NotNegative), Money());
}

// The database's decimal text, and back: exact both ways, however large.
TEST(Money, DecimalTextRoundTripsExactly)
{
    // fromDecimal() is stricter than parse() about form: grouping commas and a dollar sign are
    // refused here, while leading zeros and a plus are taken. What goes back out has one spelling,
    // with a digit before the point and four after it, so .5 returns as 0.5000.
    const struct
    {
        const char *text;
        std::optional<qint64> units;
        const char *written; // decimalText() of the value read
    } cases[] = {
        {"-12.3400", -123400, "-12.3400"},
        {"5", 50000, "5.0000"},
        {".5", 5000, "0.5000"},
        {"+0.0001", 1, "0.0001"},
        {"-0.0000", 0, "0.0000"},
        {"00012.1", 121000, "12.1000"},
        {"99999999999999.9999", 999999999999999999LL, "99999999999999.9999"},
        {"-99999999999999.9999", -999999999999999999LL, "-99999999999999.9999"},
        {"1.23456", std::nullopt, ""},
        {"1,234.00", std::nullopt, ""},
        {"$5", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"-", std::nullopt, ""},
        {"123456789012345", std::nullopt, ""},
    };
    for (const auto &c : cases) {
        const std::optional<Money> m = Money::fromDecimal(QString::fromLatin1(c.text));
        ASSERT_EQ(m.has_value(), c.units.has_value()) << c.text;
        if (!m)
            continue;
        EXPECT_EQ(m->units(), *c.units) << c.text;
        EXPECT_EQ(m->decimalText(), QLatin1String(c.written)) << c.text;
        EXPECT_EQ(Money::fromDecimal(m->decimalText()), m) << c.text;
    }
}

// To the cent at and around the half cent, on both sides of nothing, by each rule.
TEST(Money, RoundsToTheCentByItsRule)
{
    const struct
    {
        qint64 units;
        // In cents, though the input is in units, 100 to the cent. 250 units are 2.5 cents:
        // half-even stops at 2, away from zero goes on to 3. 150 units are 1.5 cents, where both
        // give 2.
        qint64 halfEvenCents, awayCents;
    } cases[] = {
        {0, 0, 0},
        {49, 0, 0},
        {50, 0, 1}, // 0.005
        {51, 1, 1},
        {150, 2, 2},       // 0.015
        {250, 2, 3},       // 0.025
        {10050, 100, 101}, // 1.005
        {-50, 0, -1},
        {-150, -2, -2},
        {-250, -2, -3},
        {-10049, -100, -100},
        {-10051, -101, -101},
        {999999999999999950LL, 9999999999999999LL + 1, 9999999999999999LL + 1},
        {-999999999999999850LL, -9999999999999998LL, -9999999999999999LL},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(units(c.units).roundedToCent(), Money::fromCents(c.halfEvenCents)) << c.units;
        EXPECT_EQ(units(c.units).roundedToCent(Rounding::HalfAwayFromZero),
                  Money::fromCents(c.awayCents))
            << c.units;
    }
}

TEST(Money, AnAmountIsShownToTheCentWithLessThanNothingInParentheses)
{
    const struct
    {
        qint64 amount; // ten-thousandths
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
        const Money magnitude = units(c.amount < 0 ? -c.amount : c.amount);
        EXPECT_EQ(magnitude.shown(), QLatin1String(c.shown)) << c.amount;
        // Parentheses follow the sign of the amount before rounding: -40 units round to 0.00 and
        // still read (0.00).
        EXPECT_EQ(units(c.amount).inParentheses(), QLatin1String(c.ledger)) << c.amount;
        EXPECT_EQ(units(c.amount).inParentheses(true), QLatin1String(c.dollars)) << c.amount;
    }
    // With a minus, the sign follows the rounded value: -50 units are 0.00 by half-even but -0.01
    // away from zero. boxText() differs from shown() in leaving out the commas. The -234.50 row
    // has exactly three whole digits, where grouping that counted the minus as a digit would write
    // -,234.50.
    const struct
    {
        qint64 amount;
        Rounding rule;
        const char *shown, *box;
    } signs[] = {
        {-12345000, Rounding::HalfEven, "-1,234.50", "-1234.50"},
        {-2345000, Rounding::HalfEven, "-234.50", "-234.50"},
        {-50, Rounding::HalfAwayFromZero, "-0.01", "-0.01"},
        {-50, Rounding::HalfEven, "0.00", "0.00"},
    };
    for (const auto &s : signs) {
        EXPECT_EQ(units(s.amount).shown(s.rule), QLatin1String(s.shown)) << s.amount;
        EXPECT_EQ(units(s.amount).boxText(s.rule), QLatin1String(s.box)) << s.amount;
    }
    // Rounding up may carry into a fifteenth whole digit, one more than parse() takes.
    EXPECT_EQ(units(999999999999999999LL).shown(), QStringLiteral("100,000,000,000,000.00"));
}

// Sums, differences and products stay exact where doubles drift.
TEST(Money, ArithmeticIsExact)
{
    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += Money::fromCents(10);
    EXPECT_EQ(sum, Money::fromCents(100)); // ten times 0.10 in a double is 0.9999999999999999
    EXPECT_EQ(Money::fromCents(30) - Money::fromCents(10) - Money::fromCents(20), Money());
    EXPECT_EQ(-Money::fromCents(5), Money::fromCents(-5));
    EXPECT_LT(Money::fromCents(-1), Money());
    EXPECT_GT(Money::fromCents(1), units(99));
    EXPECT_EQ(units(3350).times(qint64(3)), units(10050)); // 3 x 0.335 = 1.005 exactly
    EXPECT_EQ(units(3350).times(qint64(3)).roundedToCent(Rounding::HalfAwayFromZero),
              Money::fromCents(101));
    // Near 10^18 doubles lie 128 apart, so this product would not survive a detour through one.
    EXPECT_EQ(units(999999999999999LL).times(qint64(1000)), units(999999999999999000LL));

    // A product that falls between two units is rounded, halves away from zero on either side: 1 x
    // 0.5 gives 1 and -1 x 0.5 gives -1.
    const struct
    {
        qint64 units;
        double quantity;
        qint64 product;
    } products[] = {
        {1250, 2.5, 3125}, // 0.125 a pound times 2.5 lb
        {1, 0.5, 1},       // a half ten-thousandth goes away from zero
        {-1, 0.5, -1},      {3333, 3.0, 9999},
        {10000, 0.1, 1000}, // 0.1 lb at a dollar is a dime, not 0.09999
        {12345, 0.0, 0},
    };
    for (const auto &p : products)
        EXPECT_EQ(units(p.units).times(p.quantity), units(p.product))
            << p.units << " x " << p.quantity;

    // 0.1 + 0.2 is 0.30000000000000004 in a double; fromDouble() brings it back to 3000 units.
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2), Money::fromCents(30));
    EXPECT_EQ(Money::fromDouble(-2.5), units(-25000));
    // NaN turns into a zero amount here, whereas parse() refuses the typed word.
    EXPECT_EQ(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()), Money());
}
