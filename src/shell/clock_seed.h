// The seed of a run that was given none: the wall clock and the steady clock
// together, so two runs started in the same tick of one still differ.
#pragma once

#include <chrono>
#include <cstdint>

namespace dk {

inline std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace dk
