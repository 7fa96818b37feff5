/*
 * Drives the headless platform by hand: the test moves its clock, its mouse and its count of shown
 * screens, then reads back what a game would see. Scripted events are released by calls to
 * ShowScreen, not by elapsed time. The last test covers the bounded key queue alone, with no
 * platform.
 */
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include "platform/key_buffer.h"

namespace dk {
namespace {

TEST(HeadlessClock, TicksAtTheBiosRateFromZero) {
  HeadlessPlatform p;
  EXPECT_EQ(p.TickCount(), 0);
  struct Case {
    std::int64_t ms;
    std::int32_t ticks;
  };
  // floor(ms * 1193182 / 65536000)
  const Case cases[] = {{54, 0}, {55, 1}, {1000, 18}, {8239, 150}, {8238, 149}, {86'400'000, 1573042}};
  // 8238 and 8239 ms straddle a tick: 8239 * 1193182 = 9830626498, just past 150 * 65536000 =
  // 9830400000.
  for (const auto& c : cases) {
    p.SetElapsedMs(c.ms);
    EXPECT_EQ(p.TickCount(), c.ticks) << c.ms;
  }
  // Delays of zero or less leave the clock alone, so only the 5 ms count.
  p.SetElapsedMs(0);
  p.DelayMs(5);
  p.DelayMs(0);
  p.DelayMs(-3);
  EXPECT_EQ(p.ElapsedMs(), 5);
}

TEST(HeadlessMouse, StaysInTheRangeSet) {
  HeadlessPlatform p;
  p.SetMouseHorizontalRange(0, 1000);
  p.SetMouseVerticalRange(0, 0);
  p.SetMousePosition(500, 0);
  p.MoveMouse(-40);
  EXPECT_EQ(p.ReadMouseX(), 460);
  p.MoveMouse(100000);
  EXPECT_EQ(p.ReadMouseX(), 1000);
  p.MoveMouse(-5000);
  EXPECT_EQ(p.ReadMouseX(), 0);
  p.SetMousePosition(2000, 9);
  EXPECT_EQ(p.ReadMouseX(), 1000);
}

TEST(HeadlessScript, EventsWaitForTheirPicture) {
  std::vector<ScriptEvent> script = ParseScript("0 key a\n2 key b\n2 buttons 1\n3 mouse 7\n", "s");
  HeadlessPlatform p(script);
  p.SetMouseHorizontalRange(0, 1000);
  std::uint8_t screen[64000] = {};
  ASSERT_TRUE(p.KeyAvailable());
  EXPECT_EQ(p.ReadKeyChar(), 'a');
  EXPECT_FALSE(p.KeyAvailable());
  p.ShowScreen(screen);
  EXPECT_FALSE(p.KeyAvailable());
  EXPECT_EQ(p.ReadMouseButtons(), 0);
  p.ShowScreen(screen);
  ASSERT_TRUE(p.KeyAvailable());
  EXPECT_EQ(p.ReadKeyChar(), 'b');
  EXPECT_EQ(p.ReadMouseButtons(), 1);
  EXPECT_EQ(p.ReadMouseX(), 500) << "the mouse starts at the game's centre";
  p.ShowScreen(screen);
  EXPECT_EQ(p.ReadMouseX(), 507);
}

TEST(HeadlessScript, WaitingForAKeyThatNeverComesEndsTheRun) {
  HeadlessPlatform p;
  try {
    // Polling without end must throw; otherwise this loop would hang the test.
    for (;;) p.KeyAvailable();
  } catch (const PlatformQuit& q) {
    EXPECT_EQ(q.ExitCode(), 1);
    EXPECT_NE(q.Message().find("ran out"), std::string::npos);
  }
  HeadlessPlatform q;
  EXPECT_THROW(q.ReadKeyChar(), PlatformQuit);
}

TEST(KeyBuffer, KeysWithoutACharacterComeAsZeroThenScanCode) {
  KeyBuffer keys(4);
  EXPECT_TRUE(keys.PushKey('w', 17));
  EXPECT_TRUE(keys.PushKey(0, 72));
  // Three of the four bytes are taken here, so a pair does not fit, but the single 's' after it
  // still does.
  EXPECT_FALSE(keys.PushKey(0, 80));  // both halves or none
  EXPECT_TRUE(keys.PushKey('s', 31));
  EXPECT_FALSE(keys.PushChar('x'));
  EXPECT_EQ(keys.Read(), 'w');
  EXPECT_EQ(keys.Read(), 0);
  EXPECT_EQ(keys.Read(), 72);
  EXPECT_EQ(keys.Read(), 's');
  EXPECT_FALSE(keys.Available());
}

}  // namespace
}  // namespace dk
