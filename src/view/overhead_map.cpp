#include "view/overhead_map.h"

#include <cmath>

#include "gfx/display.h"
#include "world/map.h"

namespace dk {

namespace {

constexpr Real kUnitsPerPixel = -0.35L;
constexpr std::uint8_t kWallColour = 54;
constexpr std::uint8_t kMarkerColour = 254;

}  // namespace

void DrawOverheadMap(World& world) {
  const Real a = world.PlayerAngle;
  // Screen up runs along the view, screen right a quarter turn to the right
  // of it: the map turns with the player.
  const Real a1 = kUnitsPerPixel * std::cos(a);
  const Real b1 = kUnitsPerPixel * std::sin(a);
  const Real a2 = kUnitsPerPixel * std::cos(a - kHalfPi);
  const Real b2 = kUnitsPerPixel * std::sin(a - kHalfPi);
  for (std::int32_t row = 0; row < kScreenHeight; ++row) {
    const std::int32_t dr = row - 100;
    for (std::int32_t column = 0; column < kScreenWidth; ++column) {
      const std::int32_t dc = column - 160;
      const Real wx = dr * a1 + dc * b1 + world.PlayerX;
      const Real wy = dr * a2 + dc * b2 + world.PlayerY;
      if (!(wx > -1 && wx < 65 && wy > -1 && wy < 65)) continue;
      // The solidity test turns most open points away before the cell test.
      if (!IsBlocked(world, wx, wy)) continue;
      const std::int32_t cx = Trunc(wx);
      const std::int32_t cy = Trunc(wy);
      if (cx < 0 || cx > 63 || cy < 0 || cy > 63) continue;
      if (world.MapGrid[static_cast<std::size_t>(CellIndex(cx, cy))] != 0) {
        world.BackBuffer[static_cast<std::size_t>(row * kScreenWidth + column)] = kWallColour;
      }
    }
  }
  // The arrow at the centre, pointing up.
  PutPixel(world, 159, 99, kMarkerColour);
  PutPixel(world, 161, 99, kMarkerColour);
  PutPixel(world, 158, 100, kMarkerColour);
  PutPixel(world, 162, 100, kMarkerColour);
  for (std::int32_t y = 98; y <= 102; ++y) PutPixel(world, 160, y, kMarkerColour);
}

}  // namespace dk
