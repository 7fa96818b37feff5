// The arguments the game's sine, cosine and arctangent are tested at, in bits
// alone, so that every machine builds the same lists: random ones in the
// ranges the game uses and over every exponent, and the special angles with
// their neighbours.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "base/binary80.h"
#include "base/trig.h"

namespace dk::trig_test {

enum class Function { kSin, kCos, kArcTan };

inline const char* Name(Function f) { return f == Function::kSin ? "sin" : f == Function::kCos ? "cos" : "arctan"; }

inline Binary80 Evaluate(Function f, Binary80 x) {
  return f == Function::kSin ? SinBits(x) : f == Function::kCos ? CosBits(x) : ArcTanBits(x);
}

// The next 80-bit real up or down in magnitude (finite, non-zero), across
// binades and between subnormals and normals.
inline Binary80 NextAway(Binary80 x) {
  if (x.significand == ~std::uint64_t{0}) return {std::uint64_t{1} << 63, static_cast<std::uint16_t>(x.sign_exponent + 1)};
  ++x.significand;
  if (x.BiasedExponent() == 0 && x.significand == std::uint64_t{1} << 63) x.sign_exponent |= 1;
  return x;
}

inline Binary80 NextToward0(Binary80 x) {
  if (x.significand == std::uint64_t{1} << 63 && x.BiasedExponent() > 1) {
    return {~std::uint64_t{0}, static_cast<std::uint16_t>(x.sign_exponent - 1)};
  }
  if (x.significand == std::uint64_t{1} << 63 && x.BiasedExponent() == 1) {
    return {(std::uint64_t{1} << 63) - 1, static_cast<std::uint16_t>(x.sign_exponent & kBinary80SignBit)};
  }
  --x.significand;
  return x;
}

inline Binary80 Negated(Binary80 x) { return {x.significand, static_cast<std::uint16_t>(x.sign_exponent ^ kBinary80SignBit)}; }

// x and its `count` neighbours on each side.
inline std::vector<Binary80> WithNeighbours(Binary80 x, int count) {
  std::vector<Binary80> out{x};
  Binary80 up = x, down = x;
  for (int i = 0; i < count; ++i) {
    up = NextAway(up);
    down = NextToward0(down);
    out.push_back(up);
    out.push_back(down);
  }
  return out;
}

// A uniform real in [lo, lo + 2^span_log2) with lo a whole number: a random
// 64-bit fraction scaled, built exactly in bits (the value is
// lo + fraction * 2^span_log2, rounded toward zero to 64 bits).
class Sampler {
 public:
  explicit Sampler(std::uint64_t seed) : random_(seed) {}

  std::uint64_t Bits() { return random_(); }

  // Uniform in (0, 2^k), 64 significant bits, k in [-16381, 16384].
  Binary80 Below(int k) {
    const std::uint64_t f = random_() | 1;  // fraction f / 2^64, non-zero
    int lz = 0;
    while (((f << lz) >> 63) == 0) ++lz;
    return {f << lz, static_cast<std::uint16_t>(kBinary80Bias + k - 1 - lz)};
  }

  // A random finite normal number with a random sign and an exponent drawn
  // uniformly from [lo, hi] (powers of two).
  Binary80 AnyExponent(int lo, int hi) {
    const int e = lo + static_cast<int>(random_() % static_cast<std::uint64_t>(hi - lo + 1));
    const std::uint16_t sign = (random_() & 1) != 0 ? kBinary80SignBit : 0;
    return {random_() | (std::uint64_t{1} << 63), static_cast<std::uint16_t>((kBinary80Bias + e) | sign)};
  }

 private:
  std::mt19937_64 random_;
};

}  // namespace dk::trig_test
