/*
 * Tests a zip code against a pattern built once, at the first call; its outer group is optional,
 * so blank text passes after trimming.
 */
#include "desk/common/ZipCode.h"

#include <QRegularExpression>

namespace quiv::desk::common {

bool validZip(const QString &text)
{
    static const QRegularExpression zip(QStringLiteral("^([0-9]{5}(-?[0-9]{4})?)?$"));
    return zip.match(text.trimmed()).hasMatch();
}

} // namespace quiv::desk::common
