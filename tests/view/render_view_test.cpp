#include "view/render_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "view/backdrop.h"
#include "world/random.h"
#include "view_fixture.h"
#include "support/real_approx.h"

namespace dk {
namespace {

using test::Pixel;

constexpr Real kThreeHalfPi = 3.0_r * kPi / 2.0_r;

// The walk of column 160 from (10.25, 20.25) looking along +X at a wall in
// cell (11, 20), step by step as the lattice has it.
TEST(RenderView, Column160WalkEndsOnTheWallAhead) {
  auto w = test::NewWorld();
  test::SetCell(*w, 11, 20, 3);
  test::RowCodedTexture(*w, 3);
  w->PlayerX = 10.25_r;
  w->PlayerY = 20.25_r;
  w->PlayerAngle = 0.0_r;

  RayState ray;
  StartRay(*w, 160, ray);
  EXPECT_EQ(ray.ColumnOffset, 0.0_r);
  EXPECT_EQ(ray.EyeX, 20.5_r);
  EXPECT_EQ(ray.EyeY, 40.5_r);
  EXPECT_EQ(ray.StepX, 1.0_r);
  EXPECT_EQ(ray.StepY, 1.0_r);
  EXPECT_EQ(ray.XPerY, 10000.0_r);
  EXPECT_EQ(ray.YPerX, 0.0_r);
  EXPECT_EQ(ray.XLineX, 21.0_r);
  EXPECT_EQ(ray.XLineY, 40.5_r);
  EXPECT_EQ(ray.YLineX, 5020.5_r);
  EXPECT_EQ(ray.YLineY, 41.0_r);

  struct Step {
    Real cur_x, cur_y;
    std::int32_t half_x, half_y;
  };
  const Step steps[] = {{21.0_r, 40.5_r, 20, 40}, {22.0_r, 40.5_r, 21, 40}, {23.0_r, 40.5_r, 22, 40}};
  for (const Step& s : steps) {
    AdvanceRay(ray);
    EXPECT_EQ(ray.CurX, s.cur_x);
    EXPECT_EQ(ray.CurY, s.cur_y);
    const HalfCell half = HalfCellOf(ray);
    EXPECT_EQ(half.X, s.half_x);
    EXPECT_EQ(half.Y, s.half_y);
  }
  EXPECT_EQ(MapCoordOfHalf(22), 11);
  EXPECT_EQ(MapCoordOfHalf(40), 20);

  DrawBackdrop(*w);
  const auto backdrop = w->BackBuffer;
  ColumnState state;
  const WallSlice slice = CastColumn(*w, *w, *w, 160, state);
  ASSERT_TRUE(slice.Hit);
  EXPECT_EQ(slice.Top, 3);
  EXPECT_EQ(slice.Bottom, 196);
  EXPECT_NEAR(AsDouble(slice.TopExact), 3.226, 0.001);
  EXPECT_NEAR(AsDouble(slice.BottomExact), 196.774, 0.001);
  EXPECT_EQ(slice.TopExact, 100.0_r - 100.0_r / (1.5_r / 1.8_r + 0.2_r));
  EXPECT_EQ(slice.TexColumn, 16);
  EXPECT_EQ(slice.TextureId, 3);
  EXPECT_NEAR(AsDouble(slice.Shade), 1.0465, 0.0001);
  EXPECT_NEAR(AsDouble(w->ZBuffer[160]), 0.8333, 0.0001);
  EXPECT_EQ(w->ZBuffer[160], 1.5_r / 1.8_r);
  // The dark first stretch ended below the screen and the second is light:
  // the floor of the column is untouched, and the floor edge is that of step 2.
  EXPECT_NEAR(AsDouble(state.FloorEdge), 196.77, 0.01);
  EXPECT_EQ(w->BackBuffer, backdrop);
}

TEST(RenderView, ColumnAnglesAreTheArcTangentOfEveryColumn) {
  // The angles are worked out once for the screen's columns; on and off the
  // screen they are the formula's, to the last bit.
  for (std::int32_t c = -40; c < kScreenWidth + 40; ++c) {
    const Real expected = ArcTan(static_cast<Real>(c) / 160.0_r - 1.0_r);
    const Real offset = ColumnOffsetOf(c);
    EXPECT_EQ(offset, expected) << c;
    EXPECT_EQ(offset.ToBinary80().Negative(), expected.ToBinary80().Negative()) << c;
  }
}

TEST(RenderView, ColumnAnglesSpanNinetyDegreesOneColumnShortOnTheRight) {
  EXPECT_NEAR(AsDouble(ColumnOffsetOf(0)), AsDouble(-kPi / 4.0_r), 1e-15);
  EXPECT_EQ(ColumnOffsetOf(160), 0.0_r);
  EXPECT_NEAR(AsDouble(ColumnOffsetOf(319)), 0.78226, 0.00001);
  EXPECT_LT(ColumnOffsetOf(319), -ColumnOffsetOf(0));
}

TEST(RenderView, RayAngleIsBroughtIntoOneTurn) {
  struct Case {
    Real player_angle, ray_angle;
  };
  const Case cases[] = {
      {-0.1_r, -0.1_r + kTwoPi}, {7.0_r, 7.0_r - kTwoPi}, {kTwoPi, kTwoPi}, {0.0_r, 0.0_r}, {-13.0_r, -13.0_r + kTwoPi + kTwoPi + kTwoPi},
  };
  for (const Case& c : cases) {
    auto w = test::NewWorld();
    w->PlayerAngle = c.player_angle;
    RayState ray;
    StartRay(*w, 160, ray);
    EXPECT_EQ(ray.RayAngle, c.ray_angle) << c.player_angle;
  }
}

// A column cast again at the heading it had, at a heading it had two casts
// before, and after the other columns moved on: every field of the ray is
// the set-up's own, worked out afresh by SetupRayDirection and
// InitCrossings from the same angle.
TEST(RenderView, ARaySetUpAgainAtTheSameAngleIsTheSetUpsOwn) {
  auto w = test::NewWorld();
  w->PlayerX = 10.3_r;
  w->PlayerY = 20.7_r;
  const Real headings[] = {0.5_r, 0.5_r, 2.0_r, 0.5_r, kPi, kPi, -0.25_r, 0.5_r, -0.25_r};
  for (const Real heading : headings) {
    w->PlayerAngle = heading;
    for (const std::int32_t column : {0, 1, 160, 319, 400}) {
      RayState ray;
      StartRay(*w, column, ray);
      RayState fresh;
      fresh.ColumnOffset = ray.ColumnOffset;
      fresh.RayAngle = ray.RayAngle;
      fresh.EyeX = fresh.CurX = 2.0_r * w->PlayerX;
      fresh.EyeY = fresh.CurY = 2.0_r * w->PlayerY;
      SetupRayDirection(fresh);
      InitCrossings(fresh);
      const auto same = [](Real a, Real b) { return a.ToBinary80() == b.ToBinary80(); };
      EXPECT_TRUE(same(ray.StepX, fresh.StepX) && same(ray.StepY, fresh.StepY)) << heading << " " << column;
      EXPECT_TRUE(same(ray.XPerY, fresh.XPerY) && same(ray.YPerX, fresh.YPerX)) << heading << " " << column;
      EXPECT_TRUE(same(ray.XLineX, fresh.XLineX) && same(ray.XLineY, fresh.XLineY)) << heading << " " << column;
      EXPECT_TRUE(same(ray.YLineX, fresh.YLineX) && same(ray.YLineY, fresh.YLineY)) << heading << " " << column;
      EXPECT_EQ(ray.StepXPositive, fresh.StepXPositive);
      EXPECT_EQ(ray.StepYNegative, fresh.StepYNegative);
      Real sine, cosine;
      SinCos(ray.RayAngle, sine, cosine);
      EXPECT_TRUE(same(ray.ShadeX, 0.2_r + 0.8_r * Abs(cosine))) << heading << " " << column;
      EXPECT_TRUE(same(ray.ShadeY, 0.2_r + 0.8_r * Abs(sine))) << heading << " " << column;
    }
  }
}

TEST(RenderView, RaysNearTheAxesTakeFixedSlopes) {
  struct Case {
    Real angle;
    Real step_x, step_y;
    Real x_per_y, y_per_x;  // after InitCrossings; NaN: the tangent's
  };
  const Real tangent = Real::FromBinary80(soft::kIndefinite);
  const Case cases[] = {
      {0.0_r, 1_r, 1_r, 10000_r, 0_r},
      {0.00009_r, 1_r, 1_r, 10000_r, 0_r},
      {kPi - 0.00009_r, -1_r, 1_r, -10000_r, 0_r},
      {kPi, -1_r, 1_r, -10000_r, 0_r},  // exactly pi steps +Y
      {kPi + 0.00009_r, -1_r, -1_r, -10000_r, 0_r},
      {kHalfPi, 1_r, 1_r, 0_r, 10000_r},  // exactly pi/2_r steps +X
      {kHalfPi + 0.00009_r, -1_r, 1_r, 0_r, 10000_r},
      {kThreeHalfPi, 1_r, -1_r, 0_r, -10000_r},  // exactly 3pi/2_r steps +X
      {kThreeHalfPi - 0.00009_r, -1_r, -1_r, 0_r, -10000_r},
      {kTwoPi - 0.00009_r, 1_r, -1_r, tangent, tangent},  // near 2pi: not caught
      {kTwoPi, 1_r, -1_r, tangent, tangent},
      {0.3_r, 1_r, 1_r, tangent, tangent},
      {2.0_r, -1_r, 1_r, tangent, tangent},
      {4.0_r, -1_r, -1_r, tangent, tangent},
      {5.0_r, 1_r, -1_r, tangent, tangent},
  };
  for (const Case& c : cases) {
    RayState ray;
    ray.RayAngle = c.angle;
    ray.CurX = ray.EyeX = 20.5_r;
    ray.CurY = ray.EyeY = 40.5_r;
    SetupRayDirection(ray);
    InitCrossings(ray);
    const double a = AsDouble(c.angle);
    EXPECT_EQ(ray.StepX, c.step_x) << a;
    EXPECT_EQ(ray.StepY, c.step_y) << a;
    EXPECT_EQ(ray.StepXPositive, c.step_x > 0_r) << a;
    EXPECT_EQ(ray.StepYNegative, c.step_y < 0_r) << a;
    if (IsNaN(c.x_per_y)) {
      const Real y_per_x = Sin(c.angle) / Cos(c.angle);
      EXPECT_EQ(ray.YPerX, Abs(y_per_x) * c.step_y) << a;
      EXPECT_EQ(ray.XPerY, Abs(1.0_r / y_per_x) * c.step_x) << a;
    } else {
      EXPECT_EQ(ray.XPerY, c.x_per_y) << a;
      EXPECT_EQ(ray.YPerX, c.y_per_x) << a;
    }
  }
  // Just below 2pi the tangent is tiny and the X travel per Y enormous.
  RayState ray;
  ray.RayAngle = kTwoPi - 0.00009_r;
  SetupRayDirection(ray);
  EXPECT_GT(Abs(ray.XPerY), 10000.0_r);
}

TEST(RenderView, FirstGridLineIsTheSmallestWholeNumberBetweenTheEnds) {
  struct Case {
    Real from, to, line;
  };
  const Case cases[] = {
      {20.5_r, 21.5_r, 21_r}, {20.5_r, 19.5_r, 20_r}, {21.0_r, 22.0_r, 21_r}, {21.0_r, 20.0_r, 20_r},
      {-0.5_r, 0.5_r, 0_r},   {-0.5_r, -1.5_r, -1_r}, {0.0_r, -1.0_r, -1_r},  {127.999_r, 128.999_r, 128_r},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstGridLine(c.from, c.to), c.line) << c.from << " to " << c.to;
  }
}

// Where no lattice line lies within three of the start's whole part (a
// position beyond the integer range, whose whole part is the most negative
// integer), the first line is the start itself.
TEST(RenderView, FirstGridLineFallsBackToTheStartFarBeyondTheIntegerRange) {
  struct Case {
    Real from, to;
  };
  const Case cases[] = {{1e30_r, 1e30_r + 1e14_r}, {-1e30_r, -1e30_r - 1e14_r}, {3e9_r, 3e9_r + 1.0_r}, {-3e9_r, -3e9_r - 0.5_r}};
  for (const Case& c : cases) EXPECT_EQ(FirstGridLine(c.from, c.to), c.from) << c.from;
}

TEST(RenderView, EyeOnALatticeLineTakesAFirstStepOfNoLength) {
  // Stepping up from a whole eye coordinate, the first crossing is the eye
  // itself: the half cell ahead is examined for an empty stretch, then again.
  RayState ray;
  auto w = test::NewWorld();
  w->PlayerX = 10.5_r;
  w->PlayerY = 20.25_r;
  w->PlayerAngle = 0.0_r;
  StartRay(*w, 160, ray);
  AdvanceRay(ray);
  EXPECT_EQ(ray.CurX, ray.EyeX);
  EXPECT_EQ(ray.CurY, ray.EyeY);
  EXPECT_EQ(HalfCellOf(ray).X, 21);
  AdvanceRay(ray);
  EXPECT_EQ(ray.CurX, 22.0_r);
  EXPECT_EQ(HalfCellOf(ray).X, 21);

  // Stepping down, the first crossing is the next line down.
  w->PlayerAngle = kPi;
  StartRay(*w, 160, ray);
  AdvanceRay(ray);
  EXPECT_EQ(ray.CurX, 20.0_r);
  EXPECT_EQ(HalfCellOf(ray).X, 20);
}

TEST(RenderView, EyeOnAWallFaceSeesTheWallAtTheLeastDepth) {
  // The zero-length first step from an eye on the face of the wall ahead
  // already lies in the wall: depth 0.0001, a slice 999.5 rows high.
  auto w = test::NewWorld();
  test::SetCell(*w, 11, 20, 2);
  test::RowCodedTexture(*w, 2);
  w->PlayerX = 11.0_r;
  w->PlayerY = 20.25_r;
  w->PlayerAngle = 0.0_r;
  ColumnState state;
  const WallSlice slice = CastColumn(*w, *w, *w, 160, state);
  ASSERT_TRUE(slice.Hit);
  EXPECT_EQ(w->ZBuffer[160], 0.0001_r);
  EXPECT_EQ(state.FloorEdge, 200.0_r);
  EXPECT_EQ(slice.TopExact, 100.0_r - 100.0_r / (0.0001_r + 0.2_r));
  EXPECT_EQ(slice.Top, -399);
  EXPECT_EQ(slice.Bottom, 599);
  DrawBackdrop(*w);
  DrawWalls(*w, *w, *w);
  for (std::int32_t row = 0; row < kScreenHeight; ++row) EXPECT_GE(Pixel(*w, 160, row), 192) << row;
}

TEST(RenderView, RayThroughALatticeCornerExaminesTheCornersHalfCell) {
  // Through a corner the line of constant Y is taken first, then the line
  // of constant X at the same point: a stretch of no length whose half cell
  // has the corner as its lowest point, whichever way the ray goes.
  struct Case {
    Real eye_x, eye_y, step;
  };
  const Case cases[] = {{20.5_r, 40.5_r, 1.0_r}, {21.5_r, 41.5_r, -1.0_r}};
  for (const Case& c : cases) {
    RayState ray;
    ray.EyeX = ray.CurX = c.eye_x;
    ray.EyeY = ray.CurY = c.eye_y;
    ray.StepX = ray.StepY = c.step;
    ray.XPerY = ray.YPerX = c.step;
    InitCrossings(ray);
    AdvanceRay(ray);
    EXPECT_EQ(ray.CurX, 21.0_r);
    EXPECT_EQ(ray.CurY, 41.0_r);
    EXPECT_EQ(ray.YLineY, 41.0_r + c.step) << "the line of constant Y went first";
    AdvanceRay(ray);
    EXPECT_EQ(ray.CurX, 21.0_r);
    EXPECT_EQ(ray.CurY, 41.0_r);
    EXPECT_EQ(ray.PrevX, 21.0_r);
    const HalfCell half = HalfCellOf(ray);
    EXPECT_EQ(half.X, 21);
    EXPECT_EQ(half.Y, 41);
  }
}

TEST(RenderView, FaceOfTheWallEntryPoint) {
  struct Case {
    Real hit_x, hit_y;
    bool step_x_positive, step_y_negative;
    bool constant_x;
    Real u;
  };
  const Case cases[] = {
      {11.0_r, 20.25_r, true, false, true, 0.25_r},    // looking +X
      {11.0_r, 20.25_r, false, false, true, 0.75_r},   // looking -X: mirrored back
      {10.75_r, 21.0_r, true, false, false, 0.25_r},   // looking +Y
      {10.75_r, 21.0_r, true, true, false, 0.75_r},    // looking -Y
      {11.0_r, 21.0_r, true, false, false, 1.0_r},     // a corner counts as constant Y
      {11.5_r, 21.5_r, true, false, false, 0.5_r},     // a = b again
  };
  for (const Case& c : cases) {
    RayState ray;
    ray.StepXPositive = c.step_x_positive;
    ray.StepYNegative = c.step_y_negative;
    const WallFace face = FaceAt(ray, c.hit_x, c.hit_y);
    EXPECT_EQ(face.ConstantX, c.constant_x) << c.hit_x << "," << c.hit_y;
    EXPECT_EQ(face.U, c.u) << c.hit_x << "," << c.hit_y;
  }
}

TEST(RenderView, FaceSeenAtItsRightEdgeWrapsToTextureColumnZero) {
  // U = 1 rounds to the side length and wraps to column 0.
  auto w = test::NewWorld();
  test::RowCodedTexture(*w, 4);
  test::SetCell(*w, 11, 20, 4);
  w->PlayerX = 10.5_r;
  w->PlayerY = 20.0_r;  // on the line of constant Y, looking +X: hit point (11, 20)
  w->PlayerAngle = 0.0_r;
  ColumnState state;
  const WallSlice slice = CastColumn(*w, *w, *w, 160, state);
  ASSERT_TRUE(slice.Hit);
  EXPECT_EQ(slice.TexColumn, 0);
}

TEST(RenderView, WallAboveTheTextureSlotsIsSolidGreyAtFullHeight) {
  for (std::uint8_t value : {std::uint8_t{18}, std::uint8_t{200}, std::uint8_t{255}}) {
    auto w = test::NewWorld();
    test::SetCell(*w, 11, 20, value);
    w->PlayerX = 10.25_r;
    w->PlayerY = 20.25_r;
    w->PlayerAngle = 0.0_r;
    DrawBackdrop(*w);
    DrawWalls(*w, *w, *w);
    for (std::int32_t row = 0; row < kScreenHeight; ++row) {
      const bool wall = row >= 3 && row <= 196;
      if (wall) {
        EXPECT_EQ(Pixel(*w, 160, row), kSolidColour) << int{value} << " row " << row;
      } else {
        EXPECT_NE(Pixel(*w, 160, row), kSolidColour) << int{value} << " row " << row;
      }
    }
  }
}

TEST(RenderView, RayWrapsAcrossAnOpenMapEdge) {
  // All floor but one wall in cell (2, 20): looking +X from (60.5, 20.5) the
  // ray leaves the grid at X = 64 and meets the wall at X = 66.
  auto w = test::NewWorld();
  test::SetCell(*w, 2, 20, 5);
  test::RowCodedTexture(*w, 5);
  w->PlayerX = 60.5_r;
  w->PlayerY = 20.5_r;
  w->PlayerAngle = 0.0_r;
  ColumnState state;
  const WallSlice slice = CastColumn(*w, *w, *w, 160, state);
  ASSERT_TRUE(slice.Hit);
  EXPECT_EQ(slice.TextureId, 5);
  EXPECT_EQ(w->ZBuffer[160], 11.0_r / 1.8_r);
  EXPECT_EQ(slice.TexColumn, 32);

  // And the other way: looking -X from (3.5, 20.5) past X = 0 to a wall in
  // cell 61. Kept as the game had it: half-cell indices are truncated toward
  // zero, so half cell 0 reaches from -1 to +1 and everything beyond the low
  // edge is met half a map unit late: the face that wraps to X = -2 is drawn
  // at X = -2.5, where it is taken for a corner (a face of constant Y).
  auto v = test::NewWorld();
  test::SetCell(*v, 61, 20, 5);
  test::RowCodedTexture(*v, 5);
  v->PlayerX = 3.5_r;
  v->PlayerY = 20.5_r;
  v->PlayerAngle = kPi;
  ColumnState s2;
  const WallSlice back = CastColumn(*v, *v, *v, 160, s2);
  ASSERT_TRUE(back.Hit);
  EXPECT_EQ(back.TextureId, 5);
  EXPECT_EQ(v->ZBuffer[160], 12.0_r / 1.8_r);
  EXPECT_EQ(back.TexColumn, 32);  // U = 1 - Frac(-2.5) = 1.5
  EXPECT_EQ(back.Shade, (0.2_r + 0.8_r * Abs(Sin(kPi))) / (12.0_r / 1.8_r / 1.5_r + 0.4_r));
}

TEST(RenderView, MidpointsLeftOfZeroTruncateToHalfCellZero) {
  // Trunc, not floor: the stretch from -1 to 0 has its midpoint at -0.5,
  // which lands in half cell 0, map cell 0; so does the next, -2 to -1.
  RayState ray;
  ray.PrevX = 0.0_r;
  ray.CurX = -1.0_r;
  ray.PrevY = ray.CurY = 3.0_r;
  EXPECT_EQ(HalfCellOf(ray).X, 0);
  ray.PrevX = -1.0_r;
  ray.CurX = -2.0_r;
  EXPECT_EQ(HalfCellOf(ray).X, -1);
  EXPECT_EQ(MapCoordOfHalf(-1), 63);
  EXPECT_EQ(MapCoordOfHalf(-3), 62);
}

TEST(RenderView, ColumnWithoutAWallKeepsTheDepthOfItsLastCrossing) {
  auto w = test::NewWorld();  // all floor: the ray never ends on a wall
  w->PlayerX = 10.25_r;
  w->PlayerY = 20.25_r;
  w->PlayerAngle = 0.0_r;
  ColumnState state;
  const WallSlice slice = CastColumn(*w, *w, *w, 160, state);
  EXPECT_FALSE(slice.Hit);
  // 250 lines of constant X from 21 to 270, measured from the eye at 20.5.
  EXPECT_EQ(w->ZBuffer[160], 249.5_r / 1.8_r);
}

TEST(RenderView, EveryColumnWritesItsDepth) {
  auto w = test::NewWorld();
  test::BoxMap(*w);
  test::GalleryTextures(*w);
  w->PlayerX = 30.3_r;
  w->PlayerY = 12.7_r;
  w->PlayerAngle = 2.2_r;
  w->ZBuffer.fill(-1.0_r);
  DrawBackdrop(*w);
  RenderView(*w, *w, *w);
  for (std::int32_t c = 0; c < kScreenWidth; ++c) EXPECT_GE(w->ZBuffer[static_cast<std::size_t>(c)], 0.0001_r) << c;
}

TEST(RenderView, FloorCheckerboardAlternatesUnderARay) {
  // Looking +X along a corridor of floor to a far wall: the floor of column
  // 160 has dark runs (192) and light runs (the backdrop) in turn.
  auto w = test::NewWorld();
  test::BoxMap(*w);
  test::GalleryTextures(*w);
  w->PlayerX = 5.25_r;
  w->PlayerY = 20.25_r;
  w->PlayerAngle = 0.0_r;
  DrawBackdrop(*w);
  DrawWalls(*w, *w, *w);
  std::int32_t runs = 0;
  bool dark = false;
  for (std::int32_t row = 199; row > 101; --row) {
    const bool d = Pixel(*w, 160, row) == 192;
    if (d != dark) ++runs;
    dark = d;
  }
  EXPECT_GE(runs, 10);
}

// CastColumn as the game describes it: StartRay, then AdvanceRay and
// HalfCellOf step by step, the depth of every crossing written to ZBuffer,
// ShadeFloorSpan for the dark squares and FaceAt for the wall.
WallSlice ReferenceCastColumn(World& w, std::int32_t column, ColumnState& state) {
  RayState ray;
  StartRay(w, column, ray);
  state.Column = column;
  state.ClipRow = 200;
  state.FloorEdge = 200.0_r;
  const Real cos_offset = Cos(ray.ColumnOffset);
  Real unused;
  Real& depth = column >= 0 && column < kScreenWidth ? w.ZBuffer[static_cast<std::size_t>(column)] : unused;
  const auto depth_of = [&](Real x, Real y) {
    const Real dx = x - ray.EyeX, dy = y - ray.EyeY;
    const Real z = cos_offset * Sqrt(dx * dx + dy * dy) / 1.8_r;
    return z < 0.0001_r ? 0.0001_r : z;
  };
  for (std::int32_t step = 1; step <= kMaxRaySteps; ++step) {
    AdvanceRay(ray);
    const HalfCell half = HalfCellOf(ray);
    const std::uint8_t cell =
        w.MapGrid[static_cast<std::size_t>(CellIndex(MapCoordOfHalf(half.X), MapCoordOfHalf(half.Y)))];
    if (cell == 0) {
      const Real z = depth_of(ray.CurX, ray.CurY);
      depth = z;
      const Real far_edge = 100.0_r + 100.0_r / (z + 0.2_r);
      if ((half.X & 1) == (half.Y & 1)) {
        ShadeFloorSpan(w, state, state.FloorEdge, far_edge);
      } else {
        state.FloorEdge = far_edge;
      }
      continue;
    }
    const Real z = depth_of(ray.PrevX, ray.PrevY);
    depth = z;
    const Real h = 100.0_r / (z + 0.2_r);
    const WallFace face = FaceAt(ray, ray.PrevX / 2.0_r, ray.PrevY / 2.0_r);
    WallSlice slice;
    slice.Hit = true;
    slice.Shade = (face.ConstantX ? ray.ShadeX : ray.ShadeY) * 1.0_r / (z / 1.5_r + 0.4_r);
    slice.TextureId = cell;
    if (cell >= 1 && cell <= 17) {
      const std::int32_t size = w.TextureSize[cell];
      slice.TexColumn = Round(static_cast<Real>(size) * face.U) & (size - 1);
    }
    slice.TopExact = 100.0_r - h;
    slice.BottomExact = 100.0_r + h;
    slice.Top = Trunc(slice.TopExact);
    slice.Bottom = Trunc(slice.BottomExact);
    return slice;
  }
  return WallSlice{};
}

// CastColumn, whose walk keeps the ray in locals and the lattice lines as
// integers, against the walk as described: eyes anywhere on a map of
// scattered walls and open edges, on lattice lines and corners, far outside
// the map and beyond the integer range (where the lines are not kept as
// integers), looking along the axes and between them.
TEST(RenderView, CastColumnMatchesTheWalkAsDescribed) {
  Random rng;
  SeedRandom(rng, 21);
  auto fast = test::NewWorld();
  auto slow = test::NewWorld();
  for (World* w : {fast.get(), slow.get()}) {
    test::GalleryTextures(*w);
    Random same;
    SeedRandom(same, 22);
    for (std::int32_t x = 0; x < 64; ++x) {
      for (std::int32_t y = 0; y < 64; ++y) {
        const std::int32_t r = RandomBelow(same, 40);
        test::SetCell(*w, x, y, static_cast<std::uint8_t>(r < 34 ? 0 : r - 33));  // 1..6 and 18 and up
      }
    }
    for (std::int32_t i = 0; i < 64; ++i) test::SetCell(*w, 20, i, 0);  // a long open row
  }
  DrawBackdrop(*fast);
  DrawBackdrop(*slow);
  const Real wild[] = {1e10_r, -3e9_r, 1073741824.0_r, 1073741823.5_r, -1073741824.0_r, 5e20_r};
  for (int pose = 0; pose < 400; ++pose) {
    Real x = RandomReal(rng) * 80.0_r - 8.0_r;
    Real y = RandomReal(rng) * 80.0_r - 8.0_r;
    if (pose % 5 == 1) x = Real(RandomBelow(rng, 64)) + 0.5_r * Real(RandomBelow(rng, 2));  // on a lattice line
    if (pose % 5 == 2) y = Real(RandomBelow(rng, 64)) + 0.5_r * Real(RandomBelow(rng, 2));
    if (pose % 7 == 3) x = wild[RandomBelow(rng, 6)];
    Real angle = RandomReal(rng) * 7.0_r - 0.5_r;
    if (pose % 4 == 0) angle = kHalfPi * Real(RandomBelow(rng, 5)) + (RandomReal(rng) - 0.5_r) * 0.0003_r;
    for (World* w : {fast.get(), slow.get()}) {
      w->PlayerX = x;
      w->PlayerY = y;
      w->PlayerAngle = angle;
    }
    for (std::int32_t column = -2; column < kScreenWidth + 2; column += 1 + pose % 7) {
      ColumnState a, b;
      const WallSlice s1 = CastColumn(*fast, *fast, *fast, column, a);
      const WallSlice s2 = ReferenceCastColumn(*slow, column, b);
      ASSERT_EQ(s1.Hit, s2.Hit) << "pose " << pose << " column " << column;
      ASSERT_EQ(s1.Top, s2.Top) << "pose " << pose << " column " << column;
      ASSERT_EQ(s1.Bottom, s2.Bottom);
      ASSERT_EQ(ToBytes(s1.TopExact), ToBytes(s2.TopExact));
      ASSERT_EQ(ToBytes(s1.BottomExact), ToBytes(s2.BottomExact));
      ASSERT_EQ(ToBytes(s1.Shade), ToBytes(s2.Shade));
      ASSERT_EQ(s1.TexColumn, s2.TexColumn);
      ASSERT_EQ(s1.TextureId, s2.TextureId);
      ASSERT_EQ(ToBytes(a.FloorEdge), ToBytes(b.FloorEdge)) << "pose " << pose << " column " << column;
      ASSERT_EQ(a.ClipRow, b.ClipRow);
    }
    for (std::size_t c = 0; c < fast->ZBuffer.size(); ++c) {
      ASSERT_EQ(ToBytes(fast->ZBuffer[c]), ToBytes(slow->ZBuffer[c])) << "pose " << pose << " column " << c;
    }
    ASSERT_EQ(fast->BackBuffer, slow->BackBuffer) << "pose " << pose;
  }
  // Rays of slope one from eyes on lattice lines and corners pass through
  // lattice corners, where the two candidate crossings tie.
  std::int32_t ties = 0;
  for (std::int32_t k = 0; k < 4; ++k) {
    for (const Real offset : {0.0_r, 0.25_r, 0.5_r}) {
      for (World* w : {fast.get(), slow.get()}) {
        w->PlayerX = 20.5_r;
        w->PlayerY = 30.0_r + offset;
        w->PlayerAngle = kPi / 4.0_r * Real(2 * k + 1);
      }
      RayState ray;
      StartRay(*fast, 160, ray);
      if (Abs(ray.YPerX) == 1.0_r) ++ties;
      ColumnState a, b;
      const WallSlice s1 = CastColumn(*fast, *fast, *fast, 160, a);
      const WallSlice s2 = ReferenceCastColumn(*slow, 160, b);
      ASSERT_EQ(s1.Hit, s2.Hit) << k;
      ASSERT_EQ(ToBytes(s1.TopExact), ToBytes(s2.TopExact)) << k;
      ASSERT_EQ(s1.TexColumn, s2.TexColumn) << k;
      ASSERT_EQ(ToBytes(a.FloorEdge), ToBytes(b.FloorEdge)) << k;
      ASSERT_EQ(ToBytes(fast->ZBuffer[160]), ToBytes(slow->ZBuffer[160])) << k;
      ASSERT_EQ(fast->BackBuffer, slow->BackBuffer) << k;
    }
  }
  EXPECT_GT(ties, 0) << "no ray of slope exactly one";
}

}  // namespace
}  // namespace dk
