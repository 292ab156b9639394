#pragma once

#include <QString>

namespace quiv::grid {

// The heading of a result column. The server folds unquoted names to lower case; such a name
// is shown as the table definitions spell it ("connectionname" as "ConnectionName"). A name
// with capitals or blanks (an alias) is shown as it is, and so is a name no table defines.
QString columnCaption(const QString &fieldName);

} // namespace quiv::grid
