#pragma once

namespace quiv::console::setup::codeform {

// The own commands of "Code Maintenance"'s bar (cmdAction), among its record commands
// (client::RecordCommand): New Code Type makes a band-0 row, New Code a band-1 row under the
// active band-0 row; the buttons after kNewCode are spacers.
enum CodeFormCommand : int { kNewCodeType = 2, kNewCode = 4 };

} // namespace quiv::console::setup::codeform
