// One number for the whole game-visible state of a World: every field that
// WalkWorld (world/world_fields.h) walks, in its order. Two runs that agree
// on it agree on everything the game can see. Demos keep it to check a
// replay.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace dk {

std::uint64_t WorldChecksum(const World& world);

}  // namespace dk
