#include "desk/common/RecordWrite.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "desk/common/Services.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::common {

std::optional<qint64> writeRecord(const Services &s, const std::function<qint64()> &write,
                                  const ReferenceInUse &inUse, FocusRequest &focus)
{
    s.setPointer(true);
    try {
        return write();
    } catch (const FieldRefusal &r) {
        s.setPointer(false);
        s.dlg().inform(r.message, {}, Dialogs::Icon::Warning);
        if (!r.array.isEmpty())
            focus = {r.array, r.index};
    } catch (const DataServerError &e) {
        s.setPointer(false);
        if (e.kind() == ErrorKind::UniqueViolation) {
            // Another workstation stored the same reference since the check.
            if (inUse.restore)
                inUse.restore();
            s.dlg().inform(inUse.message, {}, Dialogs::Icon::Warning);
            focus = inUse.box;
        } else {
            // Nothing of the save stays: the form keeps its values and its mode.
            showError(s.dlg(), e);
        }
    }
    return std::nullopt;
}

} // namespace quiv::desk::common
