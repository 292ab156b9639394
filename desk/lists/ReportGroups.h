#pragma once

#include "desk/common/ReportOutput.h"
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

// The receivables statements, to the preview, a printer or a PDF file as the clerk chooses (the
// file proposed as "ARStatements.PDF" in the user's documents, and the user told where it went);
// false when the clerk cancelled or after the report routine's own message.
bool generateARStatements(const common::Services &s,
                          const common::ReportOutputServices &outputs = {});

} // namespace quiv::desk::lists
