// Small helpers for the actor tests: an open maze with walls set by hand, a
// timer that says what it is told, and a generator forced to give chosen
// numbers next, so that a placement can land on an exact boundary.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "platform/platform.h"
#include "world/random.h"
#include "world/world.h"

namespace dk::test {

// A fresh world: all floor, generator seeded, flow-field queues taken.
inline std::unique_ptr<World> OpenWorld(std::uint64_t seed = 1) {
  auto w = std::make_unique<World>();
  SeedRandom(w->Rng, seed);
  for (auto& q : w->PathQueues) q = std::make_unique<PathQueue>();
  w->PathOriginX = kPathOriginNone;
  w->PathOriginY = kPathOriginNone;
  w->Health = 100;
  w->Ammo = 5;
  return w;
}

inline void SetWall(World& w, std::int32_t x, std::int32_t y, std::uint8_t value = 1) {
  w.MapGrid[CellIndex(x, y)] = value;
}

inline void FillWalls(World& w) { w.MapGrid.fill(1); }

// A box of walls around the free rectangle x0..x1, y0..y1 (the rest untouched).
inline void WallRing(World& w, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  for (std::int32_t x = x0 - 1; x <= x1 + 1; ++x) {
    SetWall(w, x, y0 - 1);
    SetWall(w, x, y1 + 1);
  }
  for (std::int32_t y = y0 - 1; y <= y1 + 1; ++y) {
    SetWall(w, x0 - 1, y);
    SetWall(w, x1 + 1, y);
  }
}

// The next real below / above v.
inline Real Below(Real v) { return NextDown(v); }
inline Real Above(Real v) { return NextUp(v); }

// The timer alone: it says what it is told and counts its reads.
class FakeTimer : public Timer {
 public:
  std::int32_t Tick = 0;
  std::int32_t TickReads = 0;

  std::int32_t TickCount() override {
    ++TickReads;
    return Tick;
  }
  void DelayMs(std::int32_t) override {}
};

// --- Forcing the generator -------------------------------------------------
//
// The generator's output is rotl(s1 * 5, 7) * 9, which can be undone, and its
// first three outputs depend on the state words in a way that can be solved
// for: so any three 64-bit outputs can be made to come next.

inline std::uint64_t InverseOdd(std::uint64_t a) {
  std::uint64_t x = a;  // correct to 3 bits for odd a; each step doubles them
  for (int i = 0; i < 6; ++i) x *= 2 - a * x;
  return x;
}
inline std::uint64_t RotR(std::uint64_t x, int k) { return (x >> k) | (x << (64 - k)); }
inline std::uint64_t WordFor(std::uint64_t out) { return RotR(out * InverseOdd(9), 7) * InverseOdd(5); }

inline void ForceOutputs(Random& rng, std::uint64_t o1, std::uint64_t o2, std::uint64_t o3) {
  const std::uint64_t a1 = WordFor(o1), a2 = WordFor(o2), a3 = WordFor(o3);
  const std::uint64_t s0 = 0;
  const std::uint64_t s1 = a1;
  const std::uint64_t s2 = a2 ^ a1 ^ s0;
  const std::uint64_t s3 = a3 ^ a2 ^ (s2 ^ s0 ^ (a1 << 17)) ^ s0 ^ a1;
  rng.State = {s0, s1, s2, s3};
}

// The output that RandomReal turns into r (r a multiple of 2^-64 in [0, 1)).
inline std::uint64_t WholeOf(Real r) {  // r whole, 0 <= r < 2^64
  const Binary80 b = r.ToBinary80();
  if (b.significand == 0) return 0;
  return b.significand >> (63 - (b.BiasedExponent() - kBinary80Bias));
}
inline std::uint64_t OutputForReal(Real r) { return WholeOf(Scale(r, 64)); }
// The output that makes 64 * RandomReal() come out as the coordinate v
// (v a multiple of 2^-58 in [0, 64)).
inline std::uint64_t OutputForCoord(Real v) { return WholeOf(Scale(v, 58)); }

// Makes the next three RandomReal() calls return exactly r1, r2, r3.
inline void ForceReals(Random& rng, Real r1, Real r2, Real r3) {
  ForceOutputs(rng, OutputForReal(r1), OutputForReal(r2), OutputForReal(r3));
}

}  // namespace dk::test
