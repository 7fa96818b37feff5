// The flow field towards the player's cell, and the segment clearance test.
//
// A bucket search (Dial's algorithm, four circular buckets) over the 8-connected
// grid gives every cell that can be reached from the player's cell its path cost
// (2 for a straight step, 3 for a diagonal one) and the neighbouring cell one
// step nearer to the player. It runs only when the player enters another cell.
#pragma once

#include <array>
#include <cstdint>

#include "world/world.h"

namespace dk {

// The eight neighbour directions in search order; wandering uses them too.
inline constexpr std::array<Real, 8> kNeighborDX = {-1.0_r, 0.0_r, 1.0_r, 1.0_r, 1.0_r, 0.0_r, -1.0_r, -1.0_r};
inline constexpr std::array<Real, 8> kNeighborDY = {1.0_r, 1.0_r, 1.0_r, 0.0_r, -1.0_r, -1.0_r, -1.0_r, 0.0_r};

// The same directions as whole numbers.
inline constexpr std::array<std::int32_t, 8> kNeighborStepX = {-1, 0, 1, 1, 1, 0, -1, -1};
inline constexpr std::array<std::int32_t, 8> kNeighborStepY = {1, 1, 1, 0, -1, -1, -1, 0};

void AllocPathQueues(World& world);
void FreePathQueues(World& world);
void ResetFlowFieldOrigin(World& world);
void UpdateFlowField(World& world);
bool PathClear(const World& world, Real x1, Real y1, Real x2, Real y2);

// The search's clearance test of the step from cell (cx, cy) in direction d
// (0..7) to a neighbour inside the grid: the answer of PathClear from the
// one cell's centre to the other's, read from at most five cells of the map.
bool StepClear(const World& world, std::int32_t cx, std::int32_t cy, std::int32_t d);

// Appends cell (x, y) to bucket queue `queue` (0..3). A full queue (2001 cells)
// takes nothing more and the answer is false. The queues must be allocated.
bool PushPathCell(World& world, std::int32_t queue, std::int32_t x, std::int32_t y);

// The cell of a coordinate in every 64 x 64 grid: truncated, then its low six bits.
inline std::int32_t GridCell(Real v) { return Trunc(v) & (kMapSize - 1); }

}  // namespace dk
