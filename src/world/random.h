// The game's random generator: xoshiro256** seeded through splitmix64.
// It is part of the game state, seeded once per run, and gives the same
// stream on every compiler and machine, so a seed names a whole game.
#pragma once

#include <array>
#include <cstdint>

#include "base/real.h"

namespace dk {

struct Random {
  std::array<std::uint64_t, 4> State{};
  std::uint64_t Seed = 0;
};

void SeedRandom(Random& rng, std::uint64_t seed);
std::uint64_t NextRandom(Random& rng);
// Uniform in [0, 1): the top 64 bits of the stream scaled by 2^-64, exact in a Real.
Real RandomReal(Random& rng);
// Uniform in 0..n-1 for n >= 1 (0 for n <= 0).
std::int32_t RandomBelow(Random& rng, std::int32_t n);

}  // namespace dk
