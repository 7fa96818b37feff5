// Random extended reals for the tests that hold the portable Real against the
// x87: spread over the exponents the game meets, with the significands that
// make rounding hard, and now and then a value at the edges of the format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/binary80.h"

namespace dk::testing {

// How many random cases a test of one operation runs: 10^6, or what
// DROSKELM_REAL_SAMPLES says (10^8 for the full run by hand).
inline std::int64_t SampleCount() {
#if defined(DROSKELM_REAL_SAMPLES_DEFAULT)
  std::int64_t n = DROSKELM_REAL_SAMPLES_DEFAULT;
#else
  std::int64_t n = 1000000;
#endif
  if (const char* env = std::getenv("DROSKELM_REAL_SAMPLES")) n = std::strtoll(env, nullptr, 10);
  return n;
}

class SampleSource {
 public:
  explicit SampleSource(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }

  // A significand with its integer bit set: uniform bits, or long runs of
  // ones and zeros (values next to rounding boundaries), or few bits.
  std::uint64_t Significand() {
    std::uint64_t s = 0;
    switch (Below(6)) {
      case 0:
      case 1:
        s = Next();
        break;
      case 2: {  // runs of ones and zeros
        int bit = 63;
        bool one = true;
        while (bit >= 0) {
          const int run = 1 + static_cast<int>(Below(24));
          for (int i = 0; i < run && bit >= 0; ++i, --bit) {
            if (one) s |= std::uint64_t{1} << bit;
          }
          one = !one;
        }
        break;
      }
      case 3:  // a few bits
        for (int i = 0; i < 3; ++i) s |= std::uint64_t{1} << Below(64);
        break;
      case 4:  // a short whole number's bits at the top (exact sums, halfway cases)
        s = (Next() >> Below(64)) << Below(64);
        break;
      default:  // all ones, or one next to a power of two
        s = Below(2) == 0 ? ~0ULL - Below(4) : Below(4);
        break;
    }
    return s | 0x8000000000000000ULL;
  }

  // A finite value of the game's magnitudes (about 2^-40 to 2^40, where
  // distances, angles and their products live), a value anywhere in the
  // range, a denormal, or a special value.
  Binary80 Operand() {
    const std::uint32_t kind = Below(100);
    const std::uint16_t sign = Below(2) == 0 ? 0 : kBinary80SignBit;
    if (kind < 70) return Finite(sign, kBinary80Bias - 40 + static_cast<int>(Below(81)));
    if (kind < 82) return Finite(sign, 1 + static_cast<int>(Below(0x7FFE)));
    if (kind < 88) return Finite(sign, Below(2) == 0 ? 1 + static_cast<int>(Below(80)) : 0x7FFE - static_cast<int>(Below(80)));
    if (kind < 94) return {Significand() >> (1 + Below(63)), sign};  // denormal
    return Special();
  }

  // A second operand near the first one: the same or a close exponent, and
  // often a significand a few units away (cancellation, halfway cases).
  Binary80 Near(Binary80 a) {
    if (a.BiasedExponent() == 0x7FFF || Below(3) == 0) return Operand();
    int e = a.BiasedExponent() + static_cast<int>(Below(7)) - 3;
    if (Below(4) == 0) e = a.BiasedExponent() + (Below(2) == 0 ? 1 : -1) * (62 + static_cast<int>(Below(5)));
    if (e < 1 || e > 0x7FFE) return Operand();
    std::uint64_t s = Below(2) == 0 ? a.significand + Below(5) - 2 : Significand();
    s |= 0x8000000000000000ULL;
    const std::uint16_t sign = Below(2) == 0 ? a.sign_exponent & kBinary80SignBit : (Below(2) == 0 ? 0 : kBinary80SignBit);
    return {s, static_cast<std::uint16_t>(sign | e)};
  }

  Binary80 Special() {
    const std::uint16_t sign = Below(2) == 0 ? 0 : kBinary80SignBit;
    switch (Below(7)) {
      case 0: return {0, sign};                                                       // zero
      case 1: return {0x8000000000000000ULL, static_cast<std::uint16_t>(sign | 0x7FFF)};  // infinity
      case 2: return {0xC000000000000000ULL, 0xFFFF};                                 // real indefinite
      case 3: return {0xC000000000000000ULL | (Next() >> 2), static_cast<std::uint16_t>(sign | 0x7FFF)};  // quiet NaN
      case 4: return {~0ULL, static_cast<std::uint16_t>(sign | 0x7FFE)};              // largest
      case 5: return {0x8000000000000000ULL, static_cast<std::uint16_t>(sign | 1)};   // smallest normal
      default: return {1 + Below(3), sign};                                           // smallest denormals
    }
  }

 private:
  Binary80 Finite(std::uint16_t sign, int biased) { return {Significand(), static_cast<std::uint16_t>(sign | biased)}; }

  std::uint64_t state_;
};

// Operand pairs at the edges of the portable Real's short paths: ties to
// even with and without a carry out of the top, rounding that carries into
// the exponent or past the largest real, cancellation to nothing, to a
// denormal and across many places, exponent gaps of 62 to 65 (where the
// short sum hands over), products and roots at the edge of the normal range.
inline std::vector<std::pair<Binary80, Binary80>> ShortPathEdgePairs() {
  constexpr std::uint64_t kTop = 0x8000000000000000ULL, kOnes = ~0ULL;
  constexpr std::uint16_t k1 = 0x3FFF;  // the exponent of 1
  constexpr std::uint16_t k63 = 0x403E;  // of 2^63
  constexpr std::uint16_t kMinus = 0x8000;
  auto at = [](std::uint64_t significand, int biased) { return Binary80{significand, static_cast<std::uint16_t>(biased)}; };
  std::vector<std::pair<Binary80, Binary80>> v = {
      {at(kOnes - 1, k63), at(kTop, k1)},           // 2^64 - 2 + 1: exact
      {at(kOnes, k63), at(kTop, k1)},               // 2^64 - 1 + 1: carries into the exponent
      {at(kOnes, k63), at(kTop, k1 - 1)},           // + 1/2, odd: a tie up, carrying into the exponent
      {at(kOnes - 1, k63), at(kTop, k1 - 1)},       // + 1/2, even: a tie down
      {at(kOnes - 1, k63), at(0xC000000000000000ULL, k1 - 1)},  // + 3/4: up
      {at(kOnes, k63), at(kOnes, k63)},             // a carry out of the top, exact
      {at(kOnes, k63), at(kTop, k1 + 1)},           // 2^64 + 1: a tie after the carry, down to even
      {at(kOnes, k63), at(kTop, k1 + 2)},           // 2^64 + 3: a tie after the carry, up to even
      {at(kTop, k1), at(kTop, k1 - 63)},            // 1 + 2^-63, a gap of 63: exact
      {at(kTop, k1), at(kTop, k1 - 64)},            // 1 + 2^-64, a gap of 64: a tie
      {at(kTop + 1, k1), at(kTop, k1 - 64)},        // the same from an odd significand
      {at(kTop, k1), at(0xC000000000000000ULL, k1 - 65)},  // a gap of 65, above half
      {at(kTop, k1), at(kOnes, k1 - 62)},           // a gap of 62, all ones
      {at(kTop, k1), at(kOnes, k1 - 1)},            // 1 - (1 - 2^-64) and the like: long cancellation
      {at(kTop, k1), at(kTop, k1)},                 // x - x
      {at(kTop + 12345, 0x4005), at(kTop + 12344, 0x4005)},  // cancellation to one unit
      {at(kOnes, 0x7FFE), at(kOnes, 0x7FFE)},       // past the largest
      {at(kOnes, 0x7FFE), at(kTop, 0x7FFE - 64)},   // the largest and a tie: up to infinity
      {at(0xC000000000000000ULL, 1), at(kTop, 1)},  // a difference in the denormals
      {at(kTop, 2), at(kOnes, 1)},                  // a difference below the smallest normal
      {at(kTop, 1), at(kTop, k1 - 1)},              // products at the denormal edge
      {at(kOnes, 1), at(kOnes, k1 - 1)},
      {at(kOnes, 1), at(kTop + 1, k1)},
      {at(kTop + 1, k1), at(kTop + 1, k1)},         // (1 + 2^-63)^2
      {at(kOnes, k1), at(kOnes, k1)},               // (2 - 2^-63)^2: the top bit of the product set
      {at(0xFFFFFFFF00000000ULL, k1), at(0x8000000100000000ULL, k1)},  // a product with a tie
      {at(kOnes, 0x4000 + 0x2000), at(kOnes, 0x4000 + 0x1FFE)},        // a product past the largest
      {at(kOnes, 0x4000 + 0x2000), at(kTop, 0x3FFF - 0x2000 - 0x3FFD)},  // and one just inside
      {at(0x8000000100000000ULL, 0x4040), at(kTop, k1)},  // (2^32 + 1)^2 x 2^-64 ... roots of squares
  };
  const std::size_t plain = v.size();
  for (std::size_t i = 0; i < plain; ++i) {  // every sign
    const auto [a, b] = v[i];
    v.push_back({a, {b.significand, static_cast<std::uint16_t>(b.sign_exponent ^ kMinus)}});
    v.push_back({{a.significand, static_cast<std::uint16_t>(a.sign_exponent ^ kMinus)}, b});
  }
  return v;
}

inline std::string Hex(Binary80 b) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04X:%016llX", b.sign_exponent, static_cast<unsigned long long>(b.significand));
  return buf;
}

}  // namespace dk::testing
