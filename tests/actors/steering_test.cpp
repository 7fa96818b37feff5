#include "actors/steering.h"

#include <gtest/gtest.h>

#include <cmath>

#include "actors/flow_field.h"
#include "actors_support.h"

namespace dk {
namespace {

using test::Above;

// Every slot but the ones a test uses is dead, so nothing else draws numbers.
std::unique_ptr<World> SteeringWorld(Real px, Real py) {
  auto w = test::OpenWorld(99);
  w->PlayerX = px;
  w->PlayerY = py;
  for (auto& m : w->Monsters) m = Monster{};
  return w;
}

Monster& Put(World& w, std::int32_t i, std::int32_t kind, Real x, Real y) {
  w.Monsters[i] = Monster{kind, x, y, x, y, 0, kind == 1 ? 80 : 160};
  return w.Monsters[i];
}

struct Goal {
  Real x, y;
};
// What a chase choice draws, from a copy of the generator.
Goal ChaseGoal(Random rng, int fx, int fy) {
  const Real r1 = RandomReal(rng);
  const Real gx = fx + 0.5L + (r1 - 0.5L) * 0.22L;
  const Real r2 = RandomReal(rng);
  return {gx, fy + 0.5L + (r2 - 0.5L) * 0.22L};
}
// What the first wander attempt draws.
Goal WanderGoal(Random rng, Real x, Real y) {
  const std::int32_t d = RandomBelow(rng, 8);
  const Real r1 = RandomReal(rng);
  const Real tx = x + kNeighborDX[static_cast<std::size_t>(d)] + (r1 - 0.5L) * 0.22L;
  const Real r2 = RandomReal(rng);
  return {tx, y + kNeighborDY[static_cast<std::size_t>(d)] + (r2 - 0.5L) * 0.22L};
}

TEST(SteerMonsters, ChasesBelowCostTwentyTwoAndWandersFromIt) {
  struct Case {
    int dx, dy, cost;
    bool chases;
  } cases[] = {{10, 1, 21, true}, {11, 0, 22, false}, {10, 2, 22, false}, {1, 0, 2, true}, {-9, -3, 21, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cell O + (" << c.dx << ", " << c.dy << ")");
    auto w = SteeringWorld(30.5L, 30.5L);
    const Real x = 30.5L + c.dx + 0.25L, y = 30.5L + c.dy - 0.125L;
    Monster& m = Put(*w, 9, 1, x, y);
    UpdateFlowField(*w);
    const int cx = 30 + c.dx, cy = 30 + c.dy;
    ASSERT_EQ(w->PathCost[CellIndex(cx, cy)], c.cost);
    const PathCell from = w->PathFrom[CellIndex(cx, cy)];
    const Goal chase = ChaseGoal(w->Rng, from.X, from.Y);
    const Goal wander = WanderGoal(w->Rng, x, y);
    SteerMonsters(*w);
    const Goal expected = c.chases ? chase : wander;
    EXPECT_EQ(m.GoalX, expected.x);
    EXPECT_EQ(m.GoalY, expected.y);
    EXPECT_EQ(m.X, x);  // a choosing monster does not move
    EXPECT_FALSE(w->PathChanged);
  }
}

TEST(SteerMonsters, InThePlayersCellTheGoalIsThePlayerExactly) {
  auto w = SteeringWorld(30.7L, 30.2L);
  Monster& m = Put(*w, 1, 2, 30.1L, 30.9L);
  Random before = w->Rng;
  SteerMonsters(*w);
  EXPECT_EQ(m.GoalX, 30.7L);
  EXPECT_EQ(m.GoalY, 30.2L);
  EXPECT_EQ(RandomReal(w->Rng), RandomReal(before));  // no draws
  int frames = 0;
  while (!(std::fabs(m.X - m.GoalX) <= 0.03L && std::fabs(m.Y - m.GoalY) <= 0.03L)) {
    SteerMonsters(*w);
    ASSERT_LT(++frames, 100);
  }
  w->PlayerX = 30.3L;  // moving inside the cell: no search, it picks the new spot on arrival
  SteerMonsters(*w);
  EXPECT_EQ(m.GoalX, 30.3L);
  EXPECT_EQ(m.GoalY, 30.2L);
}

TEST(SteerMonsters, ArrivalIsWithinPointZeroThreeOnEachAxis) {
  struct Case {
    Real gx, gy;
    bool arrived;
  } cases[] = {{0.03L, 0.03L, true},        {-0.03L, 0.03L, true},        {0.03L, -0.03L, true},
               {0.0L, 0.0L, true},          {Above(0.03L), 0.0L, false},  {0.0L, Above(0.03L), false},
               {-Above(0.03L), 0.03L, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<double>(c.gx) << ", " << static_cast<double>(c.gy));
    auto w = SteeringWorld(60.5L, 60.5L);  // far away: the monster wanders
    Monster& m = Put(*w, 4, 1, 0.0L, 0.0L);
    m.GoalX = c.gx;
    m.GoalY = c.gy;
    UpdateFlowField(*w);
    const Goal wander = WanderGoal(w->Rng, 0.0L, 0.0L);
    SteerMonsters(*w);
    if (c.arrived) {
      EXPECT_EQ(m.X, 0.0L);
      EXPECT_EQ(m.GoalX, wander.x);
      EXPECT_EQ(m.GoalY, wander.y);
    } else {
      EXPECT_NE(m.X == 0.0L && m.Y == 0.0L, true);  // it stepped
      EXPECT_EQ(m.GoalX, c.gx);
    }
  }
}

TEST(SteerMonsters, StepLengthsByKindAndTheLastStepLandsOnTheGoal) {
  struct Case {
    std::int32_t kind;
    Real speed;
    int steps;  // one cell width along X
  } cases[] = {{1, 0.04L, 25}, {2, 0.025L, 40}};
  for (const auto& c : cases) {
    auto w = SteeringWorld(60.5L, 60.5L);
    Monster& m = Put(*w, 2, c.kind, 10.5L, 10.5L);
    m.GoalX = 11.5L;
    UpdateFlowField(*w);
    SteerMonsters(*w);
    EXPECT_EQ(m.X, 10.5L + c.speed);
    EXPECT_EQ(m.Y, 10.5L);
    int steps = 1;
    while (!(std::fabs(m.X - m.GoalX) <= 0.03L)) {
      SteerMonsters(*w);
      ++steps;
      ASSERT_LE(m.X, 11.5L) << "passed the goal";
      ASSERT_LT(steps, 100);
    }
    // The walk ends at the goal, never beyond it, within a step or so of the count.
    EXPECT_NEAR(static_cast<double>(steps), c.steps, 1.0);
  }
  // A goal nearer than one step: the step lands on it exactly.
  auto w = SteeringWorld(60.5L, 60.5L);
  Monster& m = Put(*w, 2, 1, 10.5L, 10.5L);
  m.GoalX = 10.5L + 0.035L;
  m.GoalY = 10.5L;
  UpdateFlowField(*w);
  SteerMonsters(*w);
  EXPECT_EQ(m.X, m.GoalX);
  EXPECT_EQ(m.Y, m.GoalY);
}

TEST(SteerMonsters, AllEightWanderAttemptsFailing) {
  auto w = SteeringWorld(5.5L, 5.5L);
  // A single free cell walled in on all eight sides, far from the player.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx != 0 || dy != 0) test::SetWall(*w, 40 + dx, 40 + dy);
  Monster& m = Put(*w, 1, 1, 40.5L, 40.5L);
  m.GoalX = 40.52L;  // arrived
  UpdateFlowField(*w);
  for (int frame = 0; frame < 3; ++frame) {
    Random copy = w->Rng;
    for (int i = 0; i < 8 * 3; ++i) RandomReal(copy);  // eight attempts of three draws each
    SteerMonsters(*w);
    EXPECT_EQ(m.X, 40.5L);
    EXPECT_EQ(m.GoalX, 40.5L);  // stands still at its own position
    EXPECT_EQ(m.GoalY, 40.5L);
    EXPECT_EQ(RandomReal(w->Rng), RandomReal(copy));
    EXPECT_EQ(RandomReal(w->Rng), RandomReal(copy));
  }
}

TEST(SteerMonsters, AMonsterOutsideTheSearchWandersInsteadOfChasingAStalePredecessor) {
  auto w = SteeringWorld(10.5L, 10.5L);
  test::WallRing(*w, 40, 40, 44, 44);
  // An earlier search from inside the room stored predecessors there...
  w->PlayerX = w->PlayerY = 42.5L;
  UpdateFlowField(*w);
  // ...and now the player is outside it: the room reads cost 0, not reached.
  w->PlayerX = w->PlayerY = 10.5L;
  Monster& m = Put(*w, 3, 1, 43.5L, 43.5L);
  Monster& walker = Put(*w, 4, 1, 40.5L, 40.5L);
  walker.GoalX = 41.5L;  // half-way along a walk: a new field does not interrupt it
  ASSERT_EQ(w->PathFrom[CellIndex(43, 43)].X, 42);  // what a chase would head for
  const Goal wander = WanderGoal(w->Rng, 43.5L, 43.5L);
  SteerMonsters(*w);
  EXPECT_EQ(w->PathCost[CellIndex(43, 43)], 0);
  ASSERT_TRUE(w->PathVisited[CellIndex(10, 10)]);
  EXPECT_FALSE(w->PathVisited[CellIndex(43, 43)]);
  EXPECT_EQ(m.GoalX, wander.x);
  EXPECT_EQ(m.GoalY, wander.y);
  EXPECT_EQ(walker.X, 40.5L + 0.04L);
}

TEST(SteerMonsters, ANewFieldMakesNearMonstersChooseAtOnceWhileFarOnesWalkOn) {
  auto w = SteeringWorld(30.5L, 30.5L);
  Monster& near = Put(*w, 1, 1, 33.5L, 30.5L);
  Monster& far = Put(*w, 2, 2, 50.5L, 30.5L);
  near.GoalX = 32.6L;
  far.GoalX = 51.5L;
  UpdateFlowField(*w);
  w->PathChanged = false;
  SteerMonsters(*w);  // no new field: both walk
  EXPECT_EQ(near.X, 33.5L - 0.04L);
  EXPECT_EQ(far.X, 50.5L + 0.025L);
  w->PlayerX = 31.5L;  // the player enters another cell
  const Real nx = near.X, fx = far.X;
  SteerMonsters(*w);
  EXPECT_EQ(near.X, nx);                        // chose instead of stepping
  EXPECT_NEAR(static_cast<double>(near.GoalX), 32.5, 0.11);  // towards (32, 30), one cell nearer
  EXPECT_EQ(far.X, fx + 0.025L);
  EXPECT_FALSE(w->PathChanged);
}

TEST(SteerMonsters, DeadSkippedBurningSteeredNewlyPlacedChooses) {
  auto w = SteeringWorld(60.5L, 60.5L);
  Monster& dead = Put(*w, 1, 1, 10.5L, 10.5L);
  dead.Health = 0;
  dead.GoalX = 11.5L;
  Monster& burning = Put(*w, 2, 1, 20.5L, 20.5L);
  burning.BurnTimer = 7;
  burning.GoalX = 21.5L;
  Monster& fresh = Put(*w, 3, 2, 5.25L, 5.75L);
  UpdateFlowField(*w);
  const Goal wander = WanderGoal(w->Rng, 5.25L, 5.75L);
  SteerMonsters(*w);
  EXPECT_EQ(dead.X, 10.5L);
  EXPECT_EQ(burning.X, 20.5L + 0.04L);
  EXPECT_EQ(fresh.GoalX, wander.x);
  EXPECT_EQ(fresh.GoalY, wander.y);
}

TEST(PickWanderGoal, DrawsDirectionThenTwoRealsAndKeepsTheGoalOnFailure) {
  auto w = test::OpenWorld(3);
  // Direction 3 is (+1, 0): an output whose top three bits are 011.
  test::ForceOutputs(w->Rng, 3ULL << 61, test::OutputForReal(0.75L), test::OutputForReal(0.25L));
  Real gx = -1, gy = -1;
  ASSERT_TRUE(PickWanderGoal(*w, 10.5L, 10.5L, gx, gy));
  EXPECT_EQ(gx, 10.5L + 1.0L + (0.75L - 0.5L) * 0.22L);
  EXPECT_EQ(gy, 10.5L + 0.0L + (0.25L - 0.5L) * 0.22L);

  test::SetWall(*w, 11, 10);
  test::ForceOutputs(w->Rng, 3ULL << 61, test::OutputForReal(0.75L), test::OutputForReal(0.25L));
  gx = gy = -1;
  EXPECT_FALSE(PickWanderGoal(*w, 10.5L, 10.5L, gx, gy));
  EXPECT_EQ(gx, -1);
  EXPECT_EQ(gy, -1);
}

}  // namespace
}  // namespace dk
