// The rotating top-down map of the walls, with the player's arrow.
#pragma once

#include "world/world.h"

namespace dk {

// Reads the player's pose and the map, and draws over the whole frame.
void DrawOverheadMap(const GameState& state, const Assets& assets, Frame& frame);

}  // namespace dk
