#include "desk/common/EntryLogic.h"

#include "client/SaveQuestion.h"
#include "desk/common/Services.h"
#include "platform/dialogs/Dialogs.h"

#include <QScopedValueRollback>

namespace quiv::desk::common {

QString editModeName(EditMode mode)
{
    switch (mode) {
    case EditMode::AddNew:
        return QStringLiteral("AddNew");
    case EditMode::Update:
        return QStringLiteral("Update");
    case EditMode::None:
        break;
    }
    return {};
}

bool EntryLogic::unloadEntry()
{
    const Services &s = entryServices();
    if (booChanged.unsaved()) {
        s.setPointer(false);
        bool saved = false;
        const bool mayClose = client::mayCloseUnsaved(s.dlg(), [&] {
            booChanged.resume();
            saved = saveEntry();
            if (!saved)
                s.setPointer(false);
            return saved;
        });
        if (!mayClose)
            return false;
        if (!saved) // No: the edits are dropped
            booChanged = false;
    }
    releaseEntryLock();
    s.setPointer(false);
    return true;
}

void EntryLogic::askOnLeaving(const QString &question)
{
    // A save that shows a message would take the focus away and ask again.
    if (!booChanged || m_asking)
        return;
    const QScopedValueRollback asking(m_asking, true);
    if (entryServices().dlg().askYesNo(question))
        saveEntry();
    else
        booChanged.keepUnsaved();
}

} // namespace quiv::desk::common
