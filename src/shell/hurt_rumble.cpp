#include "shell/hurt_rumble.h"

#include <utility>

namespace dk {

HurtRumble::HurtRumble(const World& world, Session& session, std::function<void(std::int32_t)> rumble)
    : world_(world), session_(session), rumble_(std::move(rumble)) {
  Observe(session_, *this);
}

HurtRumble::~HurtRumble() { StopObserving(session_, *this); }

// The damage phase has drawn the flash, or not, by the next phase.
void HurtRumble::AtPhase(std::string_view phase) {
  if (phase == "Mapping" && world_.FlashShown && rumble_) rumble_(kHurtRumbleMs);
}

}  // namespace dk
