// Fireballs: casting with cooldown and charges, flight, impact and blast.
#pragma once

#include "platform/platform.h"
#include "world/world.h"

namespace dk {

// Reads the timer once, for the cooldown.
void CastFireball(World& world, Timer& timer);
void UpdateFireballs(World& world);
void ClearFireballs(World& world);

}  // namespace dk
