#include "shell/reduced_flash.h"

#include "gfx/hud.h"

namespace dk {

void RemoveHurtFlash(const std::uint8_t* flashed, const std::uint8_t* view, std::uint8_t* out) {
  for (std::int32_t i = 0; i < kScreenBytes; ++i) out[i] = flashed[i] == kHurtFlashColour ? view[i] : flashed[i];
}

ReducedFlash::ReducedFlash(Platform& inner, const World& world, Session& session)
    : PlatformWrapper(inner), world_(world), session_(session) {
  Observe(session_, *this);
}

ReducedFlash::~ReducedFlash() { StopObserving(session_, *this); }

void ReducedFlash::AtPhase(std::string_view phase) {
  if (phase != kDamagePhase) return;
  view_ = world_.BackBuffer;
  view_kept_ = true;
}

std::int32_t ReducedFlash::TickCount() {
  tick_ = Inner().TickCount();
  return tick_;
}

void ReducedFlash::ShowScreen(const std::uint8_t* pixels) {
  // Only a picture of play can carry the flash; the end sequence keeps the
  // last frame's flag but paints no flash.
  const bool flashed = view_kept_ && world_.FlashShown;
  view_kept_ = false;
  if (flashed) {
    if (red_shown_ && TicksSince(tick_, red_tick_) < kReducedFlashTicks) {
      RemoveHurtFlash(pixels, view_.data(), shown_.data());
      ++held_back_;
      Inner().ShowScreen(shown_.data());
      return;
    }
    red_shown_ = true;
    red_tick_ = tick_;
  }
  Inner().ShowScreen(pixels);
}

}  // namespace dk
