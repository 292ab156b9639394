#include "desk/updater/UpdateLogic.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quiv::updater {
namespace {

const QString kProduct = QStringLiteral("Dazi Dive Rirurada");

UpdateResult refused(const QString &source, const QString &target, const QString &reason)
{
    return {false, QStringLiteral("The new version of the %1 could not be copied from '%2' to "
                                  "'%3': %4\nPlease contact technical support!")
                       .arg(kProduct, source, target, reason)};
}

} // namespace

UpdateResult replaceProgram(const QString &source, const QString &target)
{
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (source.isEmpty() || !from.isAbsolute())
        return refused(source, target, QStringLiteral("the shared program folder is not set"));
    if (!from.exists())
        return refused(source, target, QStringLiteral("the file does not exist"));
    if (!from.isFile())
        return refused(source, target, QStringLiteral("it is not a file"));
    if (from.fileName() != to.fileName())
        return refused(source, target, QStringLiteral("it is not a %1").arg(to.fileName()));
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return refused(source, target,
                       QStringLiteral("the program runs from the shared folder itself"));

    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    if (!QFile::copy(source, temp))
        return refused(source, target, QStringLiteral("the copy failed"));
    QFile::setPermissions(temp, QFile::permissions(source) | QFileDevice::ReadOwner
                                    | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData())
        != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        return refused(source, target, reason);
    }
    return {true, QStringLiteral("The %1 has been updated. Please restart the %1!").arg(kProduct)};
}

} // namespace quiv::updater
