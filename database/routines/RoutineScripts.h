#pragma once

// Routines kept as .sql files among the library's resources (":/routines/..."): loading them,
// replacing them in the database, and the site script run after the summary routines.

#include "database/routines/Creators.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quiv::routines {

// One routine: the name callers use and the resource file that creates it.
struct RoutineSource
{
    const char *name;
    const char *resource; // path under ":/routines/"
};

// `text` with the values of the run joined in where it names them: {{customerType}} (text
// literal), {{useBarCode}} (1 or 0), {{sysID}} (number), {{upgradeDate}} ('yyyy-mm-dd'),
// {{systemSchema}} (quoted identifier). An unknown name leaves the result empty and says so in
// `error`.
QString expandRoutineText(const QString &text, const RoutineContext &ctx, QString *error);

// Creates each routine in order in the connection's schema (the first of its search_path).
// A routine is replaced as one unit: the routines of its name are dropped, except one that views
// depend on, which its new text replaces in place; when the new text fails, the previous routine
// stays. Each failure is recorded as "name: error" and the next routine follows.
void createRoutines(PgConnection &conn, const QList<RoutineSource> &routines,
                    const RoutineContext &ctx, CreatorResult &result);

// The installation's own statements, run after the summary routines.
inline const QString kSiteScriptName = QStringLiteral("Execute_For_OWW.sql");

// The batches of a site script: the text between lines that hold exactly "GO"; blank batches
// are left out, text after the last "GO" line is a batch too.
QStringList siteScriptBatches(const QString &script);

// Runs the site script found in the administration program's folder (`ctx.programDir`), batch
// by batch. No folder or no file: nothing to run. A batch that fails is recorded with its
// first 100 characters and ends the script; the batches before it stay applied.
void runSiteScript(PgConnection &conn, const RoutineContext &ctx, CreatorResult &result);

} // namespace quiv::routines
