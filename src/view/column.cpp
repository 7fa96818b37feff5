#include "view/column.h"

#include <array>
#include <bit>

#include "base/real.h"
#include "world/palette.h"

namespace dk {

namespace {

constexpr std::int32_t kLastRow = kScreenHeight - 1;

bool OnScreen(std::int32_t column) { return column >= 0 && column < kScreenWidth; }

// The last row a run from `bottom` may paint: above ClipRow and on the screen.
std::int32_t LastRowOf(std::int32_t bottom, const ColumnState& state) {
  std::int32_t last = bottom < state.ClipRow ? bottom : state.ClipRow - 1;
  if (last > kLastRow) last = kLastRow;
  return last;
}

// Runs at least this tall shade the levels of their texel column first.
constexpr std::int32_t kEagerRows = 64;
// Shades up to this keep 63 x Shade inside the integer range.
constexpr Real kGrowingShade = 1048576.0_r;  // 2^20

// Round(level x Shade), raised to 0 and lowered to 63.
std::int16_t ShadedLevel(std::int32_t level, Real shade) {
  std::int32_t l = Round(static_cast<Real>(level) * shade);
  if (l < 0) l = 0;
  if (l > 63) l = 63;
  return static_cast<std::int16_t>(l);
}

// The pixel a texel gives with its ramp's shaded levels, or -1 for the
// transparent texel.
std::int16_t TexelColour(std::uint8_t t, const std::array<std::int16_t, 64>& shaded) {
  if (t == kTransparent) return -1;
  const std::int32_t base = RampOf(t);
  std::int32_t level = shaded[static_cast<std::size_t>(t - base)];
  const std::int32_t top_level = TopLevelOf(base);
  if (level > top_level) level = top_level;
  return static_cast<std::int16_t>(base + level);
}

}  // namespace

void FillColumn(Frame& frame, ColumnState& state, std::int32_t top, std::int32_t bottom, std::uint8_t colour) {
  if (top < 0) top = 0;
  const std::int32_t last = LastRowOf(bottom, state);
  if (OnScreen(state.Column) && top <= last) {
    std::uint8_t* pixel = frame.BackBuffer.data() + top * kScreenWidth + state.Column;
    for (std::int32_t row = top; row <= last; ++row) {
      *pixel = colour;
      pixel += kScreenWidth;
    }
  }
  if (top < state.ClipRow) state.ClipRow = top;
}

namespace {

// Shades the levels of a tall run's texel column that its texels use (bit l
// of `used` set for level l); a colour reads only its own texel's level, so
// the others are never read. With a Shade from 0 to 2^20, Round(level x
// Shade) grows with the level and stays inside the integer range, so once a
// level reaches 63 every higher one is 63 too.
void ShadeUsedLevels(Real shade, std::uint64_t used, std::array<std::int16_t, 64>& shaded) {
  const bool growing = shade >= 0.0_r && shade <= kGrowingShade;
  while (used != 0) {
    const auto level = static_cast<std::int32_t>(std::countr_zero(used));
    used &= used - 1;
    const std::int16_t l = ShadedLevel(level, shade);
    shaded[static_cast<std::size_t>(level)] = l;
    if (growing && l == 63) break;
  }
  while (used != 0) {
    shaded[static_cast<std::size_t>(std::countr_zero(used))] = 63;
    used &= used - 1;
  }
}

// A textured run ready to draw: its first pixel, its rows, its running
// texture row, its texel column and how its texels are coloured.
struct PreparedRun {
  std::uint8_t* Pixel = nullptr;
  std::int32_t Rows = 0;
  Real V{};
  Real VStep{};
  std::int32_t RowMask = 0;
  const std::uint8_t* Texels = nullptr;
  Real Shade{};
  // A tall run meets most of its texels, several times each: every texel of
  // the column gets its colour first (-1 for the transparent texel), then
  // each pixel only looks it up. A short run works out the shaded levels
  // once per level it meets (-1 until met).
  bool Tall = false;
  std::array<std::int16_t, 64> Colours;
  std::array<std::int16_t, 64> Shaded;
};

// DrawColumn up to its pixel loop: paints a solid run (and returns false),
// or sets up `run` to be drawn (and returns true if it has a row on the
// screen). Lowers ClipRow either way.
bool PrepareRun(const Assets& assets, Frame& frame, ColumnState& state, std::int32_t top, std::int32_t bottom,
                Real top_exact, Real bottom_exact, std::int32_t tex_column, std::int32_t texture_id, PreparedRun& run) {
  const bool known_slot = texture_id >= 1 && texture_id <= kTextureSlots;
  const TextureBlock* block = known_slot ? assets.Textures[static_cast<std::size_t>(texture_id)].get() : nullptr;
  if (block == nullptr || Abs(bottom_exact - top_exact) < 0.001_r) {
    FillColumn(frame, state, top, bottom, kSolidColour);
    return false;
  }
  const std::int32_t size = assets.TextureSize[static_cast<std::size_t>(texture_id)];
  const Real v_step = static_cast<Real>(size) / (bottom_exact - top_exact);
  if (top < 0) top = 0;
  const Real v = (static_cast<Real>(top) - top_exact) * v_step;
  const std::int32_t last = LastRowOf(bottom, state);
  const bool drawn = OnScreen(state.Column) && top <= last;
  if (drawn) {
    // The texel column is a contiguous run of the block. Masking both
    // coordinates with 63 keeps every read inside the block; for the side
    // lengths a texture can have (1..64) it changes no coordinate.
    run.Texels = block->data() + (tex_column & 63) * 64;
    run.RowMask = size - 1;
    run.Pixel = frame.BackBuffer.data() + top * kScreenWidth + state.Column;
    run.Rows = last - top + 1;
    run.V = v;
    run.VStep = v_step;
    run.Shade = state.Shade;
    run.Tall = run.Rows >= kEagerRows;
    if (run.Tall) {
      std::uint64_t used = 0;
      for (std::int32_t tv = 0; tv < 64; ++tv) {
        const std::uint8_t t = run.Texels[tv];
        if (t != kTransparent) used |= std::uint64_t{1} << (t - RampOf(t));
      }
      ShadeUsedLevels(state.Shade, used, run.Shaded);
      for (std::int32_t tv = 0; tv < 64; ++tv) run.Colours[static_cast<std::size_t>(tv)] = TexelColour(run.Texels[tv], run.Shaded);
    } else {
      run.Shaded.fill(-1);
    }
  }
  if (top < state.ClipRow) state.ClipRow = top;
  return drawn;
}

// One pixel of a run at texture row v (given as Round(v)): the pixel loops
// keep v, the texture row and the pixel pointer in locals, where a byte
// stored cannot change them. A tall run's pixels look up its colours; a
// short run's shade the levels they meet.
template <bool kTall>
inline void DrawTexelOf(PreparedRun& run, std::int32_t rounded_v, std::uint8_t* pixel) {
  const std::int32_t tv = (rounded_v & run.RowMask) & 63;
  if constexpr (kTall) {
    const std::int16_t colour = run.Colours[static_cast<std::size_t>(tv)];
    if (colour >= 0) *pixel = static_cast<std::uint8_t>(colour);
  } else {
    const std::uint8_t t = run.Texels[tv];
    if (t != kTransparent) {
      const std::int32_t level = t - RampOf(t);
      std::int16_t& cached = run.Shaded[static_cast<std::size_t>(level)];
      if (cached < 0) cached = ShadedLevel(level, run.Shade);
      *pixel = static_cast<std::uint8_t>(TexelColour(t, run.Shaded));
    }
  }
}
#if defined(DROSKELM_HARDWARE_REAL)
// The x87's run pairs step two runs of either kind side by side.
inline void DrawTexel(PreparedRun& run, std::int32_t rounded_v, std::uint8_t* pixel) {
  if (run.Tall) {
    DrawTexelOf<true>(run, rounded_v, pixel);
  } else {
    DrawTexelOf<false>(run, rounded_v, pixel);
  }
}
#endif

// The texture row runs v, v + v_step, (v + v_step) + v_step, ...
template <bool kTall>
void DrawRunOf(PreparedRun& run) {
  RunningSum v(run.V, run.VStep);
  std::uint8_t* pixel = run.Pixel;
  ForEachRounded(v, run.Rows, [&](std::int32_t rounded_v) {
    DrawTexelOf<kTall>(run, rounded_v, pixel);
    pixel += kScreenWidth;
  });
}
void DrawRun(PreparedRun& run) {
  if (run.Tall) {
    DrawRunOf<true>(run);
  } else {
    DrawRunOf<false>(run);
  }
}

// Two runs in different columns. With the x87 they go row by row side by
// side while both last: the two running texture rows are independent sums,
// whose additions overlap. The portable Real's sums are integer sums of
// their own, which one run at a time keeps in registers.
void DrawRunPair(PreparedRun& a, PreparedRun& b) {
#if !defined(DROSKELM_HARDWARE_REAL)
  DrawRun(a);
  DrawRun(b);
#else
  RunningSum va(a.V, a.VStep);
  RunningSum vb(b.V, b.VStep);
  std::uint8_t* pixel_a = a.Pixel;
  std::uint8_t* pixel_b = b.Pixel;
  const std::int32_t both = a.Rows < b.Rows ? a.Rows : b.Rows;
  for (std::int32_t i = 0; i < both; ++i) {
    DrawTexel(a, va.Rounded(), pixel_a);
    DrawTexel(b, vb.Rounded(), pixel_b);
    va.Step();
    vb.Step();
    pixel_a += kScreenWidth;
    pixel_b += kScreenWidth;
  }
  for (std::int32_t i = both; i < a.Rows; ++i) {
    DrawTexel(a, va.Rounded(), pixel_a);
    va.Step();
    pixel_a += kScreenWidth;
  }
  for (std::int32_t i = both; i < b.Rows; ++i) {
    DrawTexel(b, vb.Rounded(), pixel_b);
    vb.Step();
    pixel_b += kScreenWidth;
  }
#endif
}

}  // namespace

void DrawColumn(const Assets& assets, Frame& frame, ColumnState& state, std::int32_t top, std::int32_t bottom,
                Real top_exact, Real bottom_exact, std::int32_t tex_column, std::int32_t texture_id) {
  PreparedRun run;
  if (PrepareRun(assets, frame, state, top, bottom, top_exact, bottom_exact, tex_column, texture_id, run)) DrawRun(run);
}

void DrawColumnRuns(const Assets& assets, Frame& frame, std::span<const ColumnRun> runs) {
  // Each run has a column of its own, so the order in which the runs'
  // pixels are written changes no pixel.
  std::array<PreparedRun, 2> prepared;
  std::size_t waiting = 0;
  for (const ColumnRun& r : runs) {
    ColumnState state;
    state.Column = r.Column;
    state.ClipRow = 200;
    state.FloorEdge = 200.0_r;
    state.Shade = r.Shade;
    if (!PrepareRun(assets, frame, state, r.Top, r.Bottom, r.TopExact, r.BottomExact, r.TexColumn, r.TextureId,
                    prepared[waiting])) {
      continue;
    }
    if (++waiting == 2) {
      DrawRunPair(prepared[0], prepared[1]);
      waiting = 0;
    }
  }
  if (waiting == 1) DrawRun(prepared[0]);
}

namespace {

// An end row keeps the share `keep` of its brightness above black.
inline void BlendEndRow(std::uint8_t* pixel, bool far_inside, bool near_inside, Real near_edge, Real far_edge) {
  Real keep = 1.0_r;
  if (far_inside && near_inside) {
    keep = 1.0_r - Abs(near_edge - far_edge);
  } else if (far_inside) {
    keep = Frac(far_edge);
  } else if (near_inside) {
    keep = 1.0_r - Frac(near_edge);
  }
  const std::int32_t above_black = static_cast<std::int32_t>(*pixel) - kBlack;
  std::int32_t colour = Round(static_cast<Real>(above_black) * keep + 192.0_r);
  // The floor stays on the grey ramp, one below its white.
  if (colour < kBlack) colour = kBlack;
  if (colour > kWhite - 1) colour = kWhite - 1;
  *pixel = static_cast<std::uint8_t>(colour);
}

// Edges below this have whole parts that fit the row numbers' type.
constexpr Real kWholeRange = 1073741824.0_r;  // 2^30

// A real e in 0..2^30 as its whole part t = Trunc(e) and whether e = t.
// For a whole number r: e < r is r > t; r < e is r < t, or r = t when e
// is not whole; e <= r + 1 is r >= t - 1 when e is whole, else r >= t;
// r <= e is r <= t; and r < e < r + 1 is r = t with e not whole.
struct WholePart {
  std::int32_t T = 0;
  bool Whole = false;
};
WholePart WholePartOf(Real e) {
  const std::int32_t t = Trunc(e);
  return WholePart{t, static_cast<Real>(t) == e};
}

// The rows first..last of a stretch whose edges lie in 0..2^30, with the
// row tests on whole numbers, which give the same answers: inner rows
// far < r < near - 1, end rows far <= r + 1 and r <= near.
[[gnu::always_inline]] inline void ShadeRows(std::uint8_t* column, std::int32_t first, std::int32_t last,
                                             WholePart far, WholePart limit, WholePart near, Real near_edge,
                                             Real far_edge) {
  const std::int32_t inner_first = far.T + 1;
  const std::int32_t inner_last = limit.Whole ? limit.T - 1 : limit.T;
  const std::int32_t end_first = far.Whole ? far.T - 1 : far.T;
  const std::int32_t end_last = near.T;
  // The inner rows lie among the end rows' range: the rows of that range
  // are blended above the inner rows, darkened in them, blended below.
  const std::int32_t low = first > end_first ? first : end_first;
  const std::int32_t high = last < end_last ? last : end_last;
  const std::int32_t above = high < inner_first - 1 ? high : inner_first - 1;
  const std::int32_t black_first = low > inner_first ? low : inner_first;
  const std::int32_t black_last = high < inner_last ? high : inner_last;
  const std::int32_t below_first = inner_last + 1 > inner_first ? inner_last + 1 : inner_first;
  for (std::int32_t row = low; row <= above; ++row) {
    BlendEndRow(column + row * kScreenWidth, !far.Whole && row == far.T, !near.Whole && row == near.T, near_edge,
                far_edge);
  }
  for (std::int32_t row = black_first; row <= black_last; ++row) column[row * kScreenWidth] = kBlack;
  for (std::int32_t row = low > below_first ? low : below_first; row <= high; ++row) {
    BlendEndRow(column + row * kScreenWidth, !far.Whole && row == far.T, !near.Whole && row == near.T, near_edge,
                far_edge);
  }
}

#if !defined(DROSKELM_HARDWARE_REAL)
// The portable Real's stretch with both edges in 1..2^30, its three sums
// in whole numbers. For e in that range e - 1 is a real (a multiple of e's
// unit, and smaller), so it is exact: Trunc(e - 1) = Trunc(e) - 1, and
// e - 1 is whole exactly when e is. e + 2 is exact too while it stays in
// e's binade, which it does when Trunc(e) + 3 <= 2^(b + 1) for 2^b <= e:
// then Trunc(e + 2) = Trunc(e) + 2. And the last row is lowered to 199
// whenever Trunc(e) + 2 >= 199, since the sum rounds to at least that
// whole number. The rows are ShadeRows' as the Real's sums give them.
constexpr Real kOne = 1.0_r;
[[gnu::always_inline]] inline bool ShadeSpanInWholeNumbers(std::uint8_t* column, Real near_edge, Real far_edge) {
  if (!(far_edge >= kOne && far_edge < kWholeRange && near_edge >= kOne && near_edge < kWholeRange)) return false;
  const WholePart far = WholePartOf(far_edge);
  const WholePart near = WholePartOf(near_edge);
  std::int32_t first = far.T - 1;
  if (first < 0) first = 0;
  std::int32_t last = kLastRow;
  if (near.T + 2 < kLastRow) {
    const int binade = near_edge.ToBinary80().BiasedExponent() - kBinary80Bias;  // 0..29
    last = near.T + 3 <= (std::int32_t{2} << binade) ? near.T + 2 : Trunc(near_edge + 2.0_r);
    if (last > kLastRow) last = kLastRow;
  }
  if (first <= last) ShadeRows(column, first, last, far, WholePart{near.T - 1, near.Whole}, near, near_edge, far_edge);
  return true;
}
#endif

// ShadeFloorSpan, inlined into ShadeFloorSpans' loop, where the two edges stay
// in the unit's registers.
[[gnu::always_inline]] inline void ShadeSpan(Frame& frame, ColumnState& state, Real near_edge, Real far_edge) {
#if !defined(DROSKELM_HARDWARE_REAL)
  if (!OnScreen(state.Column) || ShadeSpanInWholeNumbers(frame.BackBuffer.data() + state.Column, near_edge, far_edge)) {
    state.FloorEdge = far_edge;
    return;
  }
#endif
  std::int32_t first = Trunc(far_edge - 1.0_r);
  if (first < 0) first = 0;
  std::int32_t last = Trunc(near_edge + 2.0_r);
  if (last > kLastRow) last = kLastRow;
  if (OnScreen(state.Column) && first <= last) {
    const Real inner_limit = near_edge - 1.0_r;
    if (far_edge >= 0.0_r && far_edge < kWholeRange && inner_limit >= 0.0_r && near_edge < kWholeRange) {
      ShadeRows(frame.BackBuffer.data() + state.Column, first, last, WholePartOf(far_edge), WholePartOf(inner_limit),
                WholePartOf(near_edge), near_edge, far_edge);
    } else {
      std::uint8_t* pixel = frame.BackBuffer.data() + first * kScreenWidth + state.Column;
      for (std::int32_t row = first; row <= last; ++row) {
        const Real r = static_cast<Real>(row);
        const Real r1 = r + 1.0_r;
        if (far_edge < r && r < inner_limit) {
          *pixel = kBlack;
        } else if (far_edge <= r1 && r <= near_edge) {
          BlendEndRow(pixel, r < far_edge && far_edge < r1, r < near_edge && near_edge < r1, near_edge, far_edge);
        }
        pixel += kScreenWidth;
      }
    }
  }
  state.FloorEdge = far_edge;
}

}  // namespace

void ShadeFloorSpan(Frame& frame, ColumnState& state, Real near_edge, Real far_edge) {
  ShadeSpan(frame, state, near_edge, far_edge);
}

void ShadeFloorSpans(Frame& frame, ColumnState& state, std::span<const Real> far_edges, const bool* dark) {
  Real near_edge = state.FloorEdge;
  for (std::size_t i = 0; i < far_edges.size(); ++i) {
    const Real far_edge = far_edges[i];
    if (dark[i]) ShadeSpan(frame, state, near_edge, far_edge);
    near_edge = far_edge;
  }
  state.FloorEdge = near_edge;
}

}  // namespace dk
