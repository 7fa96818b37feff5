/*
 * Puts the view back under the flash's colour and spaces red pictures by ticks.
 */
#include "shell/reduced_flash.h"

#include "gfx/hud.h"
#include "platform/platform.h"

namespace dk {

void RemoveHurtFlash(const std::uint8_t* flashed, const std::uint8_t* view, std::uint8_t* out) {
  for (std::int32_t i = 0; i < kScreenBytes; ++i) out[i] = flashed[i] == kHurtFlashColour ? view[i] : flashed[i];
}

bool FlashLimit::MayShowRed(std::int32_t tick) {
  // Refusals leave red_tick_ alone: after red at tick 100, 106 is refused and 107 allowed.
  if (red_shown_ && TicksSince(tick, red_tick_) < kReducedFlashTicks) return false;
  red_shown_ = true;
  red_tick_ = tick;
  return true;
}

}  // namespace dk
