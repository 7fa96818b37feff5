/*
 * Compares each polled sample of a pad with the last one kept under the same index and passes the
 * differences to the emulated PC. A pad is remembered until a sample says it is disconnected or
 * not standard, so Update must also be called for a pad that has gone.
 */
#include "platform/web/gamepads.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace dk {

namespace {

// The standard mapping's buttons, by their number.
std::optional<PadButton> ButtonOf(std::size_t i) {
  static constexpr std::array<PadButton, 16> kButtons = {
      PadButton::South,        PadButton::East,  PadButton::West,        PadButton::North,
      PadButton::LeftShoulder, PadButton::RightShoulder, PadButton::LeftTrigger, PadButton::RightTrigger,
      PadButton::Back,         PadButton::Start, PadButton::Other,       PadButton::Other,
      PadButton::Up,           PadButton::Down,  PadButton::Left,        PadButton::Right};
  if (i < kButtons.size()) return kButtons[i];
  return std::nullopt;  // 16: the system's own button
}

// Half deflection, 0.5, becomes 16384.
std::int32_t Deflection(double v) { return static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767)); }

}  // namespace

void Gamepads::Update(int index, const GamepadSample& sample, EmulatedPc& pc) {
  const auto known = last_.find(index);
  if (!sample.Connected || !sample.Standard) {
    if (known != last_.end()) {
      // Forgetting the pad makes the removal heard once.
      last_.erase(known);
      pc.PadRemoved(index);
    }
    return;
  }
  // Copied before last_ is overwritten. A new pad is compared with one at rest, so a button
  // already held is reported at once.
  const GamepadSample before = known != last_.end() ? known->second : GamepadSample{};
  last_[index] = sample;
  for (std::size_t i = 0; i < sample.Buttons.size(); ++i) {
    if (sample.Buttons[i] == before.Buttons[i]) continue;
    if (const auto button = ButtonOf(i)) {
      if (sample.Buttons[i]) {
        pc.PadDown(index, *button);
      } else {
        pc.PadUp(index, *button);
      }
    }
  }
  constexpr std::array<PadAxis, 3> kAxes = {PadAxis::LeftX, PadAxis::LeftY, PadAxis::RightX};
  for (std::size_t i = 0; i < kAxes.size(); ++i) {
    // Compared after rounding, so changes too small to alter the deflection send nothing.
    if (Deflection(sample.Axes[i]) != Deflection(before.Axes[i])) pc.PadMoved(index, kAxes[i], Deflection(sample.Axes[i]));
  }
}

}  // namespace dk
