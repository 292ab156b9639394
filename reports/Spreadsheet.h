#pragma once

#include "dataserver/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quiv::reports {

// A table written as a real .xlsx workbook (libxlsxwriter): one sheet, the captions in row 1 in
// bold and frozen, then one row per record; numbers stay numbers, dates are dates. Raises
// ReportError (OutputFailed) when the file cannot be written.
struct SheetColumn
{
    QString caption;
    bool money = false;  // shown with two decimals
    bool weight = false; // a weight or other figure, shown with `decimals` decimals
    bool count = false;  // shown with digit grouping, no decimals
    int decimals = 2;
};

// The most characters a spreadsheet cell holds.
constexpr int kCellTextLimit = 32767;

// Returns a notice for the user when texts were longer than a cell holds: they are cut to the
// limit, ending in "…" (empty when nothing was cut).
QString writeXlsx(const QString &path, const QString &sheetName,
                  const QList<SheetColumn> &columns, const QList<QList<Variant>> &rows);

} // namespace quiv::reports
