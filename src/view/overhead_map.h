// The rotating top-down map of the walls, with the player's arrow.
#pragma once

#include "world/world.h"

namespace dk {

void DrawOverheadMap(World& world);

}  // namespace dk
