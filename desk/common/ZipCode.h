#pragma once

#include <QString>

namespace quiv::desk::common {

// A zip code as an address may carry it: none, five digits, or five and four more (12345-6789,
// 123456789); blanks around it allowed.
bool validZip(const QString &text);
inline const QString kZipRefused =
    QStringLiteral("Zip must be 5 digits or 5+4 digits (12345 or 12345-6789)!");

} // namespace quiv::desk::common
