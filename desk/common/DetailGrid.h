#pragma once

#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quiv {
class Dialogs;
class PgConnection;
class Variant;
} // namespace quiv

class QHeaderView;

namespace quiv::grid {
class EditableTreeModel;
struct BandColumn;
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
// A memo tab's columns: the writer's key captioned "Name" (and so `captioned`), the comment wide.
void showMemoColumns(grid::EditableTreeModel &g, QSet<QString> &captioned);
// A tab of user codes: the code and its comment each as wide as a code name.
void showCodeColumns(grid::EditableTreeModel &g);
// The digits of a text in the places of a mask ('#' a digit), as a masked cell takes typing:
// other characters are dropped, digits beyond the mask's places too, and places left over stay
// blank. Empty when the text has no digit.
QString inMask(const QString &text, const QString &mask);
// One before-image row of a detail grid into its audit table: the user, now, the form's edit
// mode, then `values` under `columns`, all as parameters.
void insertRowAudit(PgConnection &conn, const QString &table, const QStringList &columns,
                    const QString &userName, const QString &editMode,
                    const QList<Variant> &values);
// The text a detail grid shows for a value: dates (a date column, or one whose key holds "DATE")
// as month/day/year; flags, HDRDate and other values as the grid gives them.
QString shownDateText(const grid::BandColumn &column, const Variant &value, const QString &text);
// Deletes the selected rows (the active one when none is) after the grid's question, last first;
// false when the answer was No or a deletion failed (the model's dataError tells why).
bool deleteGridRows(grid::EditableTreeModel &g, Dialogs &dlg);
// The grid's layout as it stands, for saving.
grid::GridLayout captureGridLayout(const grid::EditableTreeModel &g);
// A column dragged in the header of a detail grid's first band: the band's column keys in the
// order the header now shows them (hidden columns after them). The header is put back, since
// the model shows the new order itself once it is set.
QStringList movedColumnOrder(QHeaderView &head, const grid::EditableTreeModel &model, int from,
                             int to);
// A column the user widens in a detail grid's header keeps its width in the first band's
// layout, which `save` then saves; nothing is kept while `model` gives no grid, `quiet` holds
// or the grid shows no rows.
void keepColumnWidths(QHeaderView &head, std::function<grid::EditableTreeModel *()> model,
                      std::function<bool()> quiet, std::function<void()> save);
// The user may move the columns of a detail grid's header and sort by a click on one; no sort
// shows until then.
void movableSortableHeader(QHeaderView &head);
// The header of a detail grid shows the sort its first band's rows came in, without telling
// the model again.
void showBandSort(QHeaderView &head, const grid::EditableTreeModel &model);

// What Ctrl+F on an entry form's detail grid remembers while the form is open.
struct DetailFind
{
    QString findText;     // proposed at the next find
    QString previousFind; // tells a new search from a repeated one
};
// Ctrl+F: asks "Find What?" and makes the first row from the search start with a cell whose
// value contains the text (letter case ignored, Null cells skipped) the active, marked row; a top
// row without a match has the rows of its first child band searched. A new text starts at the
// first row, the same text after the active row at its level; past the last row it offers to
// start from the top. False when nothing was found.
bool findInDetailGrid(Dialogs &dialogs, grid::EditableTreeModel &g, const QString &title,
                      DetailFind &state);

} // namespace quiv::desk::common
