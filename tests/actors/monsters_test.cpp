#include "actors/monsters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "actors_support.h"
#include "world/map.h"

namespace dk {
namespace {

using test::Above;
using test::Below;

TEST(Generator, ForcedOutputsComeNext) {
  Random rng;
  SeedRandom(rng, 5);
  test::ForceReals(rng, 0.25L, 0.8L, 0.5L);
  EXPECT_EQ(RandomReal(rng), 0.25L);
  EXPECT_EQ(RandomReal(rng), 0.8L);
  EXPECT_EQ(RandomReal(rng), 0.5L);
}

// --- Placement ---------------------------------------------------------------

struct PlacementCase {
  const char* name;
  Real x;           // the first attempt's X; Y is the player's
  bool accepted;
};

class SpawnDistance : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(SpawnDistance, FarTheTenUnitsDecide) {
  const PlacementCase& c = GetParam();
  auto w = test::OpenWorld();
  w->PlayerX = 20.5L;
  w->PlayerY = 30.5L;
  test::ForceReals(w->Rng, c.x / 64.0L, w->PlayerY / 64.0L, 0.5L);
  SpawnMonster(*w, 7);
  const Monster& m = w->Monsters[7];
  if (c.accepted) {
    EXPECT_EQ(m.X, c.x);
    EXPECT_EQ(m.Y, 30.5L);
  } else {
    EXPECT_NE(m.X, c.x);
  }
  const Real dx = w->PlayerX - m.X, dy = w->PlayerY - m.Y;
  EXPECT_GT(std::sqrt(dx * dx + dy * dy), 10.0L);
}

INSTANTIATE_TEST_SUITE_P(Boundary, SpawnDistance,
                         ::testing::Values(PlacementCase{"exactly10", 30.5L, false},
                                           PlacementCase{"justBeyond10", 30.5L + 0x1p-58L, true},
                                           PlacementCase{"justInside10", 30.5L - 0x1p-58L, false},
                                           PlacementCase{"exactly10Behind", 10.5L, false},
                                           PlacementCase{"beyond10Behind", 10.5L - 0x1p-58L, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SpawnMonster, KindBoundaryIsAtMostPointEight) {
  struct Case {
    Real r3;
    std::int32_t kind, health;
  } cases[] = {{0.0L, 1, 80}, {0.8L, 1, 80}, {Above(0.8L), 2, 160}, {Below(1.0L), 2, 160}};
  for (const auto& c : cases) {
    auto w = test::OpenWorld();
    w->PlayerX = 2.5L;
    w->PlayerY = 2.5L;
    test::ForceReals(w->Rng, 0.75L, 0.75L, c.r3);
    w->Monsters[60].BurnTimer = 9;
    SpawnMonster(*w, 60);
    const Monster& m = w->Monsters[60];
    EXPECT_EQ(m.Kind, c.kind) << static_cast<double>(c.r3);
    EXPECT_EQ(m.Health, c.health);
    EXPECT_EQ(m.X, 48.0L);
    EXPECT_EQ(m.GoalX, m.X);
    EXPECT_EQ(m.GoalY, m.Y);
    EXPECT_EQ(m.BurnTimer, 0);
  }
}

TEST(SpawnMonster, ARejectedAttemptRedrawsAllThree) {
  auto w = test::OpenWorld();
  w->PlayerX = 2.5L;
  w->PlayerY = 2.5L;
  test::SetWall(*w, 40, 40);
  // First attempt: inside the wall at (40.5, 40.5), a kind 1 draw.
  test::ForceReals(w->Rng, 40.5L / 64.0L, 40.5L / 64.0L, 0.0L);
  Random copy = w->Rng;
  for (int i = 0; i < 3; ++i) RandomReal(copy);
  const Real x = 64.0L * RandomReal(copy);
  const Real y = 64.0L * RandomReal(copy);
  const Real kind = RandomReal(copy);
  ASSERT_FALSE(IsBlocked(*w, x, y));  // the second attempt is kept
  SpawnMonster(*w, 1);
  EXPECT_EQ(w->Monsters[1].X, x);
  EXPECT_EQ(w->Monsters[1].Y, y);
  EXPECT_EQ(w->Monsters[1].Kind, kind <= 0.8L ? 1 : 2);
  EXPECT_EQ(RandomReal(w->Rng), RandomReal(copy));  // exactly six draws taken
}

TEST(SpawnMonsters, ShippedMazeAllSixtyFreeAndFar) {
  auto w = test::OpenWorld(1234);
  LoadMap(*w, DataDir(DROSKELM_DATA_DIR));
  SpawnMonsters(*w);
  std::int32_t kinds[3] = {0, 0, 0};
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) {
    const Monster& m = w->Monsters[i];
    ASSERT_TRUE(m.Kind == 1 || m.Kind == 2);
    ++kinds[m.Kind];
    EXPECT_EQ(m.Health, m.Kind == 1 ? 80 : 160);
    EXPECT_FALSE(IsBlocked(*w, m.X, m.Y));
    const Real dx = w->PlayerX - m.X, dy = w->PlayerY - m.Y;
    EXPECT_GT(std::sqrt(dx * dx + dy * dy), 10.0L);
    EXPECT_GE(m.X, 0.0L);
    EXPECT_LT(m.X, 64.0L);
  }
  EXPECT_GT(kinds[1], kinds[2]);  // about four in five are of kind 1
}

TEST(SpawnMonster, GivesUpWithAMessageWhenNoPlaceExists) {
  auto w = test::OpenWorld();
  test::FillWalls(*w);
  try {
    SpawnMonster(*w, 3);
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
  w->PlayerX = 2.5L;
  w->PlayerY = 2.5L;
  Monster& m = w->Monsters[5];
  m = Monster{1, 40.5L, 40.5L, 40.5L, 40.5L, 20, 80};
  Monster& tough = w->Monsters[6];
  tough = Monster{2, 41.5L, 41.5L, 41.5L, 41.5L, 20, 160};
  for (int call = 1; call <= 20; ++call) {
    BurnMonsters(*w);
    EXPECT_EQ(m.Health, 80 - 4 * call);
    EXPECT_EQ(m.BurnTimer, 20 - call);
  }
  EXPECT_EQ(m.Health, 0);
  EXPECT_EQ(m.X, 40.5L);  // dead for the rest of the frame, still where it died
  EXPECT_EQ(tough.Health, 80);
  EXPECT_EQ(tough.BurnTimer, 0);
  BurnMonsters(*w);
  EXPECT_GT(m.Health, 0);
  EXPECT_NE(m.X, 40.5L);
  EXPECT_EQ(m.BurnTimer, 0);
  EXPECT_EQ(tough.Health, 80);  // no longer burning: no loss
}

TEST(BurnMonsters, HealthStopsAtZeroAndDeadSlotsRespawnWhateverTheirTimer) {
  auto w = test::OpenWorld();
  w->PlayerX = 2.5L;
  w->PlayerY = 2.5L;
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) w->Monsters[i] = Monster{1, 30.5L, 30.5L, 30.5L, 30.5L, 0, 50};
  w->Monsters[1] = Monster{1, 30.5L, 30.5L, 30.5L, 30.5L, 5, 3};    // 3 - 4 clamps at 0
  w->Monsters[60] = Monster{2, 30.5L, 30.5L, 30.5L, 30.5L, 12, 0};  // dead, timer left over
  BurnMonsters(*w);
  EXPECT_EQ(w->Monsters[1].Health, 0);
  EXPECT_EQ(w->Monsters[1].BurnTimer, 4);
  EXPECT_GT(w->Monsters[60].Health, 0);
  EXPECT_EQ(w->Monsters[60].BurnTimer, 0);
  EXPECT_EQ(w->Monsters[30].Health, 50);  // not burning: untouched
}

TEST(BurnMonsters, ABurnSetAgainRestartsWithoutStacking) {
  auto w = test::OpenWorld();
  Monster& m = w->Monsters[2];
  m = Monster{2, 30.5L, 30.5L, 30.5L, 30.5L, 20, 160};
  for (int i = 0; i < 10; ++i) BurnMonsters(*w);
  m.BurnTimer = 20;  // a second blast
  for (int i = 0; i < 25; ++i) BurnMonsters(*w);
  EXPECT_EQ(m.Health, 160 - 4 * 30);
  EXPECT_EQ(m.BurnTimer, 0);
}

// --- Attacks --------------------------------------------------------------------

struct AttackWorld {
  std::unique_ptr<World> w = test::OpenWorld();
  test::ClockPlatform clock;
  AttackWorld() {
    w->PlayerX = 0.0L;
    w->PlayerY = 20.0L;
    for (std::int32_t i = 1; i <= kMonsterCount; ++i) w->Monsters[i] = Monster{1, 50.5L, 50.5L, 50.5L, 50.5L, 0, 80};
  }
  void Put(std::int32_t i, std::int32_t kind, Real x, std::int32_t burn = 0) {
    w->Monsters[i] = Monster{kind, x, w->PlayerY, x, w->PlayerY, burn, kind == 1 ? 80 : 160};
  }
};

TEST(MonsterAttacks, ReachIsStrictlyBelowPointFiftyFive) {
  struct Case {
    Real x;
    std::int32_t health;
  } cases[] = {{0.55L, 100}, {Below(0.55L), 98}, {0.0L, 98}, {-Below(0.55L), 98}, {-0.55L, 100}};
  for (const auto& c : cases) {
    AttackWorld a;
    a.clock.Tick = 3;  // 3 mod 3 = slot 3 mod 3
    a.Put(3, 1, c.x);
    MonsterAttacks(*a.w, a.clock);
    EXPECT_EQ(a.w->Health, c.health) << static_cast<double>(c.x);
  }
}

TEST(MonsterAttacks, StaggerByIndexAtTickSeven) {
  // All sixty in reach: kind 1 in slots 1 and 2, kind 2 in slot 3, the rest
  // burning so that only these three count.
  AttackWorld a;
  for (std::int32_t i = 4; i <= kMonsterCount; ++i) a.Put(i, 2, 0.0L, 5);
  a.Put(1, 1, 0.0L);
  a.Put(2, 1, 0.0L);
  a.Put(3, 2, 0.0L);
  a.clock.Tick = 7;
  MonsterAttacks(*a.w, a.clock);
  EXPECT_EQ(a.w->Health, 100 - 2 - 10);  // slot 1 (1 mod 3 = 7 mod 3) and slot 3 (3 mod 4 = 7 mod 4)

  struct Case {
    std::int32_t slot, kind, tick;
    bool hurts;
  } cases[] = {{1, 1, 7, true},   {2, 1, 7, false}, {3, 2, 7, true},  {3, 1, 7, false},
               {4, 2, 8, true},   {4, 2, 7, false}, {60, 1, 0, true}, {60, 2, 0, true},
               {59, 2, 3, true},  {59, 1, 2, true}, {59, 1, 3, false}};
  for (const auto& c : cases) {
    AttackWorld b;
    b.Put(c.slot, c.kind, 0.0L);
    b.clock.Tick = c.tick;
    MonsterAttacks(*b.w, b.clock);
    EXPECT_EQ(b.w->Health, c.hurts ? 100 - (c.kind == 1 ? 2 : 10) : 100)
        << "slot " << c.slot << " kind " << c.kind << " tick " << c.tick;
  }
}

TEST(MonsterAttacks, BurningAndDeadMonstersNeverHurt) {
  for (std::int32_t kind = 1; kind <= 2; ++kind) {
    for (std::int32_t slot = 1; slot <= 12; ++slot) {
      for (std::int32_t tick = 0; tick < 12; ++tick) {
        AttackWorld a;
        a.Put(slot, kind, 0.0L, 1);
        a.Put(slot % 60 + 1, kind, 0.1L);
        a.w->Monsters[slot % 60 + 1].Health = 0;
        a.clock.Tick = tick;
        MonsterAttacks(*a.w, a.clock);
        EXPECT_EQ(a.w->Health, 100);
        EXPECT_FALSE(a.w->FlashShown);
      }
    }
  }
  // Once the burn is over it hurts again.
  AttackWorld a;
  a.Put(4, 2, 0.0L, 1);
  a.clock.Tick = 4;
  MonsterAttacks(*a.w, a.clock);
  EXPECT_EQ(a.w->Health, 100);
  BurnMonsters(*a.w);
  MonsterAttacks(*a.w, a.clock);
  EXPECT_EQ(a.w->Health, 90);
}

TEST(MonsterAttacks, DamageAddsUpAndStopsAtZero) {
  AttackWorld a;
  a.w->Health = 6;
  a.Put(4, 2, 0.0L);
  a.clock.Tick = 0;
  MonsterAttacks(*a.w, a.clock);
  EXPECT_EQ(a.w->Health, 0);

  AttackWorld b;
  b.Put(4, 2, 0.0L);
  b.Put(8, 2, 0.1L);
  b.Put(12, 1, 0.2L);
  b.Put(24, 1, -0.2L);
  b.clock.Tick = 12;  // 0 mod 3 and 0 mod 4
  MonsterAttacks(*b.w, b.clock);
  EXPECT_EQ(b.w->Health, 100 - 10 - 10 - 2 - 2);
}

TEST(MonsterAttacks, FlashOnlyOnCallsThatLeaveThePhaseAtZero) {
  AttackWorld a;
  a.Put(3, 2, 0.0L);
  a.clock.Tick = 3;
  for (int call = 1; call <= 6; ++call) {
    a.w->BackBuffer.fill(7);
    a.w->Health = 100;
    MonsterAttacks(*a.w, a.clock);
    const bool even = call % 2 == 0;
    EXPECT_EQ(a.w->HurtPhase, even ? 0 : 1) << call;
    EXPECT_EQ(a.w->FlashShown, even) << call;
    EXPECT_EQ(a.w->Health, 90) << call;  // the damage is dealt on every call
    // The rule only sets the flash; DrawHurtFlash paints it.
    const bool untouched = std::all_of(a.w->BackBuffer.begin(), a.w->BackBuffer.end(), [](auto v) { return v == 7; });
    EXPECT_TRUE(untouched) << call;
  }
  // No hurt on an even call: no flash, but the phase still turns.
  a.clock.Tick = 4;
  a.w->BackBuffer.fill(7);
  MonsterAttacks(*a.w, a.clock);
  MonsterAttacks(*a.w, a.clock);
  EXPECT_EQ(a.w->HurtPhase, 0);
  EXPECT_FALSE(a.w->FlashShown);
  EXPECT_EQ(a.w->BackBuffer[31999], 7);
}

}  // namespace
}  // namespace dk
