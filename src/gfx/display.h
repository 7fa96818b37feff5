// The display: mode switches, the fixed palette of seven brightness ramps,
// the copy of the back buffer to the screen, and the two pixel writers.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"
#include "world/palette.h"
#include "world/world.h"

namespace dk {

// Red, green, blue (0..63) of every entry: six colour ramps of 32 levels and
// a grey ramp of 64 levels from 192.
DacColours BuildPalette();

void SetGraphicsMode(Display& display);
void SetTextMode(Display& display);
void SetPalette(Display& display);
void FlipBackBuffer(const Frame& frame, Display& display);

// Into the frame's back buffer. Writes without a test; callers pass only
// points on the screen.
void PutPixel(Frame& frame, std::int32_t x, std::int32_t y, std::uint8_t colour);
// Writes only when 0 <= x <= 319 and 0 <= y <= 199.
void PutPixelClipped(Frame& frame, std::int32_t x, std::int32_t y, std::uint8_t colour);

}  // namespace dk
