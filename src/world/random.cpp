#include "world/random.h"

namespace dk {

namespace {
std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void SeedRandom(Random& rng, std::uint64_t seed) {
  rng.Seed = seed;
  std::uint64_t x = seed;
  for (auto& s : rng.State) s = SplitMix64(x);
}

std::uint64_t NextRandom(Random& rng) {
  auto& s = rng.State;
  const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

Real RandomReal(Random& rng) {
  // A 64-bit integer converts to the 64-bit significand exactly, and so does
  // the scaling by a power of two: the result is always below 1.
  return Scale(Real(NextRandom(rng)), -64);
}

std::int32_t RandomBelow(Random& rng, std::int32_t n) {
  if (n <= 0) return 0;
  const std::uint64_t high = NextRandom(rng) >> 32;
  return static_cast<std::int32_t>((high * static_cast<std::uint64_t>(n)) >> 32);
}

}  // namespace dk
