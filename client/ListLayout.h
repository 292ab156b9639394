#pragma once

#include <QString>

namespace quiv::client {

// The name of a list's layout files from its caption: the text up to two characters before the
// first colon (the whole caption when that leaves nothing), without blanks.
QString Get_LayoutName(const QString &caption);

} // namespace quiv::client
