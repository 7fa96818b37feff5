#include "player/input.h"

#include "actors/fireballs.h"
#include "world/map.h"

namespace dk {

namespace {

constexpr std::int32_t kButtonLeft = 1;
constexpr std::int32_t kButtonRight = 2;
constexpr std::int32_t kButtonsBoth = kButtonLeft | kButtonRight;

constexpr std::int32_t kMouseSpan = 2500;  // position units per revolution

void Arm(World& world, Real heading) {
  world.MoveHeading = heading;
  world.MoveFrames = kMoveSteps;
}

std::uint8_t UpperCase(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

}  // namespace

void MoveStep(World& world) {
  const Real old_x = world.PlayerX;
  const Real old_y = world.PlayerY;
  const Real h = world.PlayerAngle + world.MoveHeading;
  world.PlayerX = old_x + Cos(h) * kStepLength;
  world.PlayerY = old_y + Sin(h) * kStepLength;
  world.MoveFrames = world.MoveFrames - 1;

  // A step from inside a wall's margin is never undone: the player walks out
  // of it (or further in) freely.
  const bool new_blocked = IsBlocked(world, world.PlayerX, world.PlayerY);
  const bool old_blocked = IsBlocked(world, old_x, old_y);
  if (!new_blocked || old_blocked) return;

  // Slide: first keep the larger component of the step, then the smaller.
  // On a tie both attempts try the Y part alone.
  const Real dx = Abs(world.PlayerX - old_x);
  const Real dy = Abs(world.PlayerY - old_y);
  // Keep only the X part of the step, or only the Y part, if that point is free.
  auto keep_x = [&] {
    if (IsBlocked(world, world.PlayerX, old_y)) return false;
    world.PlayerY = old_y;
    return true;
  };
  auto keep_y = [&] {
    if (IsBlocked(world, old_x, world.PlayerY)) return false;
    world.PlayerX = old_x;
    return true;
  };
  if (dx > dy ? keep_x() : keep_y()) return;
  if (dx < dy ? keep_x() : keep_y()) return;
  world.PlayerX = old_x;
  world.PlayerY = old_y;
}

bool HandleInput(World& world, Controls& controls, Timer& timer) {
  const std::int32_t buttons = controls.ReadMouseButtons();
  if (buttons == kButtonLeft) {
    Arm(world, 0_r);
  } else if (buttons == kButtonRight) {
    Arm(world, kPi);
  } else if (buttons == kButtonsBoth) {
    CastFireball(world, timer);
  }

  // One character a frame. Kept as the game had it: a key without a
  // character comes as 0 and then its scan code, over two frames, and the
  // scan code is read as a character like any other. Most mean nothing, but
  // one that equals a command's character is that command: Delete (83) moves
  // back as "S" does, F7 (65) and F10 (68) act as "A" and "D".
  if (controls.KeyAvailable()) {
    const std::uint8_t c = controls.ReadKeyChar();
    if (c == kKeyEsc) return true;
    switch (UpperCase(c)) {
      case 'W': Arm(world, 0_r); break;
      case 'S': Arm(world, kPi); break;
      case 'D': Arm(world, kHalfPi); break;
      case 'A': Arm(world, -kHalfPi); break;
      case kKeySpace: CastFireball(world, timer); break;
      case kKeyTab: world.MapVisible = !world.MapVisible; break;
      default: break;
    }
  }

  if (world.MoveFrames > 0) MoveStep(world);
  return false;
}

Real TurnedByMouse(Real angle, std::int32_t x) {
  angle = angle + Real(x - kMouseCentre) / Real(kMouseSpan) * kTwoPi;
  // Two additions of pi each time, not one of 2 pi: the roundings differ.
  // An angle of exactly 2 pi stays as it is.
  while (angle < 0_r) {
    angle = angle + kPi;
    angle = angle + kPi;
  }
  while (angle > kTwoPi) {
    angle = angle - kPi;
    angle = angle - kPi;
  }
  return angle;
}

void MouseTurn(World& world, Controls& controls) {
  world.PlayerAngle = TurnedByMouse(world.PlayerAngle, controls.ReadMouseX());
  controls.SetMousePosition(kMouseCentre, 0);
}

void SetMouseRange(Controls& controls) {
  controls.SetMouseHorizontalRange(0, 1000);
  controls.SetMouseVerticalRange(0, 0);
}

}  // namespace dk
