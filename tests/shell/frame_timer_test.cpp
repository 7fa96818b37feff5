// The timing replay's stopwatch: every frame counted, the gaps summarised.
#include <gtest/gtest.h>

#include "platform/demo_fake_game.h"
#include "shell/frame_timer.h"

namespace dk {
namespace {

using testing::FakeGame;
using testing::FrameLimit;

// Gaps go in as seconds and come out as milliseconds, in any order. The odd case sorts to 1, 2, 3
// with median 2; the even one sorts to 1, 2, 4, 10 and averages the middle pair to 3. Zero seconds
// gives a rate of 0.0.
TEST(FrameTimes, SummariseTheGapsBetweenPictures) {
  const FrameTimes odd = SummariseFrameTimes(4, 2.0, {0.003, 0.001, 0.002});
  EXPECT_EQ(odd.Frames, 4);
  EXPECT_DOUBLE_EQ(odd.Fps, 2.0);
  EXPECT_DOUBLE_EQ(odd.MedianMs, 2.0);
  EXPECT_DOUBLE_EQ(odd.WorstMs, 3.0);
  const FrameTimes even = SummariseFrameTimes(5, 1.0, {0.004, 0.001, 0.010, 0.002});
  EXPECT_DOUBLE_EQ(even.MedianMs, 3.0);
  EXPECT_DOUBLE_EQ(even.WorstMs, 10.0);
  const FrameTimes none = SummariseFrameTimes(0, 0.0, {});
  EXPECT_EQ(FormatFrameTimes(none), "timedemo: frames=0 seconds=0.000 fps=0.0 median_ms=0.000 worst_ms=0.000");
  EXPECT_EQ(FormatFrameTimes(even), "timedemo: frames=5 seconds=1.000 fps=5.0 median_ms=3.000 worst_ms=10.000");
}

// The limit of 3 makes the third picture the last. Real time varies, so the gaps are only compared
// with each other.
TEST(FrameTimes, CountEveryPictureIncludingTheOneThatEndsTheRun) {
  FrameLimit limited({{0, ScriptEvent::Type::Key, 'x', 0}}, 3);
  FrameTimer timer(limited);
  timer.Start();
  FakeGame game;
  game.Run(timer);
  timer.Stop();
  EXPECT_EQ(timer.Times().Frames, 3);
  EXPECT_GE(timer.Times().WorstMs, timer.Times().MedianMs);
}

}  // namespace
}  // namespace dk
