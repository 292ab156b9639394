/*
 * Ends a refused step: the pointer is reset before the message appears, then the focus request is
 * stored and false returned, so a step can return this call's result directly.
 */
#include "desk/common/StepRefusal.h"

#include "desk/common/Services.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::common {

bool refuseStep(const Services &s, const QString &text, int icon, QString &focusRequest,
                const QString &focus)
{
    using Icon = Dialogs::Icon;
    s.setPointer(false);
    s.dlg().inform(text, {},
                   icon == 1   ? Icon::Warning
                   : icon == 2 ? Icon::Information
                               : Icon::None);
    focusRequest = focus;
    return false;
}

} // namespace quiv::desk::common
