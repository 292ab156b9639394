#pragma once

#include "desk/common/MasterRecordQueries.h"

#include <QList>
#include <QString>

// How the agency and donor code combos show a stored key from the rows of their lists.
namespace quiv::desk::common {

// Puts `key` into a code combo, its chosen key `bound` and its shown text `text`: the listed row
// whose key it is, letter case ignored, gives its key as listed and its name; an empty key shows
// nothing. A key the list lacks stays, shown as it is, so that a save keeps it: false then.
bool showListedKey(const QList<ListRow> &list, const QString &key, QString &bound, QString &text);

} // namespace quiv::desk::common
