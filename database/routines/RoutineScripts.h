#pragma once

// The site script run after the summary routines.

#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include <QString>
#include <QStringList>

namespace quiv::routines {

// The installation's own statements, run after the summary routines.
inline const QString kSiteScriptName = QStringLiteral("Execute_For_OWW.sql");

// The site script's message, and its box's title.
inline const QString kSiteScriptMessage = QStringLiteral("OWW Script Failed At:");
inline const QString kSiteScriptTitle = QStringLiteral("OWW Script Error");

// The batches of a site script: the text before each line that holds exactly "GO"; blank
// batches are left out, and text after the last "GO" line is no batch (a script ends with "GO").
QStringList siteScriptBatches(const QString &script);

// Runs the site script found in the administration program's folder (`ctx.programDir`), batch
// by batch; without a folder nothing is looked for. A file that is missing or unreadable, or a
// batch that fails, ends the script with result.siteScriptFailure: kSiteScriptMessage and the
// first 100 characters of the failing batch (nothing for the file); the batches before it stay
// applied.
void runSiteScript(PgConnection &conn, const RoutineContext &ctx, CreatorResult &result);

} // namespace quiv::routines
