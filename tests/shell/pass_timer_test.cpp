/*
 * Checks how phase markers become timed passes and how those passes are summed up in one line of
 * text. Most tests hand the timer made-up clock times, so durations are exact and don't depend on
 * the machine's speed. Marks go in by rising time, finished passes come out as records, and the
 * summary takes medians and worsts from them. The last test instead attaches the timer to a
 * headless game and compares its passes with the frames run.
 */
#include "shell/pass_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"
#include "shell/game.h"
#include "world/world.h"

namespace dk {
namespace {

using Clock = PassTimer::Clock;
using Ms = std::chrono::milliseconds;

// Phase markers at given milliseconds from a common start.
void Feed(PassTimer& timer, const std::vector<std::pair<const char*, int>>& marks) {
  // A default time point is the clock's epoch, so each mark is a plain offset from zero.
  const Clock::time_point start{};
  for (const auto& [phase, ms] : marks) timer.Mark(phase, start + Ms(ms));
}

TEST(PassTimer, APassRunsFromOneFireballsMarkerToTheNextOrToTheEndTitles) {
  PassTimer timer;
  Feed(timer, {{"Before", 0},
               {"Fireballs", 5},
               {"Rendering", 6},
               {"Mapping", 9},
               {"Escape", 10},
               {"Fireballs", 12},
               {"Rendering", 13},
               {"Escape", 14},
               {"End titles", 20},
               {"Fireballs", 30},
               {"Rendering", 31}});  // a pass that never ends is left out
  const auto& passes = timer.Passes();
  // The first pass runs from 5 to 12 ms, with Rendering longest at 9 - 6 = 3. The second runs from
  // 12 to 20, with Escape lasting 6 until the end titles. "Before" precedes any Fireballs marker
  // and counts in neither.
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_DOUBLE_EQ(passes[0].Seconds, 0.007);
  EXPECT_EQ(passes[0].LongestPhase, "Rendering");
  EXPECT_DOUBLE_EQ(passes[0].LongestPhaseSeconds, 0.003);
  EXPECT_DOUBLE_EQ(passes[1].Seconds, 0.008);
  EXPECT_EQ(passes[1].LongestPhase, "Escape");
  EXPECT_DOUBLE_EQ(passes[1].LongestPhaseSeconds, 0.006);
}

TEST(PassTimer, SummaryNamesTheWorstPassAndItsLongestPhase) {
  const std::vector<PassRecord> passes = {
      {0.001, 0, "Rendering", 0.0005}, {0.004, 0, "Monsterz", 0.003}, {0.002, 0, "Rendering", 0.001},
      {0.003, 0, "Mapping", 0.002}};
  const PassTimes t = SummarisePasses(passes);
  EXPECT_EQ(t.Passes, 4);
  // An even count takes the mean of the middle two once sorted: (2 + 3) / 2.
  EXPECT_DOUBLE_EQ(t.MedianMs, 2.5);
  EXPECT_DOUBLE_EQ(t.WorstMs, 4.0);
  // Passes are numbered from 1, which leaves 0 to mean that there were none.
  EXPECT_EQ(t.WorstPass, 2);
  EXPECT_EQ(t.WorstPhase, "Monsterz");
  EXPECT_DOUBLE_EQ(t.WorstPhaseMs, 3.0);
  EXPECT_EQ(FormatPassTimes(t),
            "timedemo: passes=4 median_ms=2.500 worst_ms=4.000 worst_pass=2 worst_phase=\"Monsterz\" "
            "worst_phase_ms=3.000 excluded_ms=0.000 cpu_median_ms=0.000 cpu_worst_ms=0.000");
  // With 1, 4 and 2 ms the median is the middle value by size, not by position.
  const PassTimes odd = SummarisePasses({passes[0], passes[1], passes[2]});
  EXPECT_DOUBLE_EQ(odd.MedianMs, 2.0);
  EXPECT_EQ(FormatPassTimes(SummarisePasses({})),
            "timedemo: passes=0 median_ms=0.000 worst_ms=0.000 worst_pass=0 worst_phase=\"\" worst_phase_ms=0.000 "
            "excluded_ms=0.000 cpu_median_ms=0.000 cpu_worst_ms=0.000");
}

TEST(PassTimer, ExcludedWorkLeavesThePhaseAndThePass) {
  PassTimer timer;
  const Clock::time_point start{};
  timer.Mark("Fireballs", start);
  timer.Mark("Flipping", start + Ms(1));
  timer.Exclude(Ms(4));  // say a check of the world inside the flip
  timer.Mark("Monsterz", start + Ms(6));
  timer.Mark("Fireballs", start + Ms(8));
  // Flipping spans 1 to 6 ms, but less the 4 excluded it counts as 1, so Monsterz with 2 is the
  // longest. The pass is 8 - 4 = 4 ms.
  ASSERT_EQ(timer.Passes().size(), 1u);
  EXPECT_DOUBLE_EQ(timer.Passes()[0].Seconds, 0.004);
  EXPECT_EQ(timer.Passes()[0].LongestPhase, "Monsterz");
  EXPECT_DOUBLE_EQ(timer.Passes()[0].LongestPhaseSeconds, 0.002);
  EXPECT_DOUBLE_EQ(timer.Times().ExcludedMs, 4.0);
}

TEST(PassTimer, ProcessorTimeIsTakenAtThePassesEdges) {
  PassTimer timer;
  const Clock::time_point start{};
  timer.Mark("Fireballs", start, 1.000);
  timer.Mark("Rendering", start + Ms(1));
  // This one reading both closes the first pass and opens the second, which then gets 1.005 -
  // 1.002 = 3 ms.
  timer.Mark("Fireballs", start + Ms(9), 1.002);  // a pass of 9 ms on the clock, 2 ms of it working
  timer.Mark("Escape", start + Ms(10));
  timer.Mark("End titles", start + Ms(11), 1.005);
  ASSERT_EQ(timer.Passes().size(), 2u);
  EXPECT_NEAR(timer.Passes()[0].CpuSeconds, 0.002, 1e-12);
  EXPECT_NEAR(timer.Passes()[1].CpuSeconds, 0.003, 1e-12);
  const PassTimes t = timer.Times();
  // The processor's worst is picked apart from the clock's: here it is the second pass, while the
  // first is the longest by the clock.
  EXPECT_NEAR(t.CpuMedianMs, 2.5, 1e-9);
  EXPECT_NEAR(t.CpuWorstMs, 3.0, 1e-9);
  EXPECT_DOUBLE_EQ(t.WorstMs, 9.0);
}

TEST(PassTimer, CountsEveryPassOfAGame) {
  // Ten pictures of play, then Esc: the game runs eleven passes in all (the
  // last one reads Esc), and each pass's longest phase is one of the game's.
  HeadlessPlatform platform(ParseScript("0 key x\n10 key esc\n12 key esc\n", "test"));
  Session session;
  session.Data = DataDir(DROSKELM_DATA_DIR);
  session.Seed = 1;
  PassTimer timer;
  Observe(session, timer);
  auto world = std::make_unique<World>();
  StartUp(*world, platform, session);
  std::int64_t frames = 0;
  // The frame is counted before it runs, so the one that ends the loop is included.
  do {
    ++frames;
  } while (!RunFrame(*world, platform, session));
  // No Fireballs marker follows the last pass, so it needs the end titles to close it; counted
  // before this call, the passes would be one short.
  EndAndShutDown(*world, platform, session);
  EXPECT_EQ(static_cast<std::int64_t>(timer.Passes().size()), frames);
  const std::vector<std::string> phases = {"Fireballs", "Sprites",   "Backbuf",     "Rendering",
                                           "Damage dealing", "Mapping", "Hud & FPS", "Flipping",
                                           "Monsterz",  "Mouse works", "Item respawn", "Escape"};
  for (const PassRecord& p : timer.Passes()) {
    EXPECT_NE(std::find(phases.begin(), phases.end(), std::string(p.LongestPhase)), phases.end()) << p.LongestPhase;
    EXPECT_LE(p.LongestPhaseSeconds, p.Seconds);
  }
}

}  // namespace
}  // namespace dk
