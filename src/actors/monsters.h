// Sixty monsters: placement, burning, and attacks (which set the hurt flash;
// DrawHurtFlash paints it).
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "world/world.h"

namespace dk {

// Placement draws random points until one is acceptable. A maze whose free
// floor lies wholly near the player would keep it drawing for ever; after this
// many attempts it gives up.
inline constexpr std::int64_t kPlacementAttempts = 10'000'000;

// At start-up: giving up is a std::runtime_error naming the problem.
void SpawnMonster(World& world, std::int32_t index);
void SpawnMonsters(World& world);
// In play a dead monster is placed anew only where the maze has a free place
// farther than 10 from the player; otherwise, or when the attempts run out,
// its slot stays dead until a later call.
void BurnMonsters(World& world);
// Deals the damage, turns the hurt phase and sets world.FlashShown when this
// frame's picture is to be flashed. Reads the timer once for every monster
// in reach.
void MonsterAttacks(World& world, Timer& timer);

}  // namespace dk
