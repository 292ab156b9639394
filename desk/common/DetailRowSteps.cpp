#include "desk/common/DetailRowSteps.h"

#include "desk/common/Access.h"
#include "grid/EditableTreeModel.h"

namespace quiv::desk::common {

void commitActiveRow(grid::EditableTreeModel &g, const std::function<void()> &commitEdit,
                     const RowWrite &write)
{
    if (commitEdit)
        commitEdit();
    const QModelIndex row = g.activeRow();
    if (row.isValid() && g.isPending(row))
        write(row);
}

bool addRowAfterActive(grid::EditableTreeModel &g, const RowWrite &write)
{
    const QModelIndex active = g.activeRow();
    if (active.isValid() && !write(active))
        return false;
    g.addRow(0);
    return true;
}

void watchDetailGrid(grid::EditableTreeModel &g,
                     std::function<void(const QModelIndex &row)> activated, QString &error)
{
    QObject::connect(&g, &grid::EditableTreeModel::activeRowChanged, &g, std::move(activated));
    QObject::connect(&g, &grid::EditableTreeModel::dataError, &g,
                     [&error](const QString &message) { error = message; });
}

QString tabLayoutFile(const QString &userName, const QString &form, int tab)
{
    return Get_UserFolder(userName) + QLatin1Char('/') + form + QStringLiteral("Tab")
           + QString::number(tab) + QStringLiteral(".ugd");
}

} // namespace quiv::desk::common
