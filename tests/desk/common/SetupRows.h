#pragma once

#include "dataserver/Variant.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QList>
#include <QString>

#include <utility>

namespace quiv::test {

// A row added by the administrator in a window of quivconsole's Setup menu, opened by its
// catalogue key: "New", or "New Code" under the first-band row whose `parentColumn` holds
// `parent`; its cells typed, then saved. The workstation's only print queue is `dock`.
void addInSetup(clsDataServer &data, ScriptedDialogs &dialogs, const QString &key,
                const QList<std::pair<QString, Variant>> &cells, const QString &parentColumn = {},
                const QString &parent = {});

// The first-band row whose `column` holds `value` changed in such a window, then saved.
void changeInSetup(clsDataServer &data, ScriptedDialogs &dialogs, const QString &key,
                   const QString &column, const QString &value,
                   const QList<std::pair<QString, Variant>> &cells);

} // namespace quiv::test
