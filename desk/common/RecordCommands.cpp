#include "desk/common/RecordCommands.h"

#include "desk/common/Reports.h"

namespace quiv::desk::common {

std::optional<RecordAfter> runRecordCommand(const Services &s, const RecordCommands &c, int index)
{
    switch (index) {
    case kSaveAndClose:
        if (!c.save())
            return RecordAfter::Stay;
        c.releaseLock();
        return RecordAfter::Hide;
    case kNewRecord:
        if (!c.save())
            return RecordAfter::Stay;
        c.releaseLock();
        c.addNew();
        return RecordAfter::Stay;
    case kUnDo:
        c.undo();
        return RecordAfter::Stay;
    case kHardCopy:
        if (const std::optional<QString> filter = c.hardCopyFilter())
            Run_Report(s, QStringLiteral("Print with Dialog"), c.hardCopyReport, *filter);
        return RecordAfter::Stay;
    default:
        return std::nullopt;
    }
}

} // namespace quiv::desk::common
