// The operands the benchmarks of the reals' operations take: the game's
// magnitudes (positions 0..64, angles, distances and their ratios), 0.001 to
// 64 with a full significand, both signs at random, so that a branch on the
// sign guesses wrong half the time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dk::bench {

constexpr std::size_t kOperands = 1024;

template <typename R>
std::array<R, kOperands> Operands(std::uint64_t seed) {
  std::array<R, kOperands> v{};
  for (auto& x : v) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const R whole(static_cast<std::int64_t>(seed >> 40));
    x = whole / R(std::int32_t{1} << 18) + R(std::int32_t{1}) / R(static_cast<std::int32_t>(1 + (seed & 1023)));
    if ((seed >> 33) & 1) x = -x;
  }
  return v;
}

}  // namespace dk::bench
