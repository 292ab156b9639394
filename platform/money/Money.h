#pragma once

#include "platform/numbers/BoxNumber.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <compare>
#include <optional>

namespace quiv {

// An amount of money, exact, in ten-thousandths of a dollar as numeric(19,4) keeps it. It is made
// only on purpose (from cents, from ten-thousandths, from a decimal text, from what a user typed),
// never from a bare number, so two amounts cannot trade places with a count or a key unnoticed.
class Money
{
public:
    // How an amount is taken to the cent: the even cent at an exact half (the ledger's and the
    // grants' rule), or the cent away from zero (what a price list and a misc charge show).
    enum class Rounding { HalfEven, HalfAwayFromZero };

    // The literal 0, the one plain number an amount compares with ("amount > 0"); any other
    // number does not compile.
    struct Zero
    {
        consteval Zero(int zero)
        {
            if (zero != 0)
                throw "an amount compares only with the literal 0";
        }
    };

    constexpr Money() = default;

    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromCents(qint64 cents) { return Money(cents * 100); }
    // A decimal text as the database and SQL write it ("-12.3400", "5", ".5"): a sign, digits, a
    // point, at most four decimals; nothing for anything else.
    static std::optional<Money> fromDecimal(QStringView text);
    // An amount as a user types it into a money box (numbers::moneyUnits: blanks around it, digit
    // grouping, a "$", a sign or parentheses, at most four decimals); nothing for anything else.
    static std::optional<Money> parse(const QString &typed,
                                      numbers::Sign sign = numbers::Sign::Any);
    // A double from a source that has only doubles, to the nearest ten-thousandth (half away from
    // zero, as the database rounds a number into numeric(19,4)).
    static Money fromDouble(double amount);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / 10000.0; }
    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }

    // To whole cents by `rule`.
    Money roundedToCent(Rounding rule = Rounding::HalfEven) const;
    // The amount times a whole count, exactly.
    constexpr Money times(qint64 count) const { return Money(m_units * count); }
    // The amount times a measured quantity (a weight, a rate), to the nearest ten-thousandth half
    // away from zero, as numeric(19,4) stores the product.
    Money times(double quantity) const;

    // C-locale decimal text with four decimals ("-12.3400"): a statement's parameter.
    QString decimalText() const;
    // "1,234.50": to the cent (half to even), digit grouping, a leading "-" below nothing.
    QString shown(Rounding rule = Rounding::HalfEven) const;
    // As a ledger shows a balance: "1,234.50", and "(20.00)" for less than nothing; with
    // `dollarSign` "$1,234.50" and "($20.00)".
    QString inParentheses(bool dollarSign = false) const;
    // Two decimals without grouping ("1234.50", "-0.13"), as the order line's boxes show amounts.
    QString boxText(Rounding rule = Rounding::HalfEven) const;

    constexpr Money operator-() const { return Money(-m_units); }
    constexpr Money &operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    constexpr Money &operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return a += b; }
    friend constexpr Money operator-(Money a, Money b) { return a -= b; }
    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr auto operator<=>(Money a, Money b) = default;
    friend constexpr bool operator==(Money a, Zero) { return a.m_units == 0; }
    friend constexpr auto operator<=>(Money a, Zero) { return a.m_units <=> 0; }

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

} // namespace quiv
