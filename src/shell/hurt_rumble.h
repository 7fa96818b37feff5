// A game controller rumbles while the monsters hurt the player: an observer
// of the frame's phases that sees the hurt flash in the world and tells the
// host, never through a platform call, so demos and traces do not know it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "shell/game.h"
#include "world/world.h"

namespace dk {

// How long each picture of a hurt keeps the pad rumbling: a little more than
// the two passes of the flash's on and off at the window's pace.
inline constexpr std::int32_t kHurtRumbleMs = 120;

class HurtRumble : public PhaseObserver {
 public:
  // `rumble(ms)` is called at every picture the hurt flash covers.
  HurtRumble(const World& world, Session& session, std::function<void(std::int32_t)> rumble);
  ~HurtRumble();
  HurtRumble(const HurtRumble&) = delete;
  HurtRumble& operator=(const HurtRumble&) = delete;

  void AtPhase(std::string_view phase) override;

 private:
  const World& world_;
  Session& session_;
  std::function<void(std::int32_t)> rumble_;
};

}  // namespace dk
