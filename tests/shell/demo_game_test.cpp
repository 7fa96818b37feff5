// The whole game recorded and replayed in one process: the replay follows the
// recording picture for picture, and every way of leaving it is found.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/demo/demo.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"
#include "shell/frame_output.h"
#include "shell/game.h"
#include "shell/world_checksum.h"
#include "world/data_checksum.h"
#include "world/world_fields.h"
#include "shell/demo_test_support.h"

namespace dk {
namespace {

namespace fs = std::filesystem;
using testing::FreshDir;
using testing::ReadBytes;

// Plays a scripted game on a headless platform while recording it, then plays the recording back
// into a fresh World and compares the two trace files as whole strings. Record and Replay both end
// up in RunGame and both hand WorldChecksum to the demo layer, which is how a replay that drifts
// is noticed. The remaining tests check what that comparison rests on: that the world checksum
// reacts to state but not to padding, that its field walk keeps up with the structs, and that the
// data file sums react to a changed or missing file.
constexpr const char* kScript =
    "0 key x\n"
    "3 key w\n4 key w\n5 key d\n"
    "8 mouse 40\n12 mouse -90\n"
    "15 buttons 1\n25 buttons 0\n"
    "30 key tab\n40 key space\n45 buttons 3\n47 buttons 0\n"
    "60 key tab\n70 key s\n75 key a\n"
    "90 key esc\n100 key esc\n";

// Keeps the order of DataFileSums but drops the names, so a sum is identified by its position
// alone.
std::vector<std::uint64_t> Sums(const DataDir& data) {
  std::vector<std::uint64_t> v;
  for (const auto& s : DataFileSums(data)) v.push_back(s.Sum);
  return v;
}

struct Recorded {
  Demo File;
  std::string Trace;
  int Code = -1;
};

// The layers nest as game, recorder, output, headless platform: RunGame talks to the recorder,
// which wraps the FrameOutput. The world is declared before them because both the output and the
// checksum callback refer to it.
Recorded Record(const fs::path& data, std::uint64_t seed, std::int64_t max_frames, const fs::path& dir) {
  Session session;
  session.Data = DataDir(data);
  session.Seed = seed;
  HeadlessPlatform headless(ParseScript(kScript, "test script"));
  auto world = std::make_unique<World>();
  FrameOutputOptions out;
  out.TraceFile = dir / "record.trace";
  out.MaxFrames = max_frames;
  Recorded run;
  {
    FrameOutput output(headless, *world, session, out);
    DemoRecorder recorder(output, seed, Sums(session.Data));
    recorder.SetSyncChecksum([&] { return WorldChecksum(*world); });
    run.Code = RunGame(*world, recorder, session);
    output.Finish();
    // Taken once RunGame has returned, this is the final state that Replay's own closing checksum
    // is held against.
    run.File = recorder.Finish(WorldChecksum(*world));
  }
  // Read only after the block above has destroyed the recorder and the output, so nothing still
  // holds the trace open.
  run.Trace = ReadBytes(dir / "record.trace");
  return run;
}

// Replays as --timedemo (pace off) or --playdemo --headless (pace on) do.
// Returns the desync message, empty when the replay followed the recording.
std::string Replay(const Demo& demo, const fs::path& data, bool pace, const fs::path& dir, std::string* trace) {
  Session session;
  session.Data = DataDir(data);
  session.Seed = demo.Seed;
  HeadlessPlatform screen;
  auto world = std::make_unique<World>();
  DemoPlayerOptions options;
  options.Name = "test.demo";
  options.Pace = pace;
  DemoPlayer player(demo, screen, options);
  player.SetSyncChecksum([&] { return WorldChecksum(*world); });
  FrameOutputOptions out;
  out.TraceFile = dir / "replay.trace";
  std::string message;
  try {
    FrameOutput output(player, *world, session, out);
    try {
      RunGame(*world, output, session);
    } catch (const PlatformQuit&) {
      output.Finish();  // the trace shows how far the replay went
      // Rethrows the same object with its dynamic type intact, so the outer handler can still
      // match it as a DemoDesync. Any other quit leaves Replay as an exception and fails the test.
      throw;
    }
    output.Finish();
    // Reached only when the game ran to its own end. A differing final state is reported from here
    // as a DemoDesync, which becomes the returned message.
    player.Finish(WorldChecksum(*world));
  } catch (const DemoDesync& e) {
    message = e.what();
  }
  if (trace) *trace = ReadBytes(dir / "replay.trace");
  return message;
}

struct GameCase {
  const char* name;
  const char* data;  // under the source tree
  std::int64_t max_frames;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const GameCase& c, std::ostream* os) { *os << c.name; }

class DemoGame : public ::testing::TestWithParam<GameCase> {};

TEST_P(DemoGame, ReplayFollowsTheRecordingPictureForPicture) {
  const GameCase& c = GetParam();
  const fs::path data = fs::path(DROSKELM_TEST_DIR).parent_path() / c.data;
  const fs::path dir = FreshDir(std::string("demo-game-") + c.name);
  const Recorded rec = Record(data, 1234, c.max_frames, dir);
  ASSERT_EQ(rec.Code, 0);
  ASSERT_FALSE(rec.Trace.empty());
  // The frame count is checked only for a case with a limit: "cut" must give a demo of exactly 37
  // frames, while the cases with 0 have no count to compare.
  if (c.max_frames > 0) {
    EXPECT_EQ(rec.File.Frames, c.max_frames);
  }
  // Pacing may change how long a replay takes, but not its trace, so both settings are held to the
  // same recording.
  for (bool pace : {false, true}) {
    std::string trace;
    EXPECT_EQ(Replay(rec.File, data, pace, dir, &trace), "") << "pace " << pace;
    EXPECT_EQ(trace, rec.Trace) << "pace " << pace;
  }
  // The same through the file.
  EXPECT_EQ(Replay(ParseDemo(reinterpret_cast<const std::uint8_t*>(SerializeDemo(rec.File).data()),
                             SerializeDemo(rec.File).size()),
                   data, false, dir, nullptr),
            "");
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Runs, DemoGame,
                         ::testing::Values(GameCase{"shipped", "data", 0}, GameCase{"hall", "tests/demos/hall", 0},
                                           GameCase{"cut", "data", 37}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DemoGame, AnotherSeedOrAnotherEndIsFound) {
  const fs::path data = DROSKELM_DATA_DIR;
  const fs::path dir = FreshDir("demo-game-seed");
  const Recorded rec = Record(data, 99, 0, dir);
  Demo other_seed = rec.File;
  other_seed.Seed = 100;
  const std::string seed_message = Replay(other_seed, data, false, dir, nullptr);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(seed_message.rfind("test.demo: desync at ", 0), 0u) << seed_message;

  Demo other_end = rec.File;
  // Flipping the lowest bit guarantees a different value while the recorded input stays intact, so
  // the mismatch shows up only in the closing check.
  other_end.FinalChecksum ^= 1;
  const std::string end_message = Replay(other_end, data, false, dir, nullptr);
  EXPECT_NE(end_message.find("desync at the end (frame " + std::to_string(rec.File.Frames) + "): the final state"),
            std::string::npos)
      << end_message;
  fs::remove_all(dir);
}

TEST(WorldChecksum, SeesEveryKindOfState) {
  auto base = std::make_unique<World>();
  const std::uint64_t zero = WorldChecksum(*base);
  struct Change {
    const char* name;
    void (*apply)(World&);
  };
  // Several entries touch a high index, so a walk that stops one short is caught:
  // Monsters[kMonsterCount] needs at least kMonsterCount + 1 slots. The -0.0 entry compares equal
  // to 0 yet must change the sum, so the checksum has to see the sign.
  const Change changes[] = {
      {"PlayerX", [](World& w) { w.PlayerX = 1e-18_r; }},
      {"PlayerAngle", [](World& w) { w.PlayerAngle = -0.0_r; }},
      {"Health", [](World& w) { w.Health = 1; }},
      {"GameOver", [](World& w) { w.GameOver = true; }},
      {"MoveHeading", [](World& w) { w.MoveHeading = 1_r; }},
      {"last monster's goal", [](World& w) { w.Monsters[kMonsterCount].GoalY = 2_r; }},
      {"item kind", [](World& w) { w.Items[3].Kind = 2; }},
      {"bottle", [](World& w) { w.Bottles[kBottleCount].Active = true; }},
      {"fireball", [](World& w) { w.Fireballs[128].DY = 0.2_r; }},
      {"sprite", [](World& w) { w.Sprites[kSpriteCapacity].DistSq = 3_r; }},
      {"back buffer", [](World& w) { w.BackBuffer[kScreenBytes - 1] = 1; }},
      {"map", [](World& w) { w.MapGrid[7] = 1; }},
      {"texture", [](World& w) { w.Textures[17] = std::make_unique<TextureBlock>(); }},
      {"texel", [](World& w) {
         w.Textures[17] = std::make_unique<TextureBlock>();
         (*w.Textures[17])[4095] = 9;
       }},
      {"texture size", [](World& w) { w.TextureSize[1] = 64; }},
      {"depth", [](World& w) { w.ZBuffer[319] = 5_r; }},
      {"flow field", [](World& w) { w.PathFrom[4095].Y = -1; }},
      {"path cost", [](World& w) { w.PathCost[100] = 1; }},
      {"path queue", [](World& w) { w.PathQueues[3] = std::make_unique<PathQueue>(); }},
      {"path origin", [](World& w) { w.PathOriginY = kPathOriginNone; }},
      {"hurt flash", [](World& w) { w.FlashShown = true; }},
      {"fps", [](World& w) { w.FpsValue = 3; }},
      {"random", [](World& w) { w.Rng.State[3] = 1; }},
  };
  for (const Change& c : changes) {
    // A fresh world for each entry keeps one change from hiding another that has no effect.
    auto w = std::make_unique<World>();
    c.apply(*w);
    EXPECT_NE(WorldChecksum(*w), zero) << c.name;
  }
}

TEST(WorldChecksum, ReadsOnlyTheValueOfAReal) {
  // The padding bytes of a Real hold whatever was there before.
  auto a = std::make_unique<World>();
  auto b = std::make_unique<World>();
  // Fills the whole object, padding included; the assignment that follows sets the value but may
  // leave 0xAB in the padding.
  std::memset(static_cast<void*>(&b->PlayerX), 0xAB, sizeof(Real));
  b->PlayerX = 0_r;
  EXPECT_EQ(WorldChecksum(*a), WorldChecksum(*b));
}

TEST(WorldChecksum, CoversEveryFieldOfTheWorld) {
  // The checksum and the trace walk the same fields: this guards both.
  const char* const add =
      " has changed: add its new fields to WalkWorld and to the part's mirror (GameStateFieldsWalked, "
      "AssetsFieldsWalked or FrameFieldsWalked) in src/world/world_fields.h, then re-record the demos with "
      "scripts/record-demos";
  // Each mirror struct repeats the fields that the walk visits, so a field that enlarges the real
  // struct makes the sizes differ until the mirror is updated too.
  EXPECT_EQ(sizeof(GameState), sizeof(GameStateFieldsWalked)) << "GameState" << add;
  EXPECT_EQ(sizeof(Assets), sizeof(AssetsFieldsWalked)) << "Assets" << add;
  EXPECT_EQ(sizeof(Frame), sizeof(FrameFieldsWalked)) << "Frame" << add;
  EXPECT_EQ(sizeof(World), sizeof(WorldFieldsWalked)) << "World" << add << " (a field belongs in one of the parts)";
}

TEST(DataChecksum, NamesEveryFileTheGameReadsAndSeesEveryByte) {
  const fs::path dir = FreshDir("data-checksum");
  fs::copy(DROSKELM_DATA_DIR, dir, fs::copy_options::recursive);
  const std::vector<DataFileSum> before = DataFileSums(DataDir(dir));
  // An assertion rather than an expectation, because the index 17 below would run past a shorter
  // list.
  ASSERT_EQ(before.size(), 18u);
  EXPECT_EQ(before[0].Name, "Map.Txt");
  EXPECT_EQ(before[17].Name, "Textures\\flame.dat");
  {
    // Opening with both in and out keeps the existing contents, so a single byte at offset 100 is
    // overwritten and the file size stays the same. The byte there must not already be '?', or the
    // sum would not change.
    std::fstream f(dir / "Textures" / "tex5.dat", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    f.put('?');
  }
  const std::vector<DataFileSum> after = DataFileSums(DataDir(dir));
  for (std::size_t i = 0; i < before.size(); ++i) {
    // Entry 5 is the edited file. For it both sides must be false, meaning the sums differ; for
    // the others both must be true, meaning the sums are unchanged.
    EXPECT_EQ(before[i].Sum == after[i].Sum, i != 5) << before[i].Name;
  }
  fs::remove(dir / "Textures" / "tex5.dat");
  EXPECT_THROW(DataFileSums(DataDir(dir)), LoadError);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dk
