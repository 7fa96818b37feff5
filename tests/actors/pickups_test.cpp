/*
 * Checks how bottles and items are collected and placed, building a new World for each case so
 * that nothing carries over. The collecting tests park everything out of reach, move a few pieces
 * near the player, then read back the counters and the slots. The placing tests run on the world's
 * random generator, and where an exact position matters they force its next outputs first. The
 * last test covers maps with no acceptable place, where placement has to end in a
 * std::runtime_error that names the slot.
 */
#include "actors/pickups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "actors_support.h"
#include "world/map.h"

namespace dk {
namespace {

using test::Above;
using test::Below;

Real DistanceFromPlayer(const World& w, Real x, Real y) {
  const Real dx = x - w.PlayerX, dy = y - w.PlayerY;
  return Sqrt(dx * dx + dy * dy);
}

// The player at X = 0 so that offsets along X are exact distances; every item
// and bottle parked far away unless a test puts it near.
std::unique_ptr<World> PickupWorld() {
  auto w = test::OpenWorld(21);
  w->PlayerX = 0.0_r;
  w->PlayerY = 30.0_r;
  for (auto& it : w->Items) it = Item{0, 50.5_r, 50.5_r};
  for (auto& b : w->Bottles) b = Bottle{50.5_r, 50.5_r, true};
  w->BottlesLeft = 30;
  return w;
}

// The bottles lie in the player's row, so the distance is just the size of dx: 0.55 on either side
// is the edge itself and is left lying.
TEST(CollectBottles, RadiusIsStrictlyBelowPointFiftyFive) {
  struct Case {
    Real dx;
    bool collected;
  } cases[] = {{0.5_r, true}, {0.6_r, false}, {0.55_r, false}, {Below(0.55_r), true}, {-0.55_r, false}, {0.0_r, true}};
  for (const auto& c : cases) {
    auto w = PickupWorld();
    w->Bottles[40] = Bottle{c.dx, 30.0_r, true};
    CollectBottles(*w);
    EXPECT_EQ(w->Bottles[40].Active, !c.collected) << c.dx;
    EXPECT_EQ(w->BottlesLeft, c.collected ? 29 : 30);
  }
}

TEST(CollectBottles, TheCountNeverFallsBelowZero) {
  auto w = PickupWorld();
  // Two active bottles are in reach with a count of 1: the first brings it to 0, and the second is
  // still taken while the count stays at 0.
  w->BottlesLeft = 1;
  w->Bottles[1] = Bottle{0.1_r, 30.0_r, true};
  w->Bottles[2] = Bottle{0.2_r, 30.0_r, true};
  w->Bottles[3] = Bottle{0.3_r, 30.0_r, false};  // already taken: ignored
  CollectBottles(*w);
  EXPECT_EQ(w->BottlesLeft, 0);
  EXPECT_FALSE(w->Bottles[1].Active);
  EXPECT_FALSE(w->Bottles[2].Active);
  w->Bottles[4] = Bottle{0.0_r, 30.1_r, true};  // one of the ten spare bottles
  CollectBottles(*w);
  EXPECT_EQ(w->BottlesLeft, 0);
  EXPECT_FALSE(w->Bottles[4].Active);
  EXPECT_EQ(w->Bottles[1].X, 0.1_r);  // a collected bottle stays where it was, unseen
}

// Kind 0 adds 10 health up to 100 (89 gives 99, 95 gives 100) and kind 1 adds 3 ammo up to 15 (11
// gives 14, 14 gives 15). An item whose value is already full stays, and kind 2 is not taken even
// at low health.
TEST(CollectItems, AmountsCapsAndItemsLeftLying) {
  struct Case {
    std::int32_t kind, health, ammo;
    std::int32_t health_after, ammo_after;
    bool taken;
  } cases[] = {
      {0, 95, 5, 100, 5, true},  {0, 90, 5, 100, 5, true},   {0, 89, 5, 99, 5, true},  {0, 100, 5, 100, 5, false},
      {0, 0, 5, 10, 5, true},    {1, 50, 14, 50, 15, true},  {1, 50, 12, 50, 15, true}, {1, 50, 11, 50, 14, true},
      {1, 50, 15, 50, 15, false}, {1, 100, 0, 100, 3, true}, {2, 10, 0, 10, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " health " << c.health << " ammo " << c.ammo);
    auto w = PickupWorld();
    w->Health = c.health;
    w->Ammo = c.ammo;
    w->Items[32] = Item{c.kind, 0.25_r, 30.0_r};
    CollectItems(*w);
    EXPECT_EQ(w->Health, c.health_after);
    EXPECT_EQ(w->Ammo, c.ammo_after);
    // A taken item is not removed; its slot is filled again, so the same slot is read in both
    // outcomes.
    const Item& it = w->Items[32];
    if (c.taken) {
      EXPECT_NE(it.X, 0.25_r);  // placed anew, with a kind drawn anew
      EXPECT_TRUE(it.Kind == 0 || it.Kind == 1);
      EXPECT_FALSE(IsBlocked(*w, it.X, it.Y));
    } else {
      EXPECT_EQ(it.X, 0.25_r);
      EXPECT_EQ(it.Kind, c.kind);
    }
  }
}

TEST(CollectItems, AnAidItemLeftLyingIsTakenOnceHealthDrops) {
  auto w = PickupWorld();
  // The distance is the root of 0.09 + 0.04, about 0.36, so the item is in reach and only full
  // health keeps it lying.
  w->Items[7] = Item{0, -0.3_r, 30.2_r};
  CollectItems(*w);
  EXPECT_EQ(w->Items[7].X, -0.3_r);
  w->Health = 98;
  CollectItems(*w);
  EXPECT_EQ(w->Health, 100);
  EXPECT_NE(w->Items[7].X, -0.3_r);
}

TEST(CollectItems, RadiusIsStrictlyBelowPointFiftyFive) {
  for (const auto& [dx, taken] : {std::pair{0.55_r, false}, {Below(0.55_r), true}, {-0.55_r, false}}) {
    auto w = PickupWorld();
    // Far enough below 100 that the cap cannot hide the gain of 10.
    w->Health = 50;
    w->Items[1] = Item{0, dx, 30.0_r};
    CollectItems(*w);
    EXPECT_EQ(w->Health, taken ? 60 : 50) << dx;
  }
}

TEST(PlaceItem, KindIsDrawnOnceThenThePositionUntilFree) {
  struct Case {
    Real r;
    std::int32_t kind;
  } cases[] = {{0.85_r, 0}, {Above(0.85_r), 1}, {0.0_r, 0}, {Below(1.0_r), 1}};
  for (const auto& c : cases) {
    auto w = PickupWorld();
    test::SetWall(*w, 10, 10);
    // The kind, then a first position inside the wall, which is drawn again.
    test::ForceReals(w->Rng, c.r, 10.5_r / 64.0_r, 10.5_r / 64.0_r);
    Random copy = w->Rng;
    // Skips the kind and the rejected position. If the kind were drawn again on each attempt, the
    // next two numbers would no longer match the item's place.
    for (int i = 0; i < 3; ++i) RandomReal(copy);
    const Real x = 64.0_r * RandomReal(copy);
    const Real y = 64.0_r * RandomReal(copy);
    ASSERT_FALSE(IsBlocked(*w, x, y));
    PlaceItem(*w, 5);
    EXPECT_EQ(w->Items[5].Kind, c.kind) << c.r;
    EXPECT_EQ(w->Items[5].X, x);
    EXPECT_EQ(w->Items[5].Y, y);
  }
}

TEST(SpawnItems, AllThirtyTwoFreeAndOfARealKindAnywhere) {
  auto w = test::OpenWorld(8);
  LoadMap(*w, DataDir(DROSKELM_DATA_DIR));
  SpawnItems(*w);
  for (const auto& it : w->Items) {
    EXPECT_TRUE(it.Kind == 0 || it.Kind == 1);
    EXPECT_FALSE(IsBlocked(*w, it.X, it.Y));
  }
}

TEST(SpawnBottles, FortyFreeFarFromTheStartAndThirtyToFind) {
  for (std::uint64_t seed : {1ULL, 2ULL, 3ULL}) {
    auto w = test::OpenWorld(seed);
    LoadMap(*w, DataDir(DROSKELM_DATA_DIR));
    // Cleared so that the 30 below can only come from SpawnBottles.
    w->BottlesLeft = 0;
    SpawnBottles(*w);
    EXPECT_EQ(w->BottlesLeft, 30);
    for (const auto& b : w->Bottles) {
      EXPECT_TRUE(b.Active);
      EXPECT_FALSE(IsBlocked(*w, b.X, b.Y));
      EXPECT_GT(DistanceFromPlayer(*w, b.X, b.Y), 10.0_r);
    }
  }
}

// Player and bottle share Y 20.5, so X 30.5 and 10.5 are exactly 10 away and must be drawn again,
// while a tiny step outward is kept.
TEST(SpawnBottles, ExactlyTenFromTheStartIsTooNear) {
  struct Case {
    Real x;
    bool kept;
  } cases[] = {{30.5_r, false}, {30.5_r + Scale(1_r, -58), true}, {10.5_r, false}, {10.5_r - Scale(1_r, -58), true}};
  for (const auto& c : cases) {
    auto w = test::OpenWorld(4);
    w->PlayerX = 20.5_r;
    w->PlayerY = 20.5_r;
    // Bottle 1's first position: (c.x, 20.5).
    test::ForceOutputs(w->Rng, test::OutputForCoord(c.x), test::OutputForCoord(20.5_r), 12345);
    SpawnBottles(*w);
    EXPECT_EQ(w->Bottles[1].X == c.x && w->Bottles[1].Y == 20.5_r, c.kept) << c.x;
    EXPECT_GT(DistanceFromPlayer(*w, w->Bottles[1].X, w->Bottles[1].Y), 10.0_r);
  }
}

TEST(Placement, GivesUpWithAMessageWhenNoPlaceExists) {
  {
    auto w = PickupWorld();
    test::FillWalls(*w);
    try {
      PlaceItem(*w, 12);
      // Reached only if nothing was thrown; FAIL also leaves the test, so the second block would
      // not run.
      FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("item 12: no free place"), std::string::npos) << e.what();
    }
  }
  {
    // Free floor only near the player.
    auto w = PickupWorld();
    test::FillWalls(*w);
    w->PlayerX = 5.5_r;
    w->PlayerY = 5.5_r;
    // Opens X and Y from 3 up to 9, whose farthest corner is about 4.95 from the player, so every
    // free spot is too near.
    for (int x = 3; x <= 8; ++x)
      for (int y = 3; y <= 8; ++y) w->MapGrid[CellIndex(x, y)] = 0;
    try {
      SpawnBottles(*w);
      FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("bottle 1: no free place farther than 10"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace dk
