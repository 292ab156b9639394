#pragma once

#include "grid/GridFwd.h"

#include <QString>

#include <functional>

namespace quiv::desk::finance::grants {

// What a grant window does when the user rearranges the top band of an editable grid.
struct LayoutHooks
{
    std::function<bool()> quiet;  // true while the grid is being bound: nothing is kept then
    std::function<void()> save;   // after a column was moved or sized, or the rows sorted
    std::function<void(const QString &key, bool descending)> sort; // empty: the model sorts
};

// Column moves, widths and header sorts of the view's top band go into its model and are saved.
void followLayout(grid::EditableTreeView *view, LayoutHooks hooks);

} // namespace quiv::desk::finance::grants
