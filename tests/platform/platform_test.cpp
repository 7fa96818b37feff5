// The helpers of the platform door.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <limits>

namespace dk {
namespace {

TEST(Palette, SixBitsBecomeEightExactly) {
  EXPECT_EQ(Expand6To8(0), 0);
  EXPECT_EQ(Expand6To8(63), 255);
  // Repeating the top two bits at the bottom gives 128 + 2 = 130.
  EXPECT_EQ(Expand6To8(32), 130);
  for (int v = 1; v < 64; ++v) EXPECT_GT(Expand6To8(static_cast<std::uint8_t>(v)), Expand6To8(static_cast<std::uint8_t>(v - 1)));
}

TEST(Ticks, DifferencesHoldAcrossTheWrapOfTheCount) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(TicksSince(18, 0), 18);
  EXPECT_EQ(TicksSince(0, 18), -18);
  // Five steps reach kMax, one wraps to kMin and four more follow: 10, where a plain signed
  // subtraction would overflow.
  EXPECT_EQ(TicksSince(kMin + 4, kMax - 5), 10);
}

}  // namespace
}  // namespace dk
