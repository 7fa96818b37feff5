#include "view/column.h"

#include <gtest/gtest.h>

#include "view/backdrop.h"
#include "view_fixture.h"

namespace dk {
namespace {

using test::Pixel;

constexpr std::uint8_t kMarker = 7;

std::unique_ptr<World> MarkedWorld() {
  auto w = test::NewWorld();
  w->BackBuffer.fill(kMarker);
  return w;
}

ColumnState FreshColumn(std::int32_t column) {
  ColumnState s;
  s.Column = column;
  s.ClipRow = 200;
  s.FloorEdge = 200.0L;
  s.Shade = 1.0L;
  return s;
}

// The rows of a column that no longer hold the marker, as [first, last].
std::pair<std::int32_t, std::int32_t> PaintedRows(const World& w, std::int32_t column) {
  std::int32_t first = -1;
  std::int32_t last = -1;
  for (std::int32_t row = 0; row < kScreenHeight; ++row) {
    if (Pixel(w, column, row) != kMarker) {
      if (first < 0) first = row;
      last = row;
    }
  }
  return {first, last};
}

TEST(FillColumn, ClipsToTheScreenAndToClipRow) {
  struct Case {
    std::int32_t top, bottom, clip_before;
    std::int32_t first, last;  // painted rows, -1 for none
    std::int32_t clip_after;
  };
  const Case cases[] = {
      {-5, 250, 200, 0, 199, 0},     // taller than the screen: all rows, ClipRow 0
      {150, 120, 200, -1, -1, 150},  // top below bottom: nothing, ClipRow still lowered
      {20, 80, 50, 20, 49, 20},      // ends above ClipRow
      {60, 80, 50, -1, -1, 50},      // wholly below ClipRow: nothing, ClipRow kept
      {210, 230, 200, -1, -1, 200},  // below the screen
      {-30, -10, 200, -1, -1, 0},    // above the screen
  };
  for (const Case& c : cases) {
    auto w = MarkedWorld();
    ColumnState s = FreshColumn(42);
    s.ClipRow = c.clip_before;
    FillColumn(*w, s, c.top, c.bottom, 99);
    const auto painted = PaintedRows(*w, 42);
    EXPECT_EQ(painted.first, c.first) << c.top << ".." << c.bottom;
    EXPECT_EQ(painted.second, c.last) << c.top << ".." << c.bottom;
    EXPECT_EQ(s.ClipRow, c.clip_after) << c.top << ".." << c.bottom;
    EXPECT_EQ(PaintedRows(*w, 41).first, -1);
    EXPECT_EQ(PaintedRows(*w, 43).first, -1);
  }
}

TEST(FillColumn, ColumnOffTheScreenPaintsNothing) {
  for (std::int32_t column : {-1, 320, 100000}) {
    auto w = MarkedWorld();
    ColumnState s = FreshColumn(column);
    FillColumn(*w, s, 0, 199, 99);
    for (std::uint8_t b : w->BackBuffer) ASSERT_EQ(b, kMarker) << column;
  }
}

TEST(DrawColumn, RunTallerThanTheScreenStartsAtTheTextureRowOfRowZero) {
  auto w = MarkedWorld();
  test::RowCodedTexture(*w, 3);
  ColumnState s = FreshColumn(10);
  const Real top_exact = -20.5L;
  const Real bottom_exact = 220.5L;
  DrawColumn(*w, s, Trunc(top_exact), Trunc(bottom_exact), top_exact, bottom_exact, 5, 3);
  const Real v_step = 64.0L / 241.0L;
  Real v = 20.5L * v_step;
  for (std::int32_t row = 0; row < kScreenHeight; ++row) {
    ASSERT_EQ(Pixel(*w, 10, row), 192 + (Round(v) & 63)) << "row " << row;
    v = v + v_step;
  }
  EXPECT_EQ(Pixel(*w, 10, 0), 192 + 5);    // Round(5.44)
  EXPECT_EQ(Pixel(*w, 10, 199), 192 + 58);  // Round(58.29)
  EXPECT_EQ(s.ClipRow, 0);
}

TEST(DrawColumn, NegativeTextureRowWrapsToTheEndOfTheColumn) {
  // TopExact 50.7 with VStep 3.2: the first row samples V = -2.24, which
  // rounds to -2 and wraps to texture row 62.
  auto w = MarkedWorld();
  test::RowCodedTexture(*w, 1);
  ColumnState s = FreshColumn(0);
  const Real top_exact = 50.7L;
  const Real bottom_exact = 70.7L;
  DrawColumn(*w, s, 50, 70, top_exact, bottom_exact, 0, 1);
  EXPECT_EQ(Pixel(*w, 0, 50), 192 + 62);
  EXPECT_EQ(Pixel(*w, 0, 51), 192 + 1);  // V = 0.96
  EXPECT_EQ(PaintedRows(*w, 0), std::make_pair(50, 70));
  EXPECT_EQ(s.ClipRow, 50);
}

TEST(DrawColumn, TransparentTexelKeepsThePixelAndTheTextureRowMovesOn) {
  auto w = MarkedWorld();
  // Row 1 of the texture is transparent, the others grey level v.
  test::SetTexture(*w, 2, 4, [](std::int32_t, std::int32_t v) -> std::uint8_t {
    return v == 1 ? 255 : static_cast<std::uint8_t>(200 + v);
  });
  ColumnState s = FreshColumn(7);
  DrawColumn(*w, s, 10, 13, 10.0L, 14.0L, 0, 2);  // one screen row per texture row
  EXPECT_EQ(Pixel(*w, 7, 10), 200);
  EXPECT_EQ(Pixel(*w, 7, 11), kMarker);
  EXPECT_EQ(Pixel(*w, 7, 12), 202);
  EXPECT_EQ(Pixel(*w, 7, 13), 203);
  EXPECT_EQ(s.ClipRow, 10);
}

// The colour a single texel becomes at a given shade.
std::uint8_t Shaded(std::uint8_t texel, Real shade) {
  auto w = MarkedWorld();
  test::SetTexture(*w, 5, 1, [texel](std::int32_t, std::int32_t) { return texel; });
  ColumnState s = FreshColumn(0);
  s.Shade = shade;
  DrawColumn(*w, s, 100, 100, 100.0L, 101.0L, 0, 5);
  return Pixel(*w, 0, 100);
}

TEST(DrawColumn, ShadeScalesTheLevelWithinTheRamp) {
  struct Case {
    std::uint8_t texel;
    Real shade;
    std::uint8_t colour;
  };
  const Case cases[] = {
      {230, 2.5L, 255},  // grey level 38 -> 95, lowered to 63
      {31, 2.5L, 31},    // red level 31 -> Round(77.5) = 78, lowered to 31
      {40, 0.5L, 36},    // green level 8 -> 4
      {224, 1.0L, 224},  // grey level 32, not a ramp of its own at 224
      {254, 1.0L, 254},
      {33, 0.5L, 32},    // Round(0.5) = 0: halves go to even
      {35, 0.5L, 34},    // Round(1.5) = 2
      {127, -1.0L, 96},  // a negative level is raised to 0
      {0, 3.0L, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shaded(c.texel, c.shade), c.colour) << int{c.texel} << " at " << static_cast<double>(c.shade);
  }
}

TEST(DrawColumn, ShadeOneKeepsEveryOpaqueTexel) {
  for (std::int32_t t = 0; t < 255; ++t) {
    ASSERT_EQ(Shaded(static_cast<std::uint8_t>(t), 1.0L), t);
  }
  EXPECT_EQ(Shaded(255, 1.0L), kMarker);
}

TEST(DrawColumn, PaintsSolidGreyWithoutAUsableTexture) {
  struct Case {
    std::int32_t texture_id;
    Real top_exact, bottom_exact;
    bool load_slot;
  };
  const Case cases[] = {
      {0, 20.5L, 60.5L, true},      // below the slots
      {18, 20.5L, 60.5L, true},     // above the slots
      {-3, 20.5L, 60.5L, true},     //
      {4, 20.5L, 60.5L, false},     // a slot with no picture
      {4, 20.5L, 20.5005L, true},   // a run of almost no height
  };
  for (const Case& c : cases) {
    auto w = MarkedWorld();
    if (c.load_slot) test::RowCodedTexture(*w, 4);
    ColumnState s = FreshColumn(300);
    s.ClipRow = 50;
    DrawColumn(*w, s, Trunc(c.top_exact), Trunc(c.bottom_exact), c.top_exact, c.bottom_exact, 0, c.texture_id);
    const auto painted = PaintedRows(*w, 300);
    EXPECT_EQ(painted.first, 20) << c.texture_id;
    EXPECT_EQ(painted.second, Trunc(c.bottom_exact) < 50 ? Trunc(c.bottom_exact) : 49) << c.texture_id;
    EXPECT_EQ(Pixel(*w, 300, 20), kSolidColour) << c.texture_id;
    EXPECT_EQ(s.ClipRow, 20);
  }
}

TEST(DrawColumn, StaysInsideTheTextureBlockWhateverTheColumn) {
  // A texture column outside the picture must not read outside its block.
  auto w = MarkedWorld();
  test::RowCodedTexture(*w, 6);
  for (std::int32_t tex_column : {-1, 64, 4095, -100000}) {
    ColumnState s = FreshColumn(1);
    DrawColumn(*w, s, 0, 199, 0.0L, 200.0L, tex_column, 6);
    EXPECT_GE(Pixel(*w, 1, 0), 192);
  }
}

TEST(ShadeFloorSpan, DarkensInnerRowsAndBlendsTheEnds) {
  auto w = test::NewWorld();
  DrawBackdrop(*w);
  ColumnState s = FreshColumn(60);
  ShadeFloorSpan(*w, s, 200.0L, 150.25L);
  EXPECT_EQ(Pixel(*w, 60, 149), FloorColour(149));
  EXPECT_EQ(FloorColour(150), 214);
  EXPECT_EQ(Pixel(*w, 60, 150), 198);  // Round(22 x 0.25 + 192) = Round(197.5)
  for (std::int32_t row = 151; row <= 198; ++row) EXPECT_EQ(Pixel(*w, 60, row), 192) << row;
  EXPECT_EQ(Pixel(*w, 60, 199), FloorColour(199));  // the whole near edge 200 lies in no row
  EXPECT_EQ(s.FloorEdge, 150.25L);
  for (std::int32_t row = 0; row < kScreenHeight; ++row) {
    EXPECT_EQ(Pixel(*w, 59, row), row < 100 ? SkyColour(row) : FloorColour(row));
  }
}

TEST(ShadeFloorSpan, BothEdgesInOneRowKeepTheUncoveredShare) {
  auto w = test::NewWorld();
  DrawBackdrop(*w);
  ColumnState s = FreshColumn(5);
  ShadeFloorSpan(*w, s, 120.7L, 120.2L);
  const std::int32_t above_black = FloorColour(120) - 192;
  EXPECT_EQ(Pixel(*w, 5, 120), Round(static_cast<Real>(above_black) * (1.0L - std::fabs(120.7L - 120.2L)) + 192.0L));
  EXPECT_EQ(Pixel(*w, 5, 120), 200);  // 16 x 0.5 + 192
  for (std::int32_t row = 100; row < kScreenHeight; ++row) {
    if (row != 120) {
      EXPECT_EQ(Pixel(*w, 5, row), FloorColour(row)) << row;
    }
  }
  EXPECT_EQ(s.FloorEdge, 120.2L);
}

TEST(ShadeFloorSpan, OnlyTheNearEdgeInsideARow) {
  // Near edge 180.25: row 180 is covered from 180 to 180.25 and keeps 0.75.
  auto w = test::NewWorld();
  DrawBackdrop(*w);
  ColumnState s = FreshColumn(9);
  ShadeFloorSpan(*w, s, 180.25L, 170.0L);
  EXPECT_EQ(Pixel(*w, 9, 180), Round(static_cast<Real>(FloorColour(180) - 192) * 0.75L + 192.0L));
  EXPECT_EQ(Pixel(*w, 9, 181), FloorColour(181));
  for (std::int32_t row = 171; row <= 179; ++row) EXPECT_EQ(Pixel(*w, 9, row), 192) << row;
  EXPECT_EQ(Pixel(*w, 9, 170), FloorColour(170));  // far edge 170 lies in no row strictly
  EXPECT_EQ(Pixel(*w, 9, 169), FloorColour(169));
}

TEST(ShadeFloorSpan, StretchBelowTheScreenChangesNoPixel) {
  auto w = test::NewWorld();
  DrawBackdrop(*w);
  const auto before = w->BackBuffer;
  ColumnState s = FreshColumn(100);
  ShadeFloorSpan(*w, s, 200.0L, 230.0L);
  EXPECT_EQ(w->BackBuffer, before);
  EXPECT_EQ(s.FloorEdge, 230.0L);
  ShadeFloorSpan(*w, s, 309.3L, 250.0L);
  EXPECT_EQ(w->BackBuffer, before);
}

TEST(ShadeFloorSpan, EndRowIsKeptInsideTheGreyRamp) {
  // An end pixel below 192 becomes 192, one at 255 at most 254.
  struct Case {
    std::uint8_t before;
    std::uint8_t after;
  };
  const Case cases[] = {{15, 192}, {0, 192}, {191, 192}, {255, 254}, {230, 230}};
  for (const Case& c : cases) {
    auto w = MarkedWorld();
    w->BackBuffer[static_cast<std::size_t>(150 * kScreenWidth + 3)] = c.before;
    ColumnState s = FreshColumn(3);
    ShadeFloorSpan(*w, s, 151.0L, 149.0L);  // row 150: an end row with Keep 1
    EXPECT_EQ(Pixel(*w, 3, 150), c.after) << int{c.before};
  }
}

}  // namespace
}  // namespace dk
