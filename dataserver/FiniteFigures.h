#pragma once

#include "dataserver/DataServerError.h"

#include <QString>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace quiv {

// How a message names a figure that is no finite number: "NaN" or "infinite".
inline QString notANumber(double value)
{
    return std::isnan(value) ? QStringLiteral("NaN") : QStringLiteral("infinite");
}

// A figure a caller hands to a member that writes it (money, a rate, a weight, a quantity) is
// a number: NaN or an infinity would be stored as it stands, or as 0, and spoil every sum it
// joins, whoever passed it (a window, a batch run, the engine). The first figure of `figures`
// (its name as a message says it, its value) that is no finite number is refused with the
// member's name, before anything is written.
inline void requireFinite(const QString &source, const QString &member,
                          std::initializer_list<std::pair<const char *, double>> figures)
{
    for (const auto &[name, value] : figures)
        if (!std::isfinite(value))
            throw DataServerError(
                err::InvalidProcedureCall, source,
                QStringLiteral("The %1 given to %2 is %3, not a number: nothing was written.")
                    .arg(QLatin1String(name), member, notANumber(value)));
}

} // namespace quiv
