#pragma once

namespace quiv::console::conversion {

// The indexes of the document store window's path boxes (txtFields) and of the command beside
// each (Command1).
enum DocText : int { kSourcePath = 0, kTargetPath = 1 };
enum DocCommand : int { kReadAndStore = 0, kRetrieveAndWrite = 1 };

} // namespace quiv::console::conversion
