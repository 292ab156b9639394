/*
 * Carries the column resizes, moves and sorts a user makes in a grid's header into band 0 of its
 * model, then calls the save hook. The three handlers share one test that drops signals while
 * there is no bound model or the caller is filling the grid, so program-made widths are not kept
 * as the user's.
 */
#include "desk/finance/grants/GridLayoutWatch.h"

#include "desk/common/DetailGrid.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"

#include <QHeaderView>

namespace quiv::desk::finance::grants {

void followLayout(grid::EditableTreeView *view, LayoutHooks hooks)
{
    QHeaderView *head = view->header();
    common::movableSortableHeader(*head);
    // The model is fetched at each signal, not captured, so a view given another model later still
    // works; null tells the handler to ignore the signal.
    auto live = [view, quiet = hooks.quiet] {
        grid::EditableTreeModel *g = view->gridModel();
        return g && g->isBound() && !(quiet && quiet()) ? g : nullptr;
    };
    QObject::connect(head, &QHeaderView::sectionResized, view,
                     [live, save = hooks.save](int section, int, int size) {
                         grid::EditableTreeModel *g = live();
                         // Sections number the visible columns, so visibleColumns() must translate
                         // the section into the model's own column index.
                         if (!g || section >= g->visibleColumns(0).size())
                             return;
                         if (grid::BandColumn *column = g->columnAt(0, g->visibleColumns(0)[section])) {
                             column->width = size;
                             save();
                         }
                     });
    QObject::connect(head, &QHeaderView::sectionMoved, view,
                     [live, head, save = hooks.save](int, int from, int to) {
                         grid::EditableTreeModel *g = live();
                         if (!g)
                             return;
                         g->setColumnOrder(0, common::movedColumnOrder(*head, *g, from, to));
                         save();
                     });
    QObject::connect(head, &QHeaderView::sortIndicatorChanged, view,
                     [live, hooks](int section, Qt::SortOrder order) {
                         grid::EditableTreeModel *g = live();
                         // Qt reports section -1 when the sort indicator is taken away, hence the
                         // lower bound here.
                         if (!g || section < 0 || section >= g->visibleColumns(0).size())
                             return;
                         const QString key = g->columnKey(0, g->visibleColumns(0)[section]);
                         const bool descending = order == Qt::DescendingOrder;
                         if (hooks.sort)
                             hooks.sort(key, descending);
                         else
                             g->sortRows(0, key, descending);
                         hooks.save();
                     });
}

} // namespace quiv::desk::finance::grants
