#pragma once

// How every creator replaces its routines: one unit per routine, failures collected, nothing
// raised.

#include "database/routines/Creators.h"

#include <QList>
#include <QMap>
#include <QString>

namespace quiv::routines {

// One object a creator replaces.
struct Routine
{
    enum class Kind { View, Function, Table }; // Function: a function or a procedure
    Kind kind;
    QString name;
    QString createSql; // the whole CREATE statement (views as CREATE OR REPLACE VIEW)
    QString problem;   // why there is no text; recorded in place of a create
    // Names in the function's body are resolved when it first runs, so it may name what a later
    // creator of the same upgrade makes.
    bool checkBodyLater = false;
};

// `sql` (one or several statements) as one unit: under a savepoint inside a running
// transaction, else sent as it stands (statements sent at once run as one transaction). Returns
// the failure, empty when all went well; raises nothing.
QString runUnit(PgConnection &conn, const QString &sql);
// The same, a failure recorded as "what: error".
bool runUnit(PgConnection &conn, const QString &what, const QString &sql, CreatorResult &result);

// Replaces routines[index] as one unit: what stands under its name is dropped, except what
// other objects depend on, which the new text replaces in place (so objects of later creators
// survive); when the new text fails the previous routine stays. When it cannot take the old
// one's place, it is tried once more with the later routines of the list dropped first (their
// own units make them again). A failure is recorded as "name: error".
bool replaceRoutine(PgConnection &conn, const QList<Routine> &routines, qsizetype index,
                    CreatorResult &result);

// Replaces each routine in order.
CreatorResult replaceRoutines(PgConnection &conn, const QList<Routine> &routines);

// Drops the routines in reverse order; one missing or held by other objects is no failure.
void dropRoutines(PgConnection &conn, const QList<Routine> &routines);

// Text of the resource sql/<folder>/<file>.sql with every {{KEY}} replaced by its value (values
// must already be safe SQL: literals or quoted identifiers). Empty when the resource is missing.
QString routineText(const QString &folder, const QString &file,
                    const QMap<QString, QString> &values = {});

// A routine made by its resource text; a missing resource becomes its problem.
Routine routineFrom(Routine::Kind kind, const QString &name, const QString &folder,
                    const QString &file, const QMap<QString, QString> &values = {});
Routine viewFrom(const QString &folder, const QString &name,
                 const QMap<QString, QString> &values = {});
// Its body is checked when it first runs.
Routine functionFrom(const QString &folder, const QString &name,
                     const QMap<QString, QString> &values = {});
// A view from its SELECT.
Routine viewOf(const QString &name, const QString &select);

// Schema of the general-ledger database beside a business schema, named as its side
// connection is: the business schema's name with "quivdata" replaced by "rivari".
QString glSchemaName(const QString &businessSchema);

} // namespace quiv::routines
