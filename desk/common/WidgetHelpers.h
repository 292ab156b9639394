#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QComboBox;
class QHeaderView;
class QWidget;

namespace quiv::grid {
class EditableTreeModel;
class GridView;
} // namespace quiv::grid

namespace quiv::desk::common {

// Hides the key columns a list declares (by column key, letter case ignored). Other columns keep
// their state, whatever their captions end in ("Paid", "Pallet ID" stay visible).
void Set_GridIDColumnsHidden(grid::GridView &grid, const QStringList &keyColumns);

// The transaction-jump list on the bar of the correspondence windows: "Donation", "Reminder"
// (not on the follow-up entry form itself), "Pledge", "Request", showing "Donation".
void Set_TransJumpTool(QComboBox &tool, bool onFollowUpEntry);

// The jump itself: closes the window it was made from and, for "Reminder", opens the follow-up
// entry form for a new reminder of the person on the date.
void Open_TransEntry(QWidget *from, const QString &transType, long personKey,
                     const QDateTime &date);

// A column dragged in the header of a detail grid's first band: the band's column keys in the
// order the header now shows them (hidden columns after them). The header is put back, since
// the model shows the new order itself once it is set.
QStringList movedColumnOrder(QHeaderView &head, const grid::EditableTreeModel &model, int from,
                             int to);

} // namespace quiv::desk::common
