// How long the 3D view takes on the shipped maze: the column loop with the
// floor checkerboard, the sprite pass over a full list and over a crowd, the
// overhead map, and the floor of exact work a picture cannot go below.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_worlds.h"
#include "view/backdrop.h"
#include "view/overhead_map.h"
#include "view/render_view.h"
#include "view/sprite_list.h"

namespace {

using dk::operator""_r;

using dk::bench::Heading;

// Times RenderView alone: the sprite list and the backdrop are made afresh
// before each call, outside the timing. With `turn` the view turns a
// sixteenth of a turn each time.
void TimeRenderView(benchmark::State& state, dk::World& w, bool with_sprites, bool turn) {
  std::int64_t frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (turn) w.PlayerAngle = Heading(frame++);
    if (with_sprites) dk::BuildSpriteList(w, w);  // the sort reorders the list in place
    dk::DrawBackdrop(w);
    state.ResumeTiming();
    dk::RenderView(w, w, w);
    benchmark::DoNotOptimize(w.BackBuffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void RenderAround(benchmark::State& state, bool with_sprites) {
  auto w = dk::bench::ShippedWorld(state);
  if (!w) return;
  if (with_sprites) dk::bench::FillTables(*w);
  TimeRenderView(state, *w, with_sprites, true);
}

void BM_RenderView(benchmark::State& state) { RenderAround(state, false); }
void BM_RenderViewFullSpriteList(benchmark::State& state) { RenderAround(state, true); }

// All 60 monsters on open floor ahead: the sprite pass at its busiest.
void BM_RenderViewCrowded(benchmark::State& state) {
  auto w = dk::bench::CrowdedHall(state);
  if (!w) return;
  TimeRenderView(state, *w, true, false);
}

// The work any exact picture of a scene needs, and nothing else: the 64,000
// bytes of the backdrop, one sine and one cosine per column, one square
// root per lattice step, and for every wall and floor pixel a running
// texture row and one Round. The counts come from the same sixteen scenes
// as BM_RenderView, walked once before the timing.
struct SceneWork {
  dk::Real Angle;
  std::array<std::int32_t, dk::kScreenWidth> Steps{};
  std::array<std::int32_t, dk::kScreenWidth> Pixels{};
};

SceneWork CountWork(dk::World& w, dk::Real angle) {
  SceneWork work;
  work.Angle = angle;
  w.PlayerAngle = angle;
  for (std::int32_t c = 0; c < dk::kScreenWidth; ++c) {
    dk::RayState ray;
    dk::StartRay(w, c, ray);
    std::int32_t steps = 0;
    while (steps < dk::kMaxRaySteps) {
      dk::AdvanceRay(ray);
      ++steps;
      const dk::HalfCell half = dk::HalfCellOf(ray);
      const auto cell = dk::CellIndex(dk::MapCoordOfHalf(half.X), dk::MapCoordOfHalf(half.Y));
      if (w.MapGrid[static_cast<std::size_t>(cell)] != 0) break;
    }
    dk::ColumnState column;
    const dk::WallSlice slice = dk::CastColumn(w, w, w, c, column);
    // The wall's rows on the screen, and the floor below it.
    std::int32_t top = slice.Hit ? slice.Top : 100;
    if (top < 0) top = 0;
    if (top > dk::kScreenHeight) top = dk::kScreenHeight;
    work.Steps[static_cast<std::size_t>(c)] = steps;
    work.Pixels[static_cast<std::size_t>(c)] = dk::kScreenHeight - top;
  }
  return work;
}

void BM_FloorOfExactWork(benchmark::State& state) {
  auto w = dk::bench::ShippedWorld(state);
  if (!w) return;
  std::vector<SceneWork> scenes;
  std::int64_t steps = 0, pixels = 0;
  for (std::int32_t t = 0; t < dk::bench::kHeadings; ++t) {
    scenes.push_back(CountWork(*w, Heading(t)));
    for (std::int32_t c = 0; c < dk::kScreenWidth; ++c) {
      steps += scenes.back().Steps[static_cast<std::size_t>(c)];
      pixels += scenes.back().Pixels[static_cast<std::size_t>(c)];
    }
  }
  std::array<std::uint8_t, dk::kScreenBytes>& screen = w->BackBuffer;
  std::size_t next = 0;
  for (auto _ : state) {
    const SceneWork& scene = scenes[next];
    next = (next + 1) % scenes.size();
    for (std::int32_t r = 0; r < dk::kScreenHeight; ++r) {
      const auto colour = static_cast<std::uint8_t>(r < 100 ? 16 * r / 100 : 1890 / (229 - r) + 191);
      std::memset(screen.data() + r * dk::kScreenWidth, colour, dk::kScreenWidth);
    }
    dk::Real sum;
    for (std::int32_t c = 0; c < dk::kScreenWidth; ++c) {
      const dk::Real a = scene.Angle + dk::Real(c) * 0.0049_r;
      const dk::Real s = Sin(a);
      const dk::Real k = Cos(a);
      dk::Real dx, dy;
      for (std::int32_t i = scene.Steps[static_cast<std::size_t>(c)]; i > 0; --i) {
        dx = dx + k;
        dy = dy + s;
        sum = sum + Sqrt(dx * dx + dy * dy);
      }
      dk::Real v = s;
      const dk::Real v_step = 0.3125_r + dk::Real(k) * 0.001_r;
      std::uint8_t* pixel = screen.data() + dk::kScreenBytes - dk::kScreenWidth + c;
      for (std::int32_t i = scene.Pixels[static_cast<std::size_t>(c)]; i > 0; --i) {
        *pixel = static_cast<std::uint8_t>(Round(v) & 63);
        v = v + v_step;
        pixel -= dk::kScreenWidth;
      }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(scenes.size());
  state.counters["pixels"] = static_cast<double>(pixels) / static_cast<double>(scenes.size());
  state.SetItemsProcessed(state.iterations());
}

void BM_DrawOverheadMap(benchmark::State& state) {
  auto w = dk::bench::ShippedWorld(state);
  if (!w) return;
  std::int64_t turn = 0;
  for (auto _ : state) {
    w->PlayerAngle = Heading(turn++) + 0.01_r;
    dk::DrawOverheadMap(*w, *w, *w);
    benchmark::DoNotOptimize(w->BackBuffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DrawBackdrop(benchmark::State& state) {
  auto w = std::make_unique<dk::World>();
  for (auto _ : state) {
    dk::DrawBackdrop(*w);
    benchmark::DoNotOptimize(w->BackBuffer.data());
    benchmark::ClobberMemory();
  }
}

void BM_BuildSpriteList(benchmark::State& state) {
  auto w = std::make_unique<dk::World>();
  for (std::int32_t i = 1; i <= dk::kMonsterCount; ++i) w->Monsters[i] = dk::Monster{1, 1.0_r * dk::Real(i), 2.0_r, {}, {}, 0, 20};
  for (std::int32_t i = 1; i <= dk::kBottleCount; ++i) w->Bottles[i] = dk::Bottle{3.0_r, 1.0_r * dk::Real(i), true};
  for (auto _ : state) {
    dk::BuildSpriteList(*w, *w);
    benchmark::DoNotOptimize(w->SpriteCount);
  }
}

}  // namespace

BENCHMARK(BM_RenderView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderViewFullSpriteList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderViewCrowded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorOfExactWork)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawOverheadMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawBackdrop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildSpriteList)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
