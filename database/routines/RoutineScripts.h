#pragma once

// The site script run after the summary routines.

#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include <QString>
#include <QStringList>

namespace quiv::routines {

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
