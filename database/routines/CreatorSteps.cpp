#include "database/routines/CreatorSteps.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <QFile>

namespace quiv::routines {

QString routineText(const QString &folder, const QString &name,
                    const QMap<QString, QString> &values)
{
    QFile file(QStringLiteral(":/routines/%1/%2.sql").arg(folder, name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.replace(QStringLiteral("{{") + it.key() + QStringLiteral("}}"), it.value());
    return text;
}

bool runStep(PgConnection &conn, const QString &sql, QString *error)
{
    const bool inTransaction = conn.transactionDepth() > 0;
    try {
        if (inTransaction)
            conn.execute(QStringLiteral("SAVEPOINT quiv_routine_step"));
        conn.execute(sql);
        if (inTransaction)
            conn.execute(QStringLiteral("RELEASE SAVEPOINT quiv_routine_step"));
        return true;
    } catch (const DataServerError &e) {
        if (error)
            *error = e.description();
        if (inTransaction) {
            try {
                conn.execute(QStringLiteral("ROLLBACK TO SAVEPOINT quiv_routine_step; "
                                            "RELEASE SAVEPOINT quiv_routine_step"));
            } catch (const DataServerError &) {
            }
        }
        return false;
    }
}

namespace {
QString dropStatement(const Routine &r)
{
    switch (r.kind) {
    case Routine::Kind::View:
        return QStringLiteral("DROP VIEW IF EXISTS ") + r.name;
    case Routine::Kind::Function:
        return QStringLiteral("DROP FUNCTION IF EXISTS ") + r.name;
    case Routine::Kind::Table:
        return QStringLiteral("DROP TABLE IF EXISTS ") + r.name;
    }
    return {};
}
} // namespace

void dropRoutines(PgConnection &conn, const QList<Routine> &routines)
{
    for (auto it = routines.crbegin(); it != routines.crend(); ++it)
        runStep(conn, dropStatement(*it));
}

bool createRoutine(PgConnection &conn, const Routine &routine, CreatorResult &result)
{
    if (routine.createSql.trimmed().isEmpty()) {
        result.failures << routine.name + QStringLiteral(": no text for this routine");
        return false;
    }
    QString error;
    QString sql = routine.createSql;
    const bool inTransaction = conn.transactionDepth() > 0;
    if (routine.kind == Routine::Kind::Function) {
        // Names in the body are resolved when the function runs (the order of creation
        // across creators then does not matter); the setting lasts for this statement only.
        if (inTransaction) {
            QString previous = QStringLiteral("on");
            try {
                previous = conn.query(QStringLiteral("SHOW check_function_bodies"))
                               .Fields(0)
                               .toString();
            } catch (const DataServerError &) {
            }
            sql = QStringLiteral("SET LOCAL check_function_bodies = off;\n") + sql
                  + QStringLiteral(";\nSET LOCAL check_function_bodies = ")
                  + (previous == QStringLiteral("off") ? QStringLiteral("off")
                                                       : QStringLiteral("on"));
        } else {
            sql = QStringLiteral("BEGIN;\nSET LOCAL check_function_bodies = off;\n") + sql
                  + QStringLiteral(";\nCOMMIT");
        }
    }
    if (runStep(conn, sql, &error))
        return true;
    if (routine.kind == Routine::Kind::Function && !inTransaction)
        runStep(conn, QStringLiteral("ROLLBACK"));
    result.failures << routine.name + QStringLiteral(": ") + error;
    return false;
}

CreatorResult recreateRoutines(PgConnection &conn, const QList<Routine> &routines)
{
    CreatorResult result;
    dropRoutines(conn, routines);
    for (const Routine &r : routines)
        createRoutine(conn, r, result);
    return result;
}

Routine viewFrom(const QString &folder, const QString &name, const QMap<QString, QString> &values)
{
    return {Routine::Kind::View, name, routineText(folder, name, values)};
}

Routine functionFrom(const QString &folder, const QString &name,
                     const QMap<QString, QString> &values)
{
    return {Routine::Kind::Function, name, routineText(folder, name, values)};
}

} // namespace quiv::routines
