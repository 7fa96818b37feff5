// The half cell of a stretch of the ray, Trunc(0.5 x a + 0.5 x b), without
// the portable Real's two products and its sum: the same whole number from
// the two operands' bits.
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

}  // namespace soft

// Trunc(0.5 x a + 0.5 x b): the formula itself with the x87's Real, and with
// the portable one the integer form above wherever it holds.
inline std::int32_t TruncOfMidpoint(Real a, Real b) {
#if !defined(DROSKELM_HARDWARE_REAL)
  std::int32_t truncated;
  if (soft::TruncOfMidpoint(a.ToBinary80(), b.ToBinary80(), truncated)) return truncated;
#endif
  return Trunc(0.5_r * a + 0.5_r * b);
}

}  // namespace dk
