/*
 * Checks how the world's monsters, items, bottles and fireballs become the flat list of sprites to
 * draw. Each test fills the object tables of a fresh world, runs BuildSpriteList or AddSprite, and
 * reads back SpriteCount and Sprites. The tables and the list count from 1, so the first sprite is
 * Sprites[1]. The player's position must be set before the call, because each entry's squared
 * distance is worked out as it is added.
 */
#include "view/sprite_list.h"

#include <gtest/gtest.h>

#include "view_fixture.h"

namespace dk {
namespace {

TEST(SpriteList, NothingToListGivesAnEmptyList) {
  auto w = test::NewWorld();
  // Items of kind 2 are not listed, so this empties the item table as far as the list is
  // concerned.
  for (std::int32_t i = 1; i <= kItemCount; ++i) w->Items[i].Kind = 2;
  // A stale count shows that a build starts the list afresh instead of appending to it.
  w->SpriteCount = 17;
  BuildSpriteList(*w, *w);
  EXPECT_EQ(w->SpriteCount, 0);
}

TEST(SpriteList, MonsterTextureFollowsKindAndBurning) {
  struct Case {
    std::int32_t kind, health, burn;
    std::int32_t texture;  // 0: not listed
  };
  // Burning overrides the kind's own texture, and health of zero or less drops the monster
  // whatever its burn count.
  const Case cases[] = {
      {1, 10, 0, 12}, {2, 10, 0, 14}, {1, 10, 5, 17}, {2, 10, 1, 17},
      {2, 0, 5, 0},  // dead, though still burning
      {1, -3, 0, 0},
  };
  for (const Case& c : cases) {
    auto w = test::NewWorld();
    for (std::int32_t i = 1; i <= kItemCount; ++i) w->Items[i].Kind = 2;
    w->Monsters[7] = Monster{c.kind, 3.0_r, 4.0_r, {}, {}, c.burn, c.health};
    BuildSpriteList(*w, *w);
    if (c.texture == 0) {
      EXPECT_EQ(w->SpriteCount, 0);
      continue;
    }
    // The monster in slot 7 lands in entry 1: the list is packed and keeps no table indices.
    ASSERT_EQ(w->SpriteCount, 1);
    const Sprite& s = w->Sprites[1];
    EXPECT_EQ(s.TextureId, c.texture);
    EXPECT_EQ(s.Size, 96.0_r);
    EXPECT_EQ(s.Lift, -30.0_r);
    EXPECT_EQ(s.X, 3.0_r);
    EXPECT_EQ(s.Y, 4.0_r);
  }
}

TEST(SpriteList, FullTablesGive260EntriesInTableOrder) {
  auto w = test::NewWorld();
  w->PlayerX = 1.5_r;
  w->PlayerY = 2.25_r;
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) {
    // Odd slots get kind 2, even slots kind 1, and every third slot burns: slot 1 expects texture
    // 14, slot 2 texture 12, slot 3 texture 17.
    w->Monsters[i] = Monster{1 + i % 2, Real(i), 1.0_r, {}, {}, i % 3 == 0 ? 4 : 0, 20};
  }
  for (std::int32_t i = 1; i <= kItemCount; ++i) w->Items[i] = Item{i % 2, static_cast<Real>(100 + i), 2.0_r};
  for (std::int32_t i = 1; i <= kBottleCount; ++i) w->Bottles[i] = Bottle{static_cast<Real>(200 + i), 3.0_r, true};
  for (std::int32_t i = 1; i <= kFireballCount; ++i) {
    w->Fireballs[i] = Fireball{static_cast<Real>(300 + i), 4.0_r, 0.1_r, 0.0_r, true};
  }
  BuildSpriteList(*w, *w);
  ASSERT_EQ(w->SpriteCount, 260);
  for (std::int32_t i = 1; i <= 60; ++i) {
    const Sprite& s = w->Sprites[i];
    EXPECT_EQ(s.X, static_cast<Real>(i));
    EXPECT_EQ(s.TextureId, i % 3 == 0 ? 17 : (1 + i % 2 == 1 ? 12 : 14)) << i;
    EXPECT_EQ(s.Size, 96.0_r);
  }
  // Each table starts where the previous one ended: items after 60 monsters, bottles after 92
  // entries, fireballs after 132, which makes 260 with the 128 fireballs.
  for (std::int32_t i = 1; i <= 32; ++i) {
    const Sprite& s = w->Sprites[60 + i];
    EXPECT_EQ(s.X, static_cast<Real>(100 + i));
    EXPECT_EQ(s.TextureId, i % 2 == 0 ? 10 : 11) << i;
    EXPECT_EQ(s.Size, 48.0_r);
    EXPECT_EQ(s.Lift, -50.0_r);
  }
  for (std::int32_t i = 1; i <= 40; ++i) {
    const Sprite& s = w->Sprites[92 + i];
    EXPECT_EQ(s.X, static_cast<Real>(200 + i));
    EXPECT_EQ(s.TextureId, 16);
    EXPECT_EQ(s.Lift, -50.0_r);
  }
  for (std::int32_t i = 1; i <= 128; ++i) {
    const Sprite& s = w->Sprites[132 + i];
    EXPECT_EQ(s.X, static_cast<Real>(300 + i));
    EXPECT_EQ(s.TextureId, 13);
    EXPECT_EQ(s.Size, 48.0_r);
    EXPECT_EQ(s.Lift, -30.0_r);
  }
  const Sprite& last = w->Sprites[260];
  // The last entry is fireball 128, at X = 300 + 128 = 428 and Y = 4.
  EXPECT_EQ(last.DistSq, (1.5_r - 428.0_r) * (1.5_r - 428.0_r) + (2.25_r - 4.0_r) * (2.25_r - 4.0_r));
}

TEST(SpriteList, InactiveAndKindTwoObjectsAreLeftOut) {
  auto w = test::NewWorld();
  for (std::int32_t i = 1; i <= kItemCount; ++i) w->Items[i].Kind = 2;
  w->Items[5] = Item{0, 1.0_r, 1.0_r};
  w->Bottles[3] = Bottle{2.0_r, 2.0_r, false};
  w->Bottles[4] = Bottle{2.0_r, 3.0_r, true};
  w->Fireballs[9] = Fireball{1.0_r, 1.0_r, 0.0_r, 0.0_r, false};
  w->Fireballs[10] = Fireball{5.0_r, 5.0_r, 0.0_r, 0.0_r, true};
  BuildSpriteList(*w, *w);
  ASSERT_EQ(w->SpriteCount, 3);
  EXPECT_EQ(w->Sprites[1].TextureId, 10);
  EXPECT_EQ(w->Sprites[2].TextureId, 16);
  // Both bottles have X = 2, so Y tells that the active one was listed.
  EXPECT_EQ(w->Sprites[2].Y, 3.0_r);
  EXPECT_EQ(w->Sprites[3].TextureId, 13);
}

TEST(SpriteList, AddSpriteAppendsWithTheSquaredDistance) {
  auto w = test::NewWorld();
  w->PlayerX = 10.0_r;
  w->PlayerY = 20.0_r;
  AddSprite(*w, *w, 16, 10.0_r, 20.0_r, 48.0_r, -50.0_r);
  AddSprite(*w, *w, 13, 13.0_r, 16.0_r, 48.0_r, -30.0_r);
  ASSERT_EQ(w->SpriteCount, 2);
  EXPECT_EQ(w->Sprites[1].DistSq, 0.0_r);
  // Offsets of 3 and 4 give 9 + 16 = 25; no root is taken.
  EXPECT_EQ(w->Sprites[2].DistSq, 25.0_r);
  EXPECT_EQ(w->Sprites[2].TextureId, 13);
}

TEST(SpriteList, AddSpriteStopsAtTheCapacity) {
  auto w = test::NewWorld();
  // The five calls beyond the capacity must leave the count unchanged.
  for (std::int32_t i = 0; i < kSpriteCapacity + 5; ++i) AddSprite(*w, *w, 10, 1.0_r, 1.0_r, 48.0_r, -50.0_r);
  EXPECT_EQ(w->SpriteCount, kSpriteCapacity);
}

}  // namespace
}  // namespace dk
