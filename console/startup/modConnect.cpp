/*
 * Reads the system ID of one settings section and turns it into a whole number or a type-mismatch
 * error.
 */
#include "console/startup/modConnect.h"

#include "console/core/Program.h"
#include "dataserver/DataServerError.h"
#include "platform/settings/Settings.h"

#include <cmath>

namespace quiv::console {

long GetCurrentSystemID(const QString &section)
{
    const QString value =
        settings::getSetting(QStringLiteral("Orvindale"), section,
                             QStringLiteral("CurrentSystemID"), QStringLiteral("1"));
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok || std::abs(number) > 2147483647.0)
        throw DataServerError(err::TypeMismatch, kProgramTitle,
                              QStringLiteral("CurrentSystemID '%1' is not a "
                                             "number")
                                  .arg(value));
    // Rounds to the nearest whole number, halves to the even one under the default rounding mode:
    // 2.5 gives 2, 3.5 gives 4.
    return long(std::nearbyint(number));
}

} // namespace quiv::console
