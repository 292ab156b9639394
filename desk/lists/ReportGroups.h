#pragma once

#include "desk/common/Services.h"

#include <QString>

namespace quiv::desk::lists {

// Previews a report group (Show_ReportPreview): the report component in its mode "Preview"
// without a report file lists the group's reports. The selection formula and export file of an
// earlier run stay on the component. The pointer is the hourglass while it runs; a failure goes
// to the caller.
void Show_ReportPreview(const common::Services &s, const QString &reportGroup);

// The report group a Reports menu key previews; empty for another key.
QString reportGroupOfKey(const QString &key);

// The receivables statements, exported as "ARStatements.PDF" to the user's folder, which the
// user is then told; false after the report routine's own message.
bool generateARStatements(const common::Services &s);

} // namespace quiv::desk::lists
