#include "engine/Registration.h"

#include "engine/Engine.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace quiv::engine {
namespace {

const QString kUnitName = QStringLiteral("quivengine.service");

// The program's path as one word of an Exec line: quoted when it holds anything but plain
// path characters. The unit also doubles '%' and '$', which it would expand.
QString execWord(const QString &path, bool unit)
{
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._+-");
    bool quote = false;
    for (QChar c : path)
        quote = quote || !plain.contains(c);
    if (!quote)
        return path;
    QString word = path;
    word.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    if (unit)
        word.replace(QLatin1Char('%'), QLatin1String("%%"))
            .replace(QLatin1Char('$'), QLatin1String("$$"));
    return QLatin1Char('"') + word + QLatin1Char('"');
}

void write(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

} // namespace

Registration registerEngine(const QString &program)
{
    const QString exe = QFileInfo(program).absoluteFilePath();
    Registration r;
    r.busService = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                   + QStringLiteral("/dbus-1/services/") + kServiceName
                   + QStringLiteral(".service");
    r.userUnit = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                 + QStringLiteral("/systemd/user/") + kUnitName;
    write(r.busService, QStringLiteral("[D-BUS Service]\n"
                                       "Name=%1\n"
                                       "Exec=%2\n"
                                       "SystemdService=%3\n")
                            .arg(kServiceName, execWord(exe, false), kUnitName));
    write(r.userUnit, QStringLiteral("[Unit]\n"
                                     "Description=QUIV Data Server EXE\n"
                                     "\n"
                                     "[Service]\n"
                                     "Type=dbus\n"
                                     "BusName=%1\n"
                                     "ExecStart=%2\n")
                          .arg(kServiceName, execWord(exe, true)));
    return r;
}

} // namespace quiv::engine
