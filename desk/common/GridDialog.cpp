/*
 * Base for dialogs built around one grid, whose column layout is saved per user and loaded again
 * when rows are shown. A derived dialog calls makeGrid before showRows, which uses the grid
 * without testing for it.
 */
#include "desk/common/GridDialog.h"

#include "dataserver/Recordset.h"
#include "desk/common/Access.h"
#include "desk/common/Reports.h"
#include "grid/GridView.h"
#include "grid/RecordsetModel.h"

#include <QFile>
#include <QLatin1String>

namespace quiv::desk::common {

GridDialog::GridDialog(const Services &services, const QString &name, const QString &caption,
                       QWidget *parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(name);
    setWindowTitle(caption);
}

grid::GridView *GridDialog::makeGrid()
{
    gridOpen = new grid::GridView(this);
    gridOpen->setObjectName(QStringLiteral("gridOpen"));
    gridOpen->setVisible(false);
    // The layout is written at each change the user makes, so closing the dialog has nothing left
    // to save.
    connect(gridOpen, &grid::GridView::userLayoutChanged, this,
            [this] { gridOpen->saveLayout(layoutFile()); });
    return gridOpen;
}

void GridDialog::showRows(const Recordset &rows, const QString &query,
                          std::initializer_list<const char *> editable, bool editing)
{
    // The rows come first because the steps below work on their columns. The kept layout is loaded
    // after the captions and hidden columns are set, and the blank column is added last.
    gridOpen->setRecordset(rows);
    gridOpen->spellCaptions(query);
    gridOpen->hideIdColumns();
    grid::RecordsetModel *model = gridOpen->recordsetModel();
    for (const char *key : editable)
        model->setColumnEditable(model->columnOf(QLatin1String(key)), editing);
    if (QFile::exists(layoutFile()))
        gridOpen->loadLayout(layoutFile());
    gridOpen->addBlankColumn(QStringLiteral("ExtraColumn"), QStringLiteral("  "));
}

bool GridDialog::previewReport(const QString &file, const QString &formula)
{
    return previewFromModal(m_services, this, file, formula);
}

QString GridDialog::layoutFile() const
{
    // Built from the object name set in the constructor, so renaming the dialog would lose track
    // of layouts already kept.
    return Get_UserFolder(m_services.userName) + QLatin1Char('/') + objectName()
           + QStringLiteral(".ugd");
}

} // namespace quiv::desk::common
