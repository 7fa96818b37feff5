#include "actors/flow_field.h"

#include <cstdlib>
#include <stdexcept>

#include "world/map.h"

namespace dk {

namespace {
constexpr std::int32_t kBuckets = 4;

bool Wall(const World& world, std::int32_t x, std::int32_t y) { return world.MapGrid[CellIndex(x, y)] != 0; }

// PathClear from the centre of cell (cx, cy) to the centre of its neighbour
// (cx + dx, cy + dy), both inside the grid. PathClear tests the points a
// quarter, a half and three quarters of the way back from the neighbour's
// centre, and that centre itself; every one of them is exact in binary. Three lie in the start or the end cell, a
// quarter or a half away from each of its sides, so only that cell itself
// can block them (no fraction is below 0.2 or above 0.8). The half-way
// point lies on the cell lines the step crosses: in the cell (mx, my) with
// a fraction of 0 on each axis the step moves along, so on those axes the
// cell before it blocks the point too.
inline bool ClearStep(const World& world, std::int32_t cx, std::int32_t cy, std::int32_t dx, std::int32_t dy) {
  const std::int32_t nx = cx + dx;
  const std::int32_t ny = cy + dy;
  if (Wall(world, cx, cy) || Wall(world, nx, ny)) return false;
  const std::int32_t mx = dx > 0 ? nx : cx;
  const std::int32_t my = dy > 0 ? ny : cy;
  if (Wall(world, mx, my)) return false;
  if (dx != 0 && Wall(world, mx - 1, my)) return false;
  if (dy != 0 && Wall(world, mx, my - 1)) return false;
  return true;
}

bool AnyQueued(const World& world) {
  for (const auto& q : world.PathQueues) {
    if (q->Count != 0) return true;
  }
  return false;
}
}  // namespace

void AllocPathQueues(World& world) {
  for (auto& q : world.PathQueues) q = std::make_unique<PathQueue>();
}

void FreePathQueues(World& world) {
  for (auto& q : world.PathQueues) q.reset();
}

void ResetFlowFieldOrigin(World& world) {
  world.PathOriginX = kPathOriginNone;
  world.PathOriginY = kPathOriginNone;
  world.PathChanged = false;
}

bool PushPathCell(World& world, std::int32_t queue, std::int32_t x, std::int32_t y) {
  PathQueue& q = *world.PathQueues[static_cast<std::size_t>(queue)];
  // A bucket only ever holds cells of one cost, so a 64 x 64 maze stays far
  // below the room in it; should one ever fill up, the cell is left out
  // rather than written past the block.
  if (q.Count >= kPathQueueCells) return false;
  q.Cells[static_cast<std::size_t>(q.Count)] =
      PathCell{static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)};
  ++q.Count;
  return true;
}

bool PathClear(const World& world, Real x1, Real y1, Real x2, Real y2) {
  // Three quarters, half and one quarter of the way, then the end point; the
  // start is never tested.
  static constexpr std::array<Real, 4> kWeights = {0.25_r, 0.5_r, 0.75_r, 0.0_r};
  for (const Real w : kWeights) {
    const Real x = x1 * w + x2 * (1.0_r - w);
    const Real y = y1 * w + y2 * (1.0_r - w);
    if (IsBlocked(world, x, y)) return false;
  }
  return true;
}

bool StepClear(const World& world, std::int32_t cx, std::int32_t cy, std::int32_t d) {
  return ClearStep(world, cx, cy, kNeighborStepX[static_cast<std::size_t>(d)],
                   kNeighborStepY[static_cast<std::size_t>(d)]);
}

void UpdateFlowField(World& world) {
  for (const auto& q : world.PathQueues) {
    if (!q) throw std::logic_error("UpdateFlowField: the path queues are not allocated");
  }
  for (auto& q : world.PathQueues) q->Count = 0;
  std::int32_t current = 0;

  // A player beyond an open map edge stands in the cell the grid wraps to,
  // as everything else that looks a point up in the grid does.
  const std::int32_t px = GridCell(world.PlayerX);
  const std::int32_t py = GridCell(world.PlayerY);
  if (px == world.PathOriginX && py == world.PathOriginY) return;

  PushPathCell(world, current, px, py);
  world.PathOriginX = px;
  world.PathOriginY = py;
  world.PathChanged = true;

  world.PathVisited.fill(0);
  world.PathCost.fill(0);
  const std::int32_t origin = CellIndex(px, py);
  world.PathVisited[origin] = 1;
  world.PathFrom[origin] = PathCell{static_cast<std::int8_t>(px), static_cast<std::int8_t>(py)};

  while (AnyQueued(world)) {
    PathQueue& bucket = *world.PathQueues[static_cast<std::size_t>(current)];
    // Steps cost 2 or 3, fewer than the buckets, so nothing is appended to
    // the bucket being worked on: its count is fixed for the pass.
    const std::int32_t n = bucket.Count;
    for (std::int32_t k = 0; k < n; ++k) {
      const std::int32_t cx = bucket.Cells[static_cast<std::size_t>(k)].X;
      const std::int32_t cy = bucket.Cells[static_cast<std::size_t>(k)].Y;
      const std::int32_t here = CellIndex(cx, cy);
      for (std::size_t d = 0; d < kNeighborStepX.size(); ++d) {
        const std::int32_t nx = cx + kNeighborStepX[d];
        const std::int32_t ny = cy + kNeighborStepY[d];
        if (nx < 0 || nx >= kMapSize || ny < 0 || ny >= kMapSize) continue;
        // The game tests the clearance first; neither test has effects, so
        // the cheaper one goes first. ClearStep answers as PathClear
        // (cx + 0.5, cy + 0.5, nx + 0.5, ny + 0.5) does.
        const std::int32_t there = CellIndex(nx, ny);
        if (world.PathVisited[there] != 0) continue;
        if (!ClearStep(world, cx, cy, kNeighborStepX[d], kNeighborStepY[d])) continue;
        const std::int32_t step = (std::abs(nx - cx) + std::abs(ny - cy) == 2) ? 3 : 2;
        world.PathVisited[there] = 1;
        world.PathFrom[there] = PathCell{static_cast<std::int8_t>(cx), static_cast<std::int8_t>(cy)};
        PushPathCell(world, (current + step) % kBuckets, nx, ny);
        world.PathCost[there] = static_cast<std::uint16_t>(world.PathCost[here] + step);
      }
    }
    bucket.Count = 0;
    current = (current + 1) % kBuckets;
  }
}

}  // namespace dk
