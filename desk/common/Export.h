#pragma once

#include "dataserver/Variant.h"
#include "desk/common/Services.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quiv::grid {
class GridView;
}

namespace quiv::desk::common {

// Copies the rows behind a list into a new .xlsx workbook and opens it with the desktop's
// spreadsheet program: the visible columns' headers as the list shows them in row 1, then every
// row of the list from the first (whatever row is current). Hidden columns and the list's
// declared key columns are left out. The user chooses where it goes, starting from a name made
// of the list window's title (or `name`) and the time in the user's exports folder, and is told
// the file's name and folder. Returns the workbook's path; empty when the user cancelled, or
// after a message when it could not be written.
QString Export_ToExcel(const Services &s, const grid::GridView &grid,
                       const QStringList &keyColumns = {}, const QString &name = {});

// The transposed table: element (x, y) of the result is element (y, x) of the source.
QList<QList<Variant>> Transpose_Array(const QList<QList<Variant>> &source);

// Opens a document with the program the desktop associates with its type; the path is handed
// over as one argument. Failures are shown: "Could not find associated Executable", "Executable
// for '<path>'".
void Shell_Open(const Services &s, const QString &documentPath);

} // namespace quiv::desk::common
