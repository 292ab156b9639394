#pragma once

namespace quiv::client {

// The forms' sizes are kept as designed, in twips: fifteen to a pixel at the usual 96 dots per
// inch.
inline constexpr int kTwipsPerPixel = 15;

} // namespace quiv::client
