#include "dataserver/Variant.h"

#include "platform/diag/Diag.h"

#include <QLocale>

#include <cmath>

namespace quiv {

namespace {

QString formatDouble(double d)
{
    // The finite test comes first because casting an infinity or NaN to qint64 is undefined. Whole
    // numbers below 1e15 print as integers; the rest get 15 significant digits, which hides binary
    // noise: 0.1 + 0.2 prints as 0.3.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

QString formatCurrency(qint64 v)
{
    const bool neg = v < 0;
    // Adding 1 before negating keeps the lowest qint64 from overflowing, as its magnitude fits
    // only the unsigned type.
    const quint64 a = neg ? quint64(-(v + 1)) + 1 : quint64(v);
    QString s = QString::number(a / 10000);
    quint64 frac = a % 10000;
    if (frac) {
        // Padding keeps the place value: 10050 leaves frac 50, which becomes "0050", then "005",
        // giving "1.005". The loop ends because frac is not zero.
        QString f = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return neg ? QLatin1Char('-') + s : s;
}

QDateTime parseDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // "z" reads one to three digits as a fraction of the second: the server drops a fraction's
    // trailing zeros (half a second is ".5").
    static const char *formats[] = {"yyyy-MM-dd HH:mm:ss.z",
                                    "yyyy-MM-dd HH:mm:ss",
                                    "yyyy-MM-ddTHH:mm:ss",
                                    "yyyy-MM-dd HH:mm",
                                    "yyyy-MM-dd",
                                    "M/d/yyyy h:mm:ss AP",
                                    "M/d/yyyy H:mm:ss",
                                    "M/d/yyyy"};
    for (const char *f : formats) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            // Changes only the label: the clock reading parsed as local time stays the same and is
            // not shifted.
            d.setTimeSpec(Qt::UTC);
            return d;
        }
    }
    // Fractions of a second beyond milliseconds are cut off; a text no longer than that is no
    // date.
    const int dot = t.indexOf(QLatin1Char('.'));
    // Keeps the point and three digits, so ".123456" becomes ".123", without rounding. The
    // shortened text fails this length test, so the recursion goes one level at most.
    if (dot > 0 && t.size() > dot + 4)
        return parseDate(t.left(dot + 4));
    return {};
}

qint64 roundHalfEven(double d)
{
    return qint64(std::nearbyint(d)); // default rounding mode is to nearest, ties to even
}

} // namespace

Variant Variant::currency(double amount)
{
    // Halves round away from zero here, unlike toLong(): 1.23456 scales to 12345.6 and is stored
    // as 12346.
    return currencyFromScaled(qint64(std::llround(amount * 10000.0)));
}

bool Variant::isNumeric() const
{
    switch (m_type) {
    case Type::Boolean:
    case Type::Long:
    case Type::Double:
    case Type::Currency:
    case Type::Empty:
        return true;
    case Type::String: {
        bool ok = false;
        m_string.trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

QString Variant::toString() const
{
    switch (m_type) {
    case Type::Empty:
    case Type::Null:
        return {};
    case Type::Boolean:
        return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Long:
        return QString::number(m_int);
    case Type::Double:
        return formatDouble(m_double);
    case Type::Currency:
        return formatCurrency(m_int);
    case Type::String:
        return m_string;
    case Type::Date:
        // A date at exactly midnight prints without its time, so a date-only value and a midnight
        // one look the same.
        if (m_date.time() == QTime(0, 0))
            return m_date.toString(QStringLiteral("yyyy-MM-dd"));
        return m_date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    QUIV_CHECK(!"every kind of value has a text form above");
    return {};
}

double Variant::toDouble() const
{
    switch (m_type) {
    case Type::Boolean:
        // True is stored as 1 but counts as -1 in arithmetic; toLong() does the same, while
        // toSqlText() writes 1.
        return m_int ? -1.0 : 0.0;
    case Type::Long:
        return double(m_int);
    case Type::Double:
        return m_double;
    case Type::Currency:
        return double(m_int) / 10000.0;
    case Type::String: {
        bool ok = false;
        const double d = m_string.trimmed().toDouble(&ok);
        return ok ? d : valOf(m_string);
    }
    case Type::Date: {
        // Days since 1899-12-30, as the original's dates convert.
        static const qint64 epoch =
            QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        // The time of day becomes the fraction: noon on 1899-12-31 gives 1.5. toDate() is the
        // inverse.
        return m_date.isValid() ? double(m_date.toMSecsSinceEpoch() - epoch) / 86400000.0 : 0.0;
    }
    default:
        return 0.0;
    }
}

qint64 Variant::toLong() const
{
    switch (m_type) {
    case Type::Boolean:
        return m_int ? -1 : 0;
    case Type::Long:
        return m_int;
    case Type::Currency:
        // Ties go to the even neighbour: 25000 is 2.5 and gives 2, 35000 is 3.5 and gives 4.
        return roundHalfEven(double(m_int) / 10000.0);
    default:
        return roundHalfEven(toDouble());
    }
}

bool Variant::toBool() const
{
    switch (m_type) {
    case Type::String: {
        const QString s = m_string.trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        // Text other than the two words is true only if it reads as a nonzero number, so "yes" is
        // false and "-1" is true.
        return toDouble() != 0.0;
    }
    case Type::Currency:
    case Type::Long:
    case Type::Boolean:
        return m_int != 0;
    case Type::Double:
        return m_double != 0.0;
    case Type::Date:
        return true;
    default:
        return false;
    }
}

QDateTime Variant::toDate() const
{
    switch (m_type) {
    case Type::Date:
        return m_date;
    case Type::String:
        return parseDate(m_string);
    case Type::Long:
    case Type::Double:
    case Type::Currency: {
        static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
        // Rounding to whole milliseconds absorbs the error of a binary day fraction, which
        // truncation could turn into a time one millisecond early.
        return epoch.addMSecs(qint64(std::llround(toDouble() * 86400000.0)));
    }
    default:
        return {};
    }
}

qint64 Variant::currencyScaled() const
{
    if (m_type == Type::Currency)
        return m_int;
    // Integer multiplication keeps large Long values exact where a double would lose digits past
    // 2^53. A true Boolean gives -10000.
    if (m_type == Type::Long || m_type == Type::Boolean)
        return toLong() * 10000;
    return qint64(std::llround(toDouble() * 10000.0));
}

Money Variant::toMoney() const
{
    if (m_type == Type::Null || m_type == Type::Empty)
        return Money();
    // Text goes by the rules of Money::parse; currencyScaled() would instead accept a leading
    // number, such as 12 from "12kg".
    if (m_type == Type::String)
        return Money::parse(m_string).value_or(Money());
    return Money::fromUnits(currencyScaled());
}

QString Variant::toSqlText() const
{
    switch (m_type) {
    case Type::Boolean:
        return m_int ? QStringLiteral("1") : QStringLiteral("0");
    case Type::Date:
        if (m_date.time().msec())
            return m_date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        return m_date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Type::Double:
        // 17 significant digits let the same double be read back, where toString() stops at 15.
        return QString::number(m_double, 'g', 17);
    default:
        // Null and Empty both end as empty text here, so a caller that needs an SQL NULL must test
        // isNull() itself.
        return toString();
    }
}

bool Variant::operator==(const Variant &o) const
{
    if (m_type != o.m_type) {
        if (isNumeric() && o.isNumeric() && m_type != Type::String && o.m_type != Type::String)
            return toDouble() == o.toDouble();
        return false;
    }
    switch (m_type) {
    case Type::Empty:
    case Type::Null:
        return true;
    case Type::Double:
        return m_double == o.m_double;
    case Type::String:
        return m_string == o.m_string;
    case Type::Date:
        return m_date == o.m_date;
    default:
        return m_int == o.m_int;
    }
}

double valOf(const QString &text)
{
    QString s;
    s.reserve(text.size());
    // Blanks go first, so digits on either side join: "1 234" reads as 1234.
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')
            && c != QLatin1Char('\r'))
            s.append(c);

    if (s.size() >= 2 && s[0] == QLatin1Char('&')) {
        const QChar p = s[1].toUpper();
        const int base = p == QLatin1Char('H') ? 16 : p == QLatin1Char('O') ? 8 : 0;
        if (base) {
            qint64 v = 0;
            int i = 2;
            for (; i < s.size(); ++i) {
                const char c = char(s[i].toUpper().toLatin1());
                const int d = (c >= '0' && c <= '9')   ? c - '0'
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : 99;
                // Stops at the first character that is no digit of the base; 99 stands for no
                // digit at all. "&H1F" gives 1 * 16 + 15 = 31, and "&O18" stops at the 8 and gives
                // 1.
                if (d >= base)
                    break;
                v = v * base + d;
            }
            return double(v);
        }
    }

    int i = 0;
    const int n = int(s.size());
    QString num;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        num += s[i++];
    bool digits = false;
    // isDigit() alone also accepts decimal digits of other scripts; the bound limits the scan to
    // ASCII.
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        num += s[i++];
        digits = true;
    }
    if (i < n && s[i] == QLatin1Char('.')) {
        num += s[i++];
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            num += s[i++];
            digits = true;
        }
    }
    // A lone sign or point is no number.
    if (!digits)
        return 0.0;
    if (i < n
        && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E') || s[i] == QLatin1Char('d')
            || s[i] == QLatin1Char('D'))) {
        // The exponent is gathered apart and joined only if it has digits, so "12 eggs" still
        // gives 12. A "d" is rewritten as "e": "1D3" becomes "1e3", or 1000.
        QString exp = QStringLiteral("e");
        int j = i + 1;
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            exp += s[j++];
        bool expDigits = false;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) {
            exp += s[j++];
            expDigits = true;
        }
        if (expDigits)
            num += exp;
    }
    if (num.endsWith(QLatin1Char('.')))
        num.chop(1);
    return QLocale::c().toDouble(num);
}

QDateTime nowLocal()
{
    // A single clock reading supplies both parts, so midnight cannot fall between date and time.
    const QDateTime now = QDateTime::currentDateTime();
    // 14:30 local time comes back as 14:30 labelled UTC. Compare it with other naive values, not
    // with true UTC instants, which differ by the zone's offset.
    return QDateTime(now.date(), now.time(), Qt::UTC);
}

QDateTime naiveDateTime(const QDate &d, const QTime &t) { return QDateTime(d, t, Qt::UTC); }

} // namespace quiv
