#include "view/column.h"

#include <array>
#include <cmath>

#include "base/real.h"

namespace dk {

namespace {

constexpr std::int32_t kLastRow = kScreenHeight - 1;
constexpr std::uint8_t kBlack = 192;  // the first entry of the grey ramp
constexpr std::uint8_t kGreyBase = 192;

bool OnScreen(std::int32_t column) { return column >= 0 && column < kScreenWidth; }

// The last row a run from `bottom` may paint: above ClipRow and on the screen.
std::int32_t LastRowOf(std::int32_t bottom, const ColumnState& state) {
  std::int32_t last = bottom < state.ClipRow ? bottom : state.ClipRow - 1;
  if (last > kLastRow) last = kLastRow;
  return last;
}

constexpr std::uint8_t kTransparent = 255;
// Runs at least this tall shade every level of their texel column first.
constexpr std::int32_t kEagerRows = 64;

// The ramp of a texel: its top three bits, 224 counting as the grey ramp.
std::int32_t BaseOf(std::uint8_t t) {
  const std::int32_t base = t & 224;
  return base == 224 ? kGreyBase : base;
}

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
  const std::int32_t base = BaseOf(t);
  std::int32_t level = shaded[static_cast<std::size_t>(t - base)];
  const std::int32_t top_level = base == kGreyBase ? 63 : 31;
  if (level > top_level) level = top_level;
  return static_cast<std::int16_t>(base + level);
}

}  // namespace

void FillColumn(World& world, ColumnState& state, std::int32_t top, std::int32_t bottom, std::uint8_t colour) {
  if (top < 0) top = 0;
  const std::int32_t last = LastRowOf(bottom, state);
  if (OnScreen(state.Column) && top <= last) {
    std::uint8_t* pixel = world.BackBuffer.data() + top * kScreenWidth + state.Column;
    for (std::int32_t row = top; row <= last; ++row) {
      *pixel = colour;
      pixel += kScreenWidth;
    }
  }
  if (top < state.ClipRow) state.ClipRow = top;
}

void DrawColumn(World& world, ColumnState& state, std::int32_t top, std::int32_t bottom, Real top_exact,
                Real bottom_exact, std::int32_t tex_column, std::int32_t texture_id) {
  const bool known_slot = texture_id >= 1 && texture_id <= kTextureSlots;
  const TextureBlock* block = known_slot ? world.Textures[static_cast<std::size_t>(texture_id)].get() : nullptr;
  if (block == nullptr || Abs(bottom_exact - top_exact) < 0.001_r) {
    FillColumn(world, state, top, bottom, kSolidColour);
    return;
  }
  const std::int32_t size = world.TextureSize[static_cast<std::size_t>(texture_id)];
  const Real v_step = static_cast<Real>(size) / (bottom_exact - top_exact);
  if (top < 0) top = 0;
  Real v = (static_cast<Real>(top) - top_exact) * v_step;
  const std::int32_t last = LastRowOf(bottom, state);

  if (OnScreen(state.Column) && top <= last) {
    // The texel column is a contiguous run of the block. Masking both
    // coordinates with 63 keeps every read inside the block; for the side
    // lengths a texture can have (1..64) it changes no coordinate.
    const std::uint8_t* texels = block->data() + (tex_column & 63) * 64;
    const std::int32_t row_mask = size - 1;
    std::uint8_t* pixel = world.BackBuffer.data() + top * kScreenWidth + state.Column;
    if (last - top + 1 >= kEagerRows) {
      // A tall run meets most of its texels, several times each: every
      // texel of the column gets its colour first, then each pixel only
      // looks it up.
      std::array<std::int16_t, 64> shaded;
      for (std::int32_t level = 0; level < 64; ++level) shaded[static_cast<std::size_t>(level)] = ShadedLevel(level, state.Shade);
      std::array<std::int16_t, 64> colours;
      for (std::int32_t tv = 0; tv < 64; ++tv) colours[static_cast<std::size_t>(tv)] = TexelColour(texels[tv], shaded);
      for (std::int32_t row = top; row <= last; ++row) {
        const std::int16_t colour = colours[static_cast<std::size_t>((Round(v) & row_mask) & 63)];
        if (colour >= 0) *pixel = static_cast<std::uint8_t>(colour);
        v = v + v_step;
        pixel += kScreenWidth;
      }
    } else {
      // Shaded levels are worked out once per level the run meets.
      std::array<std::int16_t, 64> shaded;
      shaded.fill(-1);
      for (std::int32_t row = top; row <= last; ++row) {
        const std::uint8_t t = texels[(Round(v) & row_mask) & 63];
        if (t != kTransparent) {
          const std::int32_t level = t - BaseOf(t);
          std::int16_t& cached = shaded[static_cast<std::size_t>(level)];
          if (cached < 0) cached = ShadedLevel(level, state.Shade);
          *pixel = static_cast<std::uint8_t>(TexelColour(t, shaded));
        }
        v = v + v_step;
        pixel += kScreenWidth;
      }
    }
  }
  if (top < state.ClipRow) state.ClipRow = top;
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
  const std::int32_t above_black = static_cast<std::int32_t>(*pixel) - 192;
  std::int32_t colour = Round(static_cast<Real>(above_black) * keep + 192.0_r);
  if (colour < 192) colour = 192;
  if (colour > 254) colour = 254;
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

}  // namespace

void ShadeFloorSpan(World& world, ColumnState& state, Real near_edge, Real far_edge) {
  std::int32_t first = Trunc(far_edge - 1.0_r);
  if (first < 0) first = 0;
  std::int32_t last = Trunc(near_edge + 2.0_r);
  if (last > kLastRow) last = kLastRow;
  if (OnScreen(state.Column) && first <= last) {
    const Real inner_limit = near_edge - 1.0_r;
    std::uint8_t* pixel = world.BackBuffer.data() + first * kScreenWidth + state.Column;
    if (far_edge >= 0.0_r && far_edge < kWholeRange && inner_limit >= 0.0_r && near_edge < kWholeRange) {
      // The row tests below on whole numbers, which give the same answers:
      // inner rows far < r < near - 1, end rows far <= r + 1 and r <= near.
      const WholePart far = WholePartOf(far_edge);
      const WholePart limit = WholePartOf(inner_limit);
      const WholePart near = WholePartOf(near_edge);
      const std::int32_t inner_first = far.T + 1;
      const std::int32_t inner_last = limit.Whole ? limit.T - 1 : limit.T;
      const std::int32_t end_first = far.Whole ? far.T - 1 : far.T;
      const std::int32_t end_last = near.T;
      for (std::int32_t row = first; row <= last; ++row) {
        if (row >= inner_first && row <= inner_last) {
          *pixel = kBlack;
        } else if (row >= end_first && row <= end_last) {
          BlendEndRow(pixel, !far.Whole && row == far.T, !near.Whole && row == near.T, near_edge, far_edge);
        }
        pixel += kScreenWidth;
      }
    } else {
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

}  // namespace dk
