#include "platform/web/dom_pads.h"

#include <algorithm>
#include <cmath>

namespace dk {

namespace {

constexpr double kFullDeflection = 32767;

std::int32_t Deflection(double axis) {
  if (!std::isfinite(axis)) return 0;
  return static_cast<std::int32_t>(std::lround(std::clamp(axis, -1.0, 1.0) * kFullDeflection));
}

}  // namespace

std::optional<PadButton> StandardPadButton(int index) {
  // Gamepad.buttons of the standard mapping: the face buttons (south, east,
  // west, north), the shoulders, the triggers, back and start, the sticks'
  // presses, the cross, and the home button.
  static constexpr std::array<PadButton, PadSample::kButtons> kButtons = {
      PadButton::South,        PadButton::East,        PadButton::West,  PadButton::North,
      PadButton::LeftShoulder, PadButton::RightShoulder, PadButton::LeftTrigger, PadButton::RightTrigger,
      PadButton::Back,         PadButton::Start,       PadButton::Other, PadButton::Other,
      PadButton::Up,           PadButton::Down,        PadButton::Left,  PadButton::Right,
      PadButton::Other,
  };
  if (index < 0 || index >= PadSample::kButtons) return std::nullopt;
  return kButtons[static_cast<std::size_t>(index)];
}

std::optional<PadAxis> StandardPadAxis(int index) {
  // The left stick across and down, the right stick across; the right
  // stick's up and down turn nothing.
  switch (index) {
    case 0: return PadAxis::LeftX;
    case 1: return PadAxis::LeftY;
    case 2: return PadAxis::RightX;
    default: return std::nullopt;
  }
}

void PadWatch::Seen(int index, const PadSample& sample, PadEvents& events) {
  if (index < 0 || index >= kPads) return;
  if (!sample.Standard) {
    Gone(index, events);
    return;
  }
  Last& last = last_[static_cast<std::size_t>(index)];
  last.Present = true;
  for (int b = 0; b < PadSample::kButtons; ++b) {
    const auto i = static_cast<std::size_t>(b);
    if (sample.Pressed[i] == last.Pressed[i]) continue;
    last.Pressed[i] = sample.Pressed[i];
    const PadButton button = *StandardPadButton(b);
    if (sample.Pressed[i]) {
      events.PadDown(index, button);
    } else {
      events.PadUp(index, button);
    }
  }
  for (int a = 0; a < PadSample::kAxes; ++a) {
    const auto axis = StandardPadAxis(a);
    const auto i = static_cast<std::size_t>(a);
    const std::int32_t d = Deflection(sample.Axes[i]);
    if (!axis || d == last.Deflections[i]) continue;
    last.Deflections[i] = d;
    events.PadMoved(index, *axis, d);
  }
}

void PadWatch::Gone(int index, PadEvents& events) {
  if (index < 0 || index >= kPads) return;
  Last& last = last_[static_cast<std::size_t>(index)];
  if (!last.Present) return;
  last = Last{};
  events.PadRemoved(index);
}

}  // namespace dk
