#include "shell/in_between.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/png.h"
#include "demo_test_support.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"
#include "shell/world_checksum.h"

namespace dk {
namespace {

using Picture = std::array<std::uint8_t, kScreenBytes>;

// Below the HUD's three lines: the part of a picture the state in between
// draws.
constexpr std::size_t kBelowHud = 24 * kScreenWidth;

std::int64_t Differing(const std::uint8_t* a, const std::uint8_t* b) {
  std::int64_t n = 0;
  for (std::size_t i = kBelowHud; i < kScreenBytes; ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}

TEST(InBetween, LerpIsExactAtBothEnds) {
  // The ends are taken as they are, not as a + (b - a) x t would round them.
  const Real a = 0.1_r;
  const Real b = 0.7_r;
  EXPECT_EQ(Lerp(a, b, 0.0_r), a);
  EXPECT_EQ(Lerp(a, b, 1.0_r), b);
  EXPECT_EQ(Lerp(0.25_r, 0.75_r, 0.5_r), 0.5_r);
}

// A world in play, and the two passes' states kept at two flips.
struct TwoPasses {
  std::unique_ptr<World> world = std::make_unique<World>();
  Session session;
  std::unique_ptr<InBetweens> pictures;
  TwoPasses() {
    session.Current = Screen::Play;
    pictures = std::make_unique<InBetweens>(*world, session);
    world->PlayerX = 30.5_r;
    world->PlayerY = 30.5_r;
  }
  void Flip() { Checkpoint(session, "Flipping"); }
};

// The heading is no blend of the two passes': at every fraction it is the
// last pass's, turned exactly as the game's MouseTurn will turn it with the
// mouse where it is now, so a turn shows at once.
TEST(InBetween, TheHeadingIsTheLastPassesTurnedByTheMouseTheGameHasNotRead) {
  struct Case {
    Real before, last;
    std::int32_t mouse_x;
  } cases[] = {
      {1.0_r, 1.0_r, 500},       // standing still
      {1.0_r, 1.25_r, 500},      // turned in the last pass, nothing since
      {1.0_r, 1.25_r, 590},      // and turning on
      {0.5_r, 0.0625_r, 380},    // below 0: the game's two additions of pi
      {6.0_r, kTwoPi, 1000},     // past 2 pi: its two subtractions
      {2.0_r, 2.0_r, 0},
  };
  for (const Case& c : cases) {
    TwoPasses p;
    p.world->PlayerAngle = c.before;
    p.Flip();
    p.world->PlayerAngle = c.last;
    p.Flip();
    ASSERT_TRUE(p.pictures->Ready());
    // What the game makes of it.
    auto game = std::make_unique<World>();
    game->PlayerAngle = c.last;
    HeadlessPlatform mouse;
    mouse.SetMouseHorizontalRange(0, 1000);
    mouse.SetMousePosition(c.mouse_x, 0);
    MouseTurn(*game, mouse);
    for (const Real t : {0.0_r, 0.375_r, 1.0_r}) {
      p.pictures->Draw(t, c.mouse_x);
      EXPECT_EQ(p.pictures->Between().PlayerAngle, game->PlayerAngle)
          << ToDecimal(c.last, 6) << " " << c.mouse_x << " at " << ToDecimal(t, 3);
    }
    EXPECT_EQ(p.pictures->Turned(c.mouse_x), game->PlayerAngle != c.before) << ToDecimal(c.last, 6) << " " << c.mouse_x;
  }
}

TEST(InBetween, AMonsterWalkingStraightMovesMonotonicallyAndALeapIsNotWalked) {
  TwoPasses p;
  World& w = *p.world;
  w.Monsters[1] = Monster{1, 32.0_r, 30.0_r, {}, {}, 0, 80};
  w.Monsters[2] = Monster{1, 34.0_r, 31.0_r, {}, {}, 0, 80};
  w.Fireballs[1] = Fireball{31.0_r, 30.5_r, 0.2_r, 0.0_r, true};
  EXPECT_FALSE(p.pictures->Ready());
  p.Flip();
  EXPECT_FALSE(p.pictures->Ready()) << "one pass has nothing before it";
  w.Monsters[1].X = 32.125_r;
  w.Monsters[1].Y = 30.0625_r;
  w.Monsters[2].X = 50.0_r;  // placed anew
  w.Fireballs[1].X = 31.2_r;
  w.Fireballs[2] = Fireball{30.5_r, 30.5_r, 0.2_r, 0.0_r, true};  // just cast
  p.Flip();
  ASSERT_TRUE(p.pictures->Ready());
  const std::uint64_t before = WorldChecksum(w);

  Real last_x = 31.0_r;
  Real last_y = 29.0_r;
  for (int k = 0; k <= 8; ++k) {
    const Real t = Real(k) / 8.0_r;
    const Frame& frame = p.pictures->Draw(t);
    const GameState& s = p.pictures->Between();
    EXPECT_GT(s.Monsters[1].X, last_x) << k;
    EXPECT_GT(s.Monsters[1].Y, last_y) << k;
    last_x = s.Monsters[1].X;
    last_y = s.Monsters[1].Y;
    EXPECT_EQ(s.Monsters[2].X, 50.0_r) << k;
    EXPECT_EQ(s.Fireballs[2].X, 30.5_r) << k;
    EXPECT_EQ(s.Fireballs[1].X, Lerp(31.0_r, 31.2_r, t)) << k;
    // The frame's list holds the monster where the state in between has it.
    ASSERT_GE(frame.SpriteCount, 1);
    bool listed = false;
    for (std::int32_t i = 1; i <= frame.SpriteCount; ++i) listed = listed || frame.Sprites[i].X == s.Monsters[1].X;
    EXPECT_TRUE(listed) << k;
  }
  EXPECT_EQ(last_x, 32.125_r);
  EXPECT_EQ(last_y, 30.0625_r);
  EXPECT_EQ(WorldChecksum(w), before) << "an in-between picture changed the world";

  p.session.Current = Screen::Ending;
  EXPECT_FALSE(p.pictures->Ready()) << "the end sequence keeps its last picture";
}

// Shows the pictures as the game flips them, and draws N in-betweens in
// every pass's wait as the harness does.
class Watch : public PlatformWrapper {
 public:
  explicit Watch(HeadlessPlatform& inner) : PlatformWrapper(inner) {}
  void ShowScreen(const std::uint8_t* pixels) override {
    shown.emplace_back();
    std::copy(pixels, pixels + kScreenBytes, shown.back().begin());
    Inner().ShowScreen(pixels);
  }
  std::vector<Picture> shown;
};

// In a game: where the mouse has not turned, the first in-between of a pass
// is the picture before it, and they approach the pass's own; the heading
// of the last is the one the game takes next, to the bit.
TEST(InBetween, InAGameTheyLeadFromThePictureBeforeToThePassesOwn) {
  auto world = std::make_unique<World>();
  Session session;
  session.Data = DataDir(DROSKELM_DATA_DIR);
  session.Seed = 3;
  HeadlessPlatform base(
      ParseScript("0 key x\n3 key w\n8 key w\n13 mouse 90\n14 key d\n16 mouse -40\n17 mouse 30\n30 key esc\n", "test"));
  Watch watch(base);
  InBetweens pictures(*world, session);
  constexpr int kEach = 4;
  int passes_between = 0;
  int leading_in = 0;
  int turning = 0;
  std::optional<Real> next_heading;
  base.SetOnPassWait([&](std::int64_t, std::int64_t) {
    if (!pictures.Ready()) return;
    ++passes_between;
    // The game has taken the turn the last pass's in-betweens showed.
    if (next_heading) {
      EXPECT_EQ(world->PlayerAngle, *next_heading) << "pass " << watch.shown.size();
    }
    ASSERT_GE(watch.shown.size(), 2u);
    const std::int32_t mouse_x = base.MouseX();
    pictures.Draw(1.0_r, mouse_x);
    next_heading = pictures.Between().PlayerAngle;
    if (pictures.Turned(mouse_x) || mouse_x != kMouseCentre) {
      ++turning;
      return;
    }
    const Picture& before = watch.shown[watch.shown.size() - 2];
    const Picture& own = watch.shown.back();
    EXPECT_EQ(Differing(pictures.Draw(0.0_r).BackBuffer.data(), before.data()), 0);
    EXPECT_EQ(Differing(pictures.Draw(1.0_r).BackBuffer.data(), own.data()), 0);
    std::int64_t last = Differing(before.data(), own.data());
    for (int k = 1; k < kEach; ++k) {
      const std::int64_t now = Differing(pictures.Draw(Real(k) / Real(kEach)).BackBuffer.data(), own.data());
      if (last > 0) {
        EXPECT_LT(now, last) << "pass " << watch.shown.size() << ", in-between " << k;
        ++leading_in;
      }
      last = now;
    }
  });
  EXPECT_EQ(RunGame(*world, watch, session), 0);
  EXPECT_GT(passes_between, 25);
  EXPECT_GT(leading_in, 20) << "the walk should move the picture";
  EXPECT_GE(turning, 5) << "three turns: each in the pass that has it unread and the one after";
}

// The harness's --smooth N writes the in-betweens beside the pictures and
// changes neither the trace nor the demo.
TEST(InBetween, TheHarnessWritesThemAndTheTraceAndTheDemoStayTheSame) {
  const auto dir = testing::FreshDir("in-between");
  const std::string data = DROSKELM_DATA_DIR;
  const std::string script = std::string(DROSKELM_TEST_DIR) + "/scripts/play-through.txt";
  std::vector<std::string> outputs;
  for (const char* smooth : {"", "3"}) {
    const std::string name = *smooth ? "smooth" : "plain";
    std::vector<std::string> args = {"--headless", "--seed", "5", "--data", data, "--script", script,
                                     "--dump-frames", (dir / name).string(), "--trace", name + ".trace",
                                     "--record", name + ".demo"};
    if (*smooth) args.insert(args.end(), {"--smooth", smooth});
    const testing::Outcome run = testing::RunDroskelm(args, dir);
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
  }
  EXPECT_EQ(testing::ReadBytes(dir / "plain.trace"), testing::ReadBytes(dir / "smooth.trace"));
  EXPECT_EQ(testing::ReadBytes(dir / "plain.demo"), testing::ReadBytes(dir / "smooth.demo"));
  std::int64_t pictures = 0, in_betweens = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "smooth")) {
    const std::string file = entry.path().filename().string();
    if (file.size() == std::string("frame-000001.png").size()) {
      ++pictures;
      EXPECT_EQ(testing::ReadBytes(entry.path()), testing::ReadBytes(dir / "plain" / file)) << file;
    } else {
      ++in_betweens;
    }
  }
  // The title, the first picture of play and the end have none between them.
  EXPECT_GT(pictures, 40);
  EXPECT_EQ(in_betweens % 3, 0);
  EXPECT_GT(in_betweens, 3 * (pictures - 10));
  int width = 0, height = 0;
  const auto first = ReadIndexedPng(dir / "smooth" / "frame-000003-1.png", &width, &height);
  const auto before = ReadIndexedPng(dir / "smooth" / "frame-000002.png", &width, &height);
  EXPECT_EQ(Differing(first.data(), before.data()), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dk
