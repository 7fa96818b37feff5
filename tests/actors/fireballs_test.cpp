/*
 * Tests the casting, flight, impact and clearing of fireballs on an open map. Each test builds its
 * own FireWorld, sets up monsters, walls and fireballs by hand, makes the calls under test and
 * reads the result back from the World's tables. The radius tests put monsters exactly on a limit
 * and one representable step below it, which tells a strict comparison from an inclusive one. One
 * call to UpdateFireballs stands for one frame.
 */
#include "actors/fireballs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "actors/monsters.h"
#include "actors_support.h"

namespace dk {
namespace {

using test::Below;

struct FireWorld {
  std::unique_ptr<World> w = test::OpenWorld();
  test::FakeTimer timer;
  FireWorld() {
    w->PlayerX = 10.5_r;
    w->PlayerY = 10.5_r;
    w->PlayerAngle = kPi;
    // With -1 here the first cast is allowed from tick 34 on, which is why the tests below set the
    // timer to at least that before they cast.
    w->LastCastTick = -1;
    for (auto& m : w->Monsters) m = Monster{};  // all dead: out of the way
  }
  // Overwrites row i with a monster whose goal is its own position. The reference points into the
  // World, so it shows what later updates do to the row.
  Monster& Put(std::int32_t i, Real x, Real y, std::int32_t health = 80) {
    w->Monsters[i] = Monster{1, x, y, x, y, 0, health};
    return w->Monsters[i];
  }
  static constexpr Real kStepX = 0.2_r;  // a named constant: clang 14 takes no _r in a default argument
  // Writes the row directly, past CastFireball, so it costs no charge and starts no cooldown.
  Fireball& Shoot(std::int32_t i, Real x, Real y, Real dx = kStepX, Real dy = Real{}) {
    w->Fireballs[i] = Fireball{x, y, dx, dy, true};
    return w->Fireballs[i];
  }
  std::int32_t ActiveCount() const {
    std::int32_t n = 0;
    for (const auto& f : w->Fireballs) n += f.Active ? 1 : 0;
    return n;
  }
};

// A cast needs now - last >= 35: from -1, tick 33 is 34 ticks on and refused, tick 34 is 35 on and
// allowed. The last two rows check the same boundary at ticks close to the top of the 32-bit
// range.
TEST(CastFireball, CooldownOfThirtyFiveTicks) {
  struct Case {
    std::int32_t last, now;
    bool casts;
  } cases[] = {{-1, 0, false},   {-1, 33, false},  {-1, 34, true},   {100, 134, false},
               {100, 135, true}, {100, 1000, true}, {100, 100, false}, {0x7FFFFF00, 0x7FFFFF22, false},
               {0x7FFFFF00, 0x7FFFFF23, true}};
  for (const auto& c : cases) {
    FireWorld f;
    f.w->LastCastTick = c.last;
    f.timer.Tick = c.now;
    CastFireball(*f.w, f.timer);
    EXPECT_EQ(f.ActiveCount(), c.casts ? 1 : 0) << c.last << " -> " << c.now;
    EXPECT_EQ(f.w->Ammo, c.casts ? 4 : 5);
    EXPECT_EQ(f.w->LastCastTick, c.casts ? c.now : c.last);
  }
}

// Tick 500 is far past the cooldown, so in each block only the condition set up there can refuse
// the cast.
TEST(CastFireball, RefusalsChangeNothing) {
  {
    FireWorld f;  // no charges
    f.w->Ammo = 0;
    f.timer.Tick = 500;
    CastFireball(*f.w, f.timer);
    EXPECT_EQ(f.ActiveCount(), 0);
    EXPECT_EQ(f.w->LastCastTick, -1);
    EXPECT_EQ(f.w->Ammo, 0);
  }
  {
    FireWorld f;  // game over
    f.w->GameOver = true;
    f.timer.Tick = 500;
    CastFireball(*f.w, f.timer);
    EXPECT_EQ(f.ActiveCount(), 0);
    EXPECT_EQ(f.w->Ammo, 5);
  }
  {
    FireWorld f;  // every slot in flight
    for (std::int32_t i = 1; i <= kFireballCount; ++i) f.Shoot(i, 30.5_r, 30.5_r);
    f.timer.Tick = 500;
    CastFireball(*f.w, f.timer);
    EXPECT_EQ(f.w->Ammo, 5);
    EXPECT_EQ(f.w->LastCastTick, -1);
  }
}

TEST(CastFireball, FillsTheLowestFreeSlotAtThePlayerAlongTheView) {
  FireWorld f;
  for (std::int32_t i = 1; i <= kFireballCount - 1; ++i) f.Shoot(i, 30.5_r, 30.5_r);
  f.w->PlayerAngle = 1.25_r;
  f.timer.Tick = 40;
  CastFireball(*f.w, f.timer);
  const Fireball& last = f.w->Fireballs[kFireballCount];
  ASSERT_TRUE(last.Active);
  EXPECT_EQ(last.X, 10.5_r);
  EXPECT_EQ(last.Y, 10.5_r);
  EXPECT_EQ(last.DX, Cos(1.25_r) * 0.2_r);
  EXPECT_EQ(last.DY, Sin(1.25_r) * 0.2_r);

  f.w->Fireballs[3].Active = false;
  f.w->Fireballs[9].Active = false;
  // 40 + 35, the earliest tick at which the second cast is allowed.
  f.timer.Tick = 75;
  CastFireball(*f.w, f.timer);
  EXPECT_TRUE(f.w->Fireballs[3].Active);
  EXPECT_FALSE(f.w->Fireballs[9].Active);
  EXPECT_EQ(f.w->Ammo, 3);
}

// The fireball sits at x = 0 so that its distance to the monster is exactly c.dx, with no
// rounding. Rows 128 and 60 are the last of their tables, so the loops must reach both ends. A
// miss moves on to 0.2, a hit stays at 0.
TEST(UpdateFireballs, HitRadiusIsStrictlyBelowAQuarter) {
  struct Case {
    Real dx;
    bool hit;
  } cases[] = {{0.25_r, false}, {Below(0.25_r), true}, {-0.25_r, false}, {-Below(0.25_r), true}, {0.0_r, true}};
  for (const auto& c : cases) {
    FireWorld f;
    Fireball& b = f.Shoot(128, 0.0_r, 20.5_r);
    f.Put(60, c.dx, 20.5_r);
    UpdateFireballs(*f.w);
    EXPECT_EQ(b.Active, !c.hit) << c.dx;
    EXPECT_EQ(b.X, c.hit ? 0.0_r : 0.2_r);
    EXPECT_EQ(f.w->Monsters[60].BurnTimer, c.hit ? 20 : 0);
  }
}

TEST(UpdateFireballs, BlastRadiusIsStrictlyBelowOnePointEight) {
  FireWorld f;
  Fireball& b = f.Shoot(1, 0.0_r, 20.5_r);
  f.Put(1, 0.0_r, 20.5_r);          // stops it
  f.Put(2, 1.8_r, 20.5_r);          // exactly 1.8: spared
  f.Put(3, Below(1.8_r), 20.5_r);   // just inside: burns
  f.Put(4, -1.8_r, 20.5_r);         // exactly 1.8 the other way: spared
  f.Put(5, 0.0_r, 20.5_r - 1.75_r);  // burns
  f.Put(6, 0.0_r, 20.5_r + 1.0_r, 0);  // dead: never set burning
  f.Put(7, 1.2_r, 20.5_r + 1.2_r);   // 1.697 away on the diagonal: burns
  // Both offsets are below 1.8 here, so a test made on each axis alone would burn this one; only
  // the true distance spares it.
  f.Put(8, 1.3_r, 20.5_r + 1.3_r);   // 1.838 away: spared
  f.w->Monsters[3].BurnTimer = 5;  // a burning one starts over
  UpdateFireballs(*f.w);
  EXPECT_FALSE(b.Active);
  // Entry 0 is a filler, because monsters are numbered from 1.
  const std::int32_t expected[] = {0, 20, 0, 20, 0, 20, 0, 20, 0};
  for (std::int32_t i = 1; i <= 8; ++i) EXPECT_EQ(f.w->Monsters[i].BurnTimer, expected[i]) << "monster " << i;
}

TEST(UpdateFireballs, DeadMonstersNeitherStopNorBurn) {
  FireWorld f;
  Fireball& b = f.Shoot(5, 30.5_r, 30.5_r);
  f.Put(9, 30.5_r, 30.5_r, 0);
  // A value other than 0 and 20 shows that the update neither restarts nor counts down a dead
  // monster's timer.
  f.w->Monsters[9].BurnTimer = 3;
  UpdateFireballs(*f.w);
  EXPECT_TRUE(b.Active);
  EXPECT_EQ(b.X, 30.7_r);
  EXPECT_EQ(f.w->Monsters[9].BurnTimer, 3);
}

TEST(UpdateFireballs, TestedWhereItIsThenMoved) {
  FireWorld f;
  test::SetWall(*f.w, 12, 10);
  Fireball& b = f.Shoot(1, 10.5_r, 10.5_r, 0.2_r, 0.0_r);
  int frames = 0;
  while (b.Active) {
    UpdateFireballs(*f.w);
    // Ends the test if the fireball never stops, where the loop would otherwise run for ever.
    ASSERT_LT(++frames, 20);
  }
  // 10.5, 10.7, 10.9, 11.1, ..., the first blocked point lies past 11.8.
  EXPECT_GT(b.X, 11.8_r);
  // The wall's cell starts at x = 12, so the fireball stops in front of it: 11.7 is still free and
  // 11.9 is blocked.
  EXPECT_LT(b.X, 12.0_r);
  EXPECT_EQ(frames, 8);  // seven moves, then the hit
}

// Neither monster is within 0.25 of the fireball, so the wall alone sets off the blast, which then
// goes by distance and is not shielded by the wall.
TEST(UpdateFireballs, AWallHitBurnsMonstersBehindTheWall) {
  FireWorld f;
  test::SetWall(*f.w, 12, 10);
  f.Shoot(1, 11.9_r, 10.5_r);  // in the wall's margin
  Monster& behind = f.Put(10, 13.5_r, 10.5_r);  // 1.6 away, across the wall
  Monster& far = f.Put(11, 13.8_r, 10.5_r);     // 1.9 away
  UpdateFireballs(*f.w);
  EXPECT_EQ(behind.BurnTimer, 20);
  EXPECT_EQ(far.BurnTimer, 0);
}

// The monster is 0.05 from both fireballs. The one already set burning must still stop the second,
// and its timer is set to 20 again, not raised to 40.
TEST(UpdateFireballs, TwoBlastsInOneFrameDoNotStack) {
  FireWorld f;
  f.Shoot(1, 20.5_r, 20.5_r);
  f.Shoot(2, 20.6_r, 20.5_r);
  Monster& m = f.Put(1, 20.55_r, 20.5_r);
  UpdateFireballs(*f.w);
  EXPECT_EQ(f.ActiveCount(), 0);
  EXPECT_EQ(m.BurnTimer, 20);
}

// Shows that the hit test comes before the move. The player faces kPi, away from the close monster
// at 10.7; a fireball moved first would be at 10.3, 0.4 away, and would miss.
TEST(UpdateFireballs, AMonsterAtThePlayerIsHitAtTheCastingSpotNextFrame) {
  FireWorld f;
  Monster& close = f.Put(1, 10.5_r + 0.2_r, 10.5_r);  // within 0.25 of the player
  Monster& side = f.Put(2, 10.5_r, 12.0_r);          // within 1.8
  f.timer.Tick = 34;
  CastFireball(*f.w, f.timer);
  UpdateFireballs(*f.w);
  EXPECT_EQ(f.ActiveCount(), 0);
  EXPECT_EQ(close.BurnTimer, 20);
  EXPECT_EQ(side.BurnTimer, 20);
}

TEST(UpdateFireballs, ABurningMonsterStillStopsIt) {
  FireWorld f;
  Fireball& b = f.Shoot(1, 20.5_r, 20.5_r);
  Monster& m = f.Put(1, 20.5_r, 20.6_r);
  m.BurnTimer = 2;
  UpdateFireballs(*f.w);
  EXPECT_FALSE(b.Active);
  EXPECT_EQ(m.BurnTimer, 20);
}

TEST(ClearFireballs, FreesEverySlot) {
  FireWorld f;
  for (std::int32_t i = 1; i <= kFireballCount; ++i) f.Shoot(i, 1.5_r, 1.5_r);
  ClearFireballs(*f.w);
  EXPECT_EQ(f.ActiveCount(), 0);
}

}  // namespace
}  // namespace dk
