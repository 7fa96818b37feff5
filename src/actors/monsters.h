// Sixty monsters: placement, burning, and attacks (which set the hurt flash;
// DrawHurtFlash paints it).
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
// Deals the damage, turns the hurt phase and sets world.FlashShown when this
// frame's picture is to be flashed.
void MonsterAttacks(World& world, Platform& platform);

}  // namespace dk
