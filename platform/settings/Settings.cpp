#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace quiv::settings {
namespace {

QMutex g_mutex;
QString g_root;

QString fileFor(const QString &application)
{
    QString name = application;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return configRoot() + QLatin1Char('/') + name + QLatin1String(".ini");
}

// A settings file may hold a connection string with its password: only its owner may read it.
// The file is made so before anything is written to it; QSettings keeps the permissions of the
// file it replaces, its temporary copy included.
void keepPrivate(const QString &path)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile f(path);
    if (!f.exists()) {
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            return;
        f.close();
    }
    f.setPermissions(ownerOnly);
}

} // namespace

QString configRoot()
{
    QMutexLocker lock(&g_mutex);
    if (g_root.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + QLatin1String("/.config");
        g_root = base + QLatin1String("/quiv");
    }
    return g_root;
}

void setConfigRoot(const QString &folder)
{
    QMutexLocker lock(&g_mutex);
    g_root = folder;
}

QString getSetting(const QString &application, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    QSettings s(fileFor(application), QSettings::IniFormat);
    s.beginGroup(section);
    const QVariant v = s.value(key);
    return v.isValid() ? v.toString() : defaultValue;
}

void saveSetting(const QString &application, const QString &section, const QString &key,
                 const QString &value)
{
    QDir().mkpath(configRoot());
    keepPrivate(fileFor(application));
    QSettings s(fileFor(application), QSettings::IniFormat);
    s.beginGroup(section);
    // A value stored already is not written again: a write goes through to the disk, and the
    // programs save some values at every start.
    const QVariant stored = s.value(key);
    if (stored.isValid() && stored.toString() == value)
        return;
    s.setValue(key, value);
    s.sync();
}

void deleteSetting(const QString &application, const QString &section, const QString &key)
{
    if (QFile::exists(fileFor(application)))
        keepPrivate(fileFor(application));
    QSettings s(fileFor(application), QSettings::IniFormat);
    s.beginGroup(section);
    if (key.isEmpty())
        s.remove(QString());
    else
        s.remove(key);
    s.sync();
}

} // namespace quiv::settings
