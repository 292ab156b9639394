#pragma once

#include "desk/common/MasterRecord.h"

#include <QString>

#include <functional>
#include <optional>

// The command indexes the entry forms' bars share, and the commands the agency and donor forms run
// alike: Save and Close, New, UnDo and Hard Copy.
namespace quiv::desk::common {

struct Services;

// What one form does for each of those commands.
struct RecordCommands
{
    std::function<bool()> save;        // false: refused or failed, and told
    std::function<void()> releaseLock; // gives back the user's edit lock of the record shown
    std::function<void()> addNew;      // a blank record for a new one
    std::function<void()> undo;        // the record as stored again
    QString hardCopyReport;            // "rptAgencyHardCopy.rpt"
    // The selection of the hard copy, of the stored row and not of unsaved edits; none while the
    // record is not stored.
    std::function<std::optional<QString>()> hardCopyFilter;
};

// The indexes of the command buttons (cmdAction) that the bars of the entry forms share: Save and
// Close, Delete, New, UnDo, Search Grid, and Hard Copy where a form prints its record. A form
// numbers its own commands after these.
enum RecordCommand : int {
    kSaveAndClose = 0,
    kDelete = 1,
    kNewRecord = 2,
    kUnDo = 3,
    kSearchGrid = 4,
    kHardCopy = 5,
};

// Runs the command `index` when it is one of those: Save and Close hides the form once saved,
// New saves the record shown first, never dropping it. None for any other command.
std::optional<RecordAfter> runRecordCommand(const Services &s, const RecordCommands &c, int index);

} // namespace quiv::desk::common
