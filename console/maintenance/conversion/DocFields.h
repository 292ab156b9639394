#pragma once

namespace quiv::console::conversion {

// The indexes of the document store window's path boxes.
enum DocText : int { kSourcePath = 0, kTargetPath = 1 };

} // namespace quiv::console::conversion
