/*
 * Checks how monsters are placed, how they burn and how they hurt the player, by writing slots of
 * a test world directly, running a rule and reading back the slot, the player's health or the
 * generator. The rules meet in the Monster record: placement fills in kind, health and position,
 * BurnMonsters lowers health while the timer runs and places dead slots anew, and MonsterAttacks
 * passes over slots that burn or are dead. Placement draws from the world's Rng, so tests either
 * force the next draws or copy the generator to predict them. Slots count from 1 to kMonsterCount.
 */
#include "actors/monsters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "actors_support.h"
#include "world/map.h"

namespace dk {
namespace {

using test::Above;
using test::Below;

// The placement tests force draws in the order X, Y, kind, so they depend on the helper handing
// its values back unchanged and in the order given.
TEST(Generator, ForcedOutputsComeNext) {
  Random rng;
  SeedRandom(rng, 5);
  test::ForceReals(rng, 0.25_r, 0.8_r, 0.5_r);
  EXPECT_EQ(RandomReal(rng), 0.25_r);
  EXPECT_EQ(RandomReal(rng), 0.8_r);
  EXPECT_EQ(RandomReal(rng), 0.5_r);
}

// --- Placement ---------------------------------------------------------------

struct PlacementCase {
  // Becomes the test's name suffix through the lambda given at instantiation, so it must be unique
  // and free of spaces and punctuation.
  const char* name;
  Real x;           // the first attempt's X; Y is the player's
  bool accepted;
};

class SpawnDistance : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(SpawnDistance, FarTheTenUnitsDecide) {
  const PlacementCase& c = GetParam();
  auto w = test::OpenWorld();
  w->PlayerX = 20.5_r;
  w->PlayerY = 30.5_r;
  // Placement multiplies a draw by 64. Dividing by 64 only changes the binary exponent, so the
  // product is exactly c.x again; a rounded value would spoil the cases that lie a hair from the
  // limit.
  test::ForceReals(w->Rng, c.x / 64.0_r, w->PlayerY / 64.0_r, 0.5_r);
  SpawnMonster(*w, 7);
  const Monster& m = w->Monsters[7];
  if (c.accepted) {
    EXPECT_EQ(m.X, c.x);
    EXPECT_EQ(m.Y, 30.5_r);
  } else {
    // A refused attempt has used up the forced numbers, and the next one takes ordinary draws. The
    // final X is therefore not known here, only that it is not the forced one.
    EXPECT_NE(m.X, c.x);
  }
  const Real dx = w->PlayerX - m.X, dy = w->PlayerY - m.Y;
  EXPECT_GT(Sqrt(dx * dx + dy * dy), 10.0_r);
}

// Both have the same Y, so the distance is |X - 20.5|: 30.5 and 10.5 are each exactly 10 away and
// must be refused. The small offset has to survive being added to 30.5 in Real's precision, or
// justBeyond10 would be the same place as exactly10 with the opposite answer.
INSTANTIATE_TEST_SUITE_P(Boundary, SpawnDistance,
                         ::testing::Values(PlacementCase{"exactly10", 30.5_r, false},
                                           PlacementCase{"justBeyond10", 30.5_r + Scale(1_r, -58), true},
                                           PlacementCase{"justInside10", 30.5_r - Scale(1_r, -58), false},
                                           PlacementCase{"exactly10Behind", 10.5_r, false},
                                           PlacementCase{"beyond10Behind", 10.5_r - Scale(1_r, -58), true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SpawnMonster, KindBoundaryIsAtMostPointEight) {
  struct Case {
    Real r3;
    std::int32_t kind, health;
  } cases[] = {{0.0_r, 1, 80}, {0.8_r, 1, 80}, {Above(0.8_r), 2, 160}, {Below(1.0_r), 2, 160}};
  for (const auto& c : cases) {
    auto w = test::OpenWorld();
    w->PlayerX = 2.5_r;
    w->PlayerY = 2.5_r;
    // 0.75 * 64 = 48 on both axes, 45.5 from the player along each, so the first attempt stands
    // and the third draw alone decides the kind.
    test::ForceReals(w->Rng, 0.75_r, 0.75_r, c.r3);
    // A leftover timer, to show that placement clears it; otherwise a fresh monster would start
    // out burning.
    w->Monsters[60].BurnTimer = 9;
    SpawnMonster(*w, 60);
    const Monster& m = w->Monsters[60];
    EXPECT_EQ(m.Kind, c.kind) << c.r3;
    EXPECT_EQ(m.Health, c.health);
    EXPECT_EQ(m.X, 48.0_r);
    EXPECT_EQ(m.GoalX, m.X);
    EXPECT_EQ(m.GoalY, m.Y);
    EXPECT_EQ(m.BurnTimer, 0);
  }
}

TEST(SpawnMonster, ARejectedAttemptRedrawsAllThree) {
  auto w = test::OpenWorld();
  w->PlayerX = 2.5_r;
  w->PlayerY = 2.5_r;
  test::SetWall(*w, 40, 40);
  // First attempt: inside the wall at (40.5, 40.5), a kind 1 draw.
  test::ForceReals(w->Rng, 40.5_r / 64.0_r, 40.5_r / 64.0_r, 0.0_r);
  // The copy advances on its own. Skipping the three forced numbers brings it to the draws that
  // the second attempt will use.
  Random copy = w->Rng;
  for (int i = 0; i < 3; ++i) RandomReal(copy);
  const Real x = 64.0_r * RandomReal(copy);
  const Real y = 64.0_r * RandomReal(copy);
  const Real kind = RandomReal(copy);
  // Guards the chosen seed against a second wall hit. A place too near the player is not caught
  // here but would show as a mismatch below.
  ASSERT_FALSE(IsBlocked(*w, x, y));  // the second attempt is kept
  SpawnMonster(*w, 1);
  EXPECT_EQ(w->Monsters[1].X, x);
  EXPECT_EQ(w->Monsters[1].Y, y);
  EXPECT_EQ(w->Monsters[1].Kind, kind <= 0.8_r ? 1 : 2);
  EXPECT_EQ(RandomReal(w->Rng), RandomReal(copy));  // exactly six draws taken
}

TEST(SpawnMonsters, ShippedMazeAllSixtyFreeAndFar) {
  auto w = test::OpenWorld(1234);
  LoadMap(*w, DataDir(DROSKELM_DATA_DIR));
  SpawnMonsters(*w);
  // Indexed by kind, so entry 0 stays unused.
  std::int32_t kinds[3] = {0, 0, 0};
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) {
    const Monster& m = w->Monsters[i];
    ASSERT_TRUE(m.Kind == 1 || m.Kind == 2);
    ++kinds[m.Kind];
    EXPECT_EQ(m.Health, m.Kind == 1 ? 80 : 160);
    EXPECT_FALSE(IsBlocked(*w, m.X, m.Y));
    const Real dx = w->PlayerX - m.X, dy = w->PlayerY - m.Y;
    EXPECT_GT(Sqrt(dx * dx + dy * dy), 10.0_r);
    EXPECT_GE(m.X, 0.0_r);
    EXPECT_LT(m.X, 64.0_r);
  }
  EXPECT_GT(kinds[1], kinds[2]);  // about four in five are of kind 1
}

TEST(SpawnMonster, GivesUpWithAMessageWhenNoPlaceExists) {
  auto w = test::OpenWorld();
  test::FillWalls(*w);
  try {
    SpawnMonster(*w, 3);
    // FAIL returns from the test instead of throwing, so the handler below does not swallow it.
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("monster 3"), std::string::npos) << what;
    EXPECT_NE(what.find("no free place farther than 10"), std::string::npos) << what;
  }
}

// --- Burning ------------------------------------------------------------------

TEST(BurnMonsters, TwentyFramesKillKindOneWhichComesBackOnTheNextCall) {
  auto w = test::OpenWorld();
  w->PlayerX = 2.5_r;
  w->PlayerY = 2.5_r;
  Monster& m = w->Monsters[5];
  // The values are kind, X, Y, goal X, goal Y, BurnTimer and Health. Twenty burning calls at 4
  // each take exactly 80, so health and timer reach 0 on the same call.
  m = Monster{1, 40.5_r, 40.5_r, 40.5_r, 40.5_r, 20, 80};
  Monster& tough = w->Monsters[6];
  tough = Monster{2, 41.5_r, 41.5_r, 41.5_r, 41.5_r, 20, 160};
  for (int call = 1; call <= 20; ++call) {
    BurnMonsters(*w);
    EXPECT_EQ(m.Health, 80 - 4 * call);
    EXPECT_EQ(m.BurnTimer, 20 - call);
  }
  EXPECT_EQ(m.Health, 0);
  EXPECT_EQ(m.X, 40.5_r);  // dead for the rest of the frame, still where it died
  EXPECT_EQ(tough.Health, 80);
  EXPECT_EQ(tough.BurnTimer, 0);
  BurnMonsters(*w);
  EXPECT_GT(m.Health, 0);
  EXPECT_NE(m.X, 40.5_r);
  EXPECT_EQ(m.BurnTimer, 0);
  EXPECT_EQ(tough.Health, 80);  // no longer burning: no loss
}

TEST(BurnMonsters, HealthStopsAtZeroAndDeadSlotsRespawnWhateverTheirTimer) {
  auto w = test::OpenWorld();
  w->PlayerX = 2.5_r;
  w->PlayerY = 2.5_r;
  // Everyone else is alive and not burning, so a change in slot 30 would mean that the rule
  // touched a slot it should leave alone.
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) w->Monsters[i] = Monster{1, 30.5_r, 30.5_r, 30.5_r, 30.5_r, 0, 50};
  w->Monsters[1] = Monster{1, 30.5_r, 30.5_r, 30.5_r, 30.5_r, 5, 3};    // 3 - 4 clamps at 0
  w->Monsters[60] = Monster{2, 30.5_r, 30.5_r, 30.5_r, 30.5_r, 12, 0};  // dead, timer left over
  BurnMonsters(*w);
  // Slot 1 dies during this call and stays at 0 until the next one, while slot 60 was already dead
  // on entry and is placed at once. The two also cover both ends of the slot range.
  EXPECT_EQ(w->Monsters[1].Health, 0);
  EXPECT_EQ(w->Monsters[1].BurnTimer, 4);
  EXPECT_GT(w->Monsters[60].Health, 0);
  EXPECT_EQ(w->Monsters[60].BurnTimer, 0);
  EXPECT_EQ(w->Monsters[30].Health, 50);  // not burning: untouched
}

TEST(BurnMonsters, ABurnSetAgainRestartsWithoutStacking) {
  auto w = test::OpenWorld();
  Monster& m = w->Monsters[2];
  m = Monster{2, 30.5_r, 30.5_r, 30.5_r, 30.5_r, 20, 160};
  for (int i = 0; i < 10; ++i) BurnMonsters(*w);
  m.BurnTimer = 20;  // a second blast
  // Five calls more than the timer needs. Restarting gives 10 + 20 = 30 burning calls and 160 -
  // 120 = 40 health; adding to the 10 left would burn through all 25 calls and leave 20.
  for (int i = 0; i < 25; ++i) BurnMonsters(*w);
  EXPECT_EQ(m.Health, 160 - 4 * 30);
  EXPECT_EQ(m.BurnTimer, 0);
}

// A corridor one cell wide along X, rows 0..15 of column 5; the start-up
// check passes with the player at one end, and fails half-way along it.
std::unique_ptr<World> CorridorWorld(Real player_x) {
  auto w = test::OpenWorld(77);
  test::FillWalls(*w);
  // Wall value 0 clears the cell, which carves the corridor out of the solid map.
  for (std::int32_t r = 0; r <= 15; ++r) test::SetWall(*w, r, 5, 0);
  w->PlayerX = player_x;
  w->PlayerY = 5.5_r;
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) w->Monsters[i] = Monster{1, 1.5_r, 5.5_r, 1.5_r, 5.5_r, 0, 80};
  return w;
}

TEST(BurnMonsters, ADeadMonsterWithNoPlaceFarEnoughStaysDeadUntilThereIsOne) {
  auto w = CorridorWorld(8.0_r);
  // The corridor spans X from 0 to 16, so from 8.0 neither end is more than about 8 away.
  ASSERT_FALSE(HasFreePlaceBeyond(*w, w->PlayerX, w->PlayerY, 10.0_r));
  const Monster dead{2, 9.5_r, 5.5_r, 9.5_r, 5.5_r, 7, 0};
  w->Monsters[3] = dead;
  w->Monsters[4].BurnTimer = 20;
  const Random before = w->Rng;
  for (int call = 1; call <= 3; ++call) {
    ASSERT_NO_THROW(BurnMonsters(*w)) << call;
    EXPECT_EQ(w->Monsters[3].Health, 0) << call;
    EXPECT_EQ(w->Monsters[3].X, dead.X) << call;
    EXPECT_EQ(w->Monsters[3].BurnTimer, dead.BurnTimer) << call;
    EXPECT_EQ(w->Monsters[4].Health, 80 - 4 * call) << "the others burn on";
  }
  // Drawing advances a generator, so the comparison uses a copy of the saved state.
  Random untouched = before;
  EXPECT_EQ(RandomReal(w->Rng), RandomReal(untouched)) << "no number was drawn";

  // Back at the corridor's end there is room again: the slot is placed as at
  // start-up, with the same draws.
  w->PlayerX = 15.5_r;
  auto same = CorridorWorld(15.5_r);
  same->Monsters = w->Monsters;
  // Copied after the draw made by the check above and before BurnMonsters runs, so both worlds
  // place slot 3 from the same state. Slot 3 is the only dead one, so nothing else draws in
  // between.
  same->Rng = w->Rng;
  SpawnMonster(*same, 3);
  BurnMonsters(*w);
  const Monster& m = w->Monsters[3];
  EXPECT_GT(m.Health, 0);
  EXPECT_EQ(m.X, same->Monsters[3].X);
  EXPECT_EQ(m.Y, same->Monsters[3].Y);
  EXPECT_EQ(m.Kind, same->Monsters[3].Kind);
  EXPECT_FALSE(IsBlocked(*w, m.X, m.Y));
  EXPECT_GT(w->PlayerX - m.X, 10.0_r);
}

TEST(BurnMonsters, APlacementThatRunsOutOfAttemptsInPlayLeavesTheSlotDead) {
  // The only place farther than 10 is a sliver at the corridor's far end, too
  // small for any draw to hit: the start-up rule says there is room, the
  // attempts run out, and the game goes on with the slot dead.
  const Real reach = 10.0_r + 1e-7_r;
  // Solved from Pythagoras: the point at X 0, 0.3 off the corridor's centre line, lies exactly
  // reach away, only 1e-7 beyond the limit. The player stands at about X 9.9955.
  auto w = CorridorWorld(Sqrt(reach * reach - 0.3_r * 0.3_r));
  ASSERT_TRUE(HasFreePlaceBeyond(*w, w->PlayerX, w->PlayerY, 10.0_r));
  const Monster dead{1, 9.5_r, 5.5_r, 9.5_r, 5.5_r, 0, 0};
  w->Monsters[9] = dead;
  ASSERT_NO_THROW(BurnMonsters(*w));
  EXPECT_EQ(w->Monsters[9].Health, 0);
  EXPECT_EQ(w->Monsters[9].X, dead.X);
  // The failed attempts must leave no trace: position and kind are still those of the dead
  // monster.
  EXPECT_EQ(w->Monsters[9].Kind, dead.Kind);
}

// --- Attacks --------------------------------------------------------------------

struct AttackWorld {
  std::unique_ptr<World> w = test::OpenWorld();
  test::FakeTimer timer;
  AttackWorld() {
    // With the player at X 0 a monster's X is its signed distance, and no rounding from a
    // subtraction blurs the cases next to 0.55.
    w->PlayerX = 0.0_r;
    w->PlayerY = 20.0_r;
    // Parked far out of reach, so only slots set through Put can hurt.
    for (std::int32_t i = 1; i <= kMonsterCount; ++i) w->Monsters[i] = Monster{1, 50.5_r, 50.5_r, 50.5_r, 50.5_r, 0, 80};
  }
  // Puts a living monster of full health on the player's own Y, so that x alone sets the distance.
  void Put(std::int32_t i, std::int32_t kind, Real x, std::int32_t burn = 0) {
    w->Monsters[i] = Monster{kind, x, w->PlayerY, x, w->PlayerY, burn, kind == 1 ? 80 : 160};
  }
};

TEST(MonsterAttacks, ReachIsStrictlyBelowPointFiftyFive) {
  struct Case {
    Real x;
    std::int32_t health;
  } cases[] = {{0.55_r, 100}, {Below(0.55_r), 98}, {0.0_r, 98}, {-Below(0.55_r), 98}, {-0.55_r, 100}};
  for (const auto& c : cases) {
    AttackWorld a;
    a.timer.Tick = 3;  // 3 mod 3 = slot 3 mod 3
    a.Put(3, 1, c.x);
    MonsterAttacks(*a.w, a.timer);
    EXPECT_EQ(a.w->Health, c.health) << c.x;
  }
}

TEST(MonsterAttacks, StaggerByIndexAtTickSeven) {
  // All sixty in reach: kind 1 in slots 1 and 2, kind 2 in slot 3, the rest
  // burning so that only these three count.
  AttackWorld a;
  for (std::int32_t i = 4; i <= kMonsterCount; ++i) a.Put(i, 2, 0.0_r, 5);
  a.Put(1, 1, 0.0_r);
  a.Put(2, 1, 0.0_r);
  a.Put(3, 2, 0.0_r);
  a.timer.Tick = 7;
  MonsterAttacks(*a.w, a.timer);
  EXPECT_EQ(a.w->Health, 100 - 2 - 10);  // slot 1 (1 mod 3 = 7 mod 3) and slot 3 (3 mod 4 = 7 mod 4)

  // A kind 1 slot strikes when slot and tick agree mod 3, a kind 2 slot when they agree mod 4.
  // Slot 3 at tick 7 shows the difference: 0 against 1 mod 3 misses, 3 against 3 mod 4 hits.
  struct Case {
    std::int32_t slot, kind, tick;
    bool hurts;
  } cases[] = {{1, 1, 7, true},   {2, 1, 7, false}, {3, 2, 7, true},  {3, 1, 7, false},
               {4, 2, 8, true},   {4, 2, 7, false}, {60, 1, 0, true}, {60, 2, 0, true},
               {59, 2, 3, true},  {59, 1, 2, true}, {59, 1, 3, false}};
  for (const auto& c : cases) {
    AttackWorld b;
    b.Put(c.slot, c.kind, 0.0_r);
    b.timer.Tick = c.tick;
    MonsterAttacks(*b.w, b.timer);
    EXPECT_EQ(b.w->Health, c.hurts ? 100 - (c.kind == 1 ? 2 : 10) : 100)
        << "slot " << c.slot << " kind " << c.kind << " tick " << c.tick;
  }
}

TEST(MonsterAttacks, BurningAndDeadMonstersNeverHurt) {
  for (std::int32_t kind = 1; kind <= 2; ++kind) {
    // Twelve is the least common multiple of 3 and 4, so twelve slots by twelve ticks meet every
    // pairing of remainders for both kinds.
    for (std::int32_t slot = 1; slot <= 12; ++slot) {
      for (std::int32_t tick = 0; tick < 12; ++tick) {
        AttackWorld a;
        a.Put(slot, kind, 0.0_r, 1);
        a.Put(slot % 60 + 1, kind, 0.1_r);
        // This neighbour has no burn timer, so being dead is the only thing that keeps it
        // harmless.
        a.w->Monsters[slot % 60 + 1].Health = 0;
        a.timer.Tick = tick;
        MonsterAttacks(*a.w, a.timer);
        EXPECT_EQ(a.w->Health, 100);
        EXPECT_FALSE(a.w->FlashShown);
      }
    }
  }
  // Once the burn is over it hurts again.
  AttackWorld a;
  a.Put(4, 2, 0.0_r, 1);
  a.timer.Tick = 4;
  MonsterAttacks(*a.w, a.timer);
  EXPECT_EQ(a.w->Health, 100);
  // Takes the timer from 1 to 0. The tick has not moved, so the end of the burn alone explains the
  // 10 lost next.
  BurnMonsters(*a.w);
  MonsterAttacks(*a.w, a.timer);
  EXPECT_EQ(a.w->Health, 90);
}

TEST(MonsterAttacks, DamageAddsUpAndStopsAtZero) {
  AttackWorld a;
  a.w->Health = 6;
  a.Put(4, 2, 0.0_r);
  a.timer.Tick = 0;
  MonsterAttacks(*a.w, a.timer);
  EXPECT_EQ(a.w->Health, 0);

  AttackWorld b;
  b.Put(4, 2, 0.0_r);
  b.Put(8, 2, 0.1_r);
  b.Put(12, 1, 0.2_r);
  b.Put(24, 1, -0.2_r);
  // Slots 4 and 8 match mod 4, slots 12 and 24 match mod 3, so all four strike in one call for 24
  // in total.
  b.timer.Tick = 12;  // 0 mod 3 and 0 mod 4
  MonsterAttacks(*b.w, b.timer);
  EXPECT_EQ(b.w->Health, 100 - 10 - 10 - 2 - 2);
}

TEST(MonsterAttacks, FlashOnlyOnCallsThatLeaveThePhaseAtZero) {
  AttackWorld a;
  a.Put(3, 2, 0.0_r);
  a.timer.Tick = 3;
  for (int call = 1; call <= 6; ++call) {
    a.w->BackBuffer.fill(7);
    // Refilled so that each call shows its own loss of 10 instead of a running total.
    a.w->Health = 100;
    MonsterAttacks(*a.w, a.timer);
    const bool even = call % 2 == 0;
    EXPECT_EQ(a.w->HurtPhase, even ? 0 : 1) << call;
    EXPECT_EQ(a.w->FlashShown, even) << call;
    EXPECT_EQ(a.w->Health, 90) << call;  // the damage is dealt on every call
    // The rule only sets the flash; DrawHurtFlash paints it.
    const bool untouched = std::all_of(a.w->BackBuffer.begin(), a.w->BackBuffer.end(), [](auto v) { return v == 7; });
    EXPECT_TRUE(untouched) << call;
  }
  // No hurt on an even call: no flash, but the phase still turns.
  a.timer.Tick = 4;
  a.w->BackBuffer.fill(7);
  MonsterAttacks(*a.w, a.timer);
  MonsterAttacks(*a.w, a.timer);
  // The last hurting call left FlashShown set, so finding it false here shows that the rule also
  // clears it. Two calls bring the phase from 0 through 1 back to 0.
  EXPECT_EQ(a.w->HurtPhase, 0);
  EXPECT_FALSE(a.w->FlashShown);
  EXPECT_EQ(a.w->BackBuffer[31999], 7);
}

}  // namespace
}  // namespace dk
