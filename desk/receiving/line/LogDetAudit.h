#pragma once

#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/receiving/line/LogDetLine.h"

#include <QList>
#include <QString>

namespace quiv {
class Recordset;
}

namespace quiv::desk::receiving {

// The audit row of a stored line as the form shows it (`r`) beside its row `d`, by `user` in
// `mode`; `loadedA2H` is the FA category the line was loaded with. Written before the line's
// update, so the audit keeps what the line was.
QList<Variant> auditImage(const LogDetLine &r, const Recordset &d, const QString &user,
                          common::EditMode mode, const Variant &loadedA2H);

} // namespace quiv::desk::receiving
