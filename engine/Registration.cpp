/*
 * Writes the two files that let the session start the engine on demand, or removes them where
 * another activation file already starts the same program. registerEngine tells the cases apart by
 * comparing the line startedBy reads with the text execWord would write, so a change to the
 * quoting also changes which files are recognised.
 */
#include "engine/Registration.h"

#include "engine/Engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace quiv::engine {
namespace {

// Used both as the unit's file name and as SystemdService= in the activation file; the two must
// agree.
const QString kUnitName = QStringLiteral("quivengine.service");

// The program's path as one word of an Exec line: quoted when it holds anything but plain
// path characters. The unit also doubles '%' and '$', which it would expand.
QString execWord(const QString &path, bool unit)
{
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._+-");
    // '%' and '$' are not plain characters, so a path holding them never takes the early return.
    // For the unit, "/opt/a b/50%" becomes "/opt/a b/50%%" inside quotes, while /opt/quiv/engine
    // stays bare.
    bool quote = false;
    for (QChar c : path)
        quote = quote || !plain.contains(c);
    if (!quote)
        return path;
    QString word = path;
    // Backslashes go first; otherwise those added before the quotes would be doubled in turn.
    word.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    if (unit)
        word.replace(QLatin1Char('%'), QLatin1String("%%"))
            .replace(QLatin1Char('$'), QLatin1String("$$"));
    return QLatin1Char('"') + word + QLatin1Char('"');
}

void write(const QString &path, const QString &text)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file as it
    // was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

// The program a registration file starts: its Exec= (activation file) or ExecStart= (unit)
// line, as execWord wrote it.
QString startedBy(const QString &path, const char *key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // The '=' belongs to the prefix, so that "Exec" does not match an "ExecStart=" line. The value
    // is compared raw, still quoted; a missing file or key gives an empty string, which no
    // execWord result equals.
    const QByteArray prefix = QByteArray(key) + '=';
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    return {};
}

} // namespace

Registration registerEngine(const QString &program)
{
    const QString exe = QFileInfo(program).absoluteFilePath();
    const QString serviceFile =
        QStringLiteral("dbus-1/services/") + kServiceName + QStringLiteral(".service");
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    Registration r;
    const QString busService = userData + QLatin1Char('/') + serviceFile;
    const QString userUnit = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + QStringLiteral("/systemd/user/") + kUnitName;

    for (const QString &found :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, serviceFile)) {
        // locateAll also searches the user's own folder. Without this skip, a file from an earlier
        // run would pass for the system's and then be removed below, leaving no registration.
        if (QFileInfo(found).absoluteFilePath() == QFileInfo(busService).absoluteFilePath())
            continue;
        if (startedBy(found, "Exec") == execWord(exe, false)) {
            r.systemService = found;
            break;
        }
    }
    if (!r.systemService.isEmpty()) {
        const struct
        {
            const QString &path;
            const char *key;
            bool unit;
        } own[] = {{busService, "Exec", false}, {userUnit, "ExecStart", true}};
        for (const auto &f : own) {
            // A file that starts some other program is left alone. Each file is compared with its
            // own key and quoting, as only the unit doubles '%' and '$'.
            if (!QFileInfo::exists(f.path) || startedBy(f.path, f.key) != execWord(exe, f.unit))
                continue;
            if (!QFile::remove(f.path))
                throw std::runtime_error(
                    QStringLiteral("Cannot remove %1").arg(f.path).toStdString());
            r.removed << f.path;
        }
        // busService and userUnit stay empty here, which tells the caller that nothing was
        // written.
        return r;
    }

    r.busService = busService;
    r.userUnit = userUnit;
    write(r.busService, QStringLiteral("[D-BUS Service]\n"
                                       "Name=%1\n"
                                       "Exec=%2\n"
                                       "SystemdService=%3\n")
                            .arg(kServiceName, execWord(exe, false), kUnitName));
    // With Type=dbus the unit counts as started once BusName is owned, and Engine::start takes
    // that name as its last step.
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
