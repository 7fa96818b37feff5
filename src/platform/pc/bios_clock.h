// The BIOS timer: 1193182 / 65536 ticks a second (18.2065 Hz). The window's
// count starts where the BIOS count stood, at the local time of day in ticks,
// and runs on from there on a monotonic clock: it never jumps back to 0 at
// midnight in the middle of a game, and it is large from the start, as the
// game (whose fireball cooldown starts at tick -1) expects.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

#include "base/os.h"

namespace dk {

// Whole ticks in `ms` milliseconds, as the 32-bit counter holds them (it
// wraps after 3.7 years; callers take 32-bit differences).
constexpr std::int32_t BiosTicksFromMs(std::int64_t ms) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms * 1193182 / 65536000));
}

constexpr std::int64_t TimeOfDayMs(int hour, int minute, int second, int ms) {
  return ((std::int64_t{hour} * 60 + minute) * 60 + second) * 1000 + ms;
}

// Milliseconds since midnight at `when`, by the local wall clock.
inline std::int64_t LocalTimeOfDayMs(std::chrono::system_clock::time_point when) {
  const std::int64_t since_epoch =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(since_epoch / 1000 - (since_epoch % 1000 < 0 ? 1 : 0));
  std::tm local{};
  if (!LocalTime(seconds, local)) return 0;
  const int ms = static_cast<int>((since_epoch % 1000 + 1000) % 1000);
  return TimeOfDayMs(local.tm_hour, local.tm_min, local.tm_sec, ms);
}

// The window platform's count: the time of day at start-up, then the time
// gone since on a monotonic clock.
class BiosClock {
 public:
  explicit BiosClock(std::int64_t start_time_of_day_ms) : start_ms_(start_time_of_day_ms) {}
  std::int32_t Ticks(std::int64_t elapsed_us) const { return BiosTicksFromMs(start_ms_ + elapsed_us / 1000); }

 private:
  std::int64_t start_ms_;
};

}  // namespace dk
