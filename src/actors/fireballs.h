// Fireballs: casting with cooldown and charges, flight, impact and blast.
#pragma once

#include "platform/platform.h"
#include "world/world.h"

namespace dk {

void CastFireball(World& world, Platform& platform);
void UpdateFireballs(World& world);
void ClearFireballs(World& world);

}  // namespace dk
