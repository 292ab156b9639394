#pragma once

#include "database/routines/Creators.h"

#include <QList>
#include <QMap>
#include <QString>

namespace quiv::routines {

// One object a view creator drops and re-creates. The text is the whole CREATE statement
// (views as CREATE OR REPLACE VIEW, so a view that another creator's view still depends on is
// replaced in place when its drop is refused).
struct Routine
{
    enum class Kind { View, Function, Table };
    Kind kind;
    QString name;
    QString createSql;
};

// Text of a routine kept as a resource under sql/<folder>/<name>.sql, with every {{KEY}}
// replaced by its value (values must already be safe SQL: literals or quoted identifiers).
// Empty when the resource is missing.
QString routineText(const QString &folder, const QString &name,
                    const QMap<QString, QString> &values = {});

// Runs one statement; on failure returns false with the server's message. Inside a running
// transaction the statement runs under a savepoint, so its failure does not spoil the rest.
bool runStep(PgConnection &conn, const QString &sql, QString *error = nullptr);

// Drops the routines in reverse order (an object missing is no failure; a drop refused because
// other objects depend on it is left to the create that follows).
void dropRoutines(PgConnection &conn, const QList<Routine> &routines);

// Creates one routine; a failure goes into result as "name: message".
bool createRoutine(PgConnection &conn, const Routine &routine, CreatorResult &result);

// Drops all, then creates each in order. Function bodies are checked when they first run, so a
// function may name a view that a later creator of the same upgrade makes.
CreatorResult recreateRoutines(PgConnection &conn, const QList<Routine> &routines);

// Builds a routine from its resource text; a missing resource becomes a create that fails.
Routine viewFrom(const QString &folder, const QString &name,
                 const QMap<QString, QString> &values = {});
Routine functionFrom(const QString &folder, const QString &name,
                     const QMap<QString, QString> &values = {});

} // namespace quiv::routines

namespace quiv::routines {

// Schema of the general-ledger database beside a business schema, named as its side
// connection is: the business schema's name with "quivdata" replaced by "rivari".
QString glSchemaName(const QString &businessSchema);

} // namespace quiv::routines
