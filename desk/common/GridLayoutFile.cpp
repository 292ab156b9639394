/*
 * Builds the path of a named grid's layout file inside the given user's folder.
 */
#include "desk/common/GridLayoutFile.h"

#include "desk/common/Access.h"

namespace quiv::desk::common {

QString gridLayoutFile(const QString &userName, const QString &name)
{
    return Get_UserFolder(userName) + QLatin1Char('/') + name + QStringLiteral(".ugd");
}

} // namespace quiv::desk::common
