#pragma once

#include <QString>

namespace quiv::grid {
class GridView;
}

namespace quiv::desk::lists {

// The columns of a list window's grid as its layout is first set up: captions spelt from the
// statement the rows came from, dates shown as the lists show them (SearchLogic::formatFor;
// every other column as every grid shows it) and the key columns hidden by their captions.
void prepareListColumns(grid::GridView &grid, const QString &statement);

} // namespace quiv::desk::lists
