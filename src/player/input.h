// Mouse and keyboard commands, turning, and movement in five-frame steps
// that slide along walls.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "world/world.h"

namespace dk {

inline constexpr std::uint8_t kKeyEsc = 27;
inline constexpr std::uint8_t kKeyTab = 9;
inline constexpr std::uint8_t kKeySpace = 32;

// Where MouseTurn puts the mouse back: a position there turns nothing.
inline constexpr std::int32_t kMouseCentre = 500;

// Steps armed by a move command, and the length of one step.
inline constexpr std::int32_t kMoveSteps = 5;
inline constexpr Real kStepLength = 0.07_r;

// Reads the buttons and at most one character, applies the commands and
// takes at most one movement step. True only when the character was Esc;
// that call takes no step. The timer is read by a cast (CastFireball).
bool HandleInput(World& world, Controls& controls, Timer& timer);
// Turns by the mouse's offset from 500 and puts the mouse back there.
void MouseTurn(World& world, Controls& controls);
// The heading MouseTurn makes of `angle` with the mouse at `x`.
Real TurnedByMouse(Real angle, std::int32_t x);
// Horizontal range 0..1000, vertical 0..0.
void SetMouseRange(Controls& controls);

// One step along PlayerAngle + MoveHeading, sliding along a wall when the
// full step ends in one. Uses up one of MoveFrames whatever happens.
void MoveStep(World& world);

}  // namespace dk
