// The ray walk's integer forms of the portable Real: a stretch's half cell,
// Trunc(0.5 x a + 0.5 x b), without two products and a sum, and a crossing's
// difference from the eye, x - e, without the general sum: the same whole
// number and the same real from the operands' bits.
#pragma once

#include <cstdint>

#include "base/binary80.h"
#include "base/real.h"
#include "base/soft_real.h"
#include "base/wide.h"

namespace dk {

namespace soft {

// Trunc(0.5 x a + 0.5 x b) for a and b in 1 <= x < 2^30, in `truncated`;
// false for any other operands, which take the formula itself.
//
// Why it is the same whole number. For x = s x 2^(e - 63) in that range
// (s the significand, 0 <= e <= 29) 0.5 x x is exact, and 0.5 x x x 2^64 =
// s x 2^e is a whole number below 2^94: the exact sum S = 0.5 a + 0.5 b is
// (hi, lo) / 2^64 with hi = floor(S) >= 1 and lo its fraction, in two
// words without a bit lost. The sum the Real rounds, RN(S), lies between
// floor(S) and floor(S) + 1 = m, both of them reals (whole numbers below
// 2^64), since rounding is monotonic and leaves a real as it is. So
// Trunc(RN(S)) is floor(S), or m when S rounds up to m. S lies in the
// binade of floor(S), 2^j <= S < 2^(j + 1) with j the top bit of hi, where
// the reals are 2^(j - 63) apart: S rounds to m when it is at most half of
// that, 2^(j - 64), below m, the tie included, since m's significand has
// its low bits zero and is the even one. In the fraction's units that is
// lo >= 2^64 - 2^j.
DROSKELM_SOFT_INLINE constexpr bool TruncOfMidpoint(Binary80 a, Binary80 b, std::int32_t& truncated) {
  const unsigned ea = static_cast<unsigned>(a.sign_exponent) - static_cast<unsigned>(kBinary80Bias);
  const unsigned eb = static_cast<unsigned>(b.sign_exponent) - static_cast<unsigned>(kBinary80Bias);
  // A sign bit makes sign_exponent 2^15 or more: e far above 29. The
  // integer bit is set in every significand the operations make.
  if (ea > 29 || eb > 29 || (a.significand & b.significand & kIntegerBit) == 0) return false;
  // s x 2^e in two words: (s >> (64 - e), s << e), with the high word 0 for e = 0.
  const std::uint64_t a_hi = (a.significand >> 1) >> (63 - ea);
  const std::uint64_t a_lo = a.significand << ea;
  const std::uint64_t b_hi = (b.significand >> 1) >> (63 - eb);
  const std::uint64_t b_lo = b.significand << eb;
  const std::uint64_t lo = a_lo + b_lo;
  const std::uint64_t hi = a_hi + b_hi + (lo < a_lo ? 1u : 0u);
  const int j = 63 - wide::LeadingZeros64(hi);
  const std::uint64_t up = lo >= 0 - (std::uint64_t{1} << j) ? 1u : 0u;
  truncated = static_cast<std::int32_t>(hi + up);
  return true;
}

// x as the whole number s x 2^e in units of 2^-63, two words (hi, lo), for
// x = s x 2^(e - 63) with 0 <= e <= 29: below 2^94, every bit kept.
struct InUnits {
  std::uint64_t hi, lo;
};
DROSKELM_SOFT_INLINE constexpr InUnits UnitsOf(std::uint64_t significand, unsigned e) {
  return {(significand >> 1) >> (63 - e), significand << e};
}

// x - e for x and e in 1 <= x < 2^30, in `difference`; false for any other
// operands, which take the Real's own subtraction.
//
// Why it is the same real. Both operands are whole numbers X and E of units
// 2^-63 (UnitsOf), so X - E is the exact difference in those units, and
// its magnitude M, below 2^94, has its top bit at some place p. For p <= 63
// M fits the 64 bits of a significand shifted left: the difference is a real
// and the rounded difference is the difference itself (zero for M = 0, +0
// as the Real's rounding to nearest gives it). For p > 63 the significand is
// M's top 64 bits, and the s = p - 63 bits below them are the rest, whose
// comparison with half of 2^s rounds as the Real rounds: up above half, to
// the even significand at exactly half, down below. A round up past the
// top of the 64 bits gives 2^64, the bottom of the next binade, 2^63 there
// one place higher. The sign is that of X - E.
DROSKELM_SOFT_INLINE constexpr bool DifferenceOf(Binary80 x, Binary80 e, Binary80& difference) {
  const unsigned ex = static_cast<unsigned>(x.sign_exponent) - static_cast<unsigned>(kBinary80Bias);
  const unsigned ee = static_cast<unsigned>(e.sign_exponent) - static_cast<unsigned>(kBinary80Bias);
  if (ex > 29 || ee > 29 || (x.significand & e.significand & kIntegerBit) == 0) return false;
  const InUnits a = UnitsOf(x.significand, ex);
  const InUnits b = UnitsOf(e.significand, ee);
  const bool negative = a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo);
  const InUnits& big = negative ? b : a;
  const InUnits& small = negative ? a : b;
  const std::uint64_t lo = big.lo - small.lo;
  const std::uint64_t hi = big.hi - small.hi - (big.lo < small.lo ? 1u : 0u);
  const std::uint16_t sign = negative ? kBinary80SignBit : 0;
  if (hi == 0) {
    if (lo == 0) {
      difference = {0, 0};
      return true;
    }
    const int zeros = wide::LeadingZeros64(lo);
    difference = {lo << zeros, static_cast<std::uint16_t>(sign | (kBinary80Bias - zeros))};
    return true;
  }
  const int s = 64 - wide::LeadingZeros64(hi);  // the places below the top 64 bits, 1..30
  std::uint64_t significand = (hi << (64 - s)) | (lo >> s);
  const std::uint64_t rest = lo & ((std::uint64_t{1} << s) - 1);
  const std::uint64_t half = std::uint64_t{1} << (s - 1);
  int biased = kBinary80Bias + s;
  if (rest > half || (rest == half && (significand & 1) != 0)) {
    if (++significand == 0) {
      significand = kIntegerBit;
      ++biased;
    }
  }
  difference = {significand, static_cast<std::uint16_t>(sign | biased)};
  return true;
}

}  // namespace soft

// x - e: the Real's own subtraction with the x87's Real, and with the
// portable one the integer form above wherever it holds.
DROSKELM_SOFT_INLINE Real DifferenceOf(Real x, Real e) {
#if !defined(DROSKELM_HARDWARE_REAL)
  Binary80 difference;
  if (soft::DifferenceOf(x.ToBinary80(), e.ToBinary80(), difference)) return Real::FromBinary80(difference);
#endif
  return x - e;
}

// Trunc(0.5 x a + 0.5 x b): the formula itself with the x87's Real, and with
// the portable one the integer form above wherever it holds.
DROSKELM_SOFT_INLINE std::int32_t TruncOfMidpoint(Real a, Real b) {
#if !defined(DROSKELM_HARDWARE_REAL)
  std::int32_t truncated;
  if (soft::TruncOfMidpoint(a.ToBinary80(), b.ToBinary80(), truncated)) return truncated;
#endif
  return Trunc(0.5_r * a + 0.5_r * b);
}

}  // namespace dk
