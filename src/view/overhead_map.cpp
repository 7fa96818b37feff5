#include "view/overhead_map.h"

#include <array>

#include "gfx/display.h"
#include "world/palette.h"

namespace dk {

namespace {

constexpr Real kUnitsPerPixel = kMapUnitsPerPixel;
constexpr std::uint8_t kWallColour = kMapWallColour;
constexpr std::uint8_t kMarkerColour = kMapArrowColour;

// Paints a wall pixel where the cell (tx, ty) is a wall of the map, without
// a branch on whether it is.
inline void PaintIfWall(const Assets& assets, std::uint8_t& pixel, std::int32_t tx, std::int32_t ty) {
  const bool inside = (static_cast<std::uint32_t>(tx) < 64u) & (static_cast<std::uint32_t>(ty) < 64u);
  const bool wall = assets.MapGrid[static_cast<std::size_t>(CellIndex(tx & 63, ty & 63))] != 0;
  const auto paint = static_cast<std::uint8_t>(-static_cast<std::int32_t>(inside & wall));
  pixel = static_cast<std::uint8_t>((pixel & ~paint) | (kWallColour & paint));
}

// The arrow at the centre, pointing up.
void DrawArrow(Frame& frame) {
  PutPixel(frame, 159, 99, kMarkerColour);
  PutPixel(frame, 161, 99, kMarkerColour);
  PutPixel(frame, 158, 100, kMarkerColour);
  PutPixel(frame, 162, 100, kMarkerColour);
  for (std::int32_t y = 98; y <= 102; ++y) PutPixel(frame, 160, y, kMarkerColour);
}

#if !defined(DROSKELM_HARDWARE_REAL)
// The portable Real's map: the truncations of the two sums, decided in whole
// numbers. Each term cut to 2^-40 (kFixedBits) is within one unit of it, so
// X = R + C + P in fixed point is within 3 units of the exact sum of the
// three reals. With every factor below 1/2 and the player within 2^10 of
// the origin, the row and column terms are below 80, R + C below 2^8 and the
// whole sum below 2^11, so the two roundings of wx = (R + C) + P move it by
// at most 2^-57 + 2^-54: X is within 4 units of wx x 2^40. Unless X lies
// within 4 units of a whole number (of 2^40 units), wx lies strictly
// between the same two whole numbers m and m + 1, m = floor(X / 2^40), and
// Trunc(wx) is m for m >= 0, 0 for m = -1 (wx in (-1, 0)) and outside 0..63
// for every m below or above; those pixels keep the sums of Reals. The
// exact whole numbers, integer positions among them, are such pixels.
// Gives false, drawing nothing, where the bounds do not hold.
constexpr int kFixedBits = 40;
constexpr std::int64_t kFixedSlack = 4;

// The cell coordinate of a fixed-point sum clear of whole numbers, as
// Trunc(wx) would have it inside 0..63, and -1 for anything outside.
inline std::int32_t CellOfFixed(std::int64_t x) {
  const std::int64_t m = x >> kFixedBits;  // floor
  if (m == -1) return 0;
  return m >= 0 && m < 64 ? static_cast<std::int32_t>(m) : -1;
}

inline bool NearWhole(std::int64_t x) {
  constexpr std::int64_t kMask = (std::int64_t{1} << kFixedBits) - 1;
  return ((x + kFixedSlack) & kMask) < 2 * kFixedSlack;
}

bool DrawMapInFixedPoint(const GameState& state, const Assets& assets, Frame& frame, Real a1, Real b1, Real a2,
                         Real b2, const std::array<Real, kScreenWidth>& column_b1,
                         const std::array<Real, kScreenWidth>& column_b2) {
  const Real px = state.PlayerX;
  const Real py = state.PlayerY;
  constexpr Real kFactorLimit = 0.5_r;
  constexpr Real kPlaceLimit = 1024.0_r;
  if (!(Abs(a1) < kFactorLimit && Abs(b1) < kFactorLimit && Abs(a2) < kFactorLimit && Abs(b2) < kFactorLimit &&
        Abs(px) < kPlaceLimit && Abs(py) < kPlaceLimit)) {
    return false;
  }
  std::array<std::int64_t, kScreenWidth> fixed_b1{};
  std::array<std::int64_t, kScreenWidth> fixed_b2{};
  for (std::size_t c = 0; c < fixed_b1.size(); ++c) {
    fixed_b1[c] = CutToFixed(column_b1[c], kFixedBits);
    fixed_b2[c] = CutToFixed(column_b2[c], kFixedBits);
  }
  const std::int64_t fixed_px = CutToFixed(px, kFixedBits);
  const std::int64_t fixed_py = CutToFixed(py, kFixedBits);
  for (std::int32_t row = 0; row < kScreenHeight; ++row) {
    const std::int32_t dr = row - 100;
    const Real row_a1 = Real(dr) * a1;
    const Real row_a2 = Real(dr) * a2;
    const std::int64_t x0 = CutToFixed(row_a1, kFixedBits) + fixed_px;
    const std::int64_t y0 = CutToFixed(row_a2, kFixedBits) + fixed_py;
    std::uint8_t* line = frame.BackBuffer.data() + row * kScreenWidth;
    for (std::int32_t column = 0; column < kScreenWidth; ++column) {
      const auto c = static_cast<std::size_t>(column);
      const std::int64_t x = x0 + fixed_b1[c];
      const std::int64_t y = y0 + fixed_b2[c];
      std::int32_t tx = CellOfFixed(x);
      std::int32_t ty = CellOfFixed(y);
      if (NearWhole(x) || NearWhole(y)) {
        tx = Trunc(row_a1 + column_b1[c] + px);
        ty = Trunc(row_a2 + column_b2[c] + py);
      }
      PaintIfWall(assets, line[column], tx, ty);
    }
  }
  return true;
}
#endif

}  // namespace

void DrawOverheadMap(const GameState& state, const Assets& assets, Frame& frame) {
  const Real a = state.PlayerAngle;
  // Screen up runs along the view, screen right a quarter turn to the right
  // of it: the map turns with the player.
  const Real a1 = kUnitsPerPixel * Cos(a);
  const Real b1 = kUnitsPerPixel * Sin(a);
  const Real a2 = kUnitsPerPixel * Cos(a - kHalfPi);
  const Real b2 = kUnitsPerPixel * Sin(a - kHalfPi);
  // The products dr x A1, dr x A2 belong to a row and dc x B1, dc x B2 to a
  // column: each is worked out once and the sums are made as written.
  std::array<Real, kScreenWidth> column_b1{};
  std::array<Real, kScreenWidth> column_b2{};
  for (std::int32_t column = 0; column < kScreenWidth; ++column) {
    const std::int32_t dc = column - 160;
    column_b1[static_cast<std::size_t>(column)] = Real(dc) * b1;
    column_b2[static_cast<std::size_t>(column)] = Real(dc) * b2;
  }
  const Real px = state.PlayerX;
  const Real py = state.PlayerY;
#if !defined(DROSKELM_HARDWARE_REAL)
  if (DrawMapInFixedPoint(state, assets, frame, a1, b1, a2, b2, column_b1, column_b2)) {
    DrawArrow(frame);
    return;
  }
#endif
  for (std::int32_t row = 0; row < kScreenHeight; ++row) {
    const std::int32_t dr = row - 100;
    const Real row_a1 = Real(dr) * a1;
    const Real row_a2 = Real(dr) * a2;
    std::uint8_t* line = frame.BackBuffer.data() + row * kScreenWidth;
    for (std::int32_t column = 0; column < kScreenWidth; ++column) {
      const Real wx = row_a1 + column_b1[static_cast<std::size_t>(column)] + px;
      const Real wy = row_a2 + column_b2[static_cast<std::size_t>(column)] + py;
      // The game asks -1 < wx, wy < 65, then IsBlocked, then that both
      // truncations lie in 0..63, then that the cell is a wall. IsBlocked is
      // true for every point inside a wall cell and has no effects, so it
      // decides nothing here; and a truncation in 0..63 is -1 < v < 64.
      // A real too large for 32 bits (or a NaN) truncates to the smallest
      // 32-bit value, outside 0..63 too, so the two truncations alone decide.
      // Whether a pixel is painted changes every few pixels along a row, too
      // often for a branch to guess: the test runs straight through. Outside
      // the square the masked cell is some cell of the map, read and ignored.
      PaintIfWall(assets, line[column], Trunc(wx), Trunc(wy));
    }
  }
  DrawArrow(frame);
}

}  // namespace dk
