/*
 * Scatters items and bottles over the maze by rejection sampling, then lets the player gather them
 * by distance. Positions come from world.Rng and are redrawn until IsBlocked accepts one, so the
 * map must be ready before spawning, and the player's position too for bottles. A used item is
 * placed anew in its own slot, while a bottle is gone once taken.
 */
#include "actors/pickups.h"

#include <stdexcept>
#include <string>

#include "actors/monsters.h"
#include "world/map.h"
#include "world/random.h"

namespace dk {

namespace {
constexpr Real kPickupRadius = 0.55_r;
constexpr Real kChargeChance = 0.85_r;  // a draw above this gives a charge item
constexpr Real kBottleClearance = 10.0_r;
constexpr std::int32_t kBottlesNeeded = 30;
constexpr std::int32_t kAidAmount = 10, kHealthCap = 100;
constexpr std::int32_t kChargeAmount = 3, kChargeCap = 15;

Real DistanceToPlayer(const World& world, Real x, Real y) {
  const Real dx = x - world.PlayerX;
  const Real dy = y - world.PlayerY;
  return Sqrt(dx * dx + dy * dy);
}

// The where text follows "place" directly, so it is either empty or starts with a space.
[[noreturn]] void NoPlace(const std::string& what, const std::string& where) {
  throw std::runtime_error(what + ": no free place" + where + " after " + std::to_string(kPlacementAttempts) +
                           " attempts; the maze needs more open floor");
}
}  // namespace

void PlaceItem(World& world, std::int32_t index) {
  Item& item = world.Items[index];
  // Drawn once, before the position, so retries keep the kind: 0.9 gives 1, exactly 0.85 gives 0.
  item.Kind = (RandomReal(world.Rng) > kChargeChance) ? 1 : 0;
  for (std::int64_t attempt = 0; attempt < kPlacementAttempts; ++attempt) {
    item.X = 64.0_r * RandomReal(world.Rng);
    item.Y = 64.0_r * RandomReal(world.Rng);
    if (!IsBlocked(world, item.X, item.Y)) return;
  }
  NoPlace("item " + std::to_string(index), "");
}

void SpawnItems(World& world) {
  // Kind 2 matches neither branch of CollectItems; slots outside 1..kItemCount, such as 0, keep
  // it.
  for (auto& item : world.Items) item.Kind = 2;
  for (std::int32_t i = 1; i <= kItemCount; ++i) PlaceItem(world, i);
}

void SpawnBottles(World& world) {
  world.BottlesLeft = kBottlesNeeded;
  for (std::int32_t i = 1; i <= kBottleCount; ++i) {
    Bottle& b = world.Bottles[i];
    b.Active = true;
    bool placed = false;
    for (std::int64_t attempt = 0; attempt < kPlacementAttempts && !placed; ++attempt) {
      b.X = 64.0_r * RandomReal(world.Rng);
      b.Y = 64.0_r * RandomReal(world.Rng);
      placed = !IsBlocked(world, b.X, b.Y) && DistanceToPlayer(world, b.X, b.Y) > kBottleClearance;
    }
    // The 10 in this text is written by hand and must follow kBottleClearance.
    if (!placed) NoPlace("bottle " + std::to_string(i), " farther than 10 from the player");
  }
}

void CollectItems(World& world) {
  for (std::int32_t i = 1; i <= kItemCount; ++i) {
    Item& item = world.Items[i];
    if (!(DistanceToPlayer(world, item.X, item.Y) < kPickupRadius)) continue;
    // An item the player cannot use stays where it lies, for later.
    if (item.Kind == 0 && world.Health < kHealthCap) {
      world.Health += kAidAmount;
      // Health 95 goes to 105 and is cut to 100.
      if (world.Health > kHealthCap) world.Health = kHealthCap;
      PlaceItem(world, i);
    } else if (item.Kind == 1 && world.Ammo < kChargeCap) {
      world.Ammo += kChargeAmount;
      if (world.Ammo > kChargeCap) world.Ammo = kChargeCap;
      // The new kind and place count from the next call on, as the loop has moved past this slot.
      PlaceItem(world, i);
    }
  }
}

void CollectBottles(World& world) {
  for (std::int32_t i = 1; i <= kBottleCount; ++i) {
    Bottle& b = world.Bottles[i];
    if (!b.Active) continue;
    if (DistanceToPlayer(world, b.X, b.Y) < kPickupRadius) {
      // The ten bottles beyond the thirty needed can still be picked up, but
      // the count stays at 0.
      if (world.BottlesLeft > 0) --world.BottlesLeft;
      // Without this the bottle, which stays in place, would be counted again on the next call.
      b.Active = false;
    }
  }
}

}  // namespace dk
