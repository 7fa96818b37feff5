// How long a whole pass of the frame loop takes on the shipped maze, without
// the delay and without presenting the picture, how long the HUD takes, and
// how long a picture between two passes takes (--smooth).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_worlds.h"
#include "gfx/hud.h"
#include "platform/headless/headless_platform.h"
#include "shell/game.h"
#include "shell/in_between.h"

namespace {

using dk::operator""_r;

// The headless platform whose pictures go nowhere. Its clock is virtual:
// the 5 ms delay of each pass moves it without waiting.
class NoScreen : public dk::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  void ShowScreen(const std::uint8_t*) override {}
};

// The game on the shipped maze, started as a player starts it (the title
// screen passed with a key), its pictures going nowhere.
struct ShippedGame {
  ShippedGame() {
    session.Data = dk::DataDir(dk::ShippedDataDir());
    session.Seed = 1;
  }
  // Starts the game; false, with the benchmark skipped, where the data
  // cannot be read.
  bool Start(benchmark::State& state) {
    try {
      dk::StartUp(*w, platform, session);
      return true;
    } catch (const dk::LoadError& e) {
      state.SkipWithError(e.what());
      return false;
    }
  }

  dk::HeadlessPlatform headless{dk::ParseScript("0 key x\n", "bench")};
  NoScreen platform{headless};
  dk::Session session;
  std::unique_ptr<dk::World> w = std::make_unique<dk::World>();
};

// One pass after another, turning a sixteenth of a turn each pass.
void WholePass(benchmark::State& state, bool map_visible) {
  ShippedGame game;
  if (!game.Start(state)) return;
  dk::World& w = *game.w;
  w.MapVisible = map_visible;
  std::int64_t turn = 0;
  for (auto _ : state) {
    w.PlayerAngle = dk::bench::Heading(turn++);
    w.Health = 100;
    benchmark::DoNotOptimize(dk::RunFrame(w, game.platform, game.session));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_WholePass(benchmark::State& state) { WholePass(state, false); }
void BM_WholePassWithMap(benchmark::State& state) { WholePass(state, true); }

void BM_Hud(benchmark::State& state) {
  dk::HeadlessPlatform platform;
  auto w = std::make_unique<dk::World>();
  w->Health = 100;
  w->Ammo = 5;
  w->BottlesLeft = 30;
  dk::ResetFps(*w, platform);
  for (auto _ : state) {
    platform.DelayMs(5);
    dk::UpdateFps(*w, platform);
    dk::DrawHud(*w, *w);
    benchmark::DoNotOptimize(w->BackBuffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// One picture between two passes of the game, a quarter of the way from one
// to the next while the player turns a sixteenth of a turn a pass and the
// mouse has turned on by 40 units the game has not read: what --smooth adds
// for every picture the display shows between two passes.
void BM_InBetween(benchmark::State& state) {
  ShippedGame game;
  dk::InBetweens pictures(*game.w, game.session);
  if (!game.Start(state)) return;
  std::int64_t turn = 0;
  for (int i = 0; i < 2; ++i) {
    game.w->PlayerAngle = dk::bench::Heading(turn++);
    dk::RunFrame(*game.w, game.platform, game.session);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(pictures.Draw(0.25_r, dk::kMouseCentre + 40).BackBuffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_InBetween)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholePassWithMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hud)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
