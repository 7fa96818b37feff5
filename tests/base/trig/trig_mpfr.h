// MPFR's correctly rounded sine, cosine and arctangent at 64 bits, round to
// nearest even, in the exponent range of 80-bit reals (subnormals included):
// the reference the game's own functions are held to.
#pragma once

#include <mpfr.h>

#include <cstdint>

#include "base/binary80.h"
#include "base/trig/trig_cases.h"

namespace dk::trig_test {

// MPFR's exponents count from a significand in [1/2, 1): the smallest
// subnormal 2^-16445 has exponent -16444, the largest finite value 16384.
inline void UseBinary80ExponentRange() {
  mpfr_set_emin(-16444);
  mpfr_set_emax(16384);
}

// An MPFR number that clears itself; it converts to mpfr_ptr, so it goes
// wherever MPFR's functions take an mpfr_t.
class Mpfr {
 public:
  explicit Mpfr(mpfr_prec_t bits) { mpfr_init2(value_, bits); }
  ~Mpfr() { mpfr_clear(value_); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  operator mpfr_ptr() { return value_; }

 private:
  mpfr_t value_;
};

// x exactly; `to` has at least 64 bits.
inline void ToMpfr(Binary80 x, mpfr_t to) {
  const int biased = x.BiasedExponent();
  mpfr_set_uj_2exp(to, x.significand, (biased == 0 ? 1 : biased) - kBinary80Bias - 63, MPFR_RNDN);
  if (x.Negative()) mpfr_neg(to, to, MPFR_RNDN);
}

// A finite value of at most 64 bits within the 80-bit range, as its bits.
inline Binary80 FromMpfr(const mpfr_t from) {
  const std::uint16_t sign = mpfr_signbit(from) ? kBinary80SignBit : std::uint16_t{0};
  if (mpfr_zero_p(from)) return {0, sign};
  Mpfr scaled(64);
  const long exp = mpfr_get_exp(from);
  const long biased = exp + kBinary80Bias - 1;
  mpfr_abs(scaled, from, MPFR_RNDN);
  mpfr_mul_2si(scaled, scaled, biased >= 1 ? 64 - exp : 16445, MPFR_RNDN);
  const std::uint64_t significand = mpfr_get_uj(scaled, MPFR_RNDN);
  return {significand, static_cast<std::uint16_t>((biased >= 1 ? biased : 0) | sign)};
}

// The correctly rounded value of f at a finite x.
inline Binary80 Reference(Function f, Binary80 x) {
  Mpfr a(64), r(64);
  ToMpfr(x, a);
  int ternary = 0;
  switch (f) {
    case Function::kSin:
      ternary = mpfr_sin(r, a, MPFR_RNDN);
      break;
    case Function::kCos:
      ternary = mpfr_cos(r, a, MPFR_RNDN);
      break;
    case Function::kArcTan:
      ternary = mpfr_atan(r, a, MPFR_RNDN);
      break;
  }
  mpfr_subnormalize(r, ternary, MPFR_RNDN);
  return FromMpfr(r);
}

// The 80-bit real nearest to v (any precision).
inline Binary80 Nearest(const mpfr_t v) {
  Mpfr r(64);
  mpfr_set(r, v, MPFR_RNDN);
  return FromMpfr(r);
}

// The 80-bit real nearest to (lo + u (hi - lo)) pi / den, u = bits / 2^64:
// uniform angles in [lo pi / den, hi pi / den].
inline Binary80 AngleBetween(std::uint64_t bits, long lo, long hi, unsigned long den = 1) {
  Mpfr u(256), pi(256);
  mpfr_set_uj_2exp(u, bits, -64, MPFR_RNDN);
  mpfr_mul_si(u, u, hi - lo, MPFR_RNDN);
  mpfr_add_si(u, u, lo, MPFR_RNDN);
  mpfr_const_pi(pi, MPFR_RNDN);
  mpfr_mul(u, u, pi, MPFR_RNDN);
  mpfr_div_ui(u, u, den, MPFR_RNDN);
  return Nearest(u);
}

// The 80-bit real nearest to num / den pi (den > 0).
inline Binary80 PiTimes(long num, unsigned long den) {
  Mpfr v(256);
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_mul_si(v, v, num, MPFR_RNDN);
  mpfr_div_ui(v, v, den, MPFR_RNDN);
  return Nearest(v);
}

// c / 160 - 1 as the game computes it, each step rounded to 64 bits.
inline Binary80 ColumnRatio(unsigned long c) {
  Mpfr v(64);
  mpfr_set_ui(v, c, MPFR_RNDN);
  mpfr_div_ui(v, v, 160, MPFR_RNDN);
  mpfr_sub_ui(v, v, 1, MPFR_RNDN);
  return FromMpfr(v);
}

}  // namespace dk::trig_test

namespace dk::trig_test {

// A random argument as the game passes it. sin and cos: an angle in
// [-pi/2, 3pi], where the rays, the view, the walking headings (view plus a
// quarter or half turn) and the sprites' bearings lie. arctan: half the time
// a ratio in [-1, 1] like the columns', half the time a sprite's dy/dx, of any
// size from 2^-24 to 2^24 and either sign.
inline Binary80 GameArgument(Function f, Sampler& s) {
  if (f != Function::kArcTan) return AngleBetween(s.Bits(), -1, 6, 2);
  if ((s.Bits() & 1) != 0) {
    Binary80 x = s.Below(0);
    if ((s.Bits() & 1) != 0) x = Negated(x);
    return x;
  }
  return s.AnyExponent(-24, 24);
}

}  // namespace dk::trig_test

namespace dk::trig_test {

// An argument whose correctly rounded result lies within about a 2^-62nd of a
// unit of the halfway point between two 80-bit reals, so that 128 bits cannot
// settle it and the wider evaluation must. Near 2^-31 the results are x less
// x^3/6 (sin), x less x^3/3 (arctan) and 1 less x^2/2 (cos), and from one
// significand to the next that difference moves by about 2^-62 of a unit: the
// significand where it crosses a half is found by two secant steps.
inline Binary80 NextToAHalfway(Function f) {
  // x = m 2^-94 for sin, m 2^-95 otherwise; g(m) is the difference in units
  // of the result, and g must reach `target` (a half, or one and a half).
  const int x_exp = f == Function::kSin ? -94 : -95;
  const long result_exp = f == Function::kCos ? -64 : x_exp;
  const unsigned long target_halves = f == Function::kCos ? 3 : 1;
  auto g = [&](std::uint64_t m, mpfr_ptr out) {
    Mpfr x(64), y(600);
    mpfr_set_uj_2exp(x, m, x_exp, MPFR_RNDN);
    if (f == Function::kCos) {
      mpfr_cos(y, x, MPFR_RNDN);
      mpfr_ui_sub(y, 1, y, MPFR_RNDN);
    } else {
      (f == Function::kSin ? mpfr_sin : mpfr_atan)(y, x, MPFR_RNDN);
      mpfr_sub(y, x, y, MPFR_RNDN);
    }
    mpfr_mul_2si(out, y, -result_exp, MPFR_RNDN);
    mpfr_set_ui(y, target_halves, MPFR_RNDN);
    mpfr_div_2ui(y, y, 1, MPFR_RNDN);
    mpfr_sub(out, out, y, MPFR_RNDN);
  };
  // A first guess m = 2^63 (1 + d) from the leading term: (1 + d)^3 = 3/2
  // for sin, (1 + d)^3 = 3 for arctan, (1 + d)^2 = 3 for cos.
  Mpfr guess(128);
  mpfr_set_ui(guess, 3, MPFR_RNDN);
  if (f == Function::kSin) mpfr_div_2ui(guess, guess, 1, MPFR_RNDN);
  if (f == Function::kCos) {
    mpfr_sqrt(guess, guess, MPFR_RNDN);
  } else {
    mpfr_cbrt(guess, guess, MPFR_RNDN);
  }
  mpfr_mul_2ui(guess, guess, 63, MPFR_RNDN);
  std::uint64_t m = mpfr_get_uj(guess, MPFR_RNDN);
  Mpfr at(600), next(600), step(600);
  for (int i = 0; i < 2; ++i) {
    g(m, at);
    g(m + 1, next);
    mpfr_sub(step, next, at, MPFR_RNDN);
    mpfr_div(step, at, step, MPFR_RNDN);
    m -= static_cast<std::uint64_t>(mpfr_get_sj(step, MPFR_RNDN));
  }
  return {m, static_cast<std::uint16_t>(kBinary80Bias + x_exp + 63)};
}

}  // namespace dk::trig_test
