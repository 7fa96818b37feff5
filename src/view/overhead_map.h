// The rotating top-down map of the walls, with the player's arrow.
#pragma once

#include <cstdint>

#include "world/palette.h"
#include "world/world.h"

namespace dk {

// Map units a pixel; negative, so that the rows above the player run along
// the view and the columns to the right a quarter turn to the right of it.
inline constexpr Real kMapUnitsPerPixel = -0.35_r;
// The walls' colour and the player's arrow's.
inline constexpr std::uint8_t kMapWallColour = kGreenRamp + 22;
inline constexpr std::uint8_t kMapArrowColour = kWhite - 1;

// Reads the player's pose and the map, and draws over the whole frame.
void DrawOverheadMap(const GameState& state, const Assets& assets, Frame& frame);

}  // namespace dk
