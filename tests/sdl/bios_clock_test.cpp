#include "platform/sdl/bios_clock.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace dk
