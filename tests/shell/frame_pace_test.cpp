// The game at a pace: on the headless platform's virtual clock a pass of the
// frame loop and of the end sequence takes 1/30 s at 30 passes a second and
// 5 ms without a pace, the title and the credits wait as they always did, and
// a demo replays to the same end whatever pace it was recorded and is
// replayed at.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/pace.h"
#include "shell/demo_test_support.h"
#include "shell/game.h"

namespace dk {
namespace {

namespace fs = std::filesystem;

// Notes the virtual time of every picture and of every delay, by screen.
class Stopwatch : public HeadlessPlatform {
 public:
  Stopwatch(const Session& session, std::vector<ScriptEvent> script)
      : HeadlessPlatform(std::move(script)), session_(session) {}
  void ShowScreen(const std::uint8_t* pixels) override {
    pictures[session_.Current].push_back(ElapsedMs());
    HeadlessPlatform::ShowScreen(pixels);
  }
  void DelayMs(std::int32_t ms) override {
    const std::int64_t before = ElapsedMs();
    HeadlessPlatform::DelayMs(ms);
    delays[session_.Current][ms].push_back(ElapsedMs() - before);
  }
  std::map<dk::Screen, std::vector<std::int64_t>> pictures;
  std::map<dk::Screen, std::map<std::int32_t, std::vector<std::int64_t>>> delays;

 private:
  const Session& session_;
};

std::vector<std::int64_t> Gaps(const std::vector<std::int64_t>& times) {
  std::vector<std::int64_t> gaps;
  for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
  return gaps;
}

// Plays 90 passes, dies, looks round the end sequence for 30 passes, leaves
// it with Esc and sits out the credits.
std::unique_ptr<Stopwatch> PlayAndLose(int passes_per_second, Session& session, std::unique_ptr<World>& world) {
  world = std::make_unique<World>();
  session.Data = DataDir(DROSKELM_DATA_DIR);
  session.Seed = 99;
  std::vector<ScriptEvent> script = ParseScript("0 key x\n100 mouse 40\n121 key esc\n", "script");
  auto p = std::make_unique<Stopwatch>(session, std::move(script));
  p->SetPace(FramePace(passes_per_second));
  StartUp(*world, *p, session);
  for (int pass = 0; pass < 90; ++pass) {
    for (auto& m : world->Monsters) m.Health = 0;  // nobody hurts
    RunFrame(*world, *p, session);
  }
  world->Health = 0;
  RunFrame(*world, *p, session);
  EndAndShutDown(*world, *p, session);
  return p;
}

TEST(FramePace, APassLastsAThirtiethOfASecondInPlayAndInTheEndSequence) {
  Session session;
  std::unique_ptr<World> world;
  const auto p = PlayAndLose(30, session, world);
  const auto play = Gaps(p->pictures[Screen::Play]);
  const auto ending = Gaps(p->pictures[Screen::Ending]);
  ASSERT_EQ(play.size(), 90u);
  ASSERT_GE(ending.size(), 20u);
  for (const auto& gaps : {play, ending}) {
    for (std::size_t i = 0; i < gaps.size(); ++i) {
      EXPECT_TRUE(gaps[i] == 33 || gaps[i] == 34) << "pass " << i << ": " << gaps[i] << " ms";
    }
  }
  // Three passes in every 100 ms, without drift.
  const auto& times = p->pictures[Screen::Play];
  EXPECT_EQ(times[90] - times[0], 3000);

  // The credits' polls are not passes: 1 ms each, as without a pace.
  const auto& polls = p->delays[Screen::Credits][1];
  ASSERT_FALSE(polls.empty());
  EXPECT_TRUE(std::all_of(polls.begin(), polls.end(), [](std::int64_t ms) { return ms == 1; }));
  EXPECT_EQ(p->delays[Screen::Credits].size(), 1u) << "the credits make no pass delay";
  // The HUD's figure is three times the pace: 30 a second reads about 90.
  EXPECT_GE(world->FpsValue, 87);
  EXPECT_LE(world->FpsValue, 92);
}

TEST(FramePace, WithoutAPaceAPassTakesItsFiveMilliseconds) {
  Session session;
  std::unique_ptr<World> world;
  const auto p = PlayAndLose(0, session, world);
  for (const Screen screen : {Screen::Play, Screen::Ending}) {
    const auto gaps = Gaps(p->pictures[screen]);
    ASSERT_FALSE(gaps.empty());
    EXPECT_TRUE(std::all_of(gaps.begin(), gaps.end(), [](std::int64_t ms) { return ms == 5; })) << ScreenName(screen);
  }
}

// Demos recorded and replayed at different paces, headless and in the
// timing run: every replay must end in the recorded state (the player checks
// the world against the recording all the way) and trace the same world.
class DemosAcrossPaces : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::FreshDir(std::string("pace-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ofstream(dir_ / "run.script") << "0 key x\n3 text wwww\n30 mouse -70\n31 buttons 1\n90 buttons 0\n"
                                          "95 key space\n120 text dddd\n170 key tab\n200 key esc\n210 key esc\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  testing::Outcome Run(std::vector<std::string> args, const std::string& trace) {
    args.insert(args.end(), {"--data", DROSKELM_DATA_DIR, "--trace", trace});
    return testing::RunDroskelm(args, dir_);
  }

  void RecordAndReplay(const std::vector<std::string>& record_pace, const std::vector<std::vector<std::string>>& replays) {
    std::vector<std::string> record = {"--headless", "--script", "run.script", "--seed", "31", "--record", "run.demo"};
    record.insert(record.end(), record_pace.begin(), record_pace.end());
    const testing::Outcome rec = Run(record, "record.trace");
    ASSERT_EQ(rec.Code, 0) << rec.Err;
    const std::string trace = testing::ReadBytes(dir_ / "record.trace");
    ASSERT_GT(std::count(trace.begin(), trace.end(), '\n'), 150);
    for (const auto& replay : replays) {
      const testing::Outcome o = Run(replay, "replay.trace");
      EXPECT_EQ(o.Code, 0) << ::testing::PrintToString(replay) << ": " << o.Err;
      EXPECT_EQ(testing::ReadBytes(dir_ / "replay.trace"), trace) << ::testing::PrintToString(replay);
    }
  }

  fs::path dir_;
};

TEST_F(DemosAcrossPaces, RecordedAtThirtyReplayNative) {
  RecordAndReplay({"--fps", "30"}, {{"--playdemo", "run.demo", "--headless"},
                                    {"--playdemo", "run.demo", "--headless", "--fps", "native"},
                                    {"--playdemo", "run.demo", "--headless", "--fps", "200"},
                                    {"--timedemo", "run.demo"}});
}

TEST_F(DemosAcrossPaces, RecordedNativeReplayAtThirty) {
  RecordAndReplay({}, {{"--playdemo", "run.demo", "--headless", "--fps", "30"},
                       {"--playdemo", "run.demo", "--headless", "--fps", "10"},
                       {"--timedemo", "run.demo"}});
}

TEST_F(DemosAcrossPaces, EitherFlashReplaysWithEither) {
  RecordAndReplay({"--fps", "30", "--flash", "reduced"}, {{"--timedemo", "run.demo"},
                                                         {"--playdemo", "run.demo", "--headless", "--flash", "full"}});
  RecordAndReplay({"--fps", "30"}, {{"--timedemo", "run.demo", "--flash", "reduced"}});
}

}  // namespace
}  // namespace dk
