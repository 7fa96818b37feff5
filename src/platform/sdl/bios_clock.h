// The BIOS timer: 1193182 / 65536 ticks a second (18.2065 Hz). Counted from
// the program's start on a monotonic clock rather than from midnight, so it
// never jumps back to 0 in the middle of a game.
#pragma once

#include <cstdint>

namespace dk {

// Whole ticks in `ms` milliseconds, as the 32-bit counter holds them (it
// wraps after 3.7 years; callers take 32-bit differences).
constexpr std::int32_t BiosTicksFromMs(std::int64_t ms) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms * 1193182 / 65536000));
}

}  // namespace dk
