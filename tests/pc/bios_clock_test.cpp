#include "platform/pc/bios_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace dk {
namespace {

TEST(BiosClock, TicksAtTheBiosRateAndPassMidnight) {
  struct {
    std::int64_t Ms;
    std::int32_t Ticks;
  } const cases[] = {
      {0, 0},
      {54, 0},              // one tick is 54.925 ms
      {55, 1},
      {1000, 18},
      {3'600'000, 65543},   // an hour
      {86'400'000, 1573042},  // a day: no return to 0 at midnight
  };
  for (const auto& c : cases) EXPECT_EQ(BiosTicksFromMs(c.Ms), c.Ticks) << c.Ms;
  // After 3.7 years the 32-bit counter wraps; a 32-bit difference across
  // the wrap still gives the day's ticks.
  const std::int64_t wrap_ms = 117'951'400'839;  // the first millisecond of tick 2^31
  EXPECT_EQ(BiosTicksFromMs(wrap_ms), INT32_MIN);
  const std::int32_t before = BiosTicksFromMs(wrap_ms - 86'400'000);
  EXPECT_GT(before, 0);
  EXPECT_EQ(static_cast<std::int32_t>(static_cast<std::uint32_t>(BiosTicksFromMs(wrap_ms)) -
                                      static_cast<std::uint32_t>(before)),
            1573043);
}


// The count starts at the time of day, as the BIOS count stood, and goes on
// rising past midnight. So the fireball cooldown, which starts at tick -1 and
// asks for TickCount - 35 >= the last cast, allows a cast at once at any hour
// but the first 1.87 s after midnight.
TEST(BiosClock, StartsAtTheTimeOfDayAndRunsOnPastMidnight) {
  constexpr std::int32_t kStartCast = -1;
  constexpr std::int32_t kCooldown = 35;
  struct {
    std::int64_t StartMs;
    std::int32_t FirstTick;
    bool CastAtOnce;
  } const cases[] = {
      {TimeOfDayMs(0, 0, 0, 0), 0, false},
      {TimeOfDayMs(0, 0, 1, 867), 33, false},
      {TimeOfDayMs(0, 0, 1, 868), 34, true},
      {TimeOfDayMs(6, 30, 0, 0), 426032, true},
      {TimeOfDayMs(12, 0, 0, 0), 786521, true},
      {TimeOfDayMs(23, 59, 59, 999), 1573042, true},
  };
  for (const auto& c : cases) {
    const BiosClock clock(c.StartMs);
    EXPECT_EQ(clock.Ticks(0), c.FirstTick) << c.StartMs;
    EXPECT_EQ(clock.Ticks(0) - kCooldown >= kStartCast, c.CastAtOnce) << c.StartMs;
    // An hour later it has counted an hour on, whatever midnight came between.
    EXPECT_EQ(clock.Ticks(3'600'000'000), BiosTicksFromMs(c.StartMs + 3'600'000)) << c.StartMs;
    EXPECT_GT(clock.Ticks(3'600'000'000), clock.Ticks(0) + 65000) << c.StartMs;
  }
}

// The time of day is the local wall clock's.
TEST(BiosClock, TimeOfDayIsLocal) {
  const char* old = std::getenv("TZ");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  // 2023-11-14 22:13:20.123 UTC.
  const std::chrono::system_clock::time_point when{std::chrono::milliseconds(1'700'000'000'123)};
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  EXPECT_EQ(LocalTimeOfDayMs(when), TimeOfDayMs(22, 13, 20, 123));
  ::setenv("TZ", "EET-2", 1);  // two hours east: past midnight already
  ::tzset();
  EXPECT_EQ(LocalTimeOfDayMs(when), TimeOfDayMs(0, 13, 20, 123));
  if (saved) {
    ::setenv("TZ", saved->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace
}  // namespace dk
