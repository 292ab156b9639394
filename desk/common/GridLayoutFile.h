#pragma once

#include <QString>

namespace quiv::desk::common {

// Where a grid keeps the user's own layout (column order and widths): the file `name`.ugd in
// the user's folder.
QString gridLayoutFile(const QString &userName, const QString &name);

} // namespace quiv::desk::common
