// The browser's game controllers (the Gamepad API's standard mapping), read
// by polling, turned into the emulated PC's pad events: what changed since
// the last look is handed over as buttons down and up and sticks moved.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "platform/pc/emulated_pc.h"

namespace dk {

struct GamepadSample {
  bool Connected = false;
  bool Standard = false;            // the standard mapping: the buttons' places are known
  std::array<double, 4> Axes{};     // -1 .. 1: left x, left y, right x, right y
  std::array<bool, 17> Buttons{};   // in the standard mapping's order
};

class Gamepads {
 public:
  // The sample of the pad the browser numbers `index`.
  void Update(int index, const GamepadSample& sample, EmulatedPc& pc);

 private:
  std::map<int, GamepadSample> last_;
};

}  // namespace dk
