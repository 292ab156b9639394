/*
 * Derives a layout name from a caption and writes a grid's layout to disk.
 */
#include "client/ListLayout.h"

#include "grid/GridView.h"

#include <QDir>
#include <QFileInfo>

namespace quiv::client {

QString Get_LayoutName(const QString &caption)
{
    // "Order List : All" has its colon at index 11, so p is 12, left(10) gives "Order List" and
    // the result is "OrderList".
    const int p = int(caption.indexOf(QLatin1Char(':'))) + 1; // 1-based, 0 when none
    QString name = p >= 3 ? caption.left(p - 2) : caption;
    name.remove(QLatin1Char(' '));
    return name;
}

void saveListLayout(grid::GridView &grid, const QString &path)
{
    if (path.isEmpty())
        return;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !grid.saveLayout(path))
        qWarning("list layout not saved: %s", qPrintable(path));
}

} // namespace quiv::client
