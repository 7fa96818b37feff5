/*
 * Checks how sprites are sorted, projected and drawn into the back buffer. Most drawing tests
 * follow one path: build a world with its backdrop drawn, project the sprite to learn its columns,
 * rows and shade, copy the back buffer, draw, then compare pixels with the copy. The copy must be
 * taken after the backdrop and before the sprite, or the comparison says nothing. The sprite list
 * counts from 1 to SpriteCount, and a sprite's column is drawn only where its depth is less than
 * that column's ZBuffer value.
 */
#include "view/sprites.h"

#include <gtest/gtest.h>

#include <cmath>

#include "view/backdrop.h"
#include "view/render_view.h"
#include "view/sprite_list.h"
#include "view_fixture.h"
#include "support/real_approx.h"

namespace dk {
namespace {

using test::Pixel;

TEST(SortSprites, FarthestFirstAndEqualDistancesKeepTheirOrder) {
  auto w = test::NewWorld();
  const Real dist[] = {4_r, 9_r, 1_r, 9_r};
  for (std::int32_t i = 0; i < 4; ++i) {
    w->SpriteCount = i + 1;
    // The texture id doubles as a tag for the starting place: distances 4, 9, 1, 9 go in as 1, 2,
    // 3, 4 and must come out as 2, 4, 1, 3, the two nines still in their first order.
    w->Sprites[i + 1] = Sprite{i + 1, 0_r, 0_r, 48_r, -50_r, dist[i]};
  }
  SortSprites(*w);
  const std::int32_t order[] = {2, 4, 1, 3};
  const Real sorted[] = {9_r, 9_r, 4_r, 1_r};
  for (std::int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(w->Sprites[i + 1].TextureId, order[i]) << i;
    EXPECT_EQ(w->Sprites[i + 1].DistSq, sorted[i]) << i;
  }
}

TEST(SortSprites, LongListEndsSortedAndStable) {
  auto w = test::NewWorld();
  w->SpriteCount = 260;
  // 260 sprites share eleven distances, 0 to 10, so each distance occurs 23 or 24 times and an
  // unstable sort would show. Ids rise with the starting place, so equal distances must still have
  // rising ids afterwards.
  for (std::int32_t i = 1; i <= 260; ++i) w->Sprites[i] = Sprite{i, 0_r, 0_r, 48_r, -50_r, Real((i * 37) % 11)};
  SortSprites(*w);
  for (std::int32_t i = 2; i <= 260; ++i) {
    const Sprite& a = w->Sprites[i - 1];
    const Sprite& b = w->Sprites[i];
    ASSERT_GE(a.DistSq, b.DistSq) << i;
    if (a.DistSq == b.DistSq) {
      ASSERT_LT(a.TextureId, b.TextureId) << i;
    }
  }
}

TEST(ArcTan2, DirectionsInOneTurn) {
  struct Case {
    Real dx, dy, angle;
  };
  // A dx as small as 0.00005 counts as zero, and then the sign of dy decides: above zero gives a
  // quarter turn, otherwise three quarters, even for 0, 0. For other dx, half a turn is added when
  // dx is negative and a full turn when only dy is, which keeps the angle from going below 0.
  const Case cases[] = {
      {1_r, 0_r, 0_r},
      {0_r, 1_r, kHalfPi},
      {-1_r, 0_r, kPi},
      {0_r, -1_r, 3.0_r * kPi / 2.0_r},
      {0_r, 0_r, 3.0_r * kPi / 2.0_r},
      {0.00005_r, 0.00005_r, kHalfPi},  // both tiny: the first test decides
      {1_r, -1_r, ArcTan(-1.0_r) + kTwoPi},
      {-1_r, -1_r, ArcTan(1.0_r) + kPi},
      {-1_r, 1_r, ArcTan(-1.0_r) + kPi},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArcTan2(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
  }
  EXPECT_NEAR(AsDouble(ArcTan2(1_r, -1_r)), 7.0 * M_PI / 4.0, 1e-15);
}

// A world with the player at the origin looking along +X, a far depth in
// every column, and the backdrop drawn.
std::unique_ptr<World> OpenView() {
  auto w = test::NewWorld();
  test::GalleryTextures(*w);
  w->PlayerAngle = 0.0_r;
  w->ZBuffer.fill(1000.0_r);
  DrawBackdrop(*w);
  return w;
}

TEST(DrawSprite, MonsterStraightAheadAtOnePointEightUnits) {
  auto w = OpenView();
  // The expected figures hang together: 1.8 / 0.9 = 2.0 for the depth, 96 / 2.2 = 43.636 for the
  // width, and 100 + 30 / 2.2 = 113.64 for the centre row. Half the width either side of column
  // 160 gives 138.18 and 181.82. Last is the right edge plus one, cut to 182, and is itself drawn.
  const SpriteProjection p = ProjectSprite(*w, 1.8_r, 0.0_r, 96.0_r, -30.0_r);
  ASSERT_TRUE(p.Visible);
  EXPECT_EQ(p.Forward, 1.8_r);
  EXPECT_EQ(p.Bearing, 0.0_r);
  EXPECT_EQ(p.ScreenX, 160.0_r);
  EXPECT_NEAR(AsDouble(p.Depth), 2.0, 1e-15);
  EXPECT_NEAR(AsDouble(p.Width), 43.636, 0.001);
  EXPECT_NEAR(AsDouble(p.Left), 138.18, 0.01);
  EXPECT_NEAR(AsDouble(p.Right), 181.82, 0.01);
  EXPECT_EQ(p.First, 138);
  EXPECT_EQ(p.Last, 182);
  EXPECT_NEAR(AsDouble(p.Centre), 113.64, 0.01);
  EXPECT_EQ(Trunc(p.Centre - p.Width / 2.0_r), 91);
  EXPECT_EQ(Trunc(p.Centre + p.Width / 2.0_r), 135);
  EXPECT_NEAR(AsDouble(p.Shade), 0.5769, 0.0001);
  struct Case {
    std::int32_t column, tex_column;
  };
  // Column 181 falls at (181 - 138.18) * 64 / 43.636 = 62.8 and takes texel column 63. Column 182
  // lies past the right edge, at 64.3, and comes back round to texel column 0.
  const Case cases[] = {{138, 0}, {160, 32}, {181, 63}, {182, 0}};
  for (const Case& c : cases) EXPECT_EQ(SpriteTexColumn(p, c.column, 64), c.tex_column) << c.column;

  // Drawn with a texture that is opaque everywhere: exactly those columns
  // and rows change.
  test::SetTexture(*w, 14, 64, [](std::int32_t u, std::int32_t) { return static_cast<std::uint8_t>(32 + u / 2); });
  const auto before = w->BackBuffer;
  DrawSprite(*w, *w, *w, 14, 1.8_r, 0.0_r, 96.0_r, -30.0_r);
  for (std::int32_t c = 0; c < kScreenWidth; ++c) {
    for (std::int32_t r = 0; r < kScreenHeight; ++r) {
      const bool inside = c >= 138 && c <= 182 && r >= 91 && r <= 135;
      const auto i = static_cast<std::size_t>(r * kScreenWidth + c);
      if (inside) {
        ASSERT_NE(w->BackBuffer[i], before[i]) << c << "," << r;
        // The shade scales the step within the 32-colour ramp and leaves the ramp's base alone. At
        // column 160 the texel column is 32, so the step is 16, 16 * 0.5769 rounds to 9, and the
        // pixel is 41.
        ASSERT_EQ(w->BackBuffer[i], 32 + Round(static_cast<Real>(SpriteTexColumn(p, c, 64) / 2) * p.Shade))
            << c << "," << r;
      } else {
        ASSERT_EQ(w->BackBuffer[i], before[i]) << c << "," << r;
      }
    }
  }
}

TEST(DrawSprite, SpritesBesideOrBehindThePlayerAreNotDrawn) {
  // The last position is in front of the player, but 0.00005 ahead is too little to be projected.
  // The clipping test below shows that 0.0002 is enough.
  const Real positions[][2] = {{0.0_r, 2.0_r}, {0.0_r, -2.0_r}, {-3.0_r, 0.5_r}, {0.00005_r, 1.0_r}};
  for (const auto& pos : positions) {
    auto w = OpenView();
    EXPECT_FALSE(ProjectSprite(*w, pos[0], pos[1], 96.0_r, -30.0_r).Visible);
    const auto before = w->BackBuffer;
    DrawSprite(*w, *w, *w, 12, pos[0], pos[1], 96.0_r, -30.0_r);
    EXPECT_EQ(w->BackBuffer, before);
  }
}

TEST(DrawSprite, SideLimitIsLopsided) {
  // Kept as the game had it: the centre's column is tested by its absolute
  // value against 400, so a big sprite 60 degrees right is dropped though
  // its image would cover most of the screen, while one 70 degrees left
  // passes and is clipped to the columns that remain.
  struct Case {
    Real degrees;
    bool visible;
    Real screen_x;
  };
  // The sprites stand one unit away, and their centre column is 160 + 160 * tan(angle): 437.128 at
  // 60 degrees. Since the limit of 400 is measured from column 0 and not from the middle, the
  // centre may lie up to 240 columns to the right but 560 to the left, so the cut falls near 56.3
  // and -74.05 degrees.
  const Case cases[] = {{60.0_r, false, 437.128_r}, {-70.0_r, true, -279.59_r}, {56.0_r, true, 397.2_r}, {-74.0_r, true, -397.99_r}};
  for (const Case& c : cases) {
    auto w = OpenView();
    const Real a = c.degrees * kPi / 180.0_r;
    const Real x = Cos(a);
    const Real y = Sin(a);
    const SpriteProjection p = ProjectSprite(*w, x, y, 600.0_r, 0.0_r);
    EXPECT_EQ(p.Visible, c.visible) << c.degrees;
    EXPECT_NEAR(AsDouble(p.ScreenX), AsDouble(c.screen_x), 0.01) << c.degrees;
    const auto before = w->BackBuffer;
    DrawSprite(*w, *w, *w, 15, x, y, 600.0_r, 0.0_r);
    EXPECT_EQ(w->BackBuffer != before, c.visible) << c.degrees;
  }
  auto w = OpenView();
  const Real a = -70.0_r * kPi / 180.0_r;
  const SpriteProjection p = ProjectSprite(*w, Cos(a), Sin(a), 600.0_r, 0.0_r);
  // The left edge is far off the screen, so First is held at 0, while Last still follows the
  // image's own right edge.
  EXPECT_EQ(p.First, 0);
  EXPECT_EQ(p.Last, Trunc(p.Right + 1.0_r));
  EXPECT_LT(p.Last, 319);
}

TEST(DrawSprite, ColumnAsDeepAsTheWallIsHidden) {
  auto w = OpenView();
  const SpriteProjection p = ProjectSprite(*w, 1.8_r, 0.0_r, 96.0_r, -30.0_r);
  // These depths must be set after OpenView, which fills the whole ZBuffer with 1000.
  w->ZBuffer[150] = p.Depth;                             // as deep: hidden
  w->ZBuffer[151] = p.Depth - 0.0000001_r;                // nearer: hidden
  w->ZBuffer[152] = p.Depth + 0.0000001_r;                // farther: drawn
  const auto before = w->BackBuffer;
  DrawSprite(*w, *w, *w, 14, 1.8_r, 0.0_r, 96.0_r, -30.0_r);
  for (std::int32_t r = 0; r < kScreenHeight; ++r) {
    const auto at = [&](std::int32_t c) { return static_cast<std::size_t>(r * kScreenWidth + c); };
    ASSERT_EQ(w->BackBuffer[at(150)], before[at(150)]);
    ASSERT_EQ(w->BackBuffer[at(151)], before[at(151)]);
  }
  EXPECT_NE(Pixel(*w, 152, 113), before[static_cast<std::size_t>(113 * kScreenWidth + 152)]);
}

TEST(DrawSprite, UnknownTextureIdPaintsSolidGrey) {
  for (std::int32_t id : {0, 18, -1}) {
    auto w = OpenView();
    DrawSprite(*w, *w, *w, id, 1.8_r, 0.0_r, 96.0_r, -30.0_r);
    // The top and bottom rows are checked over their full width because a disc texture would be
    // transparent in the corners; solid grey has to fill the whole rectangle.
    for (std::int32_t c = 138; c <= 182; ++c) {
      EXPECT_EQ(Pixel(*w, c, 91), kSolidColour) << id << " column " << c;
      EXPECT_EQ(Pixel(*w, c, 135), kSolidColour) << id << " column " << c;
    }
    EXPECT_NE(Pixel(*w, 137, 100), kSolidColour);
    EXPECT_NE(Pixel(*w, 183, 100), kSolidColour);
  }
}

TEST(DrawSprite, NearerSpriteCoversAFartherOneAndTransparentTexelsShowThrough) {
  auto w = test::NewWorld();
  test::GalleryTextures(*w);  // slot 12 and 14: discs with transparent corners
  w->ZBuffer.fill(1000.0_r);
  DrawBackdrop(*w);
  const auto backdrop = w->BackBuffer;
  w->SpriteCount = 0;
  AddSprite(*w, *w, 12, 1.0_r, 0.0_r, 96.0_r, -30.0_r);  // near, listed first
  AddSprite(*w, *w, 14, 4.0_r, 0.0_r, 96.0_r, -30.0_r);  // far
  DrawSprites(*w, *w, *w);
  // Sorted far to near.
  EXPECT_EQ(w->Sprites[1].TextureId, 14);
  EXPECT_EQ(w->Sprites[2].TextureId, 12);
  // The centre of the screen shows the near disc; its corner shows the backdrop.
  const SpriteProjection near = ProjectSprite(*w, 1.0_r, 0.0_r, 96.0_r, -30.0_r);
  const std::int32_t centre_row = Trunc(near.Centre);
  // The top three bits of a colour tell its ramp, so 0 here means colours 0 to 31. The far disc in
  // slot 14 uses the ramp that starts at 64 and would fail this.
  EXPECT_EQ(Pixel(*w, 160, centre_row) & 224, 0);  // slot 12 is on the red ramp
  // One pixel in from the image's top left corner, where the disc's texels are 255 and leave the
  // picture as it was.
  const std::int32_t corner_row = Trunc(near.Centre - near.Width / 2.0_r) + 1;
  const std::int32_t corner_column = near.First + 1;
  EXPECT_EQ(Pixel(*w, corner_column, corner_row),
            backdrop[static_cast<std::size_t>(corner_row * kScreenWidth + corner_column)]);
}

TEST(DrawSprite, EmptyListDrawsNothing) {
  for (std::int32_t count : {0, -4}) {
    auto w = OpenView();
    // These entries would be visible if drawn, so a loop that ignored the count would change the
    // picture.
    for (std::int32_t i = 1; i <= 5; ++i) w->Sprites[i] = Sprite{12, 1.5_r, 0.0_r, 96.0_r, -30.0_r, 2.25_r};
    w->SpriteCount = count;
    const auto before = w->BackBuffer;
    DrawSprites(*w, *w, *w);
    EXPECT_EQ(w->BackBuffer, before) << count;
  }
}

TEST(DrawSprite, SpriteRightInFrontIsClippedToTheScreen) {
  // 0.0002 ahead: an image about 480 pixels wide, centred on row 250.
  auto w = OpenView();
  test::SetTexture(*w, 10, 64, [](std::int32_t, std::int32_t) { return std::uint8_t{40}; });
  const SpriteProjection p = ProjectSprite(*w, 0.0002_r, 0.0_r, 96.0_r, -30.0_r);
  ASSERT_TRUE(p.Visible);
  EXPECT_EQ(p.First, 0);
  EXPECT_EQ(p.Last, 319);
  const std::int32_t top = Trunc(p.Centre - p.Width / 2.0_r);
  EXPECT_EQ(top, 10);
  DrawSprite(*w, *w, *w, 10, 0.0002_r, 0.0_r, 96.0_r, -30.0_r);
  for (std::int32_t c = 0; c < kScreenWidth; ++c) {
    EXPECT_NE(Pixel(*w, c, 9), 32 + Round(8.0_r * p.Shade)) << c;
    // Texel 40 is step 8 on the ramp that starts at 32, and the expected colour is capped at 63,
    // the ramp's last. Row 9 is just above the image; row 199 is the screen's last, reached
    // because the image runs on past the bottom.
    EXPECT_EQ(Pixel(*w, c, 10), std::min<std::int32_t>(63, 32 + Round(8.0_r * p.Shade))) << c;
    EXPECT_EQ(Pixel(*w, c, 199), Pixel(*w, c, 10)) << c;
  }
}

}  // namespace
}  // namespace dk
