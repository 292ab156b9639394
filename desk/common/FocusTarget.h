#pragma once

#include <QLatin1String>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <utility>

namespace quiv::desk::common {

// The box a logic's focus request names ("txtFields(2)"), among a window's boxes given with the
// names its logic calls them by; nullptr for a request that names none of them, or no request.
inline QWidget *focusTarget(const QString &request,
                            std::initializer_list<std::pair<const char *, QWidget *>> boxes)
{
    for (const auto &[name, box] : boxes)
        if (request == QLatin1String(name))
            return box;
    return nullptr;
}

} // namespace quiv::desk::common
