#include "desk/common/Export.h"

#include "desk/common/Access.h"
#include "desk/common/Desktop.h"
#include "grid/GridView.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/ReportError.h"
#include "reports/Spreadsheet.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace quiv::desk::common {

QString Export_ToExcel(const Services &s, const grid::GridView &grid, const QStringList &keyColumns,
                       const QString &name)
{
    // An export is every row of the list, so a list still loading in the background is waited for.
    auto *model = const_cast<grid::RecordsetModel *>(grid.recordsetModel());
    if (model->isLoading())
        model->waitForLoad();
    QList<int> columns;
    QList<reports::SheetColumn> sheetColumns;
    for (int c : grid.visibleColumnsInDisplayOrder()) {
        if (keyColumns.contains(grid.columnKey(c), Qt::CaseInsensitive))
            continue;
        columns.append(c);
        sheetColumns.append(
            {grid.caption(c), model->displayFormat(c) == grid::DisplayFormat::Currency});
    }
    QList<QList<Variant>> rows;
    const int total = model->totalRows();
    rows.reserve(total);
    for (int r = 0; r < total; ++r) {
        QList<Variant> row;
        row.reserve(columns.size());
        for (int c : columns)
            row.append(model->value(r, c));
        rows.append(row);
    }

    QString base = name.isEmpty() ? grid.window()->windowTitle() : name;
    base = base.section(QStringLiteral(" :"), 0, 0).simplified();
    for (QChar &ch : base)
        if (!ch.isLetterOrNumber() && ch != QLatin1Char('-') && ch != QLatin1Char('_'))
            ch = QLatin1Char('_');
    if (base.isEmpty())
        base = QStringLiteral("List");
    const QString folder = Get_UserFolder(s.userName) + QStringLiteral("/exports");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + base + QLatin1Char('-')
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
                         + QStringLiteral(".xlsx");
    QString notice;
    try {
        notice = reports::writeXlsx(path, base, sheetColumns, rows);
    } catch (const reports::ReportError &e) {
        s.setPointer(false);
        s.dlg().inform(e.description(), {}, Dialogs::Icon::Warning);
        return {};
    }
    if (!notice.isEmpty()) {
        s.setPointer(false);
        s.dlg().inform(notice, {}, Dialogs::Icon::Warning);
    }
    if (!s.desk().open(path))
        s.dlg().inform(QStringLiteral("The spreadsheet was saved as '%1'.").arg(path), {},
                       Dialogs::Icon::Information);
    s.setPointer(false);
    return path;
}

QList<QList<Variant>> Transpose_Array(const QList<QList<Variant>> &source)
{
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
