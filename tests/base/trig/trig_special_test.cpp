// What the game's sine, cosine and arctangent give where no rounding is
// involved (zeros, infinities, NaNs, encodings the x87 refuses), and the
// properties every correctly rounded result has: symmetry, bounds and
// monotony. Needs no MPFR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/trig.h"
#include "base/trig/trig_cases.h"

namespace dk::trig_test {
namespace {

// Calls the sine, cosine, arctangent and combined functions on 80-bit encodings and compares the
// results with fixed bit patterns, with the argument itself or with one another. A table settles
// the arguments that have one prescribed answer; the other tests draw theirs from samplers with
// fixed seeds and add chosen edge values. Bounds and monotony go through AtMost, which ignores
// signs, so they are checks on magnitudes.
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr Binary80 kPlusZero{0, 0};
constexpr Binary80 kMinusZero{0, 0x8000};
constexpr Binary80 kOne{kIntegerBit, 0x3FFF};
constexpr Binary80 kPlusInfinity{kIntegerBit, 0x7FFF};
constexpr Binary80 kMinusInfinity{kIntegerBit, 0xFFFF};
// The bits of pi/2 run on past ...C234 with C4C6..., more than half a unit, so the nearest value
// is ...C235, slightly above the true pi/2.
constexpr Binary80 kHalfPiRounded{0xC90FDAA22168C235u, 0x3FFF};

struct Case {
  const char* what;
  Binary80 x;
  Binary80 sin, cos, arctan;
};

TEST(TrigSpecial, ZerosInfinitiesNaNsAndRefusedEncodings) {
  const Binary80 quiet{0xC000000000001234u, 0x7FFF}, quiet_negative{0xE000000000000001u, 0xFFFF};
  // Bit 62 marks a NaN as quiet. Quieting sets it and keeps sign and payload: 0x8000...5678
  // becomes 0xC000...5678.
  const Binary80 signalling{0x8000000000005678u, 0xFFFF}, signalling_quieted{0xC000000000005678u, 0xFFFF};
  // All three have a nonzero exponent field but a clear integer bit.
  const Binary80 pseudo_infinity{0, 0x7FFF}, pseudo_nan{0x4000000000000001u, 0x7FFF}, unnormal{0x4000000000000000u, 0x3FFF};
  // Exponent field 0 with the integer bit set has the same value as field 1, so sin and arctan are
  // expected back in the normal form, 0x8001.
  const Binary80 pseudo_denormal{kIntegerBit | 5, 0x8000};
  const Case cases[] = {
      {"+0", kPlusZero, kPlusZero, kOne, kPlusZero},
      {"-0", kMinusZero, kMinusZero, kOne, kMinusZero},
      {"+infinity", kPlusInfinity, kBinary80DefaultNaN, kBinary80DefaultNaN, kHalfPiRounded},
      {"-infinity", kMinusInfinity, kBinary80DefaultNaN, kBinary80DefaultNaN, {kHalfPiRounded.significand, 0xBFFF}},
      {"quiet NaN", quiet, quiet, quiet, quiet},
      {"negative quiet NaN", quiet_negative, quiet_negative, quiet_negative, quiet_negative},
      {"the default NaN", kBinary80DefaultNaN, kBinary80DefaultNaN, kBinary80DefaultNaN, kBinary80DefaultNaN},
      {"signalling NaN", signalling, signalling_quieted, signalling_quieted, signalling_quieted},
      {"pseudo-infinity", pseudo_infinity, kBinary80DefaultNaN, kBinary80DefaultNaN, kBinary80DefaultNaN},
      {"pseudo-NaN", pseudo_nan, kBinary80DefaultNaN, kBinary80DefaultNaN, kBinary80DefaultNaN},
      {"unnormal", unnormal, kBinary80DefaultNaN, kBinary80DefaultNaN, kBinary80DefaultNaN},
      {"pseudo-denormal", pseudo_denormal, {kIntegerBit | 5, 0x8001}, kOne, {kIntegerBit | 5, 0x8001}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SinBits(c.x), c.sin) << "sin " << c.what;
    EXPECT_EQ(CosBits(c.x), c.cos) << "cos " << c.what;
    EXPECT_EQ(ArcTanBits(c.x), c.arctan) << "arctan " << c.what;
  }
  // The table names this constant on both sides, so its actual bits are pinned here.
  EXPECT_EQ(kBinary80DefaultNaN, (Binary80{0xC000000000000000u, 0xFFFF})) << "the x87's real indefinite";
}

// Below 2^-40 sin and arctan give x back and cos gives 1, subnormals too.
TEST(TrigSpecial, TinyArgumentsComeBackOrGiveOne) {
  Sampler sampler(5);
  // The last entry is the largest value below 2^-40: exponent -41, all significand bits set.
  std::vector<Binary80> xs = {{1, 0}, {kIntegerBit - 1, 0x8000}, {kIntegerBit, 1}, {~std::uint64_t{0}, 0x3FFF - 41}};
  for (int i = 0; i < 1000; ++i) xs.push_back(sampler.AnyExponent(-16382, -41));
  for (const Binary80 x : xs) {
    EXPECT_EQ(SinBits(x), x);
    EXPECT_EQ(ArcTanBits(x), x);
    // For x below 2^-40, cos x falls short of 1 by less than 2^-81, far under the half unit of
    // 2^-65 below 1.
    EXPECT_EQ(CosBits(x), kOne);
  }
}

std::vector<Binary80> RandomArguments(std::uint64_t seed, int count) {
  Sampler sampler(seed);
  std::vector<Binary80> xs;
  // Even draws stay at exponents where results vary; odd ones span the normal range.
  for (int i = 0; i < count; ++i) xs.push_back(sampler.AnyExponent(i % 2 == 0 ? -45 : -16382, i % 2 == 0 ? 8 : 16383));
  return xs;
}

TEST(TrigSpecial, SineAndArcTanAreOddCosineEven) {
  for (const Binary80 x : RandomArguments(21, 4000)) {
    EXPECT_EQ(SinBits(Negated(x)), Negated(SinBits(x)));
    EXPECT_EQ(CosBits(Negated(x)), CosBits(x));
    EXPECT_EQ(ArcTanBits(Negated(x)), Negated(ArcTanBits(x)));
  }
}

TEST(TrigSpecial, SinCosGivesSinAndCos) {
  std::vector<Binary80> xs = RandomArguments(29, 20000);
  for (const Binary80 x : {kPlusZero, kMinusZero, kOne, kPlusInfinity, kMinusInfinity, kHalfPiRounded,
                           Binary80{kIntegerBit | 5, 0x8000}, Binary80{0xC000000000001234u, 0x7FFF}}) {
    xs.push_back(x);
  }
  // The cosine changes sign between ...C234 and ...C235, so these neighbours give tiny results of
  // both signs.
  for (const Binary80 x : WithNeighbours(kHalfPiRounded, 8)) xs.push_back(x);
  for (const Binary80 x : xs) {
    Binary80 s, c;
    SinCosBits(x, s, c);
    EXPECT_EQ(s, SinBits(x));
    EXPECT_EQ(c, CosBits(x));
  }
}

// Comparing exponents first works because normal significands have their top bit set; equal
// exponents leave it to the significand.
bool AtMost(Binary80 a, Binary80 b) {  // |a| <= |b|, both finite
  return a.BiasedExponent() < b.BiasedExponent() ||
         (a.BiasedExponent() == b.BiasedExponent() && a.significand <= b.significand);
}

TEST(TrigSpecial, ResultsStayWithinTheirBounds) {
  for (const Binary80 x : RandomArguments(23, 4000)) {
    EXPECT_TRUE(AtMost(SinBits(x), kOne));
    EXPECT_TRUE(AtMost(CosBits(x), kOne));
    // Rounding may lift arctan to this bound, above the true pi/2, but no further.
    EXPECT_TRUE(AtMost(ArcTanBits(x), kHalfPiRounded));
    EXPECT_TRUE(AtMost(ArcTanBits(x), x)) << "|arctan x| <= |x|";
    EXPECT_TRUE(AtMost(SinBits(x), x)) << "|sin x| <= |x|";
  }
}

// Rounding a monotone function correctly keeps it monotone: arctan
// everywhere, sin on [0, pi/2], cos falling there. Sorted positive arguments
// are sorted by their bits.
TEST(TrigSpecial, MonotoneWhereTheFunctionIs) {
  Sampler sampler(29);
  std::vector<Binary80> xs;
  for (int i = 0; i < 3000; ++i) xs.push_back(sampler.Below(i % 3 == 0 ? 0 : 1));  // (0, 1) and (0, 2)
  for (int i = 0; i < 1000; ++i) xs.push_back(sampler.AnyExponent(-40, 70));
  for (Binary80& x : xs) x.sign_exponent &= kBinary80ExponentMask;
  // std::sort needs a strict order, and AtMost(a, b) would be true for equal values; negating the
  // swapped call gives |a| < |b|.
  std::sort(xs.begin(), xs.end(), [](Binary80 a, Binary80 b) { return !AtMost(b, a); });
  // The largest 80-bit value below pi/2. Up to here the cosine is positive, so comparing
  // magnitudes is enough.
  const Binary80 half_pi_below{0xC90FDAA22168C234u, 0x3FFF};
  for (std::size_t i = 1; i < xs.size(); ++i) {
    EXPECT_TRUE(AtMost(ArcTanBits(xs[i - 1]), ArcTanBits(xs[i])));
    if (AtMost(xs[i], half_pi_below)) {
      EXPECT_TRUE(AtMost(SinBits(xs[i - 1]), SinBits(xs[i])));
      // Swapped because the cosine falls; duplicates pass as equal.
      EXPECT_TRUE(AtMost(CosBits(xs[i]), CosBits(xs[i - 1])));
    }
  }
}

}  // namespace
}  // namespace dk::trig_test
