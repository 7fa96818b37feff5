// Sixty monsters: placement, burning, and attacks with the hurt flash.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "world/world.h"

namespace dk {

// Placement draws random points until one is acceptable. A maze whose free
// floor lies wholly near the player would keep it drawing for ever; after this
// many attempts it gives up with a std::runtime_error naming the problem.
inline constexpr std::int64_t kPlacementAttempts = 10'000'000;

void SpawnMonster(World& world, std::int32_t index);
void SpawnMonsters(World& world);
void BurnMonsters(World& world);
// Sets world.FlashShown when it covered the picture with the red flash.
void MonsterAttacks(World& world, Platform& platform);

}  // namespace dk
