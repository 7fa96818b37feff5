// What a player may switch on over the game's pictures: each on a fixed
// scene of the shipped maze as a golden picture, the world and the game's
// pictures untouched by them, and a trace and a demo that cannot tell a run
// with them from one without. The in-betweens under the reduced flash are
// in reduced_flash_test.cpp.
#include "shell/overlays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo_test_support.h"
#include "gfx/display.h"
#include "gfx/hud.h"
#include "platform/headless/headless_platform.h"
#include "support/golden.h"
#include "view/backdrop.h"
#include "view/overhead_map.h"
#include "view/render_view.h"
#include "view/sprite_list.h"
#include "world/map.h"
#include "world/textures.h"

namespace dk {
namespace {

using Picture = std::array<std::uint8_t, kScreenBytes>;

// Keeps the last picture it is shown.
class Camera : public PlatformWrapper {
 public:
  explicit Camera(Platform& inner) : PlatformWrapper(inner) {}
  void ShowScreen(const std::uint8_t* pixels) override {
    std::copy(pixels, pixels + kScreenBytes, last.begin());
    Inner().ShowScreen(pixels);
  }
  Picture last{};
};

// The shipped maze and textures, the player beside a wall with the view
// half on the wall and half down a corridor under the sky, and a thing of
// every kind near: items of both kinds, bottles, monsters within 8 cells
// (one burning) and one beyond.
std::unique_ptr<World> Scene() {
  auto w = std::make_unique<World>();
  const DataDir data(DROSKELM_DATA_DIR);
  LoadMap(*w, data);
  LoadTextures(*w, data);
  w->PlayerX = 33.85_r;
  w->PlayerY = 33.05_r;
  w->PlayerAngle = 2.35_r;
  w->Health = 28;
  w->Ammo = 7;
  w->BottlesLeft = 23;
  w->FpsValue = 88;
  for (std::int32_t i = 1; i <= kItemCount; ++i) w->Items[i].Kind = 2;
  w->Items[1] = Item{0, 31.5_r, 30.5_r};
  w->Items[2] = Item{1, 36.5_r, 31.5_r};
  w->Bottles[1] = Bottle{29.5_r, 32.5_r, true};
  w->Bottles[2] = Bottle{35.5_r, 39.5_r, true};
  w->Bottles[3] = Bottle{45.5_r, 36.5_r, true};
  w->Bottles[4] = Bottle{33.5_r, 31.5_r, false};  // taken: not marked
  w->Monsters[1] = Monster{1, 32.5_r, 38.5_r, {}, {}, 0, 20};
  w->Monsters[2] = Monster{2, 36.5_r, 35.5_r, {}, {}, 9, 80};
  w->Monsters[3] = Monster{2, 45.5_r, 40.5_r, {}, {}, 0, 100};  // 13 away: not marked
  return w;
}

// The phases of a pass's picture as the game's frame runs them, through
// overlays with `options` where there are any: the picture shown.
Picture Show(World& w, const OverlayOptions& options) {
  HeadlessPlatform base;
  Camera screen(base);
  Session session;
  session.Current = Screen::Play;
  std::unique_ptr<Overlays> overlays;
  if (options.Any()) overlays = std::make_unique<Overlays>(screen, w, session, options);
  Platform& shown = overlays ? static_cast<Platform&>(*overlays) : screen;
  BuildSpriteList(w, w);
  DrawBackdrop(w);
  RenderView(w, w, w);
  Checkpoint(session, kDamagePhase);
  DrawHurtFlash(w, w);
  Checkpoint(session, "Mapping");
  if (w.MapVisible) DrawOverheadMap(w, w, w);
  Checkpoint(session, "Hud & FPS");
  DrawFps(w, w);
  DrawHud(w, w);
  Checkpoint(session, "Flipping");
  FlipBackBuffer(w, shown);
  return screen.last;
}

TEST(Overlays, GoldenPicturesOfEachOnAFixedScene) {
  struct Case {
    const char* Name;
    bool Map;
    OverlayOptions Options;
  };
  const Case cases[] = {
      {"overlay_map_markers", true, {.MapMarkers = true}},
      {"overlay_map_backdrop", true, {.MapBackdrop = true}},
      {"overlay_map_north_up", true, {.MapMarkers = true, .MapNorthUp = true}},
      {"overlay_hud_outlined", false, {.HudOutlined = true}},
      {"overlay_all", true, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    auto w = Scene();
    w->MapVisible = c.Map;
    const Picture game = Show(*w, {});
    const Picture shown = Show(*w, c.Options);
    golden::ExpectMatches("play", c.Name, shown.data());
    // The world's own picture is the game's, and differs from the one shown.
    EXPECT_EQ(w->BackBuffer, game) << c.Name;
    EXPECT_NE(shown, game) << c.Name;
  }
}

// A run with every overlay (and in-betweens) writes the trace and the demo of
// a run without any, byte for byte; its pictures show them; and either demo
// replays with or without them to the same end.
TEST(Overlays, TheTraceAndTheDemoAreTheSameWithThemAndWithout) {
  const auto dir = testing::FreshDir("overlays");
  const std::string data = DROSKELM_DATA_DIR;
  const std::string script = std::string(DROSKELM_TEST_DIR) + "/scripts/play-through.txt";
  const std::vector<std::string> all = {"--map-markers", "--map-backdrop", "--map-north-up", "--hud",
                                        "outlined",      "--flash",        "reduced"};
  for (const char* name : {"plain", "overlaid"}) {
    std::vector<std::string> args = {"--headless", "--seed", "5", "--data", data, "--script", script,
                                     "--dump-frames", (dir / name).string(), "--trace", std::string(name) + ".trace",
                                     "--record", std::string(name) + ".demo"};
    if (std::string(name) == "overlaid") {
      args.insert(args.end(), all.begin(), all.end());
      args.insert(args.end(), {"--smooth", "2"});
    }
    const testing::Outcome run = testing::RunDroskelm(args, dir);
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
  }
  EXPECT_EQ(testing::ReadBytes(dir / "plain.trace"), testing::ReadBytes(dir / "overlaid.trace"));
  EXPECT_EQ(testing::ReadBytes(dir / "plain.demo"), testing::ReadBytes(dir / "overlaid.demo"));
  // The title is the game's; every picture of play has the outlined HUD.
  int same = 0, differing = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "plain")) {
    const std::string file = entry.path().filename().string();
    (testing::ReadBytes(entry.path()) == testing::ReadBytes(dir / "overlaid" / file) ? same : differing) += 1;
  }
  EXPECT_EQ(testing::ReadBytes(dir / "plain" / "frame-000001.png"),
            testing::ReadBytes(dir / "overlaid" / "frame-000001.png"));
  EXPECT_GT(differing, 40);
  EXPECT_LT(same, 10);
  // Each demo replays to its recorded end, with the overlays or without.
  for (const char* demo : {"plain.demo", "overlaid.demo"}) {
    for (const bool with : {false, true}) {
      std::vector<std::string> args = {"--playdemo", demo, "--headless", "--data", data};
      if (with) args.insert(args.end(), all.begin(), all.end());
      const testing::Outcome run = testing::RunDroskelm(args, dir);
      EXPECT_EQ(run.Code, 0) << demo << (with ? " with the overlays: " : ": ") << run.Err;
      EXPECT_EQ(run.Err, "") << demo;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dk
