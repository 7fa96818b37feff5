// Aid and charge items that come back elsewhere, and the forty bottles.
#pragma once

#include "world/world.h"

namespace dk {

void PlaceItem(World& world, std::int32_t index);
void SpawnItems(World& world);
void SpawnBottles(World& world);
void CollectItems(World& world);
void CollectBottles(World& world);

}  // namespace dk
