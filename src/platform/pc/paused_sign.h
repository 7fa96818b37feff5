// "PAUSED" over the picture while the game is paused: drawn by the host into
// its own copy of what it shows, never into the game's back buffer (which is
// part of the world's checksum).
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace dk {

// `picture` (kScreenBytes palette indices) with the sign in the middle, in
// the palette's brightest colour on its darkest.
std::array<std::uint8_t, kScreenBytes> WithPausedSign(const std::uint8_t* picture, const DacColours& palette);

}  // namespace dk
