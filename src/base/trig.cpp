// The game's sine, cosine and arctangent, correctly rounded, in integer
// arithmetic alone.
//
// Every step works on unsigned numbers of N 64-bit words in one of two forms:
//   - fixed: the words W stand for W / 2^(64N - 2), two whole-number bits and
//     the rest fraction, for values in [0, 4);
//   - floating: words S with the leading bit set and an exponent e stand for
//     S / 2^(64N) * 2^e, so that tiny values keep their relative precision.
// Each product and quotient is cut toward zero, so every error is bounded by
// a count of units of the last word, and the bound is carried to the end.
// The 128-bit evaluation of sin and cos has its own fractions, below.
//
// Rounding (Ziv's test). The result S, e has an error below 2^b units of S's
// last bit, b from the bound. It rounds to the same 80-bit real as the exact
// value when the 64N - 64 bits below the 80-bit real's last bit lie at least
// 2^b from the halfway pattern 100...0; otherwise the evaluation gives up
// and runs again with N = 6, then N = 12 words. sin, cos and arctan of a
// non-zero 80-bit real are transcendental, so no value is ever exactly
// halfway. At 2 words the test fails for about 2^(b + 1 - 64) of random
// arguments: below 2^-50 for every result here (b <= 11 in the game's
// ranges), more often very near a multiple of pi/2, whose reduction loses
// leading bits; at 6 words it has never been seen to fail.
//
// The evaluations: trig_steps.cpp (sin and cos at 128 bits) and
// trig_series.cpp (the wider ones, and arctan), each with its bound;
// wide.h has the arithmetic they are written in.
#include "base/trig.h"

#include <cstdint>
#include <type_traits>

#include "base/trig_internal.h"
#include "base/trig_words.h"

namespace dk {
namespace {

using trig_detail::kBias;
using trig_detail::kTopBit;
using trig_detail::u64;
constexpr u64 kQuietBit = u64{1} << 62;
// Below 2^-40, sin(x) and arctan(x) round to x and cos(x) to 1: x^3/3 is far
// below a quarter of x's unit in the last place, x^2/2 far below 2^-65.
constexpr int kTinyBiasedExponent = kBias - 40;

constexpr Binary80 kOne{kTopBit, static_cast<std::uint16_t>(kBias)};
// pi/2 rounded to 64 bits, the arctangent of an infinity.
constexpr Binary80 kHalfPi{0xC90FDAA22168C235u, static_cast<std::uint16_t>(kBias)};

enum class Kind { kNumber, kTiny, kInfinity, kNaN, kInvalid };

Kind Classify(Binary80 x) {
  const int biased = x.BiasedExponent();
  const bool integer_bit = (x.significand & kTopBit) != 0;
  if (biased == kBinary80ExponentMask) {
    if (!integer_bit) return Kind::kInvalid;  // pseudo-infinity or pseudo-NaN
    return (x.significand << 1) == 0 ? Kind::kInfinity : Kind::kNaN;
  }
  if (biased != 0 && !integer_bit) return Kind::kInvalid;  // unnormal
  return biased < kTinyBiasedExponent ? Kind::kTiny : Kind::kNumber;
}

// A tiny argument as its own result; a pseudo-denormal (exponent field 0
// with the integer bit set) in its proper form, exponent field 1.
Binary80 Canonical(Binary80 x) {
  if (x.BiasedExponent() == 0 && (x.significand & kTopBit) != 0) x.sign_exponent |= 1;
  return x;
}

Binary80 Quieted(Binary80 x) { return {x.significand | kQuietBit, x.sign_exponent}; }

// The result where nothing needs evaluating: `tiny` for an argument below
// 2^-40, `infinity` for an infinity, the default NaN for an encoding the x87
// refuses, a NaN quieted.
bool Settled(Binary80 x, Binary80 tiny, Binary80 infinity, Binary80& result) {
  switch (Classify(x)) {
    case Kind::kTiny:
      result = tiny;
      return true;
    case Kind::kInfinity:
      result = infinity;
      return true;
    case Kind::kInvalid:
      result = kBinary80DefaultNaN;
      return true;
    case Kind::kNaN:
      result = Quieted(x);
      return true;
    case Kind::kNumber:
      break;
  }
  return false;
}

// Ziv's ladder: 2 words, then 6, then 12, whose answer stands in any case.
template <typename At>
Binary80 Widening(At at) {
  Binary80 result;
  if (at(std::integral_constant<int, 2>{}, result)) return result;
  if (at(std::integral_constant<int, 6>{}, result)) return result;
  at(std::integral_constant<int, 12>{}, result);
  return result;
}

// The wider evaluations of sin or cos, for an argument the 128-bit one has
// not settled: 6 words, then 12, whose answer stands in any case.
Binary80 SinOrCosWider(Binary80 x, bool cosine) {
  Binary80 result;
  if (trig_detail::SinCosAt<6>(x, cosine, result)) return result;
  trig_detail::SinCosAt<12>(x, cosine, result);
  return result;
}

Binary80 SinOrCos(Binary80 x, bool cosine) {
  Binary80 result;
  if (Settled(x, cosine ? kOne : Canonical(x), kBinary80DefaultNaN, result)) return result;
  if (trig_detail::SinCosAt<2>(x, cosine, result)) return result;
  return SinOrCosWider(x, cosine);
}

}  // namespace

Binary80 SinBits(Binary80 x) { return SinOrCos(x, false); }

Binary80 CosBits(Binary80 x) { return SinOrCos(x, true); }

void SinCosBits(Binary80 x, Binary80& sine, Binary80& cosine) {
  // One reduction and one square serve both; whichever rounding the narrow
  // evaluation does not settle goes on alone to the wider ones, so each
  // result is exactly SinBits' and CosBits'.
  if (Classify(x) != Kind::kNumber) {
    sine = SinOrCos(x, false);
    cosine = SinOrCos(x, true);
    return;
  }
  const trig_detail::Settlement settled = trig_detail::SinCosBySteps(x, &sine, &cosine);
  if (!settled.sine) sine = SinOrCosWider(x, false);
  if (!settled.cosine) cosine = SinOrCosWider(x, true);
}

Binary80 ArcTanBits(Binary80 x) {
  const Binary80 signed_half_pi{kHalfPi.significand,
                                static_cast<std::uint16_t>(kHalfPi.sign_exponent | (x.sign_exponent & kBinary80SignBit))};
  Binary80 result;
  if (Settled(x, Canonical(x), signed_half_pi, result)) return result;
  return Widening([&](auto words, Binary80& r) { return trig_detail::ArcTanAt<decltype(words)::value>(x, r); });
}

}  // namespace dk
