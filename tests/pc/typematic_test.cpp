#include "platform/pc/typematic.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/key_buffer.h"

namespace dk {
namespace {

constexpr std::int64_t kMs = 1000;
const BiosKey kW{'w', 0};
const BiosKey kUp{0, 72};

std::vector<BiosKey> DueBy(Typematic& t, std::int64_t now_us) {
  std::vector<BiosKey> out;
  t.Due(now_us, [&](BiosKey k) { out.push_back(k); });
  return out;
}

TEST(Typematic, RepeatsAfterTheDelayAtTheRate) {
  Typematic t;
  t.Press(26, kW, 1000 * kMs);
  EXPECT_TRUE(DueBy(t, 1000 * kMs + Typematic::kDelayUs - 1).empty());
  EXPECT_EQ(DueBy(t, 1000 * kMs + Typematic::kDelayUs).size(), 1u);
  // Held for a further second: 10.9 a second gives 10 more within it.
  const auto more = DueBy(t, 1000 * kMs + Typematic::kDelayUs + 1000 * kMs);
  EXPECT_EQ(more.size(), 10u);
  for (const auto& k : more) EXPECT_EQ(k, kW);
  EXPECT_NEAR(1e6 / static_cast<double>(Typematic::kIntervalUs), 10.9, 0.01);
}

TEST(Typematic, OnlyTheLastKeyRepeatsAndItsReleaseEndsIt) {
  Typematic t;
  t.Press(26, kW, 0);
  t.Press(82, kUp, 100 * kMs);
  // W is still held, but the arrow pressed later is the one that repeats.
  const auto due = DueBy(t, 100 * kMs + Typematic::kDelayUs);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0], kUp);
  t.Release(26);  // releasing W does not matter
  EXPECT_TRUE(t.Repeating());
  t.Release(82);
  EXPECT_FALSE(t.Repeating());
  EXPECT_TRUE(DueBy(t, 10'000 * kMs).empty());  // and W does not take over
}

TEST(Typematic, StopEndsTheRepeat) {
  Typematic t;
  t.Press(26, kW, 0);
  t.Stop();
  EXPECT_TRUE(DueBy(t, 10'000 * kMs).empty());
  EXPECT_FALSE(t.NextDueUs().has_value());
}

TEST(Typematic, AStallFillsTheBufferAndNoFurther) {
  // The game did not look at the keyboard for ten seconds: the repeats fill
  // the 16 places of the buffer and the rest are lost, as on the PC.
  Typematic t;
  KeyBuffer keys(16);
  keys.PushChar('w');
  t.Press(26, kW, 0);
  t.Due(10'000 * kMs, [&](BiosKey k) { keys.PushKey(k.Ascii, k.Scan); });
  EXPECT_EQ(keys.Size(), 16u);
}

}  // namespace
}  // namespace dk
