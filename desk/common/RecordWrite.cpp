#include "desk/common/RecordWrite.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "desk/common/Services.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::common {

std::optional<qint64> writeRecord(const Services &s, const std::function<qint64()> &write,
                                  const RecordReference &reference, FocusRequest &focus)
{
    s.setPointer(true);
    try {
        const qint64 key = write();
        reference.loaded = reference.shown.trimmed().toUpper();
        reference.shown = reference.loaded;
        return key;
    } catch (const FieldRefusal &r) {
        s.setPointer(false);
        s.dlg().inform(r.message, {}, Dialogs::Icon::Warning);
        if (!r.array.isEmpty())
            focus = {r.array, r.index};
    } catch (const DataServerError &e) {
        s.setPointer(false);
        if (e.kind() == ErrorKind::UniqueViolation) {
            // Another workstation stored the same reference since the check.
            reference.shown = reference.loaded;
            s.dlg().inform(reference.message, {}, Dialogs::Icon::Warning);
            focus = reference.box;
        } else {
            // Nothing of the save stays: the form keeps its values and its mode.
            showError(s.dlg(), e, Joiner::Quote);
        }
    }
    return std::nullopt;
}

} // namespace quiv::desk::common
