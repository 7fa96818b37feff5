// The game's sine, cosine and arctangent against MPFR's correctly rounded
// values: every result must be the same bits. The random samples are
// DROSKELM_TRIG_SAMPLES per function (default 100000; the big run of
// docs/FIDELITY.md uses trig_compare instead).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/trig.h"
#include "base/trig/trig_cases.h"
#include "base/trig/trig_expected.h"
#include "base/trig/trig_mpfr.h"
#include "base/trig_internal.h"

namespace dk::trig_test {
namespace {

constexpr Function kAll[] = {Function::kSin, Function::kCos, Function::kArcTan};

long Samples() {
  const char* text = std::getenv("DROSKELM_TRIG_SAMPLES");
  return text != nullptr ? std::atol(text) : 100000;
}

std::string Hex(Binary80 x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.sign_exponent, static_cast<unsigned long long>(x.significand));
  return text;
}

class TrigVsMpfr : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { UseBinary80ExponentRange(); }

  // Every argument, with the first few mismatches in full.
  static void ExpectCorrectlyRounded(Function f, const std::vector<Binary80>& xs) {
    long mismatches = 0;
    for (const Binary80 x : xs) {
      const Binary80 got = Evaluate(f, x), want = Reference(f, x);
      if (got == want) continue;
      if (++mismatches <= 5) {
        ADD_FAILURE() << Name(f) << "(" << Hex(x) << ") = " << Hex(got) << ", correctly rounded " << Hex(want);
      }
    }
    EXPECT_EQ(mismatches, 0) << Name(f) << " over " << xs.size() << " arguments";
  }
};

TEST_F(TrigVsMpfr, RandomArgumentsInTheGamesRanges) {
  for (const Function f : kAll) {
    Sampler sampler(1000 + static_cast<int>(f));
    std::vector<Binary80> xs;
    for (long i = 0; i < Samples(); ++i) xs.push_back(GameArgument(f, sampler));
    ExpectCorrectlyRounded(f, xs);
  }
}

// A few turns either way, where a game that let its angles run would go.
TEST_F(TrigVsMpfr, RandomAnglesWithinFourTurns) {
  Sampler sampler(7);
  std::vector<Binary80> xs;
  for (long i = 0; i < Samples() / 10; ++i) xs.push_back(AngleBetween(sampler.Bits(), -8, 8));
  ExpectCorrectlyRounded(Function::kSin, xs);
  ExpectCorrectlyRounded(Function::kCos, xs);
}

// Beyond the game: every exponent from the smallest normal to the largest
// finite, which the reduction by the bits of 2/pi covers as well.
TEST_F(TrigVsMpfr, RandomArgumentsOfEveryExponent) {
  for (const Function f : kAll) {
    Sampler sampler(2000 + static_cast<int>(f));
    std::vector<Binary80> xs;
    for (long i = 0; i < Samples() / 10; ++i) xs.push_back(sampler.AnyExponent(-16382, 16383));
    ExpectCorrectlyRounded(f, xs);
  }
}

// The view's 320 column angles ArcTan(c / 160 - 1), the cosines of those
// angles (each step's depth factor) and their sines.
TEST_F(TrigVsMpfr, ColumnOffsetsAndTheirCosines) {
  std::vector<Binary80> ratios, offsets;
  for (unsigned long c = 0; c < 320; ++c) {
    ratios.push_back(ColumnRatio(c));
    offsets.push_back(ArcTanBits(ratios.back()));
  }
  ExpectCorrectlyRounded(Function::kArcTan, ratios);
  ExpectCorrectlyRounded(Function::kCos, offsets);
  ExpectCorrectlyRounded(Function::kSin, offsets);
  EXPECT_EQ(ratios[0], (Binary80{std::uint64_t{1} << 63, 0xBFFF})) << "column 0 looks along -1";
  EXPECT_EQ(ratios[160], Binary80{}) << "column 160 looks straight ahead";
}

// 0, pi/4, pi/2, pi, 3pi/2 and 2pi as 80-bit reals, three neighbours each
// way, both signs; and the multiples of pi/4 up to 16 turns.
TEST_F(TrigVsMpfr, SpecialAnglesAndTheirNeighbours) {
  std::vector<Binary80> xs;
  const std::pair<long, unsigned long> angles[] = {{1, 4}, {1, 2}, {1, 1}, {3, 2}, {2, 1}};
  for (const auto& [num, den] : angles) {
    for (const Binary80 x : WithNeighbours(PiTimes(num, den), 3)) {
      xs.push_back(x);
      xs.push_back(Negated(x));
    }
  }
  for (long k = 1; k <= 128; ++k) {
    for (const Binary80 x : WithNeighbours(PiTimes(k, 4), 1)) xs.push_back(x);
  }
  const Binary80 smallest_normal{std::uint64_t{1} << 63, 1};
  for (const Binary80 x : WithNeighbours(smallest_normal, 1)) xs.push_back(x);
  for (const Function f : kAll) ExpectCorrectlyRounded(f, xs);
}

// The steps of the 128-bit evaluation: the 80-bit reals nearest j pi/256
// (where sin(j pi/256) and cos(j pi/256) come from the table and r is
// nearly 0) and nearest (2j + 1) pi/512 (halfway between steps, where the
// step chosen may go either way and |r| is as large as it gets), two
// neighbours each way, over four turns.
TEST_F(TrigVsMpfr, AroundTheStepsOfTheReduction) {
  std::vector<Binary80> xs;
  for (long j = 1; j <= 4 * 512; ++j) {
    for (const Binary80 x : WithNeighbours(PiTimes(j, 256), 2)) xs.push_back(x);
    for (const Binary80 x : WithNeighbours(PiTimes(2 * j - 1, 512), 2)) xs.push_back(x);
  }
  for (const Binary80 x : WithNeighbours(PiTimes(1, 512), 4)) {  // the largest argument left unreduced
    xs.push_back(x);
    xs.push_back(Negated(x));
  }
  ExpectCorrectlyRounded(Function::kSin, xs);
  ExpectCorrectlyRounded(Function::kCos, xs);
}

// SinCosBits, the ray caster's call, on ray angles in [0, 2pi] and the
// steps above: both results MPFR's.
TEST_F(TrigVsMpfr, SinCosOfRayAngles) {
  Sampler sampler(19);
  std::vector<Binary80> xs;
  for (long i = 0; i < Samples(); ++i) xs.push_back(AngleBetween(sampler.Bits(), 0, 2));
  for (long j = 0; j <= 512; ++j) {
    for (const Binary80 x : WithNeighbours(PiTimes(j, 256), 1)) xs.push_back(x);
  }
  long mismatches = 0;
  for (const Binary80 x : xs) {
    Binary80 s, c;
    SinCosBits(x, s, c);
    const Binary80 want_s = Reference(Function::kSin, x), want_c = Reference(Function::kCos, x);
    if (s == want_s && c == want_c) continue;
    if (++mismatches <= 5) {
      ADD_FAILURE() << "SinCos(" << Hex(x) << ") = " << Hex(s) << ", " << Hex(c) << "; correctly rounded " << Hex(want_s)
                    << ", " << Hex(want_c);
    }
  }
  EXPECT_EQ(mismatches, 0) << "over " << xs.size() << " arguments";
}

// Arguments next to multiples of pi/2 lose up to 64 and more leading bits in
// the reduction: the nearest 80-bit reals to k pi/2 and their neighbours, for
// small k and for k scaled far up.
TEST_F(TrigVsMpfr, NextToMultiplesOfHalfPi) {
  std::vector<Binary80> xs;
  Sampler sampler(11);
  Mpfr v(20000);
  for (long i = 1; i <= 4000; ++i) {
    const unsigned long k = i <= 2000 ? static_cast<unsigned long>(i) : static_cast<unsigned long>(sampler.Bits() >> 1);
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_mul_ui(v, v, k, MPFR_RNDN);
    mpfr_div_2ui(v, v, 1, MPFR_RNDN);
    if (i > 2000) mpfr_mul_2ui(v, v, static_cast<unsigned long>(sampler.Bits() % 16000), MPFR_RNDN);
    for (const Binary80 x : WithNeighbours(Nearest(v), 2)) xs.push_back(x);
  }
  ExpectCorrectlyRounded(Function::kSin, xs);
  ExpectCorrectlyRounded(Function::kCos, xs);
}

// Tiny arguments: around 2^-40, where the functions start to give back x (or
// 1), the powers of two near the last ones that do not, and subnormals.
TEST_F(TrigVsMpfr, TinyArguments) {
  std::vector<Binary80> xs;
  for (int e = -50; e <= -25; ++e) {
    for (const Binary80 x : WithNeighbours(Binary80{std::uint64_t{1} << 63, static_cast<std::uint16_t>(kBinary80Bias + e)}, 2)) {
      xs.push_back(x);
      xs.push_back(Negated(x));
    }
  }
  Sampler sampler(13);
  for (int i = 0; i < 2000; ++i) xs.push_back(sampler.AnyExponent(-16382, -20));
  xs.push_back({1, 0});                                     // the smallest subnormal
  xs.push_back({(std::uint64_t{1} << 63) - 1, 0x8000});     // the largest, negative
  xs.push_back({std::uint64_t{0x123456789}, 0});
  for (const Function f : kAll) ExpectCorrectlyRounded(f, xs);
}

// arctan at its steps i/64 and 64/i, exactly and one unit either side, at 1,
// and at huge arguments whose result is pi/2 less a sliver.
TEST_F(TrigVsMpfr, ArcTanAtItsStepsAndFarOut) {
  std::vector<Binary80> xs;
  Mpfr v(128);
  for (unsigned long i = 1; i <= 64; ++i) {
    mpfr_set_ui(v, i, MPFR_RNDN);
    mpfr_div_ui(v, v, 64, MPFR_RNDN);
    for (const Binary80 x : WithNeighbours(Nearest(v), 1)) xs.push_back(x);
    mpfr_set_ui(v, 64, MPFR_RNDN);
    mpfr_div_ui(v, v, i, MPFR_RNDN);
    for (const Binary80 x : WithNeighbours(Nearest(v), 1)) xs.push_back(x);
    // Halfway between steps, where the step chosen may go either way.
    mpfr_set_ui(v, 2 * i - 1, MPFR_RNDN);
    mpfr_div_ui(v, v, 128, MPFR_RNDN);
    for (const Binary80 x : WithNeighbours(Nearest(v), 1)) xs.push_back(x);
    mpfr_ui_div(v, 1, v, MPFR_RNDN);
    for (const Binary80 x : WithNeighbours(Nearest(v), 1)) xs.push_back(x);
  }
  for (int e = 60; e <= 70; ++e) {
    for (const Binary80 x : WithNeighbours(Binary80{std::uint64_t{1} << 63, static_cast<std::uint16_t>(kBinary80Bias + e)}, 1)) {
      xs.push_back(x);
    }
  }
  xs.push_back({~std::uint64_t{0}, 0x7FFE});  // the largest finite
  xs.push_back({~std::uint64_t{0}, 0xFFFE});
  ExpectCorrectlyRounded(Function::kArcTan, xs);
}

// Wherever the 128-bit evaluation passes its rounding test, the 384- and
// 768-bit ones give the same bits: the test's error bounds hold.
TEST_F(TrigVsMpfr, WiderEvaluationsAgreeWhereTheNarrowOnePasses) {
  Sampler sampler(17);
  long passed = 0, checked = 0;
  for (long i = 0; i < Samples() / 10; ++i) {
    const Binary80 game = GameArgument(i % 2 == 0 ? Function::kSin : Function::kArcTan, sampler);
    const Binary80 wild = sampler.AnyExponent(-40, 16383);
    for (const Binary80 x : {game, wild}) {
      for (int f = 0; f < 3; ++f) {
        Binary80 r2, r6, r12;
        const bool ok2 = f < 2 ? trig_detail::SinCosAt<2>(x, f == 1, r2) : trig_detail::ArcTanAt<2>(x, r2);
        const bool ok6 = f < 2 ? trig_detail::SinCosAt<6>(x, f == 1, r6) : trig_detail::ArcTanAt<6>(x, r6);
        const bool ok12 = f < 2 ? trig_detail::SinCosAt<12>(x, f == 1, r12) : trig_detail::ArcTanAt<12>(x, r12);
        ASSERT_TRUE(ok6 && ok12) << Hex(x);
        ++checked;
        if (!ok2) continue;
        ++passed;
        ASSERT_EQ(r2, r6) << Name(kAll[f]) << "(" << Hex(x) << ")";
        ASSERT_EQ(r2, r12) << Name(kAll[f]) << "(" << Hex(x) << ")";
      }
    }
  }
  EXPECT_GT(passed, checked * 99 / 100) << "the 128-bit evaluation should settle nearly every argument";
}

// Arguments whose results lie so near a halfway point that the 128-bit
// evaluation must give up: the 384-bit one settles them, and the public
// functions give MPFR's bits.
TEST_F(TrigVsMpfr, HardCasesAreSettledByTheWiderEvaluation) {
  for (const Function f : kAll) {
    const Binary80 x = NextToAHalfway(f);
    Binary80 r2, r6;
    const bool ok2 = f == Function::kArcTan ? trig_detail::ArcTanAt<2>(x, r2) : trig_detail::SinCosAt<2>(x, f == Function::kCos, r2);
    const bool ok6 = f == Function::kArcTan ? trig_detail::ArcTanAt<6>(x, r6) : trig_detail::SinCosAt<6>(x, f == Function::kCos, r6);
    EXPECT_FALSE(ok2) << Name(f) << "(" << Hex(x) << ") should be too close to call in 128 bits";
    EXPECT_TRUE(ok6) << Name(f) << "(" << Hex(x) << ")";
    EXPECT_EQ(r6, Reference(f, x)) << Name(f) << "(" << Hex(x) << ")";
    ExpectCorrectlyRounded(f, WithNeighbours(x, 2));
  }
}

// The table of expected bits that every build checks, under qemu too, is
// itself MPFR's.
TEST_F(TrigVsMpfr, TheTableOfExpectedBitsIsCorrectlyRounded) {
  long mismatches = 0;
  for (const ExpectedCase& c : ExpectedCases()) {
    const Binary80 want = Reference(c.function, c.x);
    if (want == c.result) continue;
    if (++mismatches <= 5) ADD_FAILURE() << Name(c.function) << "(" << Hex(c.x) << "): table " << Hex(c.result) << ", MPFR " << Hex(want);
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace dk::trig_test
