#include "database/routines/RoutineScripts.h"

#include "dataserver/PgConnection.h"

#include <QDir>
#include <QFile>

namespace quiv::routines {

QStringList siteScriptBatches(const QString &script)
{
    QStringList batches;
    QString batch;
    const auto flush = [&] {
        if (!batch.trimmed().isEmpty())
            batches << batch;
        batch.clear();
    };
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        QString bare = line;
        if (bare.endsWith(QLatin1Char('\r')))
            bare.chop(1);
        if (bare == QLatin1String("GO")) {
            flush();
            continue;
        }
        batch += line + QLatin1Char('\n');
    }
    flush();
    return batches;
}

void runSiteScript(PgConnection &conn, const RoutineContext &ctx, CreatorResult &result)
{
    // Only the program's own folder: a script in whatever folder the program was started from
    // would run with the upgrade's rights.
    if (ctx.programDir.isEmpty())
        return;
    QFile file(QDir(ctx.programDir).filePath(kSiteScriptName));
    if (!file.exists())
        return;
    const QString prefix = kSiteScriptName + QStringLiteral(": OWW Script Failed At:");
    if (!file.open(QIODevice::ReadOnly)) {
        result.failures << prefix + QStringLiteral(" - ") + file.errorString();
        return;
    }
    for (const QString &batch : siteScriptBatches(QString::fromUtf8(file.readAll()))) {
        const QString failure = runUnit(conn, batch);
        if (!failure.isEmpty()) {
            result.failures << prefix + QLatin1Char(' ') + batch.left(100) + QStringLiteral(" - ")
                                   + failure;
            return;
        }
    }
}

} // namespace quiv::routines
