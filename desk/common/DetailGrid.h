#pragma once

#include <QSet>
#include <QString>

namespace quiv::grid {
class EditableTreeModel;
struct GridLayout;
} // namespace quiv::grid

// What the entry forms' editable detail grids (donor, agency) do alike around a binding.
namespace quiv::desk::common {

// The user's saved layout on a freshly bound grid: column order, widths, hidden columns and
// captions; columns the file names that the grid lacks are passed over.
void applyGridLayout(grid::EditableTreeModel &g, const grid::GridLayout &layout);
// The saved sort of each band.
void sortByLayout(grid::EditableTreeModel &g, const grid::GridLayout &layout);
// Key columns stay hidden, whatever a layout showed: every column whose key ends in "ID",
// except those of band 0 that the tab captions itself (`captioned`).
void hideKeyColumns(grid::EditableTreeModel &g, const QSet<QString> &captioned);
// The digits of a text in the places of a mask ('#' a digit), as a masked cell takes typing:
// other characters are dropped, digits beyond the mask's places too, and places left over stay
// blank. Empty when the text has no digit.
QString inMask(const QString &text, const QString &mask);
// The grid's layout as it stands, for saving.
grid::GridLayout captureGridLayout(const grid::EditableTreeModel &g);

} // namespace quiv::desk::common
