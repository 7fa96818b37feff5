#include "actors/steering.h"

#include "actors/flow_field.h"
#include "world/random.h"

namespace dk {

namespace {
constexpr std::uint16_t kChaseLimit = 22;
constexpr Real kArrival = 0.03_r;
constexpr Real kJitter = 0.22_r;
constexpr Real kSpeedKindOne = 0.04_r;
constexpr Real kSpeedKindTwo = 0.025_r;
constexpr std::int32_t kWanderAttempts = 8;

void ChooseGoal(World& world, Monster& m, bool near, std::int32_t mx, std::int32_t my) {
  if (near) {
    if (GridCell(world.PlayerX) == mx && GridCell(world.PlayerY) == my) {
      m.GoalX = world.PlayerX;
      m.GoalY = world.PlayerY;
      return;
    }
    const PathCell from = world.PathFrom[CellIndex(mx, my)];
    const Real r1 = RandomReal(world.Rng);
    m.GoalX = Real(from.X) + 0.5_r + (r1 - 0.5_r) * kJitter;
    const Real r2 = RandomReal(world.Rng);
    m.GoalY = Real(from.Y) + 0.5_r + (r2 - 0.5_r) * kJitter;
    return;
  }
  for (std::int32_t attempt = 0; attempt < kWanderAttempts; ++attempt) {
    if (PickWanderGoal(world, m.X, m.Y, m.GoalX, m.GoalY)) return;
  }
  // Nowhere to go: stand still and try again next frame.
  m.GoalX = m.X;
  m.GoalY = m.Y;
}

void StepTowardsGoal(Monster& m) {
  const Real dx = m.GoalX - m.X;
  const Real dy = m.GoalY - m.Y;
  const Real len = Sqrt(dx * dx + dy * dy);
  const Real speed = (m.Kind == 1) ? kSpeedKindOne : kSpeedKindTwo;
  // Kept as the game had it: the steps go straight through anything; walls are
  // respected only through the goals, whose ways were tested when chosen.
  if (speed >= len) {
    m.X = m.X + (dx / len) * len;
    m.Y = m.Y + (dy / len) * len;
  } else {
    m.X = m.X + (dx / len) * speed;
    m.Y = m.Y + (dy / len) * speed;
  }
}
}  // namespace

void SteerMonsters(World& world) {
  UpdateFlowField(world);
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) {
    Monster& m = world.Monsters[i];
    if (m.Health <= 0) continue;
    const std::int32_t mx = GridCell(m.X);
    const std::int32_t my = GridCell(m.Y);
    const std::int32_t cell = CellIndex(mx, my);
    // A cell the latest search did not reach reads cost 0 and holds a stale
    // predecessor (or none at all): a monster there wanders rather than chase
    // towards it through the walls.
    const bool near = world.PathVisited[cell] != 0 && world.PathCost[cell] < kChaseLimit;
    const bool arrived = Abs(m.X - m.GoalX) <= kArrival && Abs(m.Y - m.GoalY) <= kArrival;
    if (arrived || (world.PathChanged && near)) {
      ChooseGoal(world, m, near, mx, my);
    } else {
      StepTowardsGoal(m);
    }
  }
  world.PathChanged = false;
}

bool PickWanderGoal(World& world, Real x, Real y, Real& goal_x, Real& goal_y) {
  const std::int32_t d = RandomBelow(world.Rng, 8);
  const Real r1 = RandomReal(world.Rng);
  const Real tx = x + kNeighborDX[static_cast<std::size_t>(d)] + (r1 - 0.5_r) * kJitter;
  const Real r2 = RandomReal(world.Rng);
  const Real ty = y + kNeighborDY[static_cast<std::size_t>(d)] + (r2 - 0.5_r) * kJitter;
  if (!PathClear(world, x, y, tx, ty)) return false;
  goal_x = tx;
  goal_y = ty;
  return true;
}

}  // namespace dk
