#pragma once

#include <QString>

namespace quiv::desk::common {

// Every occurrence of `find`, letter case ignored, replaced in one pass from the start.
void Replace_Text(QString &text, const QString &find, const QString &replacement);

} // namespace quiv::desk::common
