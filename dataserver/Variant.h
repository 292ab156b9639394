#pragma once

#include "platform/money/Money.h"

#include <QDateTime>
#include <QString>

namespace quiv {

// Tagged value with the conversions the original relies on. Empty (never assigned) and Null (no
// value from the database) differ: Empty reads as 0 or the empty text, Null has no text form.
class Variant
{
public:
    enum class Type { Empty, Null, Boolean, Long, Double, Currency, String, Date };

    Variant() = default;
    Variant(bool b) : m_type(Type::Boolean), m_int(b ? 1 : 0) {}
    Variant(int i) : m_type(Type::Long), m_int(i) {}
    Variant(long i) : m_type(Type::Long), m_int(i) {}
    Variant(long long i) : m_type(Type::Long), m_int(i) {}
    Variant(double d) : m_type(Type::Double), m_double(d) {}
    Variant(const QString &s) : m_type(Type::String), m_string(s) {}
    Variant(QString &&s) : m_type(Type::String), m_string(std::move(s)) {}
    Variant(const char *s) : m_type(Type::String), m_string(QString::fromUtf8(s)) {}
    Variant(const QDateTime &d) : m_type(Type::Date), m_date(d) {}
    Variant(const QDate &d) : m_type(Type::Date), m_date(d.startOfDay(Qt::UTC)) {}
    // Money stays exact: a Currency value.
    Variant(Money m) : m_type(Type::Currency), m_int(m.units()) {}

    static Variant null()
    {
        Variant v;
        v.m_type = Type::Null;
        return v;
    }
    // The date, or Null when the date is invalid (a picker left blank).
    static Variant dateOrNull(const QDateTime &d) { return d.isValid() ? Variant(d) : null(); }
    static Variant dateOrNull(const QDate &d) { return d.isValid() ? Variant(d) : null(); }
    // Money held exactly, in ten-thousandths.
    static Variant currencyFromScaled(qint64 tenThousandths)
    {
        Variant v;
        v.m_type = Type::Currency;
        v.m_int = tenThousandths;
        return v;
    }
    static Variant currency(double amount);

    Type type() const { return m_type; }
    bool isEmpty() const { return m_type == Type::Empty; }
    bool isNull() const { return m_type == Type::Null; }
    bool isNumeric() const;

    // Conversions. A Null converts to 0, false, the empty text or an invalid date; callers that
    // must refuse Null test isNull() first.
    QString toString() const;
    double toDouble() const;
    qint64 toLong() const; // rounds half to even, as CLng does
    int toInt() const { return int(toLong()); }
    bool toBool() const;
    QDateTime toDate() const;
    qint64 currencyScaled() const; // value in ten-thousandths
    // The value as money: Currency exactly, a number to the ten-thousandth, the text of an amount
    // as a money box reads it; Null, Empty and text that is no amount count 0.
    Money toMoney() const;

    // Text used when the value enters SQL as a parameter: C-locale numbers, ISO dates.
    QString toSqlText() const;

    bool operator==(const Variant &o) const;
    bool operator!=(const Variant &o) const { return !(*this == o); }

private:
    Type m_type = Type::Empty;
    qint64 m_int = 0;
    double m_double = 0.0;
    QString m_string;
    QDateTime m_date;
};

// VB's Val(): the number that the text begins with (blanks skipped anywhere, point as decimal
// separator, exponent allowed, &H and &O prefixes); 0 when there is none.
double valOf(const QString &text);

// Local wall-clock time as a naive date-time (the database columns carry no time zone).
QDateTime nowLocal();
// A naive date-time from its parts, kept as UTC so that no daylight-saving gap makes it invalid.
QDateTime naiveDateTime(const QDate &d, const QTime &t = QTime(0, 0));

} // namespace quiv
