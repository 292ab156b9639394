/*
 * Fills the jump list and carries out a chosen jump, matching the entry by its exact text, so the
 * "Reminder" added here and the one compared below must stay the same.
 */
#include "desk/common/CorrespondenceJump.h"

#include "desk/shell/FormRegistry.h"

#include <QComboBox>
#include <QWidget>

namespace quiv::desk::common {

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

void Open_TransEntry(FormRegistry &forms, QWidget *from, const QString &transType, long personKey,
                     const QDateTime &date)
{
    // Closing comes first, and the window is not touched afterwards, so it may delete itself on
    // close.
    if (from)
        from->close();
    if (transType != QLatin1String("Reminder"))
        return;
    OpenRequest request;
    request.selected = Variant(qint64(0));
    request.pass.insert(QStringLiteral("PassPeople"), qint64(personKey));
    request.pass.insert(QStringLiteral("PassDate"), date);
    request.pass.insert(QStringLiteral("PassTrans"), qint64(0));
    // The registry may give no window; one it does give is brought to the front and made active.
    if (QWidget *w = forms.open(QStringLiteral("frmFollowUpEntry"), request)) {
        w->raise();
        w->activateWindow();
    }
}

} // namespace quiv::desk::common
