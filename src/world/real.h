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

// Nearest whole number, halves to even (the FPU's default rounding).
inline std::int32_t Round(Real x) { return ToInt32OrIndefinite(std::nearbyintl(x)); }

// Cut toward zero.
inline std::int32_t Trunc(Real x) { return ToInt32OrIndefinite(std::truncl(x)); }

// x minus its truncation: negative for negative x.
inline Real Frac(Real x) { return x - std::truncl(x); }

}  // namespace dk
