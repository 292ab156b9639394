#include "desk/common/TabStatements.h"

#include "dataserver/SqlLiteral.h"

namespace quiv::desk::common {

QString tabTableStatement(std::span<const TabTable> tables, int tab, const char *keyColumn,
                          qint64 id)
{
    for (const TabTable &t : tables) {
        if (t.tab != tab)
            continue;
        // The table and column names are the program's own constants; the key is a number.
        QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ")
                          .arg(QLatin1String(t.table), QLatin1String(keyColumn))
                      + sql::number(id);
        if (t.orderBy)
            sql += QStringLiteral(" ORDER BY ") + QLatin1String(t.orderBy);
        return sql;
    }
    return {};
}

} // namespace quiv::desk::common
