// What the evaluations of the game's sine, cosine and arctangent share
// (trig_steps.cpp, trig_series.cpp): numbers of N words in fixed point, two
// whole-number bits and the rest fraction, for values in [0, 4), or floating,
// the leading bit set with an exponent, so that tiny values keep their
// relative precision; and Ziv's rounding test (trig.cpp has the method).
#pragma once

#include <bit>
#include <cstdint>

#include "base/binary80.h"
#include "base/wide.h"

#if defined(__GNUC__)
#define DK_INLINE __attribute__((always_inline)) inline
#define DK_INLINE_LAMBDA __attribute__((always_inline))
#else
#define DK_INLINE inline
#define DK_INLINE_LAMBDA
#endif

namespace dk::trig_detail {

using namespace wide;  // NOLINT: the evaluations are written in wide.h's arithmetic
using u64 = std::uint64_t;

inline constexpr int kBias = kBinary80Bias;
inline constexpr u64 kTopBit = u64{1} << 63;
// The largest 80-bit real below pi/4: arguments up to it need no reduction.
inline constexpr u64 kPiOver4Significand = 0xC90FDAA22168C234u;

template <int N>
struct Floating {
  Words<N> sig;  // leading bit set
  int exp = 0;   // value = sig / 2^(64N) * 2^exp
};

template <int N>
constexpr Words<N> FixedOne() {
  Words<N> r;
  r.w[0] = u64{1} << 62;
  return r;
}

// Product of two fixed-point numbers whose product is below 4, cut.
template <int N>
constexpr Words<N> MulFixed(const Words<N>& a, const Words<N>& b) {
  return Top<N>(MulFull(a, b), 2);
}

template <int N>
constexpr Floating<N> MulFloating(const Floating<N>& a, const Floating<N>& b) {
  const Words<2 * N> p = MulFull(a.sig, b.sig);
  const bool top = (p.w[0] & kTopBit) != 0;
  return {Top<N>(p, top ? 0 : 1), a.exp + b.exp - (top ? 0 : 1)};
}

// A non-zero fixed-point number as a floating one (exact).
template <int N>
constexpr Floating<N> ToFloating(const Words<N>& a) {
  const int lz = LeadingZeros(a);
  return {ShiftLeft(a, lz), 2 - lz};
}

// A floating number below 4 in fixed point, cut.
template <int N>
constexpr Words<N> ToFixed(const Floating<N>& a) {
  return a.exp <= 2 ? ShiftRight(a.sig, 2 - a.exp) : ShiftLeft(a.sig, a.exp - 2);
}

// The square of a floating number below 1, in fixed point, cut.
template <int N>
constexpr Words<N> SquareToFixed(const Floating<N>& a) {
  return ShiftRight(Top<N>(MulFull(a.sig, a.sig)), 2 - 2 * a.exp);
}

// The 80-bit real of the top word S and exponent e of a result, one unit
// up when the bits below call for it (S all ones then carries into the
// exponent).
DK_INLINE Binary80 PackRounded(u64 significand, int exp, bool up, bool negative) {
  int biased = exp + kBias - 1;
  if (up) {
    ++significand;
    if (significand == 0) {
      significand = kTopBit;
      ++biased;
    }
  }
  return Binary80{significand, static_cast<std::uint16_t>(biased | (negative ? kBinary80SignBit : 0))};
}

// Ziv's test on S, e with an error below 2^err_log2 units of S's last bit:
// `result` always gets S rounded to 64 bits by the bits below; the answer is
// whether that is certain to be the rounding of the exact value.
template <int N>
bool RoundToBinary80(const Floating<N>& a, int err_log2, bool negative, Binary80& result) {
  Words<N - 1> tail;
  for (int i = 1; i < N; ++i) tail.w[i - 1] = a.sig.w[i];
  Words<N - 1> half;
  half.w[0] = kTopBit;
  Words<N - 1> distance = tail;
  bool up = true;
  if (SubFrom(distance, half) != 0) {
    distance = half;
    SubFrom(distance, tail);
    up = false;
  }
  result = PackRounded(a.sig.w[0], a.exp, up, negative);
  // The error must also stay far below a quarter unit, so that the exact value
  // cannot lie in the binade below, where the halfway points differ.
  const int tail_bits = 64 * (N - 1);
  return err_log2 <= tail_bits - 8 && LeadingZeros(distance) < tail_bits - err_log2;
}

// The same at 2 words, with the tail a single word.
template <>
DK_INLINE bool RoundToBinary80<2>(const Floating<2>& a, int err_log2, bool negative, Binary80& result) {
  const u64 tail = a.sig.w[1];
  const bool up = tail >= kTopBit;
  const u64 distance = up ? tail - kTopBit : kTopBit - tail;
  result = PackRounded(a.sig.w[0], a.exp, up, negative);
  return err_log2 <= 64 - 8 && std::countl_zero(distance) < 64 - err_log2;
}

// sin(x) and cos(x) at 128 bits (trig_steps.cpp), as asked for by non-null
// pointers, with whether each one's rounding is settled (false for one not
// asked for).
struct Settlement {
  bool sine = false, cosine = false;
};

Settlement SinCosBySteps(Binary80 x, Binary80* sine_out, Binary80* cosine_out);

}  // namespace dk::trig_detail
