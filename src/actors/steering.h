// Monsters chase along the flow field when near, and wander otherwise.
#pragma once

#include "world/world.h"

namespace dk {

void SteerMonsters(World& world);
// One try at a wandering goal one step from (x, y) in a random direction;
// writes the goal and answers true only when the way there is clear.
bool PickWanderGoal(World& world, Real x, Real y, Real& goal_x, Real& goal_y);

}  // namespace dk
