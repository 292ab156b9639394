#pragma once

#include <QDateTime>
#include <QString>

class QComboBox;
class QWidget;

namespace quiv::desk {
class FormRegistry;
}

namespace quiv::desk::common {

// The transaction-jump list on the bar of the correspondence windows: "Donation", "Reminder"
// (not on the follow-up entry form itself), "Pledge", "Request", showing "Donation".
void Set_TransJumpTool(QComboBox &tool, bool onFollowUpEntry);

// The jump itself: closes the window it was made from and, for "Reminder", opens the follow-up
// entry form of `forms` for a new reminder of the person on the date.
void Open_TransEntry(FormRegistry &forms, QWidget *from, const QString &transType, long personKey,
                     const QDateTime &date);

} // namespace quiv::desk::common
