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
    // What follows the last "GO" line is no batch.
    return batches;
}

void runSiteScript(PgConnection &conn, const RoutineContext &ctx, CreatorResult &result)
{
    // Only the program's own folder: a script in whatever folder the program was started from
    // would run with the upgrade's rights.
    if (ctx.programDir.isEmpty())
        return;
    QFile file(QDir(ctx.programDir).filePath(kSiteScriptName));
    if (!file.open(QIODevice::ReadOnly)) {
        result.siteScriptFailure = kSiteScriptMessage;
        return;
    }
    for (const QString &batch : siteScriptBatches(QString::fromUtf8(file.readAll()))) {
        if (!runUnit(conn, batch).isEmpty()) {
            result.siteScriptFailure = kSiteScriptMessage + batch.left(100);
            return;
        }
    }
}

} // namespace quiv::routines
