#include "database/routines/RoutineScripts.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace quiv::routines {

QString expandRoutineText(const QString &text, const RoutineContext &ctx, QString *error)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{(\\w+)\\}\\}"));
    QString out;
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1);
        QString value;
        if (key == QLatin1String("customerType"))
            value = sql::text(ctx.customerType);
        else if (key == QLatin1String("useBarCode"))
            value = sql::boolean(ctx.useBarCode);
        else if (key == QLatin1String("sysID"))
            value = sql::number(qint64(ctx.sysID));
        else if (key == QLatin1String("upgradeDate"))
            value = sql::date(ctx.upgradeDate.isValid() ? ctx.upgradeDate : QDate::currentDate());
        else if (key == QLatin1String("systemSchema"))
            value = sql::identifier(ctx.systemSchema);
        else {
            if (error)
                *error = QStringLiteral("the text names an unknown value {{%1}}").arg(key);
            return {};
        }
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += value;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

Routine procedureFrom(const QString &folder, const QString &name, const RoutineContext &ctx)
{
    Routine r = routineFrom(Routine::Kind::Function, name, folder, name);
    if (r.problem.isEmpty())
        r.createSql = expandRoutineText(r.createSql, ctx, &r.problem);
    return r;
}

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
