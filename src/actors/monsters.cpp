#include "actors/monsters.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "world/map.h"
#include "world/random.h"

namespace dk {

namespace {
constexpr Real kSpawnClearance = 10.0_r;  // a monster starts farther than this from the player
constexpr Real kKindOneChance = 0.8_r;
constexpr Real kReach = 0.55_r;
constexpr std::int32_t kBurnDamage = 4;

struct KindRules {
  std::int32_t StartHealth;
  std::int32_t Damage;
  std::int32_t TickModulus;  // hurts on the ticks where index mod this = TickCount mod this
};
constexpr KindRules kKindOne{80, 2, 3};
constexpr KindRules kKindTwo{160, 10, 4};
}  // namespace

namespace {
// Draws places until one is free and farther than 10 from the player; false
// when kPlacementAttempts ran out (the record then holds the last attempt).
bool PlaceMonster(World& world, std::int32_t index) {
  Monster& m = world.Monsters[index];
  for (std::int64_t attempt = 0; attempt < kPlacementAttempts; ++attempt) {
    // Every attempt draws X, Y and the kind, in this order, whether it is
    // kept or not.
    m.X = 64.0_r * RandomReal(world.Rng);
    m.Y = 64.0_r * RandomReal(world.Rng);
    m.GoalX = m.X;
    m.GoalY = m.Y;
    m.BurnTimer = 0;
    if (RandomReal(world.Rng) <= kKindOneChance) {
      m.Kind = 1;
      m.Health = kKindOne.StartHealth;
    } else {
      m.Kind = 2;
      m.Health = kKindTwo.StartHealth;
    }
    if (IsBlocked(world, m.X, m.Y)) continue;
    const Real dx = world.PlayerX - m.X;
    const Real dy = world.PlayerY - m.Y;
    if (Sqrt(dx * dx + dy * dy) > kSpawnClearance) return true;
  }
  return false;
}
}  // namespace

void SpawnMonster(World& world, std::int32_t index) {
  if (PlaceMonster(world, index)) return;
  throw std::runtime_error("monster " + std::to_string(index) + ": no free place farther than 10 from the player after " +
                           std::to_string(kPlacementAttempts) + " attempts; the maze needs more open floor away from it");
}

void SpawnMonsters(World& world) {
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) SpawnMonster(world, i);
}

void BurnMonsters(World& world) {
  // Whether the maze has a free place farther than 10 from where the player
  // stands now, asked at the first dead monster of this call.
  std::optional<bool> room;
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) {
    Monster& m = world.Monsters[i];
    if (m.Health <= 0) {
      // Dead since the previous pass: back in the maze, the kind drawn anew.
      // Where no place is far enough from the player just now (a small maze,
      // the player in its middle), the slot stays dead, without a draw, and
      // the next call tries again; so does a placement that runs out of
      // attempts. The game would otherwise draw for ever.
      if (!room) room = HasFreePlaceBeyond(world, world.PlayerX, world.PlayerY, kSpawnClearance);
      if (!*room) continue;
      const Monster dead = m;
      if (!PlaceMonster(world, i)) m = dead;
      continue;
    }
    if (m.BurnTimer > 0) {
      m.Health -= kBurnDamage;
      if (m.Health < 0) m.Health = 0;
      --m.BurnTimer;
    }
  }
}

void MonsterAttacks(World& world, Timer& timer) {
  // The phase flips on every call, hurt or not, so the flash shows on every
  // second picture at most.
  ++world.HurtPhase;
  if (world.HurtPhase == 2) world.HurtPhase = 0;
  bool hurt = false;
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) {
    const Monster& m = world.Monsters[i];
    if (m.Health <= 0 || m.BurnTimer != 0) continue;
    const Real dx = m.X - world.PlayerX;
    const Real dy = m.Y - world.PlayerY;
    if (!(Sqrt(dx * dx + dy * dy) < kReach)) continue;
    // Kept as the game had it: damage is dealt on every frame that falls into
    // one of the monster's ticks, so it grows with the frame rate.
    const KindRules* rules = nullptr;
    if (m.Kind == 1) rules = &kKindOne;
    else if (m.Kind == 2) rules = &kKindTwo;
    if (rules == nullptr) continue;
    if (i % rules->TickModulus == timer.TickCount() % rules->TickModulus) {
      hurt = true;
      world.Health -= rules->Damage;
      if (world.Health < 0) world.Health = 0;
    }
  }
  world.FlashShown = hurt && world.HurtPhase == 0;
}

}  // namespace dk
