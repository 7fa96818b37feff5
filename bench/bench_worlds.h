// Worlds for the benchmarks: the shipped maze with its textures, its tables
// filled in several ways, and an open hall crowded with monsters.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "world/data_files.h"
#include "world/map.h"
#include "world/random.h"
#include "world/textures.h"
#include "world/world.h"

namespace dk::bench {

// The shipped maze and textures, the player at the start; null (and the
// benchmark skipped) when the data cannot be read.
inline std::unique_ptr<World> ShippedWorld(benchmark::State& state) {
  auto w = std::make_unique<World>();
  try {
    const DataDir data(ShippedDataDir());
    LoadMap(*w, data);
    LoadTextures(*w, data);
  } catch (const LoadError& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
  SeedRandom(w->Rng, 1);
  for (auto& q : w->PathQueues) q = std::make_unique<PathQueue>();
  w->PathOriginX = kPathOriginNone;
  w->PathOriginY = kPathOriginNone;
  w->Health = 100;
  w->Ammo = 5;
  return w;
}

// The turns the view benchmarks look in: sixteen headings, one a frame.
inline constexpr std::int32_t kHeadings = 16;
inline Real Heading(std::int64_t turn) { return static_cast<Real>(turn % kHeadings) * kTwoPi / 16.0_r; }

// Fills every object table with objects on floor cells spread over the
// maze, so the sprite list has its largest size, 260.
inline void FillTables(World& w) {
  std::int32_t placed = 0;
  const std::int32_t wanted = kMonsterCount + kItemCount + kBottleCount + kFireballCount;
  for (std::int32_t i = 0; placed < wanted && i < kMapCells * 4; ++i) {
    const std::int32_t cell = (i * 97) % kMapCells;
    if (w.MapGrid[static_cast<std::size_t>(cell)] != 0) continue;
    const Real x = static_cast<Real>(cell / 64) + 0.5_r;
    const Real y = static_cast<Real>(cell % 64) + 0.5_r;
    ++placed;
    if (placed <= kMonsterCount) {
      w.Monsters[placed] = Monster{1 + placed % 2, x, y, x, y, placed % 4 == 0 ? 5 : 0, 20};
    } else if (placed <= kMonsterCount + kItemCount) {
      w.Items[placed - kMonsterCount] = Item{placed % 2, x, y};
    } else if (placed <= kMonsterCount + kItemCount + kBottleCount) {
      w.Bottles[placed - kMonsterCount - kItemCount] = Bottle{x, y, true};
    } else {
      w.Fireballs[placed - kMonsterCount - kItemCount - kBottleCount] = Fireball{x, y, 0.2_r, 0.0_r, true};
    }
  }
}

// The shipped textures in an open hall: walls round the edge of the grid
// and across it at X = 24, the player at (4.5, 32.5) facing +X, and all 60
// monsters on the floor ahead in ten rows of six, every one of them in view.
inline std::unique_ptr<World> CrowdedHall(benchmark::State& state) {
  auto w = ShippedWorld(state);
  if (!w) return w;
  w->MapGrid.fill(0);
  for (std::int32_t i = 0; i < kMapSize; ++i) {
    const auto v = static_cast<std::uint8_t>(1 + i % 9);
    w->MapGrid[static_cast<std::size_t>(CellIndex(0, i))] = v;
    w->MapGrid[static_cast<std::size_t>(CellIndex(63, i))] = v;
    w->MapGrid[static_cast<std::size_t>(CellIndex(i, 0))] = v;
    w->MapGrid[static_cast<std::size_t>(CellIndex(i, 63))] = v;
    w->MapGrid[static_cast<std::size_t>(CellIndex(24, i))] = v;
  }
  w->PlayerX = 4.5_r;
  w->PlayerY = 32.5_r;
  w->PlayerAngle = 0.0_r;
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) {
    const std::int32_t row = (i - 1) / 6;
    const std::int32_t col = (i - 1) % 6;
    const Real x = 7.25_r + 1.5_r * static_cast<Real>(row);
    const Real y = 32.5_r + (static_cast<Real>(col) - 2.5_r) * (0.35_r + 0.12_r * static_cast<Real>(row));
    w->Monsters[i] = Monster{1 + i % 2, x, y, x, y, i % 5 == 0 ? 7 : 0, 20};
  }
  return w;
}

}  // namespace dk::bench
