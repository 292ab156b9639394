#include "database/routines/RoutineScripts.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <exception>

namespace quiv::routines {

namespace {

QString describe(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const DataServerError *>(&e))
        return d->description();
    return QString::fromUtf8(e.what());
}

// Runs `sql` inside a savepoint of the open transaction; a failure rolls back to it and raises.
void inSavepoint(PgConnection &conn, const QString &savepoint, const QString &sql)
{
    conn.execute(QStringLiteral("SAVEPOINT ") + savepoint);
    try {
        conn.execute(sql);
    } catch (...) {
        conn.execute(QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1")
                         .arg(savepoint));
        throw;
    }
    conn.execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
}

const QString kRoutinesNamed = QStringLiteral(
    "SELECT p.oid::regprocedure::text FROM pg_proc p "
    "WHERE p.pronamespace = current_schema()::regnamespace AND p.proname = lower($1) "
    "ORDER BY p.oid");

// Returns the failure, empty on success.
QString replaceRoutine(PgConnection &conn, const QString &name, const QString &text)
{
    // Other sessions see the old routine until the new one is in place, never a gap.
    Transaction tx(conn);
    QString failure;
    conn.execute(QStringLiteral("SAVEPOINT quiv_routine"));
    try {
        QStringList kept;
        for (Recordset old = conn.query(kRoutinesNamed, {name}); !old.eof(); old.MoveNext()) {
            const QString signature = old.Fields(0).toString();
            try {
                inSavepoint(conn, QStringLiteral("quiv_drop"),
                            QStringLiteral("DROP ROUTINE ") + signature);
            } catch (const DataServerError &e) {
                // Views depend on it: the new text replaces it in place when the signature
                // matches.
                kept << signature + QStringLiteral(" (") + e.description() + QLatin1Char(')');
            }
        }
        conn.execute(text);
        if (conn.query(kRoutinesNamed, {name}).RecordCount() > 1)
            failure = QStringLiteral("an older form could not be dropped: ")
                      + kept.join(QStringLiteral("; "));
        conn.execute(QStringLiteral("RELEASE SAVEPOINT quiv_routine"));
    } catch (const DataServerError &e) {
        failure = e.description();
        conn.execute(QStringLiteral("ROLLBACK TO SAVEPOINT quiv_routine; "
                                    "RELEASE SAVEPOINT quiv_routine"));
    }
    tx.commit();
    return failure;
}

} // namespace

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

void createRoutines(PgConnection &conn, const QList<RoutineSource> &routines,
                    const RoutineContext &ctx, CreatorResult &result)
{
    for (const RoutineSource &r : routines) {
        const QString name = QString::fromLatin1(r.name);
        QFile file(QStringLiteral(":/routines/") + QString::fromLatin1(r.resource));
        if (!file.open(QIODevice::ReadOnly)) {
            result.failures << name + QStringLiteral(": the program holds no text for it (")
                                   + file.fileName() + QLatin1Char(')');
            continue;
        }
        QString error;
        const QString text = expandRoutineText(QString::fromUtf8(file.readAll()), ctx, &error);
        if (text.isEmpty()) {
            result.failures << name + QStringLiteral(": ") + error;
            continue;
        }
        try {
            const QString failure = replaceRoutine(conn, name, text);
            if (!failure.isEmpty())
                result.failures << name + QStringLiteral(": ") + failure;
        } catch (const std::exception &e) {
            result.failures << name + QStringLiteral(": ") + describe(e);
        }
    }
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
    const bool nested = conn.transactionDepth() > 0;
    for (const QString &batch : siteScriptBatches(QString::fromUtf8(file.readAll()))) {
        try {
            if (nested)
                inSavepoint(conn, QStringLiteral("quiv_site_script"), batch);
            else
                conn.execute(batch);
        } catch (const std::exception &e) {
            result.failures << prefix + QLatin1Char(' ') + batch.left(100) + QStringLiteral(" - ")
                                   + describe(e);
            return;
        }
    }
}

} // namespace quiv::routines
