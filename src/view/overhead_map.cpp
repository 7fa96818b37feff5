#include "view/overhead_map.h"

#include <array>

#include "gfx/display.h"
#include "world/palette.h"

namespace dk {

namespace {

constexpr Real kUnitsPerPixel = -0.35_r;
constexpr std::uint8_t kWallColour = kGreenRamp + 22;
constexpr std::uint8_t kMarkerColour = kWhite - 1;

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
      const std::int32_t tx = Trunc(wx);
      const std::int32_t ty = Trunc(wy);
      const bool inside = (static_cast<std::uint32_t>(tx) < 64u) & (static_cast<std::uint32_t>(ty) < 64u);
      const bool wall = assets.MapGrid[static_cast<std::size_t>(CellIndex(tx & 63, ty & 63))] != 0;
      const auto paint = static_cast<std::uint8_t>(-static_cast<std::int32_t>(inside & wall));
      line[column] = static_cast<std::uint8_t>((line[column] & ~paint) | (kWallColour & paint));
    }
  }
  // The arrow at the centre, pointing up.
  PutPixel(frame, 159, 99, kMarkerColour);
  PutPixel(frame, 161, 99, kMarkerColour);
  PutPixel(frame, 158, 100, kMarkerColour);
  PutPixel(frame, 162, 100, kMarkerColour);
  for (std::int32_t y = 98; y <= 102; ++y) PutPixel(frame, 160, y, kMarkerColour);
}

}  // namespace dk
