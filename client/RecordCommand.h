#pragma once

namespace quiv::client {

// The indexes of the commands (cmdAction) of a form that shows one record at a time: its bar's
// Save and Close, Delete, New and Undo (addRecordBar). A form numbers its own commands after them.
enum RecordCommand : int { kSaveAndClose = 0, kDelete = 1, kNewRecord = 2, kUndo = 3 };

} // namespace quiv::client
