#include "client/ListLayout.h"

namespace quiv::client {

QString Get_LayoutName(const QString &caption)
{
    const int p = int(caption.indexOf(QLatin1Char(':'))) + 1; // 1-based, 0 when none
    QString name = p >= 3 ? caption.left(p - 2) : caption;
    name.remove(QLatin1Char(' '));
    return name;
}

} // namespace quiv::client
