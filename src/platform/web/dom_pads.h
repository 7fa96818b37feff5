// The browser's gamepads (navigator.getGamepads, sampled once a poll) as the
// emulated PC's game controllers: the standard mapping's buttons and sticks
// as PadButton and PadAxis, and what changed since the last sample as the
// PC's PadDown, PadUp, PadMoved and PadRemoved. Plain C++, so it is tested
// on the desktop too.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/pc/emulated_pc.h"

namespace dk {

// The standard gamepad's parts by their place in Gamepad.buttons and
// Gamepad.axes; nothing for a place the PC has no use for.
std::optional<PadButton> StandardPadButton(int index);
std::optional<PadAxis> StandardPadAxis(int index);

// One sample of a pad: its buttons pressed and its axes, -1 (left, up) to 1
// (right, down), in the standard mapping's order.
struct PadSample {
  static constexpr int kButtons = 17, kAxes = 4;
  bool Standard = true;  // Gamepad.mapping is "standard"
  std::array<bool, kButtons> Pressed{};
  std::array<double, kAxes> Axes{};
};

// Where the changes go: the emulated PC's pad calls.
class PadEvents {
 public:
  virtual ~PadEvents() = default;
  virtual void PadDown(int pad, PadButton button) = 0;
  virtual void PadUp(int pad, PadButton button) = 0;
  virtual void PadMoved(int pad, PadAxis axis, std::int32_t deflection) = 0;
  virtual void PadRemoved(int pad) = 0;
};

// The pads' last samples, by the browser's index.
class PadWatch {
 public:
  static constexpr int kPads = 8;

  // Pad `index` was sampled as `sample`. A pad without the standard
  // mapping has no known buttons: it is heard as gone.
  void Seen(int index, const PadSample& sample, PadEvents& events);
  // Pad `index` is not there (pulled out, or never was).
  void Gone(int index, PadEvents& events);

 private:
  struct Last {
    bool Present = false;
    std::array<bool, PadSample::kButtons> Pressed{};
    std::array<std::int32_t, PadSample::kAxes> Deflections{};
  };
  std::array<Last, kPads> last_{};
};

}  // namespace dk
