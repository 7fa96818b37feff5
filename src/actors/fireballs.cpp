#include "actors/fireballs.h"

#include "world/map.h"

namespace dk {

namespace {
constexpr std::int32_t kCooldownTicks = 35;
constexpr Real kSpeed = 0.2_r;
constexpr Real kHitRadius = 0.25_r;
constexpr Real kBlastRadius = 1.8_r;
constexpr std::int32_t kBurnFrames = 20;

Real Distance(Real x1, Real y1, Real x2, Real y2) {
  const Real dx = x1 - x2;
  const Real dy = y1 - y2;
  return Sqrt(dx * dx + dy * dy);
}

bool HitsMonster(const World& world, const Fireball& f) {
  for (std::int32_t j = 1; j <= kMonsterCount; ++j) {
    const Monster& m = world.Monsters[j];
    if (m.Health > 0 && Distance(f.X, f.Y, m.X, m.Y) < kHitRadius) return true;
  }
  return false;
}
}  // namespace

void CastFireball(World& world, Timer& timer) {
  // The tick count never returns to 0 at midnight (it wraps only after
  // years), so the cooldown is a plain comparison. The window's count starts
  // at the time of day, far past the first cast's -1 + 35; the headless
  // clock starts at 0 and allows the first cast from tick 34 on.
  const std::int32_t now = timer.TickCount();
  if (now - kCooldownTicks < world.LastCastTick) return;
  if (world.GameOver) return;
  std::int32_t slot = 0;
  for (std::int32_t i = 1; i <= kFireballCount; ++i) {
    if (!world.Fireballs[i].Active) {
      slot = i;
      break;
    }
  }
  if (slot == 0) return;
  if (world.Ammo <= 0) return;
  world.LastCastTick = now;
  --world.Ammo;
  Fireball& f = world.Fireballs[slot];
  f.Active = true;
  f.X = world.PlayerX;
  f.Y = world.PlayerY;
  f.DX = Cos(world.PlayerAngle) * kSpeed;
  f.DY = Sin(world.PlayerAngle) * kSpeed;
}

void UpdateFireballs(World& world) {
  for (std::int32_t i = 1; i <= kFireballCount; ++i) {
    Fireball& f = world.Fireballs[i];
    if (!f.Active) continue;
    // Tested where it is before this frame's move: the point of impact is the
    // last place it reached.
    if (IsBlocked(world, f.X, f.Y) || HitsMonster(world, f)) {
      f.Active = false;
      // Kept as the game had it: the blast has no line of sight and burns
      // monsters behind a wall as well.
      for (std::int32_t j = 1; j <= kMonsterCount; ++j) {
        Monster& m = world.Monsters[j];
        if (m.Health > 0 && Distance(f.X, f.Y, m.X, m.Y) < kBlastRadius) m.BurnTimer = kBurnFrames;
      }
    } else {
      f.X = f.X + f.DX;
      f.Y = f.Y + f.DY;
    }
  }
}

void ClearFireballs(World& world) {
  for (auto& f : world.Fireballs) f.Active = false;
}

}  // namespace dk
