#pragma once

#include <QString>

namespace quiv::grid {
class GridView;
}

namespace quiv::client {

// The name of a list's layout files from its caption: the text up to two characters before the
// first colon (the whole caption when that leaves nothing), without blanks.
QString Get_LayoutName(const QString &caption);

// Saves a list's layout to its file (none when `path` is empty), the folder made when missing. A
// layout that cannot be written never interrupts the user: the journal says so.
void saveListLayout(grid::GridView &grid, const QString &path);

} // namespace quiv::client
