// The frame-pace governor's schedule, run on the headless platform's virtual
// clock: each step spends some time on the pass's work, then makes a delay,
// and the clock must wake where the schedule says.
#include "platform/pace.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace dk {
namespace {

struct Step {
  std::int64_t work_ms;  // the pass's own time before its delay
  std::int32_t delay_ms;
  std::int64_t wake_ms;  // where the virtual clock stands after the delay
  const char* why;
};

struct Schedule {
  const char* name;
  int passes_per_second;
  std::vector<Step> steps;
};

void PrintTo(const Schedule& s, std::ostream* os) { *os << s.name; }

class PaceSchedule : public ::testing::TestWithParam<Schedule> {};

TEST_P(PaceSchedule, WakesOnTheDeadlines) {
  const Schedule& s = GetParam();
  HeadlessPlatform p;
  p.SetPace(FramePace(s.passes_per_second));
  for (std::size_t i = 0; i < s.steps.size(); ++i) {
    const Step& step = s.steps[i];
    p.SetElapsedMs(p.ElapsedMs() + step.work_ms);
    p.DelayMs(step.delay_ms);
    EXPECT_EQ(p.ElapsedMs(), step.wake_ms) << "step " << i << ": " << step.why;
  }
}

// At 30 passes a second the deadlines lie at 33334, 66667, 100000 us ... after
// the first delay's start; the virtual clock wakes on the next whole ms.
INSTANTIATE_TEST_SUITE_P(
    Pace, PaceSchedule,
    ::testing::Values(
        Schedule{"Native",
                 0,
                 {{0, 5, 5, "no governor: as long as asked"},
                  {7, 5, 17, "work adds to the pass"},
                  {0, 1, 18, "any other delay as asked"},
                  {0, 0, 18, "nothing"},
                  {0, -3, 18, "nothing"}}},
        Schedule{"ThirtyFromTheFirstDelay",
                 30,
                 {{0, 5, 34, "the first pass lasts a whole period from its delay"},
                  {10, 5, 67, "work is taken out of the sleep"},
                  {0, 5, 100, "a third of a second: three passes, no drift"},
                  {0, 5, 134, ""},
                  {0, 5, 167, ""},
                  {0, 5, 200, "six passes in 200 ms"}}},
        Schedule{"FiveMillisecondFloor",
                 30,
                 {{0, 5, 34, ""},
                  {31, 5, 70, "1.7 ms left to the deadline: sleeps the 5 asked for"},
                  {0, 5, 100, "a little late, so the next pass makes up for it"},
                  {0, 5, 134, "back on the schedule"}}},
        Schedule{"OverrunRestartsFromNow",
                 30,
                 {{0, 5, 34, ""},
                  {100, 5, 139, "late by more than a period: 5 ms and a new schedule"},
                  {0, 5, 173, "a period after the new start"},
                  {0, 5, 206, ""}}},
        Schedule{"PassDelaysOnly",
                 30,
                 {{0, 5, 34, ""},
                  {0, 1, 35, "the credits' 1 ms polls keep their length"},
                  {0, 1, 36, ""},
                  {0, 5, 67, "the pass still ends on its deadline"}}},
        Schedule{"FasterThanTheFloor",
                 1000,
                 {{0, 5, 5, "a period of 1 ms: every pass takes at least the 5 ms asked for"},
                  {0, 5, 10, ""},
                  {2, 5, 17, ""}}},
        Schedule{"TheSlowestPace",
                 10,
                 {{0, 5, 100, "a tenth of a second"}, {40, 5, 200, ""}, {0, 5, 300, ""}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Pace, AClockThatWentBackStartsAfresh) {
  HeadlessPlatform p;
  p.SetPace(FramePace(30));
  p.DelayMs(kPassDelayMs);
  p.DelayMs(kPassDelayMs);
  ASSERT_EQ(p.ElapsedMs(), 67);
  p.SetElapsedMs(0);
  p.DelayMs(kPassDelayMs);
  EXPECT_EQ(p.ElapsedMs(), 5) << "a sleep of 100 ms would follow the old schedule";
  p.DelayMs(kPassDelayMs);
  EXPECT_EQ(p.ElapsedMs(), 39);
}

TEST(Pace, DeadlinesLieExactlyOnePeriodApart) {
  // In microseconds, without the virtual clock's rounding: pass k ends
  // exactly k / N s after the first delay, rounded up to the microsecond, so
  // the error never adds up however long the game runs.
  for (const int n : {30, 35, 60, 144}) {
    FramePace pace(n);
    std::int64_t now = 123'456;
    const std::int64_t anchor = now;
    for (std::int64_t pass = 1; pass <= 100 * n; ++pass) {
      now += pace.SleepUs(now, kPassDelayMs);
      ASSERT_EQ(now - anchor, (pass * 1'000'000 + n - 1) / n) << n << " passes a second, pass " << pass;
      now += 1'000 + pass % 3;  // the next pass's work
    }
  }
}

TEST(Pace, OutsideItsRangeIsRefused) {
  for (const int n : {-1, 1, 9, 1001}) EXPECT_THROW(FramePace{n}, std::invalid_argument) << n;
  for (const int n : {0, 10, 1000}) EXPECT_NO_THROW(FramePace{n}) << n;
}

}  // namespace
}  // namespace dk
