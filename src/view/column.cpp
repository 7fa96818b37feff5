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
  if (block == nullptr || std::fabs(bottom_exact - top_exact) < 0.001L) {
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
    // Shaded levels are worked out once per level the run meets: the same
    // multiply and round as per pixel, fewer times.
    std::array<std::int16_t, 64> shaded;
    shaded.fill(-1);
    std::uint8_t* pixel = world.BackBuffer.data() + top * kScreenWidth + state.Column;
    for (std::int32_t row = top; row <= last; ++row) {
      const std::int32_t tv = (Round(v) & row_mask) & 63;
      const std::uint8_t t = texels[tv];
      if (t != 255) {
        std::int32_t base = t & 224;
        if (base == 224) base = kGreyBase;
        const std::int32_t level = t - base;  // 0..62
        std::int16_t& cached = shaded[static_cast<std::size_t>(level)];
        if (cached < 0) {
          std::int32_t l = Round(static_cast<Real>(level) * state.Shade);
          if (l < 0) l = 0;
          if (l > 63) l = 63;
          cached = static_cast<std::int16_t>(l);
        }
        std::int32_t shaded_level = cached;
        const std::int32_t top_level = base == kGreyBase ? 63 : 31;
        if (shaded_level > top_level) shaded_level = top_level;
        *pixel = static_cast<std::uint8_t>(base + shaded_level);
      }
      v = v + v_step;
      pixel += kScreenWidth;
    }
  }
  if (top < state.ClipRow) state.ClipRow = top;
}

void ShadeFloorSpan(World& world, ColumnState& state, Real near_edge, Real far_edge) {
  std::int32_t first = Trunc(far_edge - 1.0L);
  if (first < 0) first = 0;
  std::int32_t last = Trunc(near_edge + 2.0L);
  if (last > kLastRow) last = kLastRow;
  if (OnScreen(state.Column) && first <= last) {
    const Real inner_limit = near_edge - 1.0L;
    std::uint8_t* pixel = world.BackBuffer.data() + first * kScreenWidth + state.Column;
    for (std::int32_t row = first; row <= last; ++row) {
      const Real r = static_cast<Real>(row);
      const Real r1 = r + 1.0L;
      if (far_edge < r && r < inner_limit) {
        *pixel = kBlack;
      } else if (far_edge <= r1 && r <= near_edge) {
        const bool far_inside = r < far_edge && far_edge < r1;
        const bool near_inside = r < near_edge && near_edge < r1;
        Real keep = 1.0L;
        if (far_inside && near_inside) {
          keep = 1.0L - std::fabs(near_edge - far_edge);
        } else if (far_inside) {
          keep = Frac(far_edge);
        } else if (near_inside) {
          keep = 1.0L - Frac(near_edge);
        }
        const std::int32_t above_black = static_cast<std::int32_t>(*pixel) - 192;
        std::int32_t colour = Round(static_cast<Real>(above_black) * keep + 192.0L);
        if (colour < 192) colour = 192;
        if (colour > 254) colour = 254;
        *pixel = static_cast<std::uint8_t>(colour);
      }
      pixel += kScreenWidth;
    }
  }
  state.FloorEdge = far_edge;
}

}  // namespace dk
