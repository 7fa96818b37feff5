// Random extended reals for the tests that hold the portable Real against the
// x87: spread over the exponents the game meets, with the significands that
// make rounding hard, and now and then a value at the edges of the format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

inline std::string Hex(Binary80 b) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04X:%016llX", b.sign_exponent, static_cast<unsigned long long>(b.significand));
  return buf;
}

}  // namespace dk::testing
