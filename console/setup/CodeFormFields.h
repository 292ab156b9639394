#pragma once

namespace quiv::console::setup::codeform {

// The commands of "Code Maintenance"'s bar (cmdAction); the buttons after kNewCode are spacers.
enum CodeFormCommand : int {
    kSaveAndClose = 0,
    kDelete = 1,
    kNewCodeType = 2, // a band-0 row
    kUnDo = 3,
    kNewCode = 4, // a band-1 row under the active band-0 row
};

} // namespace quiv::console::setup::codeform
