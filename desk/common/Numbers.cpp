/*
 * Converts between number text and doubles under several rules, from strict whole-text parsing to
 * reading just a leading number. The strict parsers return nullopt on failure, while leadingNumber
 * returns 0, so its caller can't tell "0" from "abc".
 */
#include "desk/common/Numbers.h"

#include "platform/numbers/BoxNumber.h"

#include <QRegularExpression>

#include <cmath>

namespace quiv::desk::common {

QLocale uiLocale()
{
    QLocale l;
    if (l.language() == QLocale::C)
        l = QLocale(QLocale::English, QLocale::UnitedStates);
    return l;
}

const QLocale &amountLocale()
{
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

std::optional<double> typedNumber(const QString &text)
{
    return numbers::rate(text, numbers::Sign::Any);
}

std::optional<double> plainNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

std::optional<double> cNumber(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

double leadingNumber(const QString &text)
{
    // No exponent is read: "12.5 kg" gives 12.5, ".5" gives 0.5 and "1e3" gives 1.
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

QString withoutGrouping(QString text) { return text.remove(QLatin1Char(',')); }

} // namespace quiv::desk::common
