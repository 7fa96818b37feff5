#include "actors/steering.h"

#include <gtest/gtest.h>

#include <cmath>

#include "actors/flow_field.h"
#include "actors_support.h"
#include "support/real_approx.h"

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
  const Real gx = Real(fx) + 0.5_r + (r1 - 0.5_r) * 0.22_r;
  const Real r2 = RandomReal(rng);
  return {gx, Real(fy) + 0.5_r + (r2 - 0.5_r) * 0.22_r};
}
// What the first wander attempt draws.
Goal WanderGoal(Random rng, Real x, Real y) {
  const std::int32_t d = RandomBelow(rng, 8);
  const Real r1 = RandomReal(rng);
  const Real tx = x + kNeighborDX[static_cast<std::size_t>(d)] + (r1 - 0.5_r) * 0.22_r;
  const Real r2 = RandomReal(rng);
  return {tx, y + kNeighborDY[static_cast<std::size_t>(d)] + (r2 - 0.5_r) * 0.22_r};
}

TEST(SteerMonsters, ChasesBelowCostTwentyTwoAndWandersFromIt) {
  struct Case {
    int dx, dy, cost;
    bool chases;
  } cases[] = {{10, 1, 21, true}, {11, 0, 22, false}, {10, 2, 22, false}, {1, 0, 2, true}, {-9, -3, 21, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cell O + (" << c.dx << ", " << c.dy << ")");
    auto w = SteeringWorld(30.5_r, 30.5_r);
    const Real x = 30.5_r + Real(c.dx) + 0.25_r, y = 30.5_r + Real(c.dy) - 0.125_r;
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
  auto w = SteeringWorld(30.7_r, 30.2_r);
  Monster& m = Put(*w, 1, 2, 30.1_r, 30.9_r);
  Random before = w->Rng;
  SteerMonsters(*w);
  EXPECT_EQ(m.GoalX, 30.7_r);
  EXPECT_EQ(m.GoalY, 30.2_r);
  EXPECT_EQ(RandomReal(w->Rng), RandomReal(before));  // no draws
  int frames = 0;
  while (!(Abs(m.X - m.GoalX) <= 0.03_r && Abs(m.Y - m.GoalY) <= 0.03_r)) {
    SteerMonsters(*w);
    ASSERT_LT(++frames, 100);
  }
  w->PlayerX = 30.3_r;  // moving inside the cell: no search, it picks the new spot on arrival
  SteerMonsters(*w);
  EXPECT_EQ(m.GoalX, 30.3_r);
  EXPECT_EQ(m.GoalY, 30.2_r);
}

TEST(SteerMonsters, ArrivalIsWithinPointZeroThreeOnEachAxis) {
  struct Case {
    Real gx, gy;
    bool arrived;
  } cases[] = {{0.03_r, 0.03_r, true},        {-0.03_r, 0.03_r, true},        {0.03_r, -0.03_r, true},
               {0.0_r, 0.0_r, true},          {Above(0.03_r), 0.0_r, false},  {0.0_r, Above(0.03_r), false},
               {-Above(0.03_r), 0.03_r, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gx << ", " << c.gy);
    auto w = SteeringWorld(60.5_r, 60.5_r);  // far away: the monster wanders
    Monster& m = Put(*w, 4, 1, 0.0_r, 0.0_r);
    m.GoalX = c.gx;
    m.GoalY = c.gy;
    UpdateFlowField(*w);
    const Goal wander = WanderGoal(w->Rng, 0.0_r, 0.0_r);
    SteerMonsters(*w);
    if (c.arrived) {
      EXPECT_EQ(m.X, 0.0_r);
      EXPECT_EQ(m.GoalX, wander.x);
      EXPECT_EQ(m.GoalY, wander.y);
    } else {
      EXPECT_NE(m.X == 0.0_r && m.Y == 0.0_r, true);  // it stepped
      EXPECT_EQ(m.GoalX, c.gx);
    }
  }
}

TEST(SteerMonsters, StepLengthsByKindAndTheLastStepLandsOnTheGoal) {
  struct Case {
    std::int32_t kind;
    Real speed;
    int steps;  // one cell width along X
  } cases[] = {{1, 0.04_r, 25}, {2, 0.025_r, 40}};
  for (const auto& c : cases) {
    auto w = SteeringWorld(60.5_r, 60.5_r);
    Monster& m = Put(*w, 2, c.kind, 10.5_r, 10.5_r);
    m.GoalX = 11.5_r;
    UpdateFlowField(*w);
    SteerMonsters(*w);
    EXPECT_EQ(m.X, 10.5_r + c.speed);
    EXPECT_EQ(m.Y, 10.5_r);
    int steps = 1;
    while (!(Abs(m.X - m.GoalX) <= 0.03_r)) {
      SteerMonsters(*w);
      ++steps;
      ASSERT_LE(m.X, 11.5_r) << "passed the goal";
      ASSERT_LT(steps, 100);
    }
    // The walk ends at the goal, never beyond it, within a step or so of the count.
    EXPECT_NEAR(static_cast<double>(steps), c.steps, 1.0);
  }
  // A goal nearer than one step: the step lands on it exactly.
  auto w = SteeringWorld(60.5_r, 60.5_r);
  Monster& m = Put(*w, 2, 1, 10.5_r, 10.5_r);
  m.GoalX = 10.5_r + 0.035_r;
  m.GoalY = 10.5_r;
  UpdateFlowField(*w);
  SteerMonsters(*w);
  EXPECT_EQ(m.X, m.GoalX);
  EXPECT_EQ(m.Y, m.GoalY);
}

TEST(SteerMonsters, AllEightWanderAttemptsFailing) {
  auto w = SteeringWorld(5.5_r, 5.5_r);
  // A single free cell walled in on all eight sides, far from the player.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx != 0 || dy != 0) test::SetWall(*w, 40 + dx, 40 + dy);
  Monster& m = Put(*w, 1, 1, 40.5_r, 40.5_r);
  m.GoalX = 40.52_r;  // arrived
  UpdateFlowField(*w);
  for (int frame = 0; frame < 3; ++frame) {
    Random copy = w->Rng;
    for (int i = 0; i < 8 * 3; ++i) RandomReal(copy);  // eight attempts of three draws each
    SteerMonsters(*w);
    EXPECT_EQ(m.X, 40.5_r);
    EXPECT_EQ(m.GoalX, 40.5_r);  // stands still at its own position
    EXPECT_EQ(m.GoalY, 40.5_r);
    EXPECT_EQ(RandomReal(w->Rng), RandomReal(copy));
    EXPECT_EQ(RandomReal(w->Rng), RandomReal(copy));
  }
}

TEST(SteerMonsters, AMonsterOutsideTheSearchWandersInsteadOfChasingAStalePredecessor) {
  auto w = SteeringWorld(10.5_r, 10.5_r);
  test::WallRing(*w, 40, 40, 44, 44);
  // An earlier search from inside the room stored predecessors there...
  w->PlayerX = w->PlayerY = 42.5_r;
  UpdateFlowField(*w);
  // ...and now the player is outside it: the room reads cost 0, not reached.
  w->PlayerX = w->PlayerY = 10.5_r;
  Monster& m = Put(*w, 3, 1, 43.5_r, 43.5_r);
  Monster& walker = Put(*w, 4, 1, 40.5_r, 40.5_r);
  walker.GoalX = 41.5_r;  // half-way along a walk: a new field does not interrupt it
  ASSERT_EQ(w->PathFrom[CellIndex(43, 43)].X, 42);  // what a chase would head for
  const Goal wander = WanderGoal(w->Rng, 43.5_r, 43.5_r);
  SteerMonsters(*w);
  EXPECT_EQ(w->PathCost[CellIndex(43, 43)], 0);
  ASSERT_TRUE(w->PathVisited[CellIndex(10, 10)]);
  EXPECT_FALSE(w->PathVisited[CellIndex(43, 43)]);
  EXPECT_EQ(m.GoalX, wander.x);
  EXPECT_EQ(m.GoalY, wander.y);
  EXPECT_EQ(walker.X, 40.5_r + 0.04_r);
}

TEST(SteerMonsters, ANewFieldMakesNearMonstersChooseAtOnceWhileFarOnesWalkOn) {
  auto w = SteeringWorld(30.5_r, 30.5_r);
  Monster& near = Put(*w, 1, 1, 33.5_r, 30.5_r);
  Monster& far = Put(*w, 2, 2, 50.5_r, 30.5_r);
  near.GoalX = 32.6_r;
  far.GoalX = 51.5_r;
  UpdateFlowField(*w);
  w->PathChanged = false;
  SteerMonsters(*w);  // no new field: both walk
  EXPECT_EQ(near.X, 33.5_r - 0.04_r);
  EXPECT_EQ(far.X, 50.5_r + 0.025_r);
  w->PlayerX = 31.5_r;  // the player enters another cell
  const Real nx = near.X, fx = far.X;
  SteerMonsters(*w);
  EXPECT_EQ(near.X, nx);                        // chose instead of stepping
  EXPECT_NEAR(AsDouble(near.GoalX), 32.5, 0.11);  // towards (32, 30), one cell nearer
  EXPECT_EQ(far.X, fx + 0.025_r);
  EXPECT_FALSE(w->PathChanged);
}

TEST(SteerMonsters, DeadSkippedBurningSteeredNewlyPlacedChooses) {
  auto w = SteeringWorld(60.5_r, 60.5_r);
  Monster& dead = Put(*w, 1, 1, 10.5_r, 10.5_r);
  dead.Health = 0;
  dead.GoalX = 11.5_r;
  Monster& burning = Put(*w, 2, 1, 20.5_r, 20.5_r);
  burning.BurnTimer = 7;
  burning.GoalX = 21.5_r;
  Monster& fresh = Put(*w, 3, 2, 5.25_r, 5.75_r);
  UpdateFlowField(*w);
  const Goal wander = WanderGoal(w->Rng, 5.25_r, 5.75_r);
  SteerMonsters(*w);
  EXPECT_EQ(dead.X, 10.5_r);
  EXPECT_EQ(burning.X, 20.5_r + 0.04_r);
  EXPECT_EQ(fresh.GoalX, wander.x);
  EXPECT_EQ(fresh.GoalY, wander.y);
}

TEST(PickWanderGoal, DrawsDirectionThenTwoRealsAndKeepsTheGoalOnFailure) {
  auto w = test::OpenWorld(3);
  // Direction 3 is (+1, 0): an output whose top three bits are 011.
  test::ForceOutputs(w->Rng, 3ULL << 61, test::OutputForReal(0.75_r), test::OutputForReal(0.25_r));
  Real gx = -1_r, gy = -1_r;
  ASSERT_TRUE(PickWanderGoal(*w, 10.5_r, 10.5_r, gx, gy));
  EXPECT_EQ(gx, 10.5_r + 1.0_r + (0.75_r - 0.5_r) * 0.22_r);
  EXPECT_EQ(gy, 10.5_r + 0.0_r + (0.25_r - 0.5_r) * 0.22_r);

  test::SetWall(*w, 11, 10);
  test::ForceOutputs(w->Rng, 3ULL << 61, test::OutputForReal(0.75_r), test::OutputForReal(0.25_r));
  gx = gy = -1_r;
  EXPECT_FALSE(PickWanderGoal(*w, 10.5_r, 10.5_r, gx, gy));
  EXPECT_EQ(gx, -1_r);
  EXPECT_EQ(gy, -1_r);
}

}  // namespace
}  // namespace dk
