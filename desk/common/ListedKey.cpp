#include "desk/common/ListedKey.h"

namespace quiv::desk::common {

bool showListedKey(const QList<ListRow> &list, const QString &key, QString &bound, QString &text)
{
    bound = key;
    text.clear();
    if (key.isEmpty())
        return true;
    for (const ListRow &row : list)
        if (row.key.compare(key, Qt::CaseInsensitive) == 0) {
            bound = row.key;
            text = row.name;
            return true;
        }
    text = key;
    return false;
}

} // namespace quiv::desk::common
