// Reals, and the three ways the game turns them into whole numbers (with the
// quick forms of the same for the view's inner loops).
//
// Every position, angle, distance and shade is an 80-bit extended real. The
// order of operations in the game's formulas is part of its look: keep each
// formula as written, never fold or reorder it.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The quick forms for the inner loops of the view: Round, Trunc and Frac
// without a library call and without switching the FPU's rounding mode.
//
// Adding 1.5 x 2^63 to a real of magnitude below 2^40 leaves no fraction
// bits, so the FPU rounds the sum to a whole number in its own mode (to
// nearest, halves to even), and the sum's 64-bit significand then holds that
// whole number plus 0xC000000000000000. The results are those of Round,
// Trunc and Frac above for every argument: anything outside the range, and
// NaN, goes to those. This reads the bits of the 80-bit extended format; a
// different Real would use Round and Trunc directly.

namespace quick_detail {
static_assert(std::numeric_limits<Real>::digits == 64 && sizeof(Real) >= 10,
              "the quick forms read the significand of the 80-bit extended format");
inline constexpr Real kShift = 13835058055282163712.0L;  // 1.5 x 2^63
inline constexpr std::uint64_t kShiftBits = 0xC000000000000000ULL;
inline constexpr Real kRange = 1099511627776.0L;  // 2^40
inline bool InRange(Real x) { return std::fabs(x) < kRange; }

// The nearest whole number, halves to even, for |x| < 2^40.
inline std::int64_t Nearest(Real x) {
  const Real shifted = x + kShift;
  std::uint64_t significand = 0;
  std::memcpy(&significand, &shifted, sizeof significand);  // little-endian: the significand comes first
  return static_cast<std::int64_t>(significand - kShiftBits);
}

inline std::int64_t TowardZero(Real x) {
  std::int64_t n = Nearest(x);
  const Real r = static_cast<Real>(n);
  if (x >= 0.0L) {
    if (r > x) n = n - 1;
  } else if (r < x) {
    n = n + 1;
  }
  return n;
}

inline std::int32_t ToInt32(std::int64_t n) {
  if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::min();  // as the x87 stores a value that does not fit
  }
  return static_cast<std::int32_t>(n);
}
}  // namespace quick_detail

inline std::int32_t QuickRound(Real x) {
  if (!quick_detail::InRange(x)) return Round(x);
  return quick_detail::ToInt32(quick_detail::Nearest(x));
}

inline std::int32_t QuickTrunc(Real x) {
  if (!quick_detail::InRange(x)) return Trunc(x);
  return quick_detail::ToInt32(quick_detail::TowardZero(x));
}

inline Real QuickFrac(Real x) {
  if (!quick_detail::InRange(x)) return Frac(x);
  // The whole part carries the sign of x, as truncl's does (-0.3 gives -0).
  return x - std::copysign(static_cast<Real>(quick_detail::TowardZero(x)), x);
}

}  // namespace dk
