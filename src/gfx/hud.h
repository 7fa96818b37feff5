// The heads-up display: the frame-rate line and health, charges and bottles;
// and the red flash of a hurt.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "world/world.h"

namespace dk {

// Starts a frame-rate sample at the current tick.
void ResetFps(World& world, Platform& platform);
// Counts this frame, closes the sample once it spans 18 ticks or more, and
// draws "FPS:" and the figure at the top left.
void UpdateFps(World& world, Platform& platform);
// Health, fireball charges and bottles left at the top right.
void DrawHud(World& world);

// Covers the whole picture with the flash colour when the monsters' attack
// set world.FlashShown this frame.
void DrawHurtFlash(World& world);

// The colour of the health value: green from 66, yellow from 33, else red.
std::uint8_t HealthColour(std::int32_t health);

}  // namespace dk
