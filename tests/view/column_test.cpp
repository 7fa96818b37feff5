#include "view/column.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "view/backdrop.h"
#include "world/random.h"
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

// A marked world whose slots 1..7 hold textures of side 1, 2, 4 .. 64 with
// random texels, about one in six transparent; the same `seed` gives the
// same textures.
std::unique_ptr<World> MarkedWorldWithRandomTextures(std::uint64_t seed) {
  auto w = MarkedWorld();
  for (std::int32_t slot = 1; slot <= 7; ++slot) {
    const std::int32_t size = 1 << (slot - 1);
    Random same;
    SeedRandom(same, static_cast<std::uint64_t>(slot) + seed);
    test::SetTexture(*w, slot, size, [&same](std::int32_t, std::int32_t) {
      const std::int32_t r = RandomBelow(same, 300);
      return static_cast<std::uint8_t>(r >= 255 ? 255 : r);
    });
    w->TextureSize[static_cast<std::size_t>(slot)] = size;
  }
  return w;
}

ColumnState FreshColumn(std::int32_t column) {
  ColumnState s;
  s.Column = column;
  s.ClipRow = 200;
  s.FloorEdge = 200.0_r;
  s.Shade = 1.0_r;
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
  const Real top_exact = -20.5_r;
  const Real bottom_exact = 220.5_r;
  DrawColumn(*w, *w, s, Trunc(top_exact), Trunc(bottom_exact), top_exact, bottom_exact, 5, 3);
  const Real v_step = 64.0_r / 241.0_r;
  Real v = 20.5_r * v_step;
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
  const Real top_exact = 50.7_r;
  const Real bottom_exact = 70.7_r;
  DrawColumn(*w, *w, s, 50, 70, top_exact, bottom_exact, 0, 1);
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
  DrawColumn(*w, *w, s, 10, 13, 10.0_r, 14.0_r, 0, 2);  // one screen row per texture row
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
  DrawColumn(*w, *w, s, 100, 100, 100.0_r, 101.0_r, 0, 5);
  return Pixel(*w, 0, 100);
}

TEST(DrawColumn, ShadeScalesTheLevelWithinTheRamp) {
  struct Case {
    std::uint8_t texel;
    Real shade;
    std::uint8_t colour;
  };
  const Case cases[] = {
      {230, 2.5_r, 255},  // grey level 38 -> 95, lowered to 63
      {31, 2.5_r, 31},    // red level 31 -> Round(77.5) = 78, lowered to 31
      {40, 0.5_r, 36},    // green level 8 -> 4
      {224, 1.0_r, 224},  // grey level 32, not a ramp of its own at 224
      {254, 1.0_r, 254},
      {33, 0.5_r, 32},    // Round(0.5) = 0: halves go to even
      {35, 0.5_r, 34},    // Round(1.5) = 2
      {127, -1.0_r, 96},  // a negative level is raised to 0
      {0, 3.0_r, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shaded(c.texel, c.shade), c.colour) << int{c.texel} << " at " << c.shade;
  }
}

TEST(DrawColumn, ShadeOneKeepsEveryOpaqueTexel) {
  for (std::int32_t t = 0; t < 255; ++t) {
    ASSERT_EQ(Shaded(static_cast<std::uint8_t>(t), 1.0_r), t);
  }
  EXPECT_EQ(Shaded(255, 1.0_r), kMarker);
}

TEST(DrawColumn, PaintsSolidGreyWithoutAUsableTexture) {
  struct Case {
    std::int32_t texture_id;
    Real top_exact, bottom_exact;
    bool load_slot;
  };
  const Case cases[] = {
      {0, 20.5_r, 60.5_r, true},      // below the slots
      {18, 20.5_r, 60.5_r, true},     // above the slots
      {-3, 20.5_r, 60.5_r, true},     //
      {4, 20.5_r, 60.5_r, false},     // a slot with no picture
      {4, 20.5_r, 20.5005_r, true},   // a run of almost no height
  };
  for (const Case& c : cases) {
    auto w = MarkedWorld();
    if (c.load_slot) test::RowCodedTexture(*w, 4);
    ColumnState s = FreshColumn(300);
    s.ClipRow = 50;
    DrawColumn(*w, *w, s, Trunc(c.top_exact), Trunc(c.bottom_exact), c.top_exact, c.bottom_exact, 0, c.texture_id);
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
    DrawColumn(*w, *w, s, 0, 199, 0.0_r, 200.0_r, tex_column, 6);
    EXPECT_GE(Pixel(*w, 1, 0), 192);
  }
}

TEST(ShadeFloorSpan, DarkensInnerRowsAndBlendsTheEnds) {
  auto w = test::NewWorld();
  DrawBackdrop(*w);
  ColumnState s = FreshColumn(60);
  ShadeFloorSpan(*w, s, 200.0_r, 150.25_r);
  EXPECT_EQ(Pixel(*w, 60, 149), FloorColour(149));
  EXPECT_EQ(FloorColour(150), 214);
  EXPECT_EQ(Pixel(*w, 60, 150), 198);  // Round(22 x 0.25 + 192) = Round(197.5)
  for (std::int32_t row = 151; row <= 198; ++row) EXPECT_EQ(Pixel(*w, 60, row), 192) << row;
  EXPECT_EQ(Pixel(*w, 60, 199), FloorColour(199));  // the whole near edge 200 lies in no row
  EXPECT_EQ(s.FloorEdge, 150.25_r);
  for (std::int32_t row = 0; row < kScreenHeight; ++row) {
    EXPECT_EQ(Pixel(*w, 59, row), row < 100 ? SkyColour(row) : FloorColour(row));
  }
}

TEST(ShadeFloorSpan, BothEdgesInOneRowKeepTheUncoveredShare) {
  auto w = test::NewWorld();
  DrawBackdrop(*w);
  ColumnState s = FreshColumn(5);
  ShadeFloorSpan(*w, s, 120.7_r, 120.2_r);
  const std::int32_t above_black = FloorColour(120) - 192;
  EXPECT_EQ(Pixel(*w, 5, 120), Round(static_cast<Real>(above_black) * (1.0_r - Abs(120.7_r - 120.2_r)) + 192.0_r));
  EXPECT_EQ(Pixel(*w, 5, 120), 200);  // 16 x 0.5 + 192
  for (std::int32_t row = 100; row < kScreenHeight; ++row) {
    if (row != 120) {
      EXPECT_EQ(Pixel(*w, 5, row), FloorColour(row)) << row;
    }
  }
  EXPECT_EQ(s.FloorEdge, 120.2_r);
}

TEST(ShadeFloorSpan, OnlyTheNearEdgeInsideARow) {
  // Near edge 180.25: row 180 is covered from 180 to 180.25 and keeps 0.75.
  auto w = test::NewWorld();
  DrawBackdrop(*w);
  ColumnState s = FreshColumn(9);
  ShadeFloorSpan(*w, s, 180.25_r, 170.0_r);
  EXPECT_EQ(Pixel(*w, 9, 180), Round(static_cast<Real>(FloorColour(180) - 192) * 0.75_r + 192.0_r));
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
  ShadeFloorSpan(*w, s, 200.0_r, 230.0_r);
  EXPECT_EQ(w->BackBuffer, before);
  EXPECT_EQ(s.FloorEdge, 230.0_r);
  ShadeFloorSpan(*w, s, 309.3_r, 250.0_r);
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
    ShadeFloorSpan(*w, s, 151.0_r, 149.0_r);  // row 150: an end row with Keep 1
    EXPECT_EQ(Pixel(*w, 3, 150), c.after) << int{c.before};
  }
}

// DrawColumn as the game describes it, pixel by pixel: a Round of the
// running texture row and of the shaded level for every pixel.
void ReferenceDrawColumn(World& w, ColumnState& st, std::int32_t top, std::int32_t bottom, Real top_exact,
                         Real bottom_exact, std::int32_t tex_column, std::int32_t id) {
  const TextureBlock* block = (id >= 1 && id <= 17) ? w.Textures[static_cast<std::size_t>(id)].get() : nullptr;
  if (block == nullptr || Abs(bottom_exact - top_exact) < 0.001_r) {
    FillColumn(w, st, top, bottom, 210);
    return;
  }
  const std::int32_t size = w.TextureSize[static_cast<std::size_t>(id)];
  const Real v_step = static_cast<Real>(size) / (bottom_exact - top_exact);
  if (top < 0) top = 0;
  Real v = (static_cast<Real>(top) - top_exact) * v_step;
  const std::int32_t last = std::min(bottom < st.ClipRow ? bottom : st.ClipRow - 1, 199);
  for (std::int32_t row = top; row <= last; ++row) {
    const std::uint8_t t = (*block)[static_cast<std::size_t>(tex_column * 64 + (Round(v) & (size - 1)))];
    if (t != 255) {
      std::int32_t base = t & 224;
      if (base == 224) base = 192;
      std::int32_t level = Round(static_cast<Real>(t - base) * st.Shade);
      if (level < 0) level = 0;
      if (level > (base == 192 ? 63 : 31)) level = base == 192 ? 63 : 31;
      w.BackBuffer[static_cast<std::size_t>(row * kScreenWidth + st.Column)] = static_cast<std::uint8_t>(base + level);
    }
    v = v + v_step;
  }
  if (top < st.ClipRow) st.ClipRow = top;
}

// DrawColumn against the reference over runs short and tall, on and off
// the screen, every side length, transparent texels, and shades from
// negative to far above 2.5.
TEST(DrawColumn, MatchesTheColumnAsDescribedForManyRuns) {
  Random rng;
  SeedRandom(rng, 11);
  auto fast = MarkedWorldWithRandomTextures(0);
  auto slow = MarkedWorldWithRandomTextures(0);
  for (int run = 0; run < 4000; ++run) {
    const Real centre = RandomReal(rng) * 300.0_r - 50.0_r;
    const Real half = run % 3 == 0 ? RandomReal(rng) * 3.0_r : RandomReal(rng) * 250.0_r;
    const Real top_exact = centre - half, bottom_exact = centre + half;
    const std::int32_t id = 1 + RandomBelow(rng, 8);  // 8: no texture, solid grey
    const std::int32_t size = id <= 7 ? 1 << (id - 1) : 1;
    const std::int32_t tex_column = RandomBelow(rng, size);
    ColumnState a = FreshColumn(RandomBelow(rng, 320));
    a.Shade = RandomReal(rng) * 3.5_r - 0.5_r;
    a.ClipRow = run % 5 == 0 ? RandomBelow(rng, 201) : 200;
    ColumnState b = a;
    DrawColumn(*fast, *fast, a, Trunc(top_exact), Trunc(bottom_exact), top_exact, bottom_exact, tex_column, id);
    ReferenceDrawColumn(*slow, b, Trunc(top_exact), Trunc(bottom_exact), top_exact, bottom_exact, tex_column, id);
    ASSERT_EQ(a.ClipRow, b.ClipRow) << "run " << run;
    ASSERT_EQ(fast->BackBuffer, slow->BackBuffer) << "run " << run;
  }
}

// A tall run shades only the levels its texels use and stops at the first
// that reaches 63 while the levels can only grow: the grey ramp's every
// level, a few levels of one ramp, levels scattered with gaps over two ramps
// in no order, against the reference, for shades on either side of the
// roundings that reach 63, and beyond the range where the shaded levels grow.
TEST(DrawColumn, TallRunShadesTheLevelsAsDescribed) {
  auto fast = MarkedWorld();
  auto slow = MarkedWorld();
  for (World* w : {fast.get(), slow.get()}) {
    test::SetTexture(*w, 1, 64, [](std::int32_t u, std::int32_t v) {
      if (u == 0) return static_cast<std::uint8_t>(v == 63 ? 31 : 192 + v);  // grey levels 0..62, and 31
      if (u == 1) return static_cast<std::uint8_t>(v < 20 ? 32 + v : 255);   // levels 0..19 of one ramp
      if (u == 2) {  // grey levels 62, 57, .., 2 and levels 3, 7, .., 28 of another ramp
        return static_cast<std::uint8_t>(v % 5 == 0 ? 192 + 62 - v : v % 7 == 0 ? 64 + v / 2 : 255);
      }
      return static_cast<std::uint8_t>(255);                                 // transparent only
    });
    w->TextureSize[1] = 64;
  }
  std::vector<Real> shades = {0.0_r, -0.0_r, -0.5_r, 0.5_r, 1.0_r, 2.5_r, 1048576.0_r, 1e7_r, 1e8_r, 5e8_r, 1e30_r};
  for (std::int32_t level = 20; level <= 63; ++level) {
    for (const Real target : {62.5_r, 63.0_r, 63.5_r}) {
      const Real shade = target / Real(level);
      shades.push_back(shade);
      shades.push_back(NextUp(shade));
      shades.push_back(NextDown(shade));
    }
  }
  int column = 0;
  for (const Real shade : shades) {
    for (std::int32_t tex_column = 0; tex_column < 4; ++tex_column) {
      ColumnState a = FreshColumn(column++ % 320);
      a.Shade = shade;
      ColumnState b = a;
      DrawColumn(*fast, *fast, a, -10, 250, -10.0_r, 250.0_r, tex_column, 1);
      ReferenceDrawColumn(*slow, b, -10, 250, -10.0_r, 250.0_r, tex_column, 1);
      ASSERT_EQ(fast->BackBuffer, slow->BackBuffer) << "shade " << shade << " column " << tex_column;
    }
  }
}

// DrawColumnRuns, which draws two runs side by side, against DrawColumn
// for one run after another, each from a fresh ColumnState: batches of 1 to
// 24 runs in distinct columns (some off the screen), pairs of a short and a
// tall run, runs clipped by the screen, runs of no height and runs with no
// texture, over textures of every side length with transparent texels.
TEST(DrawColumnRuns, MatchesDrawColumnOneRunAtATime) {
  Random rng;
  SeedRandom(rng, 13);
  auto batched = MarkedWorldWithRandomTextures(100);
  auto single = MarkedWorldWithRandomTextures(100);
  for (int batch = 0; batch < 600; ++batch) {
    std::vector<std::int32_t> columns;
    for (std::int32_t c = -3; c < kScreenWidth + 3; ++c) columns.push_back(c);
    for (std::size_t i = columns.size() - 1; i > 0; --i) {
      std::swap(columns[i], columns[static_cast<std::size_t>(RandomBelow(rng, static_cast<std::int32_t>(i) + 1))]);
    }
    const auto count = static_cast<std::size_t>(1 + RandomBelow(rng, 24));
    std::vector<ColumnRun> runs;
    for (std::size_t i = 0; i < count; ++i) {
      ColumnRun r;
      r.Column = columns[i];
      const Real centre = RandomReal(rng) * 300.0_r - 50.0_r;
      const std::int32_t kind = RandomBelow(rng, 10);
      const Real half = kind == 0   ? RandomReal(rng) * 0.001_r
                        : kind < 4 ? RandomReal(rng) * 3.0_r
                        : kind < 7 ? 20.0_r + RandomReal(rng) * 20.0_r
                                   : RandomReal(rng) * 250.0_r;
      r.TopExact = centre - half;
      r.BottomExact = centre + half;
      r.Top = Trunc(r.TopExact);
      r.Bottom = Trunc(r.BottomExact);
      r.TextureId = RandomBelow(rng, 10);  // 0, 8 and 9: no texture, solid grey
      const std::int32_t size = r.TextureId >= 1 && r.TextureId <= 7 ? 1 << (r.TextureId - 1) : 1;
      r.TexColumn = RandomBelow(rng, size);
      r.Shade = RandomReal(rng) * 3.5_r - 0.5_r;
      runs.push_back(r);
    }
    DrawColumnRuns(*batched, *batched, runs);
    for (const ColumnRun& r : runs) {
      ColumnState s = FreshColumn(r.Column);
      s.Shade = r.Shade;
      DrawColumn(*single, *single, s, r.Top, r.Bottom, r.TopExact, r.BottomExact, r.TexColumn, r.TextureId);
    }
    ASSERT_EQ(batched->BackBuffer, single->BackBuffer) << "batch " << batch;
  }
}

// ShadeFloorSpan as the game describes it: each row's tests on reals.
void ReferenceShadeFloorSpan(World& w, ColumnState& st, Real near_edge, Real far_edge) {
  const std::int32_t first = std::max(Trunc(far_edge - 1.0_r), 0);
  const std::int32_t last = std::min(Trunc(near_edge + 2.0_r), 199);
  for (std::int32_t row = first; row <= last; ++row) {
    std::uint8_t& p = w.BackBuffer[static_cast<std::size_t>(row * kScreenWidth + st.Column)];
    const Real r = Real(row), r1 = r + 1.0_r;
    if (far_edge < r && r < near_edge - 1.0_r) {
      p = 192;
    } else if (far_edge <= r1 && r <= near_edge) {
      const bool far_in = r < far_edge && far_edge < r1, near_in = r < near_edge && near_edge < r1;
      const Real keep = far_in && near_in ? 1.0_r - Abs(near_edge - far_edge)
                        : far_in          ? Frac(far_edge)
                        : near_in         ? 1.0_r - Frac(near_edge)
                                          : 1.0_r;
      p = static_cast<std::uint8_t>(std::clamp(Round(Real(p - 192) * keep + 192.0_r), 192, 254));
    }
  }
  st.FloorEdge = far_edge;
}

// ShadeFloorSpan against the reference: edges on whole rows, a hair to
// either side of them, in one row, crossed over, below the screen, at the
// tops of binades, and random ones over the floor, each over a column of
// varied colours.
TEST(ShadeFloorSpan, MatchesTheSpanAsDescribedForManyEdges) {
  std::vector<Real> edges = {0.0_r, 0.5_r, 1.0_r, 99.0_r, 100.0_r, 100.5_r, 150.25_r, 198.0_r, 199.0_r, 199.5_r, 200.0_r,
                             201.0_r, 230.0_r, 599.75_r, -0.5_r, -3.0_r, 1e12_r, -1e12_r,
                             // near edges whose sum with 2 leaves their binade, or nearly
                             2.0_r, 6.0_r, 14.0_r, 30.0_r, 62.0_r, 126.0_r, 126.5_r, 127.0_r, 127.5_r, 128.0_r,
                             1073741822.0_r, 1073741824.0_r};
  for (Real e : std::vector<Real>(edges)) {
    edges.push_back(NextUp(e));
    edges.push_back(NextDown(e));
  }
  Random rng;
  SeedRandom(rng, 12);
  for (int i = 0; i < 300; ++i) edges.push_back(100.0_r + RandomReal(rng) * 120.0_r);
  auto fast = MarkedWorld();
  auto slow = MarkedWorld();
  for (std::size_t i = 0; i < fast->BackBuffer.size(); ++i) {
    fast->BackBuffer[i] = slow->BackBuffer[i] = static_cast<std::uint8_t>(180 + (i * 7 + i / 320) % 75);
  }
  int pair = 0;
  for (Real near_edge : edges) {
    for (Real far_edge : edges) {
      if ((++pair % 3) != 0 && near_edge > 0_r && far_edge > 0_r && Abs(near_edge - far_edge) > 30_r) continue;
      ColumnState a = FreshColumn(pair % 320);
      ColumnState b = a;
      ShadeFloorSpan(*fast, a, near_edge, far_edge);
      ReferenceShadeFloorSpan(*slow, b, near_edge, far_edge);
      ASSERT_EQ(a.FloorEdge, b.FloorEdge);
      ASSERT_EQ(fast->BackBuffer, slow->BackBuffer)
          << "near " << near_edge << " far " << far_edge;
    }
  }
}

// ShadeFloorSpans against ShadeFloorSpan stretch by stretch: the near edge of
// each dark stretch is the far edge of the one before it, light or dark, and
// FloorEdge ends at the last far edge. The walks of falling edges run over
// rows where neighbouring stretches share an end row, blended twice.
TEST(ShadeFloorSpans, ShadesTheDarkStretchesOneAfterAnother) {
  Random rng;
  SeedRandom(rng, 31);
  auto fast = MarkedWorld();
  auto slow = MarkedWorld();
  for (std::size_t i = 0; i < fast->BackBuffer.size(); ++i) {
    fast->BackBuffer[i] = slow->BackBuffer[i] = static_cast<std::uint8_t>(192 + (i * 13 + i / 320) % 63);
  }
  for (int walk = 0; walk < 200; ++walk) {
    const std::size_t count = static_cast<std::size_t>(RandomBelow(rng, 40));
    std::vector<Real> far_edges;
    std::array<bool, 40> dark{};
    Real edge = walk % 4 == 0 ? 230.0_r : 200.0_r;
    for (std::size_t i = 0; i < count; ++i) {
      edge = edge - RandomReal(rng) * (walk % 2 == 0 ? 0.8_r : 6.0_r);  // often two in one row
      far_edges.push_back(walk % 9 == 4 && i == 3 ? Real(Trunc(edge)) : edge);
      dark[i] = RandomBelow(rng, 3) != 0;
    }
    ColumnState a = FreshColumn(walk % 320);
    a.FloorEdge = walk % 3 == 0 ? 200.0_r : 150.5_r;
    ColumnState b = a;
    ShadeFloorSpans(*fast, a, far_edges, dark.data());
    for (std::size_t i = 0; i < count; ++i) {
      if (dark[i]) ShadeFloorSpan(*slow, b, b.FloorEdge, far_edges[i]);
      b.FloorEdge = far_edges[i];
    }
    ASSERT_EQ(ToBytes(a.FloorEdge), ToBytes(b.FloorEdge)) << "walk " << walk;
    ASSERT_EQ(fast->BackBuffer, slow->BackBuffer) << "walk " << walk;
  }
}

}  // namespace
}  // namespace dk
