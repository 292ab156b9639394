#pragma once

#include <QString>

namespace quiv::desk::common {

struct Services;

// A step of a window refused: the busy pointer back to normal, `text` told with the picture of
// `icon` (1 a warning, 2 information, any other none) and the box to go to left in
// `focusRequest`. False, for the step to give back.
bool refuseStep(const Services &s, const QString &text, int icon, QString &focusRequest,
                const QString &focus);

} // namespace quiv::desk::common
