// The portable Real on its own, with answers worked out by hand: these run on
// every machine, the x87 or not.
#include "base/soft_real.h"
#include "base/soft_real_sum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/real_samples.h"
#include "base/real.h"
#include "base/wide.h"

namespace dk {
namespace {

using testing::Hex;

// The integer answer for NaN, infinity and whatever does not fit. It equals -2^31, so a true
// -2147483648 can't be told from it.
constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();

// Names SoftReal outright, so the portable arithmetic is what runs. The text must be a valid
// decimal, as the ok flag is not looked at here.
SoftReal S(const char* text) { return SoftReal::FromBinary80(decimal::ParseDecimal(text).value); }

// The range applies to the whole number, after rounding or cutting: 2147483647.4 is above the
// largest 32-bit integer, yet it fits both ways.
TEST(SoftRealRound, HalvesToEvenAndTheThirtyTwoBitLimits) {
  struct Case {
    const char* x;
    std::int32_t round, trunc;
  };
  const Case cases[] = {
      {"0", 0, 0},
      {"-0", 0, 0},
      {"0.25", 0, 0},
      {"0.5", 0, 0},
      {"0.5000000000000000001", 1, 0},  // two units in the last place above a half
      {"0.75", 1, 0},
      {"1.5", 2, 1},
      {"2.5", 2, 2},
      {"3.5", 4, 3},
      {"-0.5", 0, 0},
      {"-1.5", -2, -1},
      {"-2.5", -2, -2},
      {"-2.7", -3, -2},
      {"1e-4000", 0, 0},
      {"2147483646.5", 2147483646, 2147483646},
      {"2147483647", 2147483647, 2147483647},
      {"2147483647.4", 2147483647, 2147483647},
      {"2147483647.5", kIndefinite, 2147483647},  // rounds to 2^31, which does not fit
      {"2147483648", kIndefinite, kIndefinite},
      {"-2147483647.5", kIndefinite, -2147483647},  // -2^31: the indefinite value's own bits
      {"-2147483648", kIndefinite, kIndefinite},
      {"-2147483648.7", kIndefinite, kIndefinite},
      {"1099511627776.5", kIndefinite, kIndefinite},
      {"1e300", kIndefinite, kIndefinite},
      {"-1e4000", kIndefinite, kIndefinite},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round(S(c.x)), c.round) << c.x;
    EXPECT_EQ(Trunc(S(c.x)), c.trunc) << c.x;
  }
  // ParseDecimal takes no text for infinity or NaN, so these are built from their bits.
  for (const Binary80 special : {soft::Infinity(false), soft::Infinity(true), soft::kIndefinite}) {
    EXPECT_EQ(Round(SoftReal::FromBinary80(special)), kIndefinite);
    EXPECT_EQ(Trunc(SoftReal::FromBinary80(special)), kIndefinite);
  }
}

// The answers are those of x minus its whole part: -2.75 - (-2) = -0.75. For -0.3 the whole part
// is zero and x comes back bit for bit.
TEST(SoftRealFrac, KeepsTheSignOfX) {
  struct Case {
    const char* x;
    Binary80 frac;
  };
  const Case cases[] = {
      {"2.75", {0xC000000000000000ULL, 0x3FFE}},   // 0.75
      {"-2.75", {0xC000000000000000ULL, 0xBFFE}},  // -0.75
      {"-0.3", decimal::ParseDecimal("-0.3").value},
      {"-2", {0, 0}},   // -2 - (-2) is +0
      {"3", {0, 0}},
      {"-0", {0, 0}},   // -0 - (-0) is +0
      {"1e30", {0, 0}},
  };
  // Compared as bits, because SoftReal's == takes -0 for +0 and is false for NaN.
  for (const Case& c : cases) EXPECT_EQ(Hex(Frac(S(c.x)).ToBinary80()), Hex(c.frac)) << c.x;
  EXPECT_EQ(Hex(Frac(SoftReal::FromBinary80(soft::Infinity(false))).ToBinary80()), Hex(soft::kIndefinite));
}

TEST(SoftRealArithmetic, InvalidOperationsGiveTheRealIndefinite) {
  const SoftReal inf = SoftReal::FromBinary80(soft::Infinity(false));
  const SoftReal zero = S("0");
  const Binary80 indefinite = soft::kIndefinite;
  EXPECT_EQ(Hex((inf - inf).ToBinary80()), Hex(indefinite));
  EXPECT_EQ(Hex((inf + -inf).ToBinary80()), Hex(indefinite));
  EXPECT_EQ(Hex((zero * inf).ToBinary80()), Hex(indefinite));
  EXPECT_EQ(Hex((zero / zero).ToBinary80()), Hex(indefinite));
  EXPECT_EQ(Hex((inf / inf).ToBinary80()), Hex(indefinite));
  EXPECT_EQ(Hex(Sqrt(S("-1")).ToBinary80()), Hex(indefinite));
  EXPECT_EQ(Hex(Sqrt(-inf).ToBinary80()), Hex(indefinite));
  // ...and what is not invalid.
  EXPECT_EQ(Hex((S("1") / zero).ToBinary80()), Hex(soft::Infinity(false)));
  EXPECT_EQ(Hex((S("-1") / zero).ToBinary80()), Hex(soft::Infinity(true)));
  EXPECT_EQ(Hex(Sqrt(S("-0")).ToBinary80()), Hex(soft::Zero(true)));
  // Equal values cancel to +0, while a sum of two zeros is -0 only when both are negative.
  EXPECT_EQ(Hex((S("1.5") - S("1.5")).ToBinary80()), Hex(soft::Zero(false)));
  EXPECT_EQ(Hex((S("-0") + S("-0")).ToBinary80()), Hex(soft::Zero(true)));
  EXPECT_EQ(Hex((S("-0") + S("0")).ToBinary80()), Hex(soft::Zero(false)));
}

TEST(SoftRealArithmetic, RoundsToNearestEven) {
  const SoftReal one = S("1");
  // The significand has 63 bits after its integer bit, so the next real above 1 is 1 + 2^-63, and
  // 2^-64 is half that step.
  const SoftReal half_ulp = SoftReal::FromBinary80({0x8000000000000000ULL, 0x3FFF - 64});  // 2^-64
  const SoftReal quarter_ulp = SoftReal::FromBinary80({0x8000000000000000ULL, 0x3FFF - 65});
  const SoftReal one_up = SoftReal::FromBinary80({0x8000000000000001ULL, 0x3FFF});
  EXPECT_EQ(Hex((one + half_ulp).ToBinary80()), Hex(one.ToBinary80()));                 // a tie, to even: down
  EXPECT_EQ(Hex((one_up + half_ulp).ToBinary80()), Hex({0x8000000000000002ULL, 0x3FFF}));  // a tie, to even: up
  // Each + rounds its own result, so the grouping decides. One by one the small terms are lost;
  // added together first they are exactly three quarters of a step, enough to move 1 up.
  EXPECT_EQ(Hex((one + half_ulp + quarter_ulp).ToBinary80()), Hex(one.ToBinary80()));   // in order: two ties, both down
  EXPECT_EQ(Hex((one + (half_ulp + quarter_ulp)).ToBinary80()), Hex(one_up.ToBinary80()));  // above the tie: up
  // The bits of 1/3 repeat 10. What follows the first 64 is over half a unit, so the last digit
  // goes from A to B; 2/3 has the same bits, one exponent higher.
  EXPECT_EQ(Hex((S("1") / S("3")).ToBinary80()), Hex({0xAAAAAAAAAAAAAAABULL, 0x3FFD}));
  EXPECT_EQ(Hex((S("2") / S("3")).ToBinary80()), Hex({0xAAAAAAAAAAAAAAABULL, 0x3FFE}));
  EXPECT_EQ(Hex(Sqrt(S("2")).ToBinary80()), Hex({0xB504F333F9DE6484ULL, 0x3FFF}));
  EXPECT_EQ(Hex(Sqrt(S("16")).ToBinary80()), Hex({0x8000000000000000ULL, 0x4001}));
  // 0.1 was rounded up to a significand ending in D. Ten times that is 2^67 + 2, and the 2 is
  // under half of the last kept bit's 16, so the product is exactly 1.
  EXPECT_EQ(Hex((S("0.1") * S("10")).ToBinary80()), Hex({0x8000000000000000ULL, 0x3FFF}));
}

TEST(SoftRealArithmetic, UnderflowAndOverflow) {
  const SoftReal tiny = SoftReal::FromBinary80({0x8000000000000000ULL, 0x0001});  // the smallest normal
  // Below the smallest normal the exponent field stays 0 and the significand moves right instead,
  // so half of it is still exact.
  EXPECT_EQ(Hex((tiny / S("2")).ToBinary80()), Hex({0x4000000000000000ULL, 0}));
  EXPECT_EQ(Hex((tiny / S("3")).ToBinary80()), Hex({0x2AAAAAAAAAAAAAABULL, 0}));
  const SoftReal smallest = SoftReal::FromBinary80({1, 0});
  EXPECT_EQ(Hex((smallest / S("2")).ToBinary80()), Hex({0, 0}));   // a tie, to even: zero
  EXPECT_EQ(Hex((smallest * S("1.5")).ToBinary80()), Hex({2, 0}));  // a tie, to even: two
  EXPECT_EQ(Hex((smallest * S("-0.75")).ToBinary80()), Hex({1, 0x8000}));
  const SoftReal largest = SoftReal::FromBinary80({~0ULL, 0x7FFE});
  EXPECT_EQ(Hex((largest * S("2")).ToBinary80()), Hex(soft::Infinity(false)));
  EXPECT_EQ(Hex((largest + largest).ToBinary80()), Hex(soft::Infinity(false)));
  // A denormal's lowest bit is worth 2^(-16382 - 63) = 2^-16445. The next line's 2^-16447 is a
  // quarter of that and rounds to zero.
  EXPECT_EQ(Hex(Scale(S("1"), -16445).ToBinary80()), Hex({1, 0}));
  EXPECT_EQ(Hex(Scale(S("1"), -16447).ToBinary80()), Hex({0, 0}));
  // The largest finite exponent is 0x7FFE - 0x3FFF = 16383, so 2^16384 is one step too far.
  EXPECT_EQ(Hex(Scale(S("1"), 16384).ToBinary80()), Hex(soft::Infinity(false)));
  EXPECT_EQ(Hex(Scale(S("-3"), 4).ToBinary80()), Hex(S("-48").ToBinary80()));
}

TEST(SoftRealCompare, NaNIsUnorderedAndZerosAreEqual) {
  const SoftReal nan = SoftReal::FromBinary80(soft::kIndefinite);
  const SoftReal one = S("1");
  EXPECT_FALSE(nan == nan);
  // Of the comparisons, != alone holds for NaN. Since the orderings below are all false, a >= b
  // can't be replaced by !(a < b).
  EXPECT_TRUE(nan != nan);
  EXPECT_FALSE(nan < one || nan <= one || nan > one || nan >= one || one < nan || one >= nan);
  EXPECT_TRUE(S("0") == S("-0"));
  EXPECT_FALSE(S("-0") < S("0"));
  EXPECT_TRUE(S("-2") < S("-1"));
  EXPECT_TRUE(S("-1") < S("1e-4000"));
  // Both exponent fields are 0, so the significands alone decide.
  EXPECT_TRUE(S("1e-4940") < S("1e-4939"));  // denormals
  EXPECT_TRUE(S("1e4000") < SoftReal::FromBinary80(soft::Infinity(false)));
}

TEST(SoftRealConvert, IntegersExactly) {
  EXPECT_EQ(Hex(SoftReal(std::int64_t{-1}).ToBinary80()), Hex({0x8000000000000000ULL, 0xBFFF}));
  // The magnitude 2^63 has no positive 64-bit signed form. Its exponent is 0x3FFF + 63 = 0x403E,
  // and the sign bit makes that 0xC03E.
  EXPECT_EQ(Hex(SoftReal(std::numeric_limits<std::int64_t>::min()).ToBinary80()), Hex({0x8000000000000000ULL, 0xC03E}));
  // 2^63 - 1 is 63 ones; moved up to set the integer bit, it leaves a zero at the bottom, hence
  // the final E.
  EXPECT_EQ(Hex(SoftReal(std::numeric_limits<std::int64_t>::max()).ToBinary80()), Hex({0xFFFFFFFFFFFFFFFEULL, 0x403D}));
  EXPECT_EQ(Hex(SoftReal(std::int32_t{0}).ToBinary80()), Hex({0, 0}));
  EXPECT_EQ(Hex(SoftReal(std::int32_t{320}).ToBinary80()), Hex({0xA000000000000000ULL, 0x4007}));
}

TEST(RealBytes, TheLayoutTheWorldChecksumHashes) {
  // The OR sets the integer bit, which turns the top byte 0x01 into 0x81. The ten bytes all
  // differ, so any swap in the order would show.
  const auto bytes = ToBytes(Real::FromBinary80({0x0123456789ABCDEFULL | 0x8000000000000000ULL, 0xC002}));
  const std::array<std::uint8_t, 10> expected = {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x81, 0x02, 0xC0};
  EXPECT_EQ(bytes, expected);
}

// The words that bring out the carries and corrections of the pieces: the
// ends of each 32-bit half, all ones, one word alone, the top bit.
constexpr std::uint64_t kEdgeWords[] = {0,
                                        1,
                                        2,
                                        3,
                                        0xFFFFFFFFULL,
                                        0x100000000ULL,
                                        0x100000001ULL,
                                        0x7FFFFFFFFFFFFFFFULL,
                                        0x8000000000000000ULL,
                                        0x8000000000000001ULL,
                                        0x80000000FFFFFFFFULL,
                                        0xFFFFFFFF00000000ULL,
                                        0xFFFFFFFF80000000ULL,
                                        0xFFFFFFFFFFFFFFFEULL,
                                        0xFFFFFFFFFFFFFFFFULL};

// The product in 32-bit pieces against the compiler's 128-bit product where
// it has one, and the quotient in 32-bit digits against its 128-bit division
// (the library's, not the processor's divq, which Divide takes on x86-64);
// everywhere q d + r = n with r < d.
void CheckWide(std::uint64_t a, std::uint64_t b, wide::U128 n, std::uint64_t d) {
  const wide::U128 p = wide::MultiplyPortable(a, b);
  ASSERT_EQ(p, wide::Multiply(a, b)) << a << " " << b;
#if defined(DROSKELM_HAVE_INT128)
  ASSERT_EQ(p, wide::FromNative(static_cast<wide::Native128>(a) * b)) << a << " " << b;
#endif
  const wide::QuotientRemainder q = wide::DividePortable(n, d);
  const wide::QuotientRemainder fast = wide::Divide(n, d);
  ASSERT_EQ(q.quotient, fast.quotient);
  ASSERT_EQ(q.remainder, fast.remainder);
  if ((d >> 63) != 0) {
    const wide::QuotientRemainder normal = wide::DivideByNormal(n, d);
    ASSERT_EQ(q.quotient, normal.quotient);
    ASSERT_EQ(q.remainder, normal.remainder);
  }
#if defined(DROSKELM_HAVE_INT128)
  const wide::Native128 native = wide::ToNative(n);
  ASSERT_EQ(q.quotient, static_cast<std::uint64_t>(native / d)) << n.hi << " " << n.lo << " / " << d;
  ASSERT_EQ(q.remainder, static_cast<std::uint64_t>(native % d)) << n.hi << " " << n.lo << " / " << d;
#endif
  ASSERT_LT(q.remainder, d);
  ASSERT_EQ(wide::Add(wide::Multiply(q.quotient, d), {0, q.remainder}), n) << n.hi << " " << n.lo << " / " << d;
}

TEST(Wide, PortableMultiplyAndDivideAgreeWithTheNativeOnes) {
  // Every pair of edge words, each as a divisor with the largest and the
  // smallest dividends it allows and the remainders at their ends: none,
  // one, d - 1, and d - 1 under the largest quotient.
  for (const std::uint64_t a : kEdgeWords) {
    for (const std::uint64_t b : kEdgeWords) {
      if (b == 0) {
        CheckWide(a, b, {0, a}, 1);
        continue;
      }
      const std::uint64_t hi = a % b;
      CheckWide(a, b, {hi, b}, b);
      CheckWide(a, b, {b - 1, ~0ULL}, b);                                    // the largest quotient
      CheckWide(a, b, {0, 0}, b);
      CheckWide(a, b, wide::Multiply(a % (b == 1 ? 1 : b - 1), b), b);        // no remainder
      const wide::U128 exact = wide::Multiply(a, b);  // exact.hi < b
      for (const std::uint64_t r : {std::uint64_t{1}, b - 1}) {  // the smallest and the largest remainder
        const wide::U128 n = wide::Add(exact, {0, r});
        if (n.hi < b) CheckWide(a, b, n, b);
      }
    }
  }
  testing::SampleSource src(31);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t a = src.Next() >> src.Below(64), b = src.Next() >> src.Below(64);
    const std::uint64_t d = b == 0 ? 1 : b;
    CheckWide(a, b, {src.Next() % d, src.Next()}, d);
    // A normalised divisor whose top half is its lower half's near neighbour
    // makes the digit guesses too large by up to two.
    const std::uint64_t top = src.Next() | 0x8000000000000000ULL;
    const std::uint64_t near = (top & 0xFFFFFFFF00000000ULL) | (src.Below(4) == 0 ? 0xFFFFFFFFULL : src.Next() >> 32);
    CheckWide(a, b, {src.Next() % near, src.Next()}, near);
    CheckWide(a, b, {near - 1 - src.Below(3), src.Next()}, near);
    ASSERT_EQ(wide::LeadingZerosPortable(a), wide::LeadingZeros64(a));
  }
}

// The short sum, product and the root guessed in double precision give the
// general paths' bits, on the edges of the short paths and on random
// operands (the general paths themselves are held against the x87 in
// soft_vs_x87_test.cpp).
TEST(SoftRealShortPaths, GiveTheGeneralPathsBits) {
  auto check = [](Binary80 a, Binary80 b) {
    ASSERT_TRUE(soft::Add(a, b) == soft::detail::Sum(a, b, false, true)) << "add " << Hex(a) << " " << Hex(b);
    ASSERT_TRUE(soft::Subtract(a, b) == soft::detail::Sum(a, b, true, true)) << "sub " << Hex(a) << " " << Hex(b);
    ASSERT_TRUE(soft::Multiply(a, b) == soft::detail::Product(a, b, true)) << "mul " << Hex(a) << " " << Hex(b);
    ASSERT_TRUE(soft::SquareRoot(a) == soft::detail::SquareRootGuessed(a, true)) << "sqrt " << Hex(a);
  };
  for (const auto& [a, b] : testing::ShortPathEdgePairs()) {
    check(a, b);
    check(b, a);
  }
  testing::SampleSource src(41);
  const std::int64_t n = testing::SampleCount();
  for (std::int64_t i = 0; i < n; ++i) {
    const Binary80 a = src.Operand();
    check(a, (i & 1) != 0 ? src.Near(a) : src.Operand());
  }
}

// The root guessed in double precision, corrected in integers: exact on
// squares, their neighbours and the ends of the range, where a guess one off
// would show; and the guess itself is the root or its neighbour, so the
// correction takes at most one step on this machine.
TEST(SoftRealShortPaths, TheRootGuessedInDoubleIsCorrectedToTheExactRoot) {
  testing::SampleSource src(43);
  auto check_root = [](wide::U128 n) {
    wide::U128 r1, r2;
    const std::uint64_t by_digits = soft::detail::CorrectRoot(n, soft::detail::RootGuessByDigits(n), r1);
    const std::uint64_t guess = soft::detail::RootGuessFromDouble(n);
    const std::uint64_t from_double = soft::detail::CorrectRoot(n, guess, r2);
    ASSERT_EQ(by_digits, from_double) << n.hi << " " << n.lo;
    ASSERT_TRUE(r1 == r2);
    ASSERT_LE(guess > from_double ? guess - from_double : from_double - guess, 1u) << n.hi << " " << n.lo;
  };
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t r = src.Next() | (std::uint64_t{1} << 63);
    const wide::U128 square = wide::Multiply(r, r);
    check_root(square);                                      // exact
    check_root(wide::Sub(square, {0, 1}));                   // just below: the root one less
    check_root(wide::Add(square, {0, r}));                   // r^2 + r, just below (r + 1/2)^2
    if (r != ~0ULL) check_root(wide::Add(square, wide::Add({0, r}, {0, r})));  // (r + 1)^2 - 1
    check_root({src.Next() | (std::uint64_t{1} << 62), src.Next()});
  }
  check_root({std::uint64_t{1} << 62, 0});  // the smallest n, 2^126
  check_root({~0ULL, ~0ULL});               // the largest, whose root is 2^64 - 1
}

// The running sum of a loop and its rounding, term by term against adding
// SoftReals one by one: steps in every place below the start (ties to even included, a step
// a place or 64 below), sums that cross into the next binade, starts below
// zero that climb through it, and steps that are not in its reach at all.
TEST(SoftRunningSum, EveryTermIsThePlainSums) {
  testing::SampleSource src(47);
  auto run = [](SoftReal start, SoftReal step, int terms) {
    SoftRunningSum fast(start, step);
    PlainRunningSum<SoftReal> plain(start, step);
    for (int i = 0; i < terms; ++i) {
      ASSERT_TRUE(fast.Value().ToBinary80() == plain.Value().ToBinary80())
          << "term " << i << " of " << Hex(start.ToBinary80()) << " + " << Hex(step.ToBinary80());
      ASSERT_EQ(fast.Rounded(), Round(plain.Value())) << "term " << i << " of " << Hex(start.ToBinary80());
      fast.Step();
      plain.Step();
    }
  };
  auto real = [](std::uint64_t significand, int biased) {
    return SoftReal::FromBinary80({significand, static_cast<std::uint16_t>(biased)});
  };
  const std::uint64_t kTop = 0x8000000000000000ULL;
  run(real(kTop, 0x3FFF), real(kTop, 0x3FFF - 64), 8);          // 1 + 2^-64: ties, staying even
  run(real(kTop + 1, 0x3FFF), real(kTop, 0x3FFF - 64), 8);      // from odd: a tie up, then ties down
  run(real(kTop, 0x3FFF), real(kTop | 1, 0x3FFF - 64), 8);      // just above half a unit
  run(real(kTop, 0x3FFF), real(kTop, 0x3FFF - 65), 8);          // below half a unit: never moves
  run(real(kTop, 0x3FFF), real(kTop, 0x3FFF - 1), 8);           // 1 + 1/2 + ...: into the next binades
  run(real(~0ULL - 3, 0x3FFF), real(kTop, 0x3FFF - 63), 8);     // one unit a step, past the top
  run(real(~0ULL, 0x3FFF), real(kTop, 0x3FFF - 64), 8);         // a tie at the top of the binade
  run(SoftReal(-3), real(0xC000000000000000ULL, 0x3FFF - 2), 40);  // -3 + 0.375 ...: through zero
  run(SoftReal(0), real(0xC000000000000000ULL, 0x3FFF - 2), 40);
  run(real(kTop, 0x3FFF), SoftReal(-1) / SoftReal(3), 40);      // a negative step: the plain sum
  run(real(kTop, 0x3FFF), real(1, 0), 8);                       // a denormal step
  run(SoftReal(5) / SoftReal(2), SoftReal(1), 8);               // 2.5, 3.5, ...: Round's halves to even
  run(real(kTop, 0x3FFF + 29), SoftReal(1) / SoftReal(4), 8);   // from 2^30: Round beyond the shifts
  for (int i = 0; i < 20000; ++i) {
    // The texture row's: a start of 0 to 64 and a step of 1/1000 to 64, or
    // anything at all.
    const bool game = src.Below(4) != 0;
    const SoftReal start =
        game ? real(src.Next() | kTop, 0x3FFF - 12 + static_cast<int>(src.Below(18))) : SoftReal::FromBinary80(src.Operand());
    const SoftReal step =
        game ? real(src.Significand(), 0x3FFF - 10 + static_cast<int>(src.Below(16))) : SoftReal::FromBinary80(src.Near(start.ToBinary80()));
    run(src.Below(8) == 0 ? -start : start, step, 200);
  }
}

}  // namespace
}  // namespace dk
