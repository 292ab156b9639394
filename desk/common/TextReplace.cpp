/*
 * Edits the caller's string in place, and returns early on an empty search text because Qt would
 * match that at each position.
 */
#include "desk/common/TextReplace.h"

namespace quiv::desk::common {

void Replace_Text(QString &text, const QString &find, const QString &replacement)
{
    if (text.isEmpty() || find.isEmpty())
        return;
    text.replace(find, replacement, Qt::CaseInsensitive);
}

} // namespace quiv::desk::common
