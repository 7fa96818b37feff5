// The ground of the portable Real (its operations are in base/soft_real.h):
// the 80-bit extended format's parts, packing and rounding, computed in 64-bit
// integer arithmetic with the results the x87 gives in its default mode
// (64-bit precision, round to nearest, halves to even, every exception
// masked), bit for bit, on any machine.
//
// What the x87 does that the game can meet, and this does too:
// - an invalid operation (0/0, inf - inf, 0 x inf, the square root of a
//   negative number) gives the "real indefinite", the negative quiet NaN
//   with significand 0xC000000000000000;
// - a NaN operand is passed on, made quiet; of two NaNs, the one with the
//   larger significand, and of two with the same significand the positive;
// - a result too small for the normal range is denormalised and rounded
//   once; one too large is an infinity; x / 0 is an infinity;
// - an exact zero sum is +0 (-0 only for -0 + -0); the square root of -0 is -0.
// Operands the x87 itself never produces (pseudo-denormals, unnormals,
// pseudo-infinities) are read as their plain value, without the x87's
// invalid-operand response.
#pragma once

#include <cstdint>

#include "base/binary80.h"
#include "base/wide.h"

#if defined(__GNUC__) || defined(__clang__)
#define DROSKELM_SOFT_INLINE [[gnu::always_inline]] inline
#define DROSKELM_SOFT_COLD [[gnu::noinline]]
#else
#define DROSKELM_SOFT_INLINE inline
#define DROSKELM_SOFT_COLD
#endif

namespace dk::soft {

inline constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;
inline constexpr std::uint64_t kQuietBit = 0x4000000000000000ULL;
inline constexpr int kMaxBiased = 0x7FFF;

inline constexpr Binary80 kIndefinite{0xC000000000000000ULL, 0xFFFF};

constexpr Binary80 Infinity(bool negative) {
  return {kIntegerBit, static_cast<std::uint16_t>(kMaxBiased | (negative ? kBinary80SignBit : 0))};
}
constexpr Binary80 Zero(bool negative) { return {0, static_cast<std::uint16_t>(negative ? kBinary80SignBit : 0)}; }

constexpr bool IsNaN(Binary80 b) {
  return b.BiasedExponent() == kMaxBiased && (b.significand << 1) != 0;
}
constexpr bool IsInfinity(Binary80 b) {
  return b.BiasedExponent() == kMaxBiased && (b.significand << 1) == 0;
}
constexpr bool IsZero(Binary80 b) { return b.significand == 0 && b.BiasedExponent() != kMaxBiased; }
constexpr Binary80 Quiet(Binary80 b) { return {b.significand | kQuietBit | kIntegerBit, b.sign_exponent}; }

// A finite, non-zero value as sign x significand x 2^(exponent - 63), the
// significand with its top bit set.
struct Unpacked {
  bool negative = false;
  int exponent = 0;
  std::uint64_t significand = 0;
};

// A normal value: neither zero, denormal, infinite nor NaN.
constexpr bool IsNormal(Binary80 b) { return static_cast<unsigned>(b.BiasedExponent()) - 1u < 0x7FFEu; }
constexpr Unpacked UnpackNormal(Binary80 b) { return {b.Negative(), b.BiasedExponent() - kBinary80Bias, b.significand}; }

constexpr Unpacked Unpack(Binary80 b) {
  Unpacked u{b.Negative(), b.BiasedExponent() - kBinary80Bias, b.significand};
  if (b.BiasedExponent() == 0) u.exponent = 1 - kBinary80Bias;  // denormals share the smallest exponent
  const int shift = wide::LeadingZeros64(u.significand);
  u.significand <<= shift;
  u.exponent -= shift;
  return u;
}

// Rounds sign x (high.low / 2^64) x 2^(exponent - 63), high with its top
// bit set, to the format: to nearest, halves to even, denormalised below the
// normal range, infinite above it. Every bit of low counts, so an inexact
// value needs a 1 somewhere in low below its rounding position.
constexpr Binary80 RoundPack(bool negative, int exponent, wide::U128 bits) {
  const std::uint16_t sign = negative ? kBinary80SignBit : 0;
  int biased = exponent + kBinary80Bias;
  if (biased >= kMaxBiased) return Infinity(negative);
  if (biased <= 0) {
    // Denormal: the significand slides right until the exponent is the
    // smallest one, and it is rounded there.
    bits = wide::ShiftRightSticky(bits, 1 - biased);
    biased = 0;
  }
  std::uint64_t significand = bits.hi;
  const std::uint64_t half = kIntegerBit;
  if (bits.lo > half || (bits.lo == half && (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {  // carried out of the top: one binade up
      significand = kIntegerBit;
      ++biased;
      if (biased >= kMaxBiased) return Infinity(negative);
    }
  }
  // A denormal that rounded up into the integer bit is the smallest normal.
  if (biased == 0 && (significand & kIntegerBit) != 0) biased = 1;
  if (significand == 0) return Zero(negative);
  return {significand, static_cast<std::uint16_t>(sign | biased)};
}

// RoundPack for a result known to be normal before rounding (biased
// exponent 1 or more), as the short paths below find it: the same rounding
// without the slide into the denormals.
DROSKELM_SOFT_INLINE constexpr Binary80 RoundNormal(bool negative, int biased, wide::U128 bits) {
  const std::uint64_t up = (bits.lo > kIntegerBit ? 1u : 0u) | (bits.lo == kIntegerBit ? bits.hi & 1 : 0u);
  std::uint64_t significand = bits.hi + up;
  if (significand == 0) {  // carried out of the top: one binade up
    significand = kIntegerBit;
    ++biased;
  }
  if (biased >= kMaxBiased) return Infinity(negative);
  return {significand, static_cast<std::uint16_t>((negative ? kBinary80SignBit : 0) | biased)};
}

// The NaN that an operation on a and b passes on, at least one of them a NaN.
constexpr Binary80 PropagateNaN(Binary80 a, Binary80 b) {
  if (!IsNaN(b)) return Quiet(a);
  if (!IsNaN(a)) return Quiet(b);
  if (a.significand != b.significand) return Quiet(a.significand > b.significand ? a : b);
  return Quiet(a.Negative() ? b : a);
}



constexpr Binary80 Negate(Binary80 a) { return {a.significand, static_cast<std::uint16_t>(a.sign_exponent ^ kBinary80SignBit)}; }
constexpr Binary80 Absolute(Binary80 a) { return {a.significand, static_cast<std::uint16_t>(a.sign_exponent & kBinary80ExponentMask)}; }

constexpr Binary80 FromMagnitude(bool negative, std::uint64_t magnitude) {
  if (magnitude == 0) return Zero(false);
  const int shift = wide::LeadingZeros64(magnitude);
  return {magnitude << shift,
          static_cast<std::uint16_t>((negative ? kBinary80SignBit : 0) | (63 - shift + kBinary80Bias))};
}
constexpr Binary80 FromInt64(std::int64_t v) {
  return FromMagnitude(v < 0, v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
}
constexpr Binary80 FromUint64(std::uint64_t v) { return FromMagnitude(false, v); }

}  // namespace dk::soft
