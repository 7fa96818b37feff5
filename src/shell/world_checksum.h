// One number for the whole game-visible state of a World: the player, the
// flags and counters, every table, the back buffer, the map, the textures,
// the depth buffer, the flow field, the frame-rate sample and the random
// generator. Two runs that agree on it agree on everything the game can see.
// Demos keep it to check a replay.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/world.h"

namespace dk {

std::uint64_t WorldChecksum(const World& world);

// sizeof(World) when the checksum was last brought up to date with its
// fields; a test compares it, so that a field added to World is not left out
// (bring WorldChecksum up to date, then this number).
inline constexpr std::size_t kWorldChecksumCoversBytes = 150464;

}  // namespace dk
