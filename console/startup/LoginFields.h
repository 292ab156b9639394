#pragma once

namespace quiv::console {

// The index of the sign-in window's list (cmbFields).
enum LoginList : int {
    kDatabase = 0,
};

} // namespace quiv::console
