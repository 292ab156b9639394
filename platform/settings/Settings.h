#pragma once

#include <QString>
#include <QVariant>

// Stand-in for the per-user registry settings area: GetSetting/SaveSetting with the same
// application, section and key names, kept as one INI file per application under the XDG config
// folder (<config>/quiv/<application>.ini).
namespace quiv::settings {

QString getSetting(const QString &application, const QString &section, const QString &key,
                   const QString &defaultValue = {});
void saveSetting(const QString &application, const QString &section, const QString &key,
                 const QString &value);
void deleteSetting(const QString &application, const QString &section, const QString &key = {});

// Where the INI files live; tests point this at a temporary folder.
QString configRoot();
void setConfigRoot(const QString &folder);

} // namespace quiv::settings
