#pragma once

#include <QString>
#include <QStringList>

namespace quiv::grid {
class GridView;
}

namespace quiv::desk::lists {

// The columns of a list window's grid as its layout is first set up: captions spelt from the
// statement the rows came from, dates shown as the lists show them (SearchLogic::formatFor;
// every other column as every grid shows it) and the key columns hidden by their captions.
void prepareListColumns(grid::GridView &grid, const QString &statement);

// Hides the key columns a list declares (by column key, letter case ignored). Other columns keep
// their state, whatever their captions end in ("Paid", "Pallet ID" stay visible).
void Set_GridIDColumnsHidden(grid::GridView &grid, const QStringList &keyColumns);

} // namespace quiv::desk::lists
