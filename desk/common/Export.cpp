/*
 * Turns a list's rows into an .xlsx workbook, and opens documents with the desktop's associated
 * program. The export settles its columns first, copies the values from the model, and only then
 * asks for a path, so what is written is the list as it stood before the dialog. Cancelling or a
 * failed write returns an empty path; once the file is written its path is returned, whether or
 * not a program opens it.
 */
#include "desk/common/Export.h"

#include "desk/common/Access.h"
#include "desk/common/Desktop.h"
#include "grid/ColumnCaptions.h"
#include "grid/GridView.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"
#include "reports/ReportError.h"
#include "reports/Spreadsheet.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>

namespace quiv::desk::common {
namespace {

// The title of the list window a grid is in (the main window's work area holds it), not the
// main window's.
QString listTitle(const grid::GridView &grid)
{
    // Climbs from the grid to the first widget that is a window of its own or sits directly in an
    // MDI frame. Stopping at the frame's content keeps the climb from reaching the main window.
    for (const QWidget *w = &grid; w; w = w->parentWidget()) {
        if (w->isWindow() || qobject_cast<const QMdiSubWindow *>(w->parentWidget()))
            return w->windowTitle();
    }
    return {};
}

} // namespace

QString Export_ToExcel(const Services &s, const grid::GridView &grid, const QStringList &keyColumns,
                       const QString &name)
{
    // An export is every row of the list, so a list still loading in the background is waited for.
    auto *model = const_cast<grid::RecordsetModel *>(grid.recordsetModel());
    if (model->isLoading())
        model->waitForLoad();
    // Both lists grow together and skip the same key columns, so position i in a row below belongs
    // to sheetColumns[i].
    QList<int> columns;
    QList<reports::SheetColumn> sheetColumns;
    for (int c : grid.visibleColumnsInDisplayOrder()) {
        if (keyColumns.contains(grid.columnKey(c), Qt::CaseInsensitive))
            continue;
        columns.append(c);
        const grid::DisplayFormat format = model->displayFormat(c);
        sheetColumns.append({grid::shownCaption(grid.caption(c)),
                             format == grid::DisplayFormat::Currency,
                             format == grid::DisplayFormat::Weight,
                             format == grid::DisplayFormat::Count});
    }
    QList<QList<Variant>> rows;
    // Counted after the wait above, since the number sizes the list and bounds the loop.
    const int total = model->totalRows();
    rows.reserve(total);
    for (int r = 0; r < total; ++r) {
        QList<Variant> row;
        row.reserve(columns.size());
        for (int c : columns)
            row.append(model->value(r, c));
        rows.append(row);
    }

    QString base = name.isEmpty() ? listTitle(grid) : name;
    // Keeps what stands before the first " :" and makes it fit for a file name: "Donor List :
    // Open" becomes "Donor List", then "Donor_List". A title that starts with " :" leaves nothing
    // and falls back to "List".
    base = base.section(QStringLiteral(" :"), 0, 0).simplified();
    for (QChar &ch : base)
        if (!ch.isLetterOrNumber() && ch != QLatin1Char('-') && ch != QLatin1Char('_'))
            ch = QLatin1Char('_');
    if (base.isEmpty())
        base = QStringLiteral("List");
    const QString folder = Get_UserFolder(s.userName) + QStringLiteral("/exports");
    QDir().mkpath(folder);
    const QString proposed = folder + QLatin1Char('/') + base + QLatin1Char('-')
                             + text::fileStamp(QDateTime::currentDateTime())
                             + QStringLiteral(".xlsx");
    s.setPointer(false); // the rows are read: the rest waits for the user
    QString path = s.dlg().saveFileName(proposed, QStringLiteral("Export to Excel"),
                                        QStringLiteral("Excel workbooks (*.xlsx)"));
    if (path.trimmed().isEmpty())
        return {};
    // Only the last suffix counts, in any case: "stock.XLSX" stays as it is, while "stock.v2"
    // becomes "stock.v2.xlsx".
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    QString notice;
    try {
        // A returned notice goes with a workbook that was written, so it is shown and the export
        // carries on; a ReportError ends it.
        notice = reports::writeXlsx(path, base, sheetColumns, rows);
    } catch (const reports::ReportError &e) {
        s.dlg().inform(e.description(), {}, Dialogs::Icon::Warning);
        return {};
    }
    if (!notice.isEmpty())
        s.dlg().inform(notice, {}, Dialogs::Icon::Warning);
    // Where the rows went, said every time.
    const QFileInfo file(path);
    const QString saved = QStringLiteral("The list was saved as \"%1\" in the folder %2.")
                              .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
    if (s.desk().open(path))
        s.dlg().inform(saved + QStringLiteral(" It opens in the spreadsheet program."), {},
                       Dialogs::Icon::Information);
    else
        s.dlg().inform(saved + QStringLiteral(" No program to open it was found on this "
                                              "workstation."),
                       {}, Dialogs::Icon::Information);
    return path;
}

QList<QList<Variant>> Transpose_Array(const QList<QList<Variant>> &source)
{
    // The widest row sets the number of result rows, so rows of unequal length are allowed. {{a,
    // b, c}, {d}} gives three rows of two, {a, d}, {b, -}, {c, -}, where - is a default Variant.
    // An empty source gives an empty result.
    qsizetype width = 0;
    for (const QList<Variant> &row : source)
        width = qMax(width, row.size());
    QList<QList<Variant>> out(width, QList<Variant>(source.size()));
    for (qsizetype y = 0; y < source.size(); ++y)
        for (qsizetype x = 0; x < source[y].size(); ++x)
            out[x][y] = source[y][x];
    return out;
}

void Shell_Open(const Services &s, const QString &documentPath)
{
    Desktop &desktop = s.desk();
    // A missing file and a type without a program get the same message; the second message is kept
    // for a program that is known but did not start.
    if (!QFileInfo::exists(documentPath) || desktop.associatedProgram(documentPath).isEmpty()) {
        s.dlg().inform(QStringLiteral("Could not find associated Executable"),
                       QStringLiteral("Executable Not Found"), Dialogs::Icon::Warning);
        return;
    }
    if (!desktop.open(documentPath))
        s.dlg().inform(QStringLiteral("Executable for '") + documentPath + QLatin1Char('\''),
                       QStringLiteral("Launch Failed"), Dialogs::Icon::Warning);
}

} // namespace quiv::desk::common
