// The sky and floor gradients that every frame of the 3D view starts from.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace dk {

// Colour of a sky row (0..99): red levels 0..15.
std::uint8_t SkyColour(std::int32_t row);
// Colour of a floor row (100..199): grey 205 at the horizon up to 254.
std::uint8_t FloorColour(std::int32_t row);

// Overwrites every byte of the frame's back buffer with the two gradients.
void DrawBackdrop(Frame& frame);

}  // namespace dk
