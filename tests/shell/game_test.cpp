/*
 * Runs start-up, single passes of the frame loop and whole games on a headless platform, then
 * checks the world, the session and what the platform was asked to do. The fixture supplies a new
 * world and a seeded session, and the tests bring their own platforms. A key must be queued before
 * StartUp, which takes one for the title screen; RunFrame then makes one pass and returns whether
 * the game has ended, while RunGame covers the run from start to shutdown.
 */
#include "shell/game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/display.h"
#include "platform/headless/headless_platform.h"

namespace dk {
namespace {

// Wraps the headless platform and notes the calls that matter for ordering.
class LoggingPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  // The entry is made before the call is passed on, here and in the overrides below, so a call
  // that throws is still in the log. Any mode other than graphics counts as text.
  void SetVideoMode(std::int32_t mode) override {
    log.push_back(mode == kVideoModeGraphics ? "graphics" : "text");
    HeadlessPlatform::SetVideoMode(mode);
  }
  void SetDacColours(const DacColours& c) override {
    log.push_back("palette");
    HeadlessPlatform::SetDacColours(c);
  }
  void ShowScreen(const std::uint8_t* pixels) override {
    log.push_back("flip");
    HeadlessPlatform::ShowScreen(pixels);
  }
  void DelayMs(std::int32_t ms) override {
    log.push_back("delay " + std::to_string(ms));
    HeadlessPlatform::DelayMs(ms);
  }
  std::vector<std::string> log;
};

struct GameFixture : ::testing::Test {
  void SetUp() override {
    world = std::make_unique<World>();
    session.Data = DataDir(DROSKELM_DATA_DIR);
    session.Seed = 1234;
  }
  std::unique_ptr<World> world;
  Session session;
};

TEST_F(GameFixture, StartUpLeavesTheGameReadyToPlay) {
  LoggingPlatform p;
  p.Keys().PushChar('x');  // for the title screen
  StartUp(*world, p, session);
  EXPECT_EQ(world->Health, 100);
  EXPECT_EQ(world->Ammo, 5);
  EXPECT_EQ(world->BottlesLeft, 30);
  EXPECT_EQ(world->PlayerAngle, kPi);
  EXPECT_FALSE(world->MapVisible);
  EXPECT_FALSE(world->GameOver);
  EXPECT_EQ(world->LastCastTick, -1);
  EXPECT_EQ(world->SpriteCount, 0);
  for (const auto& f : world->Fireballs) EXPECT_FALSE(f.Active);
  EXPECT_EQ(world->PathOriginX, kPathOriginNone);
  for (const auto& q : world->PathQueues) EXPECT_TRUE(q);
  // Texture slots count from 1, so index 0 is left out.
  for (int s = 1; s <= kTextureSlots; ++s) EXPECT_GT(world->TextureSize[s], 0) << s;
  EXPECT_EQ(p.VideoMode(), kVideoModeGraphics);
  EXPECT_EQ(p.Palette(), BuildPalette());
  EXPECT_EQ(session.Current, Screen::Play);
  EXPECT_FALSE(p.KeyAvailable()) << "the title screen takes exactly one key";
  // The palette follows the mode switch, and the title page is the first picture.
  ASSERT_GE(p.log.size(), 3u);
  EXPECT_EQ(p.log[0], "graphics");
  EXPECT_EQ(p.log[1], "palette");
  EXPECT_EQ(p.log[2], "flip");
}

TEST_F(GameFixture, TwelvePhasesInOrder) {
  LoggingPlatform p;
  p.Keys().PushChar('x');
  struct : PhaseObserver {
    // The name arrives as a view, so it is copied into a string to outlast the call.
    void AtPhase(std::string_view name) override { seen.emplace_back(name); }
    std::vector<std::string> seen;
  } log;
  Observe(session, log);
  std::vector<std::string>& phases = log.seen;
  StartUp(*world, p, session);
  ASSERT_EQ(phases, std::vector<std::string>{"Before"});
  // Drops what StartUp left in both lists, so that the comparisons below see one pass alone.
  phases.clear();
  p.log.clear();
  RunFrame(*world, p, session);
  const std::vector<std::string> expected = {"Fireballs",   "Sprites",      "Backbuf", "Rendering",
                                             "Damage dealing", "Mapping",   "Hud & FPS", "Flipping",
                                             "Monsterz",    "Mouse works",  "Item respawn", "Escape"};
  EXPECT_EQ(phases, expected);
  // One picture a frame, then the 5 ms pause of the monsters' phase.
  EXPECT_EQ(p.log, (std::vector<std::string>{"flip", "delay 5"}));
}

TEST_F(GameFixture, LoopEndsOnEscHealthOrBottlesAfterTheWholePass) {
  struct Case {
    const char* what;
    int health;
    int bottles;
    bool esc;
  };
  const Case cases[] = {{"esc", 100, 30, true}, {"health", 0, 30, false}, {"bottles", 100, 0, false},
                        {"nothing", 100, 30, false}};
  for (const auto& c : cases) {
    auto w = std::make_unique<World>();
    LoggingPlatform p;
    p.Keys().PushChar('x');
    StartUp(*w, p, session);
    for (auto& item : w->Items) item.Kind = 2;  // nothing to pick up by chance
    // Set after StartUp, which would put back 100 health and 30 bottles.
    w->Health = c.health;
    w->BottlesLeft = c.bottles;
    if (c.esc) p.Keys().PushChar(27);
    const bool ended = RunFrame(*w, p, session);
    // Each of the first three cases meets one condition alone: health 0 with 30 bottles and no Esc
    // must end the game, while 100, 30 and no Esc must not.
    EXPECT_EQ(ended, c.esc || c.health == 0 || c.bottles == 0) << c.what;
  }
}

TEST_F(GameFixture, BadDataStopsBeforeTheDisplayChanges) {
  LoggingPlatform p;
  session.Data = DataDir("/nonexistent-droskelm-data");
  EXPECT_THROW(RunGame(*world, p, session), LoadError);
  // The message is evaluated on failure alone, so front() is not called on an empty log.
  EXPECT_TRUE(p.log.empty()) << p.log.front();
  EXPECT_FALSE(world->PathQueues[0]) << "released on the error path too";
}

TEST_F(GameFixture, QuitFromThePlatformShutsDownCleanly) {
  // The platform ends the run mid-game (a closed window): text mode comes
  // back, everything is released, and the exit code is the platform's.
  struct Quitter : LoggingPlatform {
    int flips = 0;
    void ShowScreen(const std::uint8_t* pixels) override {
      LoggingPlatform::ShowScreen(pixels);
      // Testing for exactly 3 means that a picture shown during shutdown would not throw a second
      // time.
      if (++flips == 3) throw PlatformQuit(0);
    }
  } p;
  p.Keys().PushChar('x');
  EXPECT_EQ(RunGame(*world, p, session), 0);
  EXPECT_EQ(p.log.back(), "text");
  EXPECT_FALSE(world->Textures[1]);
  EXPECT_FALSE(world->PathQueues[0]);
}

// On a maze with no place farther than 10 from where the player stands (a
// corridor of 16 cells, the player half-way along it), a monster that dies
// waits, dead, and the game goes on.
TEST_F(GameFixture, AMonsterWithNowhereToComeBackDoesNotEndTheGame) {
  LoggingPlatform p;
  p.Keys().PushChar('x');
  StartUp(*world, p, session);
  world->MapGrid.fill(1);
  // Opens x from 0 to 16 in column 5; from 8.0 either end is 8 away, short of the 10 needed.
  for (std::int32_t r = 0; r <= 15; ++r) world->MapGrid[CellIndex(r, 5)] = 0;
  world->PlayerX = 8.0_r;
  world->PlayerY = 5.5_r;
  // Moves the monsters out of cells that have just become wall, 6.5 from the player.
  for (auto& m : world->Monsters) m = Monster{1, 1.5_r, 5.5_r, 1.5_r, 5.5_r, 0, 80};
  world->Monsters[5].Health = 0;
  for (int frame = 1; frame <= 3; ++frame) {
    // Starts as true, so the check below passes on nothing but a false returned by RunFrame.
    bool ended = true;
    ASSERT_NO_THROW(ended = RunFrame(*world, p, session)) << frame;
    EXPECT_FALSE(ended) << frame;
    EXPECT_EQ(world->Monsters[5].Health, 0) << frame;
  }
}

TEST_F(GameFixture, SameSeedSameWorld) {
  auto a = std::make_unique<World>();
  auto b = std::make_unique<World>();
  // Both worlds go through the same session in turn, so the second matches only if StartUp begins
  // again from the seed and carries nothing over from the first.
  for (World* w : {a.get(), b.get()}) {
    LoggingPlatform p;
    p.Keys().PushChar('x');
    StartUp(*w, p, session);
    for (int i = 0; i < 5; ++i) RunFrame(*w, p, session);
  }
  for (int i = 1; i <= kMonsterCount; ++i) {
    EXPECT_EQ(a->Monsters[i].X, b->Monsters[i].X);
    EXPECT_EQ(a->Monsters[i].Y, b->Monsters[i].Y);
  }
  EXPECT_EQ(a->BackBuffer, b->BackBuffer);
}

}  // namespace
}  // namespace dk
