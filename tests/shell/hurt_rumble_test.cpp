/*
 * Checks that HurtRumble calls its function at the damage phase of passes with the flash shown,
 * and stops observing the session when destroyed.
 */
#include "shell/hurt_rumble.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dk {
namespace {

TEST(HurtRumble, RumblesAtEveryPictureTheFlashCoversAndLeavesTheSessionAfter) {
  Session session;
  auto world = std::make_unique<World>();
  std::vector<std::int32_t> rumbles;
  {
    HurtRumble rumble(*world, session, [&](std::int32_t ms) { rumbles.push_back(ms); });
    for (const bool flash : {false, true, false, true}) {
      world->FlashShown = flash;
      Checkpoint(session, kDamagePhase);
      Checkpoint(session, "Mapping");
    }
    // Two of four passes flash; rumbling at Mapping too would give four entries.
    EXPECT_EQ(rumbles, (std::vector<std::int32_t>{kHurtRumbleMs, kHurtRumbleMs}));
  }
  EXPECT_TRUE(session.Observers.empty());
}

}  // namespace
}  // namespace dk
