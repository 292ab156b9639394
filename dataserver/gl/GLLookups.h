#pragma once

#include "dataserver/Variant.h"

#include <QList>
#include <QPair>
#include <QString>

namespace quiv {
class PgConnection;
}

namespace quiv::gl {

// True when the ledger is in use and holds more than one grant or more than one project.
bool Use_GLGrantsProjects(PgConnection &c);

// A value list of the ledger: "GLAccts" (an empty name means it; accounts of the site's
// company, value AcctNo, text "masked : description"), "GLGrants" or "GLProjects". Empty when the
// ledger is not in use.
using ValueList = QList<QPair<Variant, QString>>;
ValueList ledgerValueList(PgConnection &c, QString &listName);

} // namespace quiv::gl
