/*
 * Helpers that work on widgets their callers own: they hide key columns, work out a dragged column
 * order, and fill and carry out the transaction jump. The jump compares its type with the exact
 * spelling "Reminder" that the list offers, so the two texts must change together.
 */
#include "desk/common/WidgetHelpers.h"

#include "desk/shell/FormRegistry.h"
#include "grid/EditableTreeModel.h"
#include "grid/GridView.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QWidget>

namespace quiv::desk::common {

void Set_GridIDColumnsHidden(grid::GridView &grid, const QStringList &keyColumns)
{
    for (int c = 0; c < grid.columnCount(); ++c)
        if (keyColumns.contains(grid.columnKey(c), Qt::CaseInsensitive))
            grid.setColumnHidden(c, true);
}

// `from` and `to` are visual positions. With A, B, C shown and C dragged from 2 to 0, the header
// gives sections 2, 0, 1, so the order is C, A, B; moving 0 back to 2 restores A, B, C.
QStringList movedColumnOrder(QHeaderView &head, const grid::EditableTreeModel &model, int from,
                             int to)
{
    const QList<int> &shown = model.visibleColumns(0);
    QStringList order;
    for (int v = 0; v < head.count(); ++v) {
        // A section's logical index counts the model's visible columns, not all its columns, hence
        // the step through `shown` to reach the key.
        const int logical = head.logicalIndex(v);
        if (logical >= 0 && logical < shown.size())
            order.append(model.columnKey(0, shown[logical]));
    }
    for (const QString &key : model.columnOrder(0))
        if (!order.contains(key, Qt::CaseInsensitive))
            order.append(key);
    // Moving the section back would otherwise signal another move, which a listener could take for
    // a second drag.
    const QSignalBlocker quiet(&head);
    head.moveSection(to, from);
    return order;
}

void Set_TransJumpTool(QComboBox &tool, bool onFollowUpEntry)
{
    tool.clear();
    tool.addItem(QStringLiteral("Donation"));
    if (!onFollowUpEntry)
        tool.addItem(QStringLiteral("Reminder"));
    tool.addItem(QStringLiteral("Pledge"));
    tool.addItem(QStringLiteral("Request"));
    tool.setCurrentIndex(0);
    tool.setMinimumWidth(tool.fontMetrics().averageCharWidth() * 16);
}

void Open_TransEntry(QWidget *from, const QString &transType, long personKey, const QDateTime &date)
{
    if (from)
        from->close();
    if (transType != QLatin1String("Reminder"))
        return;
    OpenRequest request;
    request.selected = Variant(qint64(0));
    request.pass.insert(QStringLiteral("PassPeople"), qint64(personKey));
    request.pass.insert(QStringLiteral("PassDate"), date);
    request.pass.insert(QStringLiteral("PassTrans"), qint64(0));
    if (QWidget *w = FormRegistry::instance().open(QStringLiteral("frmFollowUpEntry"), request)) {
        w->raise();
        w->activateWindow();
    }
}

} // namespace quiv::desk::common
