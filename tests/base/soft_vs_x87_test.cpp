// The portable Real against the x87, operation by operation: random operands
// over the game's magnitudes and the whole range, and every pair of a table of
// edge values. Any difference in any bit, NaNs included, is a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/real.h"
#include "base/real_samples.h"

#if defined(DROSKELM_HAVE_X87_REAL)

namespace dk {
namespace {

using testing::Hex;
using testing::SampleCount;
using testing::SampleSource;

// The values at which the rules change: zeros, ones, halves and the 32-bit
// limits of Round and Trunc, the ends of the range, infinities and NaNs.
std::vector<Binary80> EdgeValues() {
  std::vector<Binary80> v;
  // Pushes a pattern twice, as given and with the sign bit set, so each row below stands for a
  // positive and a negative operand; both(0, 0) gives +0 and -0.
  auto both = [&v](std::uint64_t s, std::uint16_t e) {
    v.push_back({s, e});
    v.push_back({s, static_cast<std::uint16_t>(e | kBinary80SignBit)});
  };
  both(0, 0);                                      // zero
  both(0x8000000000000000ULL, 0x3FFF);             // 1
  both(0x8000000000000000ULL, 0x3FFE);             // 0.5
  both(0xC000000000000000ULL, 0x3FFF);             // 1.5
  both(0xA000000000000000ULL, 0x4000);             // 2.5
  both(0xFFFFFFFFFFFFFFFFULL, 0x3FFE);             // just below 1
  both(0x8000000000000001ULL, 0x3FFF);             // just above 1
  // A pattern's value is s * 2^(e - 0x3FFF - 63). With e = 0x401D that is s / 2^33, so
  // 0xFFFFFFFE00000000 gives 0x7FFFFFFF, and adding 0x80000000 to s adds a quarter.
  both(0xFFFFFFFE00000000ULL, 0x401D);             // 2147483647
  both(0xFFFFFFFF00000000ULL, 0x401D);             // 2147483647.5
  both(0xFFFFFFFE80000000ULL, 0x401D);             // 2147483647.25
  both(0x8000000000000000ULL, 0x401E);             // 2^31
  both(0x8000000080000000ULL, 0x401E);             // 2^31 + 0.5
  both(0xFFFFFFFDC0000000ULL, 0x401D);             // 2147483646.875
  both(0x8000000000000000ULL, 0x4027);             // 2^40
  both(0xFFFFFFFFFFFFFFFFULL, 0x4026);             // just below 2^40
  both(0x8000000000000000ULL, 0x403E);             // 2^63
  both(0xFFFFFFFFFFFFFFFFULL, 0x403E);             // 2^64 - 1
  both(0xC90FDAA22168C235ULL, 0x4000);             // pi
  both(0xC90FDAA22168C235ULL, 0x4001);             // 2 pi
  both(0xCCCCCCCCCCCCCCCDULL, 0x3FFB);             // 0.1
  both(0xE666666666666666ULL, 0x3FFF);             // 1.8
  both(0xFFFFFFFFFFFFFFFFULL, 0x7FFE);             // largest
  both(0x8000000000000000ULL, 0x0001);             // smallest normal
  // Denormals have a zero exponent field and a clear top bit but share the scale of exponent field
  // 1, so this is one unit below the smallest normal above.
  both(0x7FFFFFFFFFFFFFFFULL, 0x0000);             // largest denormal
  both(0x0000000000000001ULL, 0x0000);             // smallest denormal
  both(0x4000000000000000ULL, 0x0000);             // a denormal with one bit
  both(0x8000000000000000ULL, 0x7FFF);             // infinity
  both(0xC000000000000001ULL, 0x7FFF);             // quiet NaNs with payloads
  both(0xE000000000000000ULL, 0x7FFF);
  // This is the x87's own answer to an invalid operation such as 0 / 0, so its sign matters: a
  // soft result with the positive twin's bits has to count as a mismatch.
  v.push_back({0xC000000000000000ULL, 0xFFFF});     // real indefinite
  v.push_back({0xC000000000000000ULL, 0x7FFF});     // its positive twin
  return v;
}

// Both start from the same 80-bit pattern, so one pair of operands feeds the two implementations.
SoftReal Soft(Binary80 b) { return SoftReal::FromBinary80(b); }
X87Real Hard(Binary80 b) { return X87Real::FromBinary80(b); }

// Runs op on both for every operand pair the generator makes, and reports
// the first mismatches with their operands.
class Mismatches {
 public:
  explicit Mismatches(std::string op) : op_(std::move(op)) {}
  // Counts each difference but prints just the first ten, so an operation that is wrong throughout
  // doesn't bury the log; the destructor still reports the full count.
  void Check(Binary80 a, Binary80 b, Binary80 soft, Binary80 hard) {
    if (soft == hard) return;
    if (++count_ <= 10) {
      ADD_FAILURE() << op_ << "(" << Hex(a) << ", " << Hex(b) << "): soft " << Hex(soft) << ", x87 " << Hex(hard);
    }
  }
  // For results that are integers: Round, Trunc and the packed comparison bits. It shares count_
  // and the limit of ten with Check, and its message names just the one operand a.
  void CheckInt(Binary80 a, std::int64_t soft, std::int64_t hard) {
    if (soft == hard) return;
    if (++count_ <= 10) ADD_FAILURE() << op_ << "(" << Hex(a) << "): soft " << soft << ", x87 " << hard;
  }
  // The verdict falls when the object goes out of scope, so a Mismatches must be a local of the
  // test or of a helper the test calls.
  ~Mismatches() { EXPECT_EQ(count_, 0) << op_ << " mismatches"; }

 private:
  std::string op_;
  std::int64_t count_ = 0;
};

using BinaryOp = std::function<void(Binary80, Binary80, Mismatches&)>;

// op is a generic lambda, compiled once for SoftReal and once for X87Real, so both sides run the
// same expression. The results are compared as Binary80 bits, not as numbers, which would let -0
// pass for +0 and could never match two NaNs.
template <typename Op>
void CheckBinary(const char* name, std::uint64_t seed, Op op) {
  Mismatches m(name);
  // The 60 edge values make 3600 ordered pairs, each value with itself included. Both orders are
  // needed because subtraction and division aren't symmetric.
  const auto edges = EdgeValues();
  for (const Binary80 a : edges) {
    for (const Binary80 b : edges) m.Check(a, b, op(Soft(a), Soft(b)).ToBinary80(), op(Hard(a), Hard(b)).ToBinary80());
  }
  SampleSource src(seed);
  const std::int64_t n = SampleCount();
  for (std::int64_t i = 0; i < n; ++i) {
    const Binary80 a = src.Operand();
    // Independent draws seldom have nearly the same magnitude, which is where a subtraction
    // cancels its leading bits, so odd rounds derive b from a.
    const Binary80 b = (i & 1) != 0 ? src.Near(a) : src.Operand();
    m.Check(a, b, op(Soft(a), Soft(b)).ToBinary80(), op(Hard(a), Hard(b)).ToBinary80());
  }
}

TEST(SoftVsX87, Add) {
  CheckBinary("add", 1, [](auto a, auto b) { return a + b; });
}
TEST(SoftVsX87, Subtract) {
  CheckBinary("subtract", 2, [](auto a, auto b) { return a - b; });
}
TEST(SoftVsX87, Multiply) {
  CheckBinary("multiply", 3, [](auto a, auto b) { return a * b; });
}
TEST(SoftVsX87, Divide) {
  CheckBinary("divide", 4, [](auto a, auto b) { return a / b; });
}

// The edges of the portable Real's short paths, each pair either way round.
TEST(SoftVsX87, TheShortPathsEdges) {
  Mismatches m("short paths");
  auto check = [&m](Binary80 a, Binary80 b) {
    m.Check(a, b, (Soft(a) + Soft(b)).ToBinary80(), (Hard(a) + Hard(b)).ToBinary80());
    m.Check(a, b, (Soft(a) - Soft(b)).ToBinary80(), (Hard(a) - Hard(b)).ToBinary80());
    m.Check(a, b, (Soft(a) * Soft(b)).ToBinary80(), (Hard(a) * Hard(b)).ToBinary80());
    m.Check(a, b, (Soft(a) / Soft(b)).ToBinary80(), (Hard(a) / Hard(b)).ToBinary80());
    m.Check(a, a, Sqrt(Soft(a)).ToBinary80(), Sqrt(Hard(a)).ToBinary80());
  };
  for (const auto& [a, b] : testing::ShortPathEdgePairs()) {
    check(a, b);
    check(b, a);
  }
}

// The running sum of a loop, term by term against the x87's plain sums.
TEST(SoftVsX87, TheRunningSum) {
  Mismatches m("running sum");
  SampleSource src(12);
  for (int i = 0; i < 20000; ++i) {
    const Binary80 start = src.Operand();
    const Binary80 step = (i & 1) != 0 ? src.Near(start) : src.Operand();
    SoftRunningSum soft(Soft(start), Soft(step));
    PlainRunningSum<X87Real> hard(Hard(start), Hard(step));
    for (int term = 0; term < 100; ++term) {
      m.Check(start, step, soft.Value().ToBinary80(), hard.Value().ToBinary80());
      m.CheckInt(start, soft.Rounded(), hard.Rounded());
      soft.Step();
      hard.Step();
    }
  }
}

// Runs the four operators as a chain on one object per side, ending at ((a + b) * b - a) / b. Only
// the end is compared, so a mismatch doesn't tell which step caused it.
TEST(SoftVsX87, CompoundAssignmentsAreTheOperators) {
  SampleSource src(5);
  Mismatches m("compound");
  for (int i = 0; i < 10000; ++i) {
    const Binary80 a = src.Operand(), b = src.Near(a);
    SoftReal s = Soft(a);
    X87Real h = Hard(a);
    s += Soft(b); h += Hard(b);
    s *= Soft(b); h *= Hard(b);
    s -= Soft(a); h -= Hard(a);
    s /= Soft(b); h /= Hard(b);
    m.Check(a, b, s.ToBinary80(), h.ToBinary80());
  }
}

TEST(SoftVsX87, Comparisons) {
  Mismatches m("compare");
  auto check = [&m](Binary80 a, Binary80 b) {
    const SoftReal sa = Soft(a), sb = Soft(b);
    const X87Real ha = Hard(a), hb = Hard(b);
    // Packs the six answers into one integer, a bit each. Equal operands give 1 + 8 + 32 = 41, a <
    // b gives 2 + 4 + 8 = 14, and under the IEEE rules a NaN on either side leaves just !=, which
    // is 2.
    const int soft = (sa == sb) | (sa != sb) << 1 | (sa < sb) << 2 | (sa <= sb) << 3 | (sa > sb) << 4 | (sa >= sb) << 5;
    const int hard = (ha == hb) | (ha != hb) << 1 | (ha < hb) << 2 | (ha <= hb) << 3 | (ha > hb) << 4 | (ha >= hb) << 5;
    m.CheckInt(a, soft, hard);
  };
  const auto edges = EdgeValues();
  for (const Binary80 a : edges) {
    for (const Binary80 b : edges) check(a, b);
  }
  SampleSource src(6);
  const std::int64_t n = SampleCount();
  for (std::int64_t i = 0; i < n; ++i) {
    const Binary80 a = src.Operand();
    // Random operands would hardly ever be equal, so every fourth round compares a with itself.
    check(a, (i & 3) == 0 ? a : src.Near(a));
  }
}

// The one-operand counterpart of CheckBinary. Check wants two operands for its message, so a is
// passed twice.
template <typename Op>
void CheckUnary(const char* name, std::uint64_t seed, Op op) {
  Mismatches m(name);
  for (const Binary80 a : EdgeValues()) m.Check(a, a, op(Soft(a)).ToBinary80(), op(Hard(a)).ToBinary80());
  SampleSource src(seed);
  const std::int64_t n = SampleCount();
  for (std::int64_t i = 0; i < n; ++i) {
    const Binary80 a = src.Operand();
    m.Check(a, a, op(Soft(a)).ToBinary80(), op(Hard(a)).ToBinary80());
  }
}

// The negative edge values lead into the invalid case, where the x87 answers with real indefinite,
// while the root of -0 is -0.
TEST(SoftVsX87, SquareRoot) {
  CheckUnary("sqrt", 7, [](auto a) { return Sqrt(a); });
}
TEST(SoftVsX87, AbsAndNegation) {
  CheckUnary("abs", 8, [](auto a) { return Abs(a); });
  CheckUnary("negate", 9, [](auto a) { return -a; });
}
TEST(SoftVsX87, Frac) {
  CheckUnary("frac", 10, [](auto a) { return Frac(a); });
}

TEST(SoftVsX87, ScaleByPowersOfTwo) {
  Mismatches m("scale");
  SampleSource src(11);
  const std::int64_t n = SampleCount();
  for (std::int64_t i = 0; i < n; ++i) {
    const Binary80 a = src.Operand();
    // With Below(n) drawing from 0 to n - 1, k runs from -80 to 80. About one round in eight
    // replaces it with a value from -35000 to 34999, wide enough to push any finite non-zero
    // operand past either end of the range.
    int k = static_cast<int>(src.Below(161)) - 80;
    if (src.Below(8) == 0) k = static_cast<int>(src.Below(70000)) - 35000;
    // Not an operand: k's bits are put in the significand only so that the failure message can
    // show it, -1 as all ones.
    const Binary80 kb = {static_cast<std::uint64_t>(static_cast<std::int64_t>(k)), 0};
    m.Check(a, kb, Scale(Soft(a), k).ToBinary80(), Scale(Hard(a), k).ToBinary80());
  }
}

// Round and Trunc are most interesting near whole numbers, halves and the
// 32-bit limits: besides the general operands, values k + f for whole k of
// every size and f in {0, 1/4, 1/2, 3/4} and their neighbours.
TEST(SoftVsX87, RoundAndTrunc) {
  Mismatches round("round"), trunc("trunc");
  auto check = [&](Binary80 a) {
    round.CheckInt(a, Round(Soft(a)), Round(Hard(a)));
    trunc.CheckInt(a, Trunc(Soft(a)), Trunc(Hard(a)));
  };
  for (const Binary80 a : EdgeValues()) check(a);
  SampleSource src(12);
  const std::int64_t n = SampleCount();
  for (std::int64_t i = 0; i < n; ++i) {
    if ((i & 1) == 0) {
      check(src.Operand());
      continue;
    }
    // The random shift spreads the sizes: a shift of 60 leaves 0 to 15, whereas unshifted draws
    // would nearly all be huge.
    const std::int64_t whole = static_cast<std::int64_t>(src.Next() >> src.Below(64)) * (src.Below(2) == 0 ? 1 : -1);
    // The x87 type only builds the operand here; both sides then get the same bits. A whole of 5
    // and a draw of 3 give 5.75. Below 2^62 the sum is exact, above that the quarters may be
    // rounded off.
    X87Real x = X87Real(whole) + X87Real(static_cast<std::int32_t>(src.Below(4))) / X87Real(4);
    Binary80 b = x.ToBinary80();
    b.significand += src.Below(3) - 1;  // a neighbour, or the value itself
    // The step can break the encoding: one below a power of two clears the top bit, one above all
    // ones wraps to zero, and zero would turn into a denormal. In those cases the unmoved value is
    // tested.
    if ((b.significand & 0x8000000000000000ULL) == 0 || b.BiasedExponent() == 0) b = x.ToBinary80();
    check(b);
  }
}

TEST(SoftVsX87, FromIntegers) {
  Mismatches m("from int");
  SampleSource src(13);
  const std::int64_t n = SampleCount();
  // The limits are listed by hand since random draws would practically never hit them. The 64-bit
  // minimum has a magnitude, 2^63, that no int64 holds.
  std::vector<std::int64_t> values = {0, 1, -1, std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max()};
  for (std::int64_t i = 0; i < n; ++i) values.push_back(static_cast<std::int64_t>(src.Next() >> src.Below(64)) * (src.Below(2) == 0 ? 1 : -1));
  for (const std::int64_t v : values) {
    const Binary80 key{static_cast<std::uint64_t>(v), 0};
    m.Check(key, key, SoftReal(v).ToBinary80(), X87Real(v).ToBinary80());
    // Narrowing keeps the low 32 bits, so the 64-bit maximum becomes -1, and each value also tests
    // the construction from 32 bits.
    const auto v32 = static_cast<std::int32_t>(v);
    m.Check(key, key, SoftReal(v32).ToBinary80(), X87Real(v32).ToBinary80());
  }
}

TEST(SoftVsX87, NeighboursAreNextafter) {
  Mismatches up("next up"), down("next down");
  auto check = [&](Binary80 a) {
    const long double v = Hard(a).ToLongDouble();
#ifdef __MINGW32__
    // MinGW's nextafterl steps from -0 towards +infinity to the negative
    // smallest subnormal, not the positive one: no reference at zero there.
    if (v == 0) return;
#endif
    up.Check(a, a, NextUp(Real::FromBinary80(a)).ToBinary80(),
             X87Real::FromLongDouble(std::nextafter(v, std::numeric_limits<long double>::infinity())).ToBinary80());
    down.Check(a, a, NextDown(Real::FromBinary80(a)).ToBinary80(),
               X87Real::FromLongDouble(std::nextafter(v, -std::numeric_limits<long double>::infinity())).ToBinary80());
  };
  for (const Binary80 a : EdgeValues()) {
    if (!soft::IsNaN(a)) check(a);
  }
  SampleSource src(14);
  for (int i = 0; i < 100000; ++i) {
    const Binary80 a = src.Operand();
    if (!soft::IsNaN(a)) check(a);
  }
}

// Of two NaNs the x87 passes on the one with the larger significand, and of
// two with the same significand the positive one, whatever their order.
TEST(SoftVsX87, WhichNaNAnOperationPassesOn) {
  Mismatches m("nan");
  const std::vector<Binary80> nans = {{0xC000000000000000ULL, 0xFFFF}, {0xC000000000000000ULL, 0x7FFF},
                                      {0xC000000000000001ULL, 0xFFFF}, {0xC000000000000001ULL, 0x7FFF},
                                      {0xFFFFFFFFFFFFFFFFULL, 0x7FFF}, {0xA000000000000000ULL, 0x7FFF},
                                      {0x8000000000000001ULL, 0xFFFF}};
  // Each pair comes up in both orders, so a choice that depended on the operands' order would
  // show.
  for (const Binary80 a : nans) {
    for (const Binary80 b : nans) {
      m.Check(a, b, (Soft(a) + Soft(b)).ToBinary80(), (Hard(a) + Hard(b)).ToBinary80());
      m.Check(a, b, (Soft(a) - Soft(b)).ToBinary80(), (Hard(a) - Hard(b)).ToBinary80());
      m.Check(a, b, (Soft(a) * Soft(b)).ToBinary80(), (Hard(a) * Hard(b)).ToBinary80());
      m.Check(a, b, (Soft(a) / Soft(b)).ToBinary80(), (Hard(a) / Hard(b)).ToBinary80());
    }
    // A single operand leaves nothing to choose. What counts is that the payload survives and a
    // signalling NaN comes back quiet: 0xA000000000000000 becomes 0xE000000000000000.
    m.Check(a, a, Sqrt(Soft(a)).ToBinary80(), Sqrt(Hard(a)).ToBinary80());
  }
}

}  // namespace
}  // namespace dk

#endif  // DROSKELM_HAVE_X87_REAL
