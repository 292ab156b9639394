#pragma once

#include <functional>

class QKeyEvent;

namespace quiv::grid {
class clsExtendedMatching;
}

namespace quiv::client {

// A key typed in a list's grid, given to its type-ahead: the key's code always, then its
// character to `press` (Backspace and Escape too, which the grid still gets; other control
// characters not at all). True when the key is used up.
bool feedTypeAhead(grid::clsExtendedMatching &typeAhead, const QKeyEvent &key,
                   const std::function<void(int character)> &press);

} // namespace quiv::client
