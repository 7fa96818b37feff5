// The tools' own random numbers: a small generator whose sequence is fixed
// by its seed on every compiler and library, so a seed names one map.
#pragma once

#include <cstdint>

namespace dk::tools {

class ToolRandom {
 public:
  explicit ToolRandom(std::uint64_t seed) : state_(seed) {}

  // splitmix64
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0..n-1 for n >= 1.
  int Below(int n) { return static_cast<int>((Next() >> 32) % static_cast<std::uint64_t>(n)); }
  // lo..hi inclusive.
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  // True with probability percent / 100.
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  std::uint64_t state_;
};

}  // namespace dk::tools
