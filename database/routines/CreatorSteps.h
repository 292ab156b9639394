#pragma once

// How every creator replaces its routines: one unit per routine, failures collected, nothing
// raised.

#include "database/routines/Creators.h"

#include <QList>
#include <QMap>
#include <QString>

#include <initializer_list>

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

// The one template form of every routine text (sql/<folder>/<file>.sql):
//   {{name}}                   the value of that name, SQL already (a literal, a quoted
//                              identifier or a fragment the program itself writes);
//   {{#name}} ... {{/name}}    kept when the flag of that name is set;
//   {{^name}} ... {{/name}}    kept when it is not.
// Sections do not nest. A name the values do not hold is an error: nothing is guessed.
struct TemplateValues
{
    QMap<QString, QString> text;
    QMap<QString, bool> flags;

    TemplateValues() = default;
    TemplateValues(QMap<QString, QString> values) : text(std::move(values)) {}
    TemplateValues &set(const QString &name, const QString &value)
    {
        text.insert(name, value);
        return *this;
    }
    TemplateValues &flag(const QString &name, bool on)
    {
        flags.insert(name, on);
        return *this;
    }
};

// The values of the run, for every creator: {{customerType}} (text literal), {{useBarCode}}
// (1 or 0), {{sysID}}, {{upgradeDate}} ('yyyy-mm-dd'), {{systemSchema}} (quoted identifier),
// {{userTable}} (the system schema's tblUser), {{cutoff}} (the date 547 days before the
// upgrade, where dated user-query views begin), {{expiryFirst}} and {{latestExpiryFirst}} (the
// expiry key of stock over the receipt line `ld`, as the data server orders it, and the same
// the other way round); the flags kelm and wlb (customer type, exact),
// standard (neither) and barCode.
TemplateValues runValues(const RoutineContext &ctx);

// `text` rendered with `values`; empty, with the reason in `error`, when it names a value or a
// flag that `values` lacks or leaves a section open.
QString renderTemplate(const QString &text, const TemplateValues &values, QString *error);

// Text of the resource sql/<folder>/<file>.sql rendered with `values`. Empty, with the reason
// in `error`, when the resource is missing or does not render.
QString routineText(const QString &folder, const QString &file, const TemplateValues &values,
                    QString *error = nullptr);

// A routine made by its resource text; a missing or unrendered text becomes its problem.
Routine routineFrom(Routine::Kind kind, const QString &name, const QString &folder,
                    const QString &file, const TemplateValues &values);
Routine viewFrom(const QString &folder, const QString &name, const TemplateValues &values);
// The views of one folder, each made by its own text with the values `values`, in the order
// given.
QList<Routine> viewsFrom(const QString &folder, std::initializer_list<const char *> names,
                         const TemplateValues &values);
// Replaces the views of one folder, each made by its own text with the values of the run, in
// the order given.
CreatorResult replaceViews(PgConnection &conn, const RoutineContext &ctx, const QString &folder,
                           std::initializer_list<const char *> names);
// Its body is checked when it first runs.
Routine functionFrom(const QString &folder, const QString &name, const TemplateValues &values);
// Its body is checked when it is created.
Routine procedureFrom(const QString &folder, const QString &name, const TemplateValues &values);

} // namespace quiv::routines
