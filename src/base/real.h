// Reals, and the three ways the game turns them into whole numbers.
//
// Every position, angle, distance and shade is an 80-bit extended real. The
// order of operations in the game's formulas is part of its look: keep each
// formula as written, never fold or reorder it.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace dk {

using Real = long double;
static_assert(std::numeric_limits<Real>::digits == 64, "Real must be the 80-bit extended type");
static_assert(FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 2, "unexpected floating-point evaluation method");

inline constexpr Real kPi = 3.141592653589793238462643383279502884L;
inline constexpr Real kTwoPi = 2.0L * kPi;
inline constexpr Real kHalfPi = kPi / 2.0L;

// The x87 stores "integer indefinite" (the smallest 32-bit value) for a real
// that does not fit; doing the same keeps a wild value well defined.
inline std::int32_t ToInt32OrIndefinite(Real whole) {
  if (!(whole >= -2147483648.0L && whole <= 2147483647.0L)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(whole);
}

// Round, Trunc and Frac are the processor's own conversions where it has
// the x87 unit, and never touch its control word:
//
// - Round is FISTP, which rounds in the unit's mode. The game never leaves
//   the default mode, to nearest with halves to even, which is the mode
//   nearbyintl rounds in as well.
// - Trunc is FISTTP (SSE3), which always cuts toward zero.
// - Frac subtracts a whole part made by the 64-bit FISTTP, given the sign
//   of x so that -0.3 and -0 keep the signed zero that truncl gives them.
//   From 2^63 on every real is whole, and truncl takes those, the
//   infinities and NaN.
//
// A real that does not fit stores integer indefinite, INT32_MIN, as
// ToInt32OrIndefinite makes it. Elsewhere the same answers come from the
// library.
#if defined(__x86_64__) || defined(__i386__)
#define DROSKELM_X87_CONVERSIONS 1
#endif

// Nearest whole number, halves to even (the FPU's default rounding).
inline std::int32_t Round(Real x) {
#ifdef DROSKELM_X87_CONVERSIONS
  std::int32_t n;
  __asm__("fistpl %0" : "=m"(n) : "t"(x) : "st");
  return n;
#else
  return ToInt32OrIndefinite(std::nearbyintl(x));
#endif
}

// Cut toward zero.
inline std::int32_t Trunc(Real x) {
#ifdef DROSKELM_X87_CONVERSIONS
  std::int32_t n;
  __asm__("fisttpl %0" : "=m"(n) : "t"(x) : "st");
  return n;
#else
  return ToInt32OrIndefinite(std::truncl(x));
#endif
}

// x minus its truncation: negative for negative x.
inline Real Frac(Real x) {
#ifdef DROSKELM_X87_CONVERSIONS
  if (std::fabs(x) < 9223372036854775808.0L) {  // 2^63
    std::int64_t n;
    __asm__("fisttpll %0" : "=m"(n) : "t"(x) : "st");
    return x - std::copysign(static_cast<Real>(n), x);
  }
#endif
  return x - std::truncl(x);
}

}  // namespace dk
