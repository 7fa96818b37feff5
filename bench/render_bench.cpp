// How long the 3D view takes on the shipped maze: the column loop with the
// floor checkerboard, and the sprite pass over a full list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "view/backdrop.h"
#include "view/render_view.h"
#include "view/sprite_list.h"
#include "world/data_files.h"
#include "world/map.h"
#include "world/textures.h"

namespace {

std::unique_ptr<dk::World> ShippedWorld() {
  auto w = std::make_unique<dk::World>();
  const dk::DataDir data(dk::ShippedDataDir());
  dk::LoadMap(*w, data);
  dk::LoadTextures(*w, data);
  return w;
}

// Fills every object table with objects on floor cells spread over the
// maze, so the list has its largest size, 260.
void FillTables(dk::World& w) {
  std::int32_t placed = 0;
  const std::int32_t wanted = dk::kMonsterCount + dk::kItemCount + dk::kBottleCount + dk::kFireballCount;
  for (std::int32_t i = 0; placed < wanted && i < dk::kMapCells * 4; ++i) {
    const std::int32_t cell = (i * 97) % dk::kMapCells;
    if (w.MapGrid[static_cast<std::size_t>(cell)] != 0) continue;
    const dk::Real x = static_cast<dk::Real>(cell / 64) + 0.5L;
    const dk::Real y = static_cast<dk::Real>(cell % 64) + 0.5L;
    ++placed;
    if (placed <= dk::kMonsterCount) {
      w.Monsters[placed] = dk::Monster{1 + placed % 2, x, y, x, y, placed % 4 == 0 ? 5 : 0, 20};
    } else if (placed <= dk::kMonsterCount + dk::kItemCount) {
      w.Items[placed - dk::kMonsterCount] = dk::Item{placed % 2, x, y};
    } else if (placed <= dk::kMonsterCount + dk::kItemCount + dk::kBottleCount) {
      w.Bottles[placed - dk::kMonsterCount - dk::kItemCount] = dk::Bottle{x, y, true};
    } else {
      w.Fireballs[placed - dk::kMonsterCount - dk::kItemCount - dk::kBottleCount] =
          dk::Fireball{x, y, 0.2L, 0.0L, true};
    }
  }
}

void RenderAround(benchmark::State& state, bool with_sprites) {
  std::unique_ptr<dk::World> w;
  try {
    w = ShippedWorld();
  } catch (const dk::LoadError& e) {
    state.SkipWithError(e.what());
    return;
  }
  if (with_sprites) FillTables(*w);
  std::int32_t turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w->PlayerAngle = static_cast<dk::Real>(turn % 16) * dk::kTwoPi / 16.0L;
    ++turn;
    if (with_sprites) dk::BuildSpriteList(*w);
    dk::DrawBackdrop(*w);
    state.ResumeTiming();
    dk::RenderView(*w);
    benchmark::DoNotOptimize(w->BackBuffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RenderView(benchmark::State& state) { RenderAround(state, false); }
void BM_RenderViewFullSpriteList(benchmark::State& state) { RenderAround(state, true); }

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
  for (std::int32_t i = 1; i <= dk::kMonsterCount; ++i) w->Monsters[i] = dk::Monster{1, 1.0L * i, 2.0L, 0, 0, 0, 20};
  for (std::int32_t i = 1; i <= dk::kBottleCount; ++i) w->Bottles[i] = dk::Bottle{3.0L, 1.0L * i, true};
  for (auto _ : state) {
    dk::BuildSpriteList(*w);
    benchmark::DoNotOptimize(w->SpriteCount);
  }
}

}  // namespace

BENCHMARK(BM_RenderView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderViewFullSpriteList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawBackdrop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildSpriteList)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
