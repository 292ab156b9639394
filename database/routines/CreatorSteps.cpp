#include "database/routines/CreatorSteps.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"

#include <QFile>
#include <QStringList>

#include <exception>
#include <functional>

namespace quiv::routines {

namespace {

QString failureText(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const DataServerError *>(&e))
        return d->description();
    return QString::fromUtf8(e.what());
}

// Runs `work` as one unit: all of it or none. Inside a running transaction it is a nested one,
// so that a failure does not spoil the rest; otherwise a transaction of its own. Returns the
// failure, empty when all went well; raises nothing.
QString inUnit(PgConnection &conn, const std::function<void()> &work)
{
    try {
        Transaction tx(conn);
        work();
        tx.commit();
        return {};
    } catch (const std::exception &e) {
        return failureText(e);
    }
}

const QString kFormsNamed = QStringLiteral(
    "SELECT p.oid::regprocedure::text FROM pg_proc p "
    "WHERE p.pronamespace = current_schema()::regnamespace AND p.proname = lower($1) "
    "ORDER BY p.oid");

// Drops what stands under the routine's name, each object as a unit of its own. One that other
// objects depend on stays for the create to replace in place; `held` lists such functions with
// the reason.
void dropOld(PgConnection &conn, const Routine &r, QStringList *held)
{
    const auto drop = [&](const QString &what) {
        return runUnit(conn, QStringLiteral("DROP ") + what);
    };
    switch (r.kind) {
    case Routine::Kind::View:
        drop(QStringLiteral("VIEW IF EXISTS ") + r.name);
        return;
    case Routine::Kind::Table:
        drop(QStringLiteral("TABLE IF EXISTS ") + r.name);
        return;
    case Routine::Kind::Function:
        // Every form of the name, whatever its arguments.
        for (Recordset old = conn.query(kFormsNamed, {r.name}); !old.eof(); old.MoveNext()) {
            const QString signature = old.Fields(0).toString();
            const QString failure = drop(QStringLiteral("ROUTINE ") + signature);
            if (!failure.isEmpty() && held)
                *held << signature + QStringLiteral(" (") + failure + QLatin1Char(')');
        }
        return;
    }
}

void create(PgConnection &conn, const Routine &r)
{
    if (!r.checkBodyLater) {
        conn.execute(r.createSql);
        return;
    }
    // The setting lasts for this statement only.
    const QString previous =
        conn.query(QStringLiteral("SHOW check_function_bodies")).Fields(0).toString();
    conn.execute(QStringLiteral("SET LOCAL check_function_bodies = off"));
    conn.execute(r.createSql);
    conn.execute(QStringLiteral("SET LOCAL check_function_bodies = ")
                 + (previous == QLatin1String("off") ? QStringLiteral("off")
                                                     : QStringLiteral("on")));
}

} // namespace

QString runUnit(PgConnection &conn, const QString &sql)
{
    if (conn.transactionDepth() > 0)
        return inUnit(conn, [&] { conn.execute(sql); });
    try {
        conn.execute(sql);
        return {};
    } catch (const std::exception &e) {
        return failureText(e);
    }
}

bool runUnit(PgConnection &conn, const QString &what, const QString &sql, CreatorResult &result)
{
    const QString failure = runUnit(conn, sql);
    if (failure.isEmpty())
        return true;
    result.failures << what + QStringLiteral(": ") + failure;
    return false;
}

bool replaceRoutine(PgConnection &conn, const QList<Routine> &routines, qsizetype index,
                    CreatorResult &result)
{
    const Routine &r = routines.at(index);
    QString failure = r.problem;
    if (failure.isEmpty() && r.createSql.trimmed().isEmpty())
        failure = QStringLiteral("no text for this routine");
    if (failure.isEmpty()) {
        // Other sessions see the old routine until the new one is in place, never a gap.
        QString held;
        const auto attempt = [&](bool dropLater) {
            return inUnit(conn, [&] {
                // A later routine of the list built on this one may hold its old shape.
                if (dropLater)
                    dropRoutines(conn, routines.mid(index + 1));
                QStringList kept;
                dropOld(conn, r, &kept);
                create(conn, r);
                held.clear();
                if (r.kind == Routine::Kind::Function
                    && conn.query(kFormsNamed, {r.name}).RecordCount() > 1)
                    held = QStringLiteral("an older form could not be dropped: ")
                           + kept.join(QStringLiteral("; "));
            });
        };
        failure = attempt(false);
        if (!failure.isEmpty() && index + 1 < routines.size())
            failure = attempt(true);
        if (failure.isEmpty())
            failure = held;
    }
    if (failure.isEmpty())
        return true;
    result.failures << r.name + QStringLiteral(": ") + failure;
    return false;
}

CreatorResult replaceRoutines(PgConnection &conn, const QList<Routine> &routines)
{
    CreatorResult result;
    for (qsizetype i = 0; i < routines.size(); ++i)
        replaceRoutine(conn, routines, i, result);
    return result;
}

void dropRoutines(PgConnection &conn, const QList<Routine> &routines)
{
    for (auto it = routines.crbegin(); it != routines.crend(); ++it)
        inUnit(conn, [&] { dropOld(conn, *it, nullptr); });
}

QString routineText(const QString &folder, const QString &file,
                    const QMap<QString, QString> &values)
{
    QFile resource(QStringLiteral(":/routines/%1/%2.sql").arg(folder, file));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(resource.readAll());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.replace(QStringLiteral("{{") + it.key() + QStringLiteral("}}"), it.value());
    return text;
}

Routine routineFrom(Routine::Kind kind, const QString &name, const QString &folder,
                    const QString &file, const QMap<QString, QString> &values)
{
    Routine r{kind, name, routineText(folder, file, values), {}};
    if (r.createSql.isEmpty())
        r.problem = QStringLiteral("the program holds no text for it (:/routines/%1/%2.sql)")
                        .arg(folder, file);
    return r;
}

Routine viewFrom(const QString &folder, const QString &name, const QMap<QString, QString> &values)
{
    return routineFrom(Routine::Kind::View, name, folder, name, values);
}

Routine functionFrom(const QString &folder, const QString &name,
                     const QMap<QString, QString> &values)
{
    Routine r = routineFrom(Routine::Kind::Function, name, folder, name, values);
    r.checkBodyLater = true;
    return r;
}

Routine viewOf(const QString &name, const QString &select)
{
    return {Routine::Kind::View, name,
            QStringLiteral("CREATE OR REPLACE VIEW %1 AS\n").arg(name) + select, {}};
}

} // namespace quiv::routines
