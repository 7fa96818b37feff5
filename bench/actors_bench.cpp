// How long the actors take on the shipped maze: a flow-field search from
// cells all over the maze, steering all 60 monsters, and fireballs with
// every slot in flight.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "actors/fireballs.h"
#include "actors/flow_field.h"
#include "actors/monsters.h"
#include "actors/steering.h"
#include "bench_worlds.h"

namespace {

using dk::operator""_r;

// The floor cells of the maze, spread out: the origins of the searches.
std::vector<std::int32_t> FloorCells(const dk::World& w) {
  std::vector<std::int32_t> cells;
  for (std::int32_t i = 0; i < dk::kMapCells; ++i) {
    const std::int32_t cell = (i * 397) % dk::kMapCells;
    if (w.MapGrid[static_cast<std::size_t>(cell)] == 0) cells.push_back(cell);
  }
  return cells;
}

// Times `frame` once per iteration; every `period` iterations `restart`
// puts the world back, outside the timing.
template <typename Frame, typename Restart>
void TimeFrames(benchmark::State& state, std::int64_t period, Frame frame, Restart restart) {
  std::int64_t n = 0;
  for (auto _ : state) {
    if (++n % period == 0) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
    frame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// One search per iteration, each from another floor cell.
void BM_UpdateFlowField(benchmark::State& state) {
  auto w = dk::bench::ShippedWorld(state);
  if (!w) return;
  const std::vector<std::int32_t> cells = FloorCells(*w);
  std::size_t next = 0;
  for (auto _ : state) {
    const std::int32_t cell = cells[next];
    next = (next + 1) % cells.size();
    w->PlayerX = dk::Real(cell / 64) + 0.5_r;
    w->PlayerY = dk::Real(cell % 64) + 0.5_r;
    dk::UpdateFlowField(*w);
    benchmark::DoNotOptimize(w->PathCost.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// All 60 monsters placed by the game, the player at the start, the field
// already searched: the steering pass of a frame in which the player stays
// in the same cell. Every few frames the monsters are placed anew, so that
// chasing, wandering and arriving all take part.
void BM_SteerMonsters(benchmark::State& state) {
  auto w = dk::bench::ShippedWorld(state);
  if (!w) return;
  dk::SpawnMonsters(*w);
  dk::UpdateFlowField(*w);
  const auto start = w->Monsters;
  TimeFrames(
      state, 256, [&w] { dk::SteerMonsters(*w); }, [&w, &start] { w->Monsters = start; });
}

// All 128 fireball slots in flight along the long corridors, tested against
// the walls and 60 living monsters every frame. The fireballs are put back
// every 32 frames, before they have all burnt out.
void BM_UpdateFireballs(benchmark::State& state) {
  auto w = dk::bench::ShippedWorld(state);
  if (!w) return;
  dk::SpawnMonsters(*w);
  std::int32_t slot = 0;
  for (std::int32_t cell = 0; cell < dk::kMapCells && slot < dk::kFireballCount; ++cell) {
    if (w->MapGrid[static_cast<std::size_t>(cell)] != 0) continue;
    const dk::Real angle = dk::Real(slot) * 0.7_r;
    ++slot;
    w->Fireballs[slot] = dk::Fireball{dk::Real(cell / 64) + 0.5_r, dk::Real(cell % 64) + 0.5_r,
                                      Cos(angle) * 0.2_r, Sin(angle) * 0.2_r, true};
  }
  const auto start = w->Fireballs;
  const auto monsters = w->Monsters;
  TimeFrames(
      state, 32, [&w] { dk::UpdateFireballs(*w); },
      [&w, &start, &monsters] {
        w->Fireballs = start;
        w->Monsters = monsters;
      });
}

}  // namespace

BENCHMARK(BM_UpdateFlowField)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteerMonsters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateFireballs)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
