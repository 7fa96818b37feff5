// The heads-up display: the frame-rate line and health, charges and bottles;
// and the red flash of a hurt.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "world/palette.h"
#include "world/world.h"

namespace dk {

// Starts a frame-rate sample at the current tick.
void ResetFps(World& world, Timer& timer);
// Counts this frame, closes the sample once it spans 18 ticks or more, and
// draws the figure (DrawFps).
void UpdateFps(World& world, Timer& timer);
// "FPS:" and the figure at the top left.
void DrawFps(const GameState& state, Frame& frame);
// Health, fireball charges and bottles left at the top right.
void DrawHud(const GameState& state, Frame& frame);

// --hud outlined: a one-pixel edge in kHudOutlineColour on every pixel
// beside a lit pixel of the HUD (DrawFps's and DrawHud's figures and labels
// for `state`) that is not lit itself, so that the HUD reads on a bright
// wall and on the sky alike. `mask` is a frame to work in; its picture is
// lost. The game never draws it; the shell composes it over a copy of the
// game's picture.
void DrawHudOutline(const GameState& state, Frame& mask, Frame& frame);
inline constexpr std::uint8_t kHudOutlineColour = kBlack;

// The hurt flash's colour, a red of the first ramp. Nothing drawn over the
// flash (the overhead map, the HUD) uses it.
inline constexpr std::uint8_t kHurtFlashColour = kRedRamp + 25;

// Covers the whole picture with the flash colour when the monsters' attack
// set FlashShown this frame.
void DrawHurtFlash(const GameState& state, Frame& frame);

// The colour of the health value: green from 66, yellow from 33, else red.
std::uint8_t HealthColour(std::int32_t health);

}  // namespace dk
