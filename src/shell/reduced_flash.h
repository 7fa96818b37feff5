// --flash reduced: the hurt flash for players whom flashing light can harm.
// The game covers the view with red on every second picture while monsters
// hurt; the reduced flash shows a red picture at most once in any
// kReducedFlashTicks ticks and, in between, the same picture without the
// flash. It is composed with the other overlays on the pictures' way to the
// screen (shell/overlays.h), last of them: the world, its back buffer and
// every platform call stay as they are.
#pragma once

#include <cstdint>

namespace dk {

// A little over a third of a second.
inline constexpr std::int32_t kReducedFlashTicks = 7;

// The picture of a frame that the flash covered, without the flash: `view`
// (the back buffer as the damage phase found it) wherever `flashed` still
// holds the flash's colour, `flashed` wherever the later phases drew over it.
// `out` may be `flashed` itself.
void RemoveHurtFlash(const std::uint8_t* flashed, const std::uint8_t* view, std::uint8_t* out);

// Which of the flashed pictures may show the flash.
class FlashLimit {
 public:
  // For a flashed picture of `tick`: true when no red was shown in the
  // kReducedFlashTicks ticks before (it is shown red, and counts), false to
  // hold it back.
  bool MayShowRed(std::int32_t tick);

 private:
  bool red_shown_ = false;
  std::int32_t red_tick_ = 0;
};

}  // namespace dk
