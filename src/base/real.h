// Reals: every position, angle, distance and shade of the game, and the three
// ways the game turns them into whole numbers.
//
// The order of operations in the game's formulas is part of its look: keep
// each formula as written, never fold or reorder it.
//
// The Real is chosen when the game is built: the x87's own extended
// `long double` where the compiler has it (x86, unless DROSKELM_SOFT_REAL is
// set), the portable integer implementation everywhere else. The two give the
// same bits for every operation, so the choice changes the speed, never a
// picture.
//
// Both offer the same operations: + - * / and the compound assignments,
// negation, the six comparisons (false for a NaN, -0 equal to +0), Sqrt, Abs,
// Scale (x 2^k), Round and Trunc to a 32-bit integer, Frac, Sin, Cos and
// ArcTan, conversion from a 32- or 64-bit integer (explicit, exact), and the bits
// (ToBinary80, FromBinary80). Decimal constants are written with the _r
// suffix (1.8_r): the compiler converts them exactly, in integer arithmetic,
// the same on every compiler.
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "base/binary80.h"
#include "base/decimal80.h"
#include "base/soft_real.h"
#include "base/soft_real_sum.h"
#include "base/trig.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define DROSKELM_HAVE_X87_REAL 1
#include "base/x87_real.h"
#endif

namespace dk {

#if defined(DROSKELM_HAVE_X87_REAL) && !defined(DROSKELM_SOFT_REAL)
#define DROSKELM_HARDWARE_REAL 1
using Real = X87Real;
#else
using Real = SoftReal;
#endif

// A decimal constant, converted at compile time: 1.8_r, 160_r, 1e-4_r.
consteval Real operator""_r(const char* text) {
  const decimal::Parsed parsed = decimal::ParseDecimal(text);
  if (!parsed.ok) throw "a Real constant is written in decimal: digits, a point, digits, an exponent";
  return Real::FromBinary80(parsed.value);
}

// The nearest Real to a decimal number of the form [+-]digits[.digits]
// [(e|E)[+-]digits], halves to even; nothing for any other text. A number
// beyond the largest Real is an infinity, one below the smallest a zero.
inline std::optional<Real> ParseReal(std::string_view text) {
  const decimal::Parsed parsed = decimal::ParseDecimal(text);
  if (!parsed.ok) return std::nullopt;
  return Real::FromBinary80(parsed.value);
}

// The value to `digits` significant digits, as printf's "%.21Lg" writes it.
inline std::string ToDecimal(Real a, int digits = 21) { return decimal::FormatDecimal(a.ToBinary80(), digits); }

// The 10 bytes of the value in the x87's memory layout: the significand
// (least significant byte first), then the sign and exponent.
inline std::array<std::uint8_t, 10> ToBytes(Real a) {
  const Binary80 b = a.ToBinary80();
  std::array<std::uint8_t, 10> bytes{};
  for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(b.significand >> (8 * i));
  bytes[8] = static_cast<std::uint8_t>(b.sign_exponent);
  bytes[9] = static_cast<std::uint8_t>(b.sign_exponent >> 8);
  return bytes;
}

// The neighbours of a: the next real toward +infinity, and toward -infinity
// (both from either zero to the smallest denormal); a NaN or an infinity in
// that direction stays as it is.
inline Real NextUp(Real a) {
  const Binary80 b = a.ToBinary80();
  if (soft::IsNaN(b) || b == soft::Infinity(false)) return a;
  if (soft::IsZero(b)) return Real::FromBinary80({1, 0});
  return Real::FromBinary80(b.Negative() ? soft::detail::StepTowardZero(b) : soft::detail::StepAwayFromZero(b));
}
inline Real NextDown(Real a) { return -NextUp(-a); }

// The value as ToDecimal writes it, for test messages.
std::ostream& operator<<(std::ostream& os, SoftReal a);
#if defined(DROSKELM_HAVE_X87_REAL)
std::ostream& operator<<(std::ostream& os, X87Real a);
#endif

inline constexpr Real kPi = 3.141592653589793238462643383279502884_r;
inline constexpr Real kTwoPi = 6.283185307179586476925286766559005768_r;  // exactly 2 x kPi
inline constexpr Real kHalfPi = 1.570796326794896619231321691639751442_r;  // exactly kPi / 2

// a x 2^bits cut toward zero to a whole number, exactly, for |a| below
// 2^(62 - bits) and 0 <= bits <= 62 (the caller's bounds keep it there).
inline std::int64_t CutToFixed(Real a, int bits) {
  const Binary80 b = a.ToBinary80();
  const int shift = kBinary80Bias + 63 - bits - b.BiasedExponent();
  const std::uint64_t magnitude = shift >= 64 ? 0 : b.significand >> shift;
  return b.Negative() ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

// The running sum v, v + step, (v + step) + step, ... of a loop, each sum
// rounded as written. The portable Real's takes most steps as an integer
// sum (SoftRunningSum, base/soft_real_sum.h); with the x87's, the plain sum.
template <typename R>
class PlainRunningSum {
 public:
  constexpr PlainRunningSum(R start, R step) : v_(start), step_(step) {}
  constexpr R Value() const { return v_; }
  constexpr std::int32_t Rounded() const { return Round(v_); }
  constexpr void Step() { v_ = v_ + step_; }

 private:
  R v_;
  R step_;
};
#if defined(DROSKELM_HARDWARE_REAL)
using RunningSum = PlainRunningSum<Real>;
#else
using RunningSum = SoftRunningSum;
#endif

// The game's own, correctly rounded in integer arithmetic (base/trig.h): the
// same bits from either Real, on every machine.
inline Real Sin(Real a) { return Real::FromBinary80(SinBits(a.ToBinary80())); }
inline Real Cos(Real a) { return Real::FromBinary80(CosBits(a.ToBinary80())); }
// Sin(a) and Cos(a) from one reduction of a: the same bits, for less.
inline void SinCos(Real a, Real& sine, Real& cosine) {
  Binary80 s, c;
  SinCosBits(a.ToBinary80(), s, c);
  sine = Real::FromBinary80(s);
  cosine = Real::FromBinary80(c);
}
inline Real ArcTan(Real a) { return Real::FromBinary80(ArcTanBits(a.ToBinary80())); }

}  // namespace dk
