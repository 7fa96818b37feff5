// --flash reduced: a red picture at most once in any 7 ticks, the same
// picture without the flash in between, and a world that never knows.
#include "shell/reduced_flash.h"
#include "shell/overlays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actors/monsters.h"
#include "gfx/hud.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"
#include "platform/pace.h"
#include "shell/frame_output.h"
#include "shell/in_between.h"
#include "shell/game.h"
#include "view/overhead_map.h"

namespace dk {
namespace {

using Picture = std::array<std::uint8_t, kScreenBytes>;

// What the later phases draw over the flash: the overhead map and the HUD,
// drawn twice from the same state.
Picture WithOverlays(World& w, Platform& p) {
  const std::int32_t tick = w.FpsTick, frames = w.FpsFrames, value = w.FpsValue;
  DrawOverheadMap(w, w, w);
  UpdateFps(w, p);
  DrawHud(w, w);
  w.FpsTick = tick;
  w.FpsFrames = frames;
  w.FpsValue = value;
  return w.BackBuffer;
}

TEST(RemoveHurtFlash, GivesThePictureTheFlashCovered) {
  auto w = std::make_unique<World>();
  HeadlessPlatform p;
  for (std::int32_t i = 0; i < kMapCells; ++i) w->MapGrid[static_cast<std::size_t>(i)] = (i * 7 % 5 == 0) ? 3 : 0;
  w->PlayerX = 31.5_r;
  w->PlayerY = 30.25_r;
  w->PlayerAngle = 1.0_r;
  w->MapVisible = true;
  w->FpsValue = 9876;
  w->Ammo = 15;
  w->BottlesLeft = 28;
  // Every health colour, and a view holding every colour, the flash's too.
  for (const std::int32_t health : {100, 65, 32, 0}) {
    w->Health = health;
    for (std::int32_t i = 0; i < kScreenBytes; ++i) w->BackBuffer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + i / 320);
    const Picture view = w->BackBuffer;
    const Picture unflashed = WithOverlays(*w, p);
    w->BackBuffer.fill(kHurtFlashColour);
    const Picture flashed = WithOverlays(*w, p);
    ASSERT_NE(flashed, unflashed);
    Picture out{};
    RemoveHurtFlash(flashed.data(), view.data(), out.data());
    EXPECT_EQ(out, unflashed) << "health " << health;
  }
}

TEST(Overlays, ObserveBesideTheOthersAndLeaveWhenTheyEnd) {
  auto w = std::make_unique<World>();
  HeadlessPlatform p;
  Session session;
  struct : PhaseObserver {
    void AtPhase(std::string_view phase) override { seen.emplace_back(phase); }
    std::vector<std::string> seen;
  } before, after;
  Observe(session, before);
  {
    Overlays flash(p, *w, session, {.ReducedFlash = true});
    Observe(session, after);
    ASSERT_EQ(session.Observers.size(), 3u);
    Checkpoint(session, kDamagePhase);
  }
  EXPECT_EQ(session.Observers, (std::vector<PhaseObserver*>{&before, &after}));
  Checkpoint(session, "Mapping");
  const std::vector<std::string> both = {std::string(kDamagePhase), "Mapping"};
  EXPECT_EQ(before.seen, both);
  EXPECT_EQ(after.seen, both);
}

// What a whole game showed: the world's trace line and the picture's tick,
// share of flash red and fingerprint, picture by picture.
struct Shown {
  std::string trace;
  std::int32_t tick = 0;
  int red = 0;  // pixels in the flash's colour
  std::size_t print = 0;
  bool flash = false;
  bool play = false;
};

class Camera : public PlatformWrapper {
 public:
  Camera(Platform& inner, const World& world, const Session& session)
      : PlatformWrapper(inner), world_(world), session_(session) {}
  std::int32_t TickCount() override { return tick_ = Inner().TickCount(); }
  void ShowScreen(const std::uint8_t* pixels) override {
    Shown s;
    s.trace = TraceLine(world_, ScreenName(session_.Current), static_cast<std::int64_t>(shown.size()) + 1, tick_);
    s.tick = tick_;
    s.red = static_cast<int>(std::count(pixels, pixels + kScreenBytes, kHurtFlashColour));
    s.print = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(pixels), kScreenBytes));
    s.flash = world_.FlashShown;
    s.play = session_.Current == Screen::Play;
    shown.push_back(std::move(s));
    Inner().ShowScreen(pixels);
  }
  std::vector<Shown> shown;

 private:
  const World& world_;
  const Session& session_;
  std::int32_t tick_ = 0;
};

// The walk into the shipped maze's monsters that ends in a loss, at the
// window's pace, its pictures seen by the camera.
struct LosingGame {
  LosingGame() {
    session.Data = DataDir(DROSKELM_DATA_DIR);
    session.Seed = 2;
    base.SetPace(FramePace(kDefaultWindowPassesPerSecond));
  }
  std::unique_ptr<World> world = std::make_unique<World>();
  Session session;
  HeadlessPlatform base{LoadScript(std::string(DROSKELM_TEST_DIR) + "/scripts/actors-lose.txt")};
  Camera camera{base, *world, session};
};

// The losing game as the program wires it.
std::vector<Shown> LoseAGame(bool reduced) {
  LosingGame g;
  std::unique_ptr<Overlays> flash;
  if (reduced) flash = std::make_unique<Overlays>(g.camera, *g.world, g.session, OverlayOptions{.ReducedFlash = true});
  Platform& game = flash ? static_cast<Platform&>(*flash) : g.camera;
  EXPECT_EQ(RunGame(*g.world, game, g.session), 0);
  if (flash) {
    EXPECT_GT(flash->HeldBack(), 0);
  }
  return std::move(g.camera.shown);
}

bool IsRed(const Shown& s) { return s.red > kScreenBytes / 2; }
bool IsRed(const std::uint8_t* pixels) {
  return std::count(pixels, pixels + kScreenBytes, kHurtFlashColour) > kScreenBytes / 2;
}

TEST(ReducedFlash, RedAtMostOnceInSevenTicksAndTheWorldTheSame) {
  const std::vector<Shown> full = LoseAGame(false);
  const std::vector<Shown> reduced = LoseAGame(true);
  ASSERT_EQ(reduced.size(), full.size());

  int red_full = 0, red_reduced = 0, held_back = 0, close_full = 0;
  const Shown* last_red = nullptr;
  const Shown* last_red_full = nullptr;
  for (std::size_t i = 0; i < full.size(); ++i) {
    const Shown& f = full[i];
    const Shown& r = reduced[i];
    ASSERT_EQ(r.trace, f.trace) << "picture " << i + 1 << ": the world differs";
    ASSERT_EQ(IsRed(f), f.flash && f.play) << "picture " << i + 1;
    if (IsRed(f)) {
      ++red_full;
      if (last_red_full != nullptr && f.tick - last_red_full->tick < kReducedFlashTicks) ++close_full;
      last_red_full = &f;
    }
    if (!IsRed(f)) {
      EXPECT_EQ(r.print, f.print) << "picture " << i + 1 << " had no flash and must be the same";
      continue;
    }
    if (IsRed(r)) {
      ++red_reduced;
      EXPECT_EQ(r.print, f.print) << "picture " << i + 1;
      if (last_red != nullptr) {
        EXPECT_GE(r.tick - last_red->tick, kReducedFlashTicks)
            << "red pictures at ticks " << last_red->tick << " and " << r.tick << " (picture " << i + 1 << ")";
      }
      last_red = &r;
    } else {
      ++held_back;
      EXPECT_LT(r.red, kScreenBytes / 10) << "picture " << i + 1 << " was held back but is still mostly red";
    }
  }
  // The game flashed often and closely enough for the limit to matter.
  EXPECT_GT(close_full, 10);
  EXPECT_GT(red_reduced, 2);
  EXPECT_GT(held_back, red_reduced);
  EXPECT_EQ(red_reduced + held_back, red_full);
}

// The in-betweens of --smooth with --flash reduced: none shows the red that
// the reduced flash held back from the pass they lead into, and the red
// stays at most once in kReducedFlashTicks ticks over everything shown.
// Drawn as they stand, they did show it.
TEST(ReducedFlash, InBetweensNeverShowAFlashItHeldBack) {
  LosingGame g;
  Overlays overlays(g.camera, *g.world, g.session, {.ReducedFlash = true});
  InBetweens pictures(*g.world, g.session);
  constexpr int kEach = 3;
  int red_episodes = 0, red_in_betweens = 0, held_back_in_betweens = 0, would_have_flashed = 0;
  bool in_red = false;
  std::int32_t episode_tick = 0;
  // A run of red pictures, passes' and in-betweens' alike, is one flash.
  auto seen = [&](bool red, std::int32_t tick) {
    if (red && !in_red) {
      if (red_episodes > 0) {
        EXPECT_GE(tick - episode_tick, kReducedFlashTicks) << "red at ticks " << episode_tick << " and " << tick;
      }
      ++red_episodes;
      episode_tick = tick;
    }
    in_red = red;
  };
  g.base.SetOnPassWait([&](std::int64_t, std::int64_t) {
    if (!pictures.Ready()) return;
    // The pass's own picture comes after the in-betweens that lead into it.
    const Shown& pass = g.camera.shown.back();
    for (int k = 0; k < kEach; ++k) {
      const Real fraction = Real(k) / Real(kEach);
      const bool red = IsRed(ShownInBetween(pictures, &overlays, fraction));
      const bool flashed = pictures.Between().FlashShown;
      EXPECT_EQ(red, flashed && IsRed(pass)) << "tick " << pass.tick;
      if (red) ++red_in_betweens;
      if (flashed && !IsRed(pass)) {
        ++held_back_in_betweens;
        if (IsRed(pictures.Draw(fraction).BackBuffer.data())) ++would_have_flashed;
      }
      seen(red, pass.tick);
    }
    seen(IsRed(pass), pass.tick);
  });
  EXPECT_EQ(RunGame(*g.world, overlays, g.session), 0);
  EXPECT_GT(overlays.HeldBack(), 5);
  EXPECT_GT(red_episodes, 2);
  EXPECT_GT(red_in_betweens, 0) << "a flash shown lasts into the in-betweens that lead into it";
  EXPECT_EQ(held_back_in_betweens, kEach * overlays.HeldBack());
  EXPECT_EQ(would_have_flashed, held_back_in_betweens);
}

}  // namespace
}  // namespace dk
