// --flash reduced: the hurt flash for players whom flashing light can harm.
// The game covers the view with red on every second picture while monsters
// hurt; this shows a red picture at most once in any kReducedFlashTicks
// ticks and, in between, the same picture without the flash. It changes only
// what reaches the screen: the world, its back buffer and every platform
// call stay as they are, so demos and traces do not tell the two apart.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "shell/game.h"
#include "world/world.h"

namespace dk {

// A little over a third of a second.
inline constexpr std::int32_t kReducedFlashTicks = 7;

// The picture of a frame that the flash covered, without the flash: `view`
// (the back buffer as the damage phase found it) wherever `flashed` still
// holds the flash's colour, `flashed` wherever the later phases drew over it.
void RemoveHurtFlash(const std::uint8_t* flashed, const std::uint8_t* view, std::uint8_t* out);

class ReducedFlash : public PlatformWrapper, public PhaseObserver {
 public:
  // Watches `world`'s back buffer at the start of every damage phase, as one
  // of the session's phase observers.
  ReducedFlash(Platform& inner, const World& world, Session& session);
  // Leaves the session's observers.
  ~ReducedFlash() override;
  ReducedFlash(const ReducedFlash&) = delete;
  ReducedFlash& operator=(const ReducedFlash&) = delete;

  // The tick of a picture is the last one the game read before showing it.
  std::int32_t TickCount() override;
  void ShowScreen(const std::uint8_t* pixels) override;
  void AtPhase(std::string_view phase) override;

  // Pictures the game flashed that were shown without the flash.
  std::int64_t HeldBack() const { return held_back_; }

 private:
  const World& world_;
  Session& session_;
  std::array<std::uint8_t, kScreenBytes> view_{};
  std::array<std::uint8_t, kScreenBytes> shown_{};
  bool view_kept_ = false;
  bool red_shown_ = false;
  std::int32_t red_tick_ = 0;
  std::int32_t tick_ = 0;
  std::int64_t held_back_ = 0;
};

}  // namespace dk
