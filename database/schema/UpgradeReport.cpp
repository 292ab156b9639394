/*
 * Turns an upgrade's report into text for a reader, and completes the upgrade's options from the
 * site's settings before they are used. The two functions share no state.
 */
#include "database/schema/Stage.h"
#include "database/schema/Upgrade.h"

#include "platform/settings/Settings.h"

namespace quiv::schema {

QString UpgradeReport::describe() const
{
    QStringList lines;
    if (!ok && !stage.isEmpty()) {
        lines << QStringLiteral("The upgrade stopped in the stage \"%1\": %2").arg(stage, error);
        if (!statement.isEmpty())
            lines << QStringLiteral("Statement: %1").arg(statement);
    }
    if (!routineFailures.isEmpty()) {
        lines << QStringLiteral("Routines that could not be created:");
        lines += routineFailures;
    }
    // Notices get no heading, as each is a full sentence of its own.
    if (!notices.isEmpty())
        lines += notices;
    if (!changes.isEmpty()) {
        lines << QStringLiteral(
            "Rows changed so that no two share a number, a code or an active recall:");
        lines += changes;
    }
    if (!warnings.isEmpty()) {
        lines << QStringLiteral("Warnings:");
        lines += warnings;
    }
    // Appears only when nothing above added a line: an upgrade that merely raised warnings shows
    // the warnings alone.
    if (lines.isEmpty())
        lines << QStringLiteral("The upgrade completed.");
    return lines.join(QLatin1Char('\n'));
}

// Works on a copy, so the caller's options stay as they were. A value the caller gave wins;
// settings, today's date and the general program folder fill only what is empty.
UpgradeOptions resolvedOptions(const UpgradeOptions &options)
{
    const QString app = QStringLiteral("quivconsole");
    const QString section = QStringLiteral("Upgrade");
    UpgradeOptions o = options;
    if (o.webUpdatePassword.isEmpty())
        o.webUpdatePassword =
            settings::getSetting(app, section, QStringLiteral("WebUpdatePassword"), QString());
    if (o.conversionPassword.isEmpty())
        o.conversionPassword =
            settings::getSetting(app, section, QStringLiteral("ConversionPassword"), QString());
    if (o.routines.upgradeDate.isNull())
        o.routines.upgradeDate = QDate::currentDate();
    if (o.routines.programDir.isEmpty())
        o.routines.programDir = o.programDir;
    return o;
}

} // namespace quiv::schema
