// The ray walk's integer forms of the portable Real, term by term against
// the formulas they stand for, worked out with SoftReals.
#include "base/soft_real_walk.h"
#include "base/soft_real_sum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/real.h"
#include "base/real_samples.h"
#include "base/soft_real.h"
#include "base/wide.h"

namespace dk {
namespace {

using testing::Hex;

constexpr std::uint64_t kTop = 0x8000000000000000ULL;

SoftReal Bits(std::uint64_t significand, int biased) {
  return SoftReal::FromBinary80({significand, static_cast<std::uint16_t>(biased)});
}
// The real 2^e x (1 + k / 2^63): k units above the bottom of binade e.
SoftReal InBinade(int e, std::uint64_t k) { return Bits(kTop + k, kBinary80Bias + e); }

std::int32_t PlainMidpoint(SoftReal a, SoftReal b) {
  return Trunc(SoftReal::FromBinary80({kTop, kBinary80Bias - 1}) * a + SoftReal::FromBinary80({kTop, kBinary80Bias - 1}) * b);
}

// The exact 2 x (0.5 a + 0.5 b) - 2m in units of 2^(j - 63), j the binade of
// the sum's whole part: 0 for a sum exactly on m - half a unit of its
// binade, the tie. Only to count the cases, never to check a result.
struct Closeness {
  bool tie = false;
  bool rounds_across = false;  // the rounded sum reaches the next whole number
};
Closeness Classify(SoftReal a, SoftReal b) {
  const Binary80 x = a.ToBinary80(), y = b.ToBinary80();
  const wide::U128 sum = wide::Add(wide::ShiftLeft({0, x.significand}, x.BiasedExponent() - kBinary80Bias),
                                   wide::ShiftLeft({0, y.significand}, y.BiasedExponent() - kBinary80Bias));
  const std::uint64_t whole = sum.hi;
  const std::uint64_t fraction = sum.lo;
  int j = 63;
  while ((whole >> j) == 0) --j;
  const std::uint64_t half_unit = std::uint64_t{1} << j;
  return Closeness{fraction == 0 - half_unit, fraction >= 0 - half_unit};
}

// Checks one pair both ways round; true if the integer form answered.
bool CheckPair(SoftReal a, SoftReal b) {
  bool answered = false;
  for (int order = 0; order < 2; ++order) {
    const SoftReal x = order == 0 ? a : b;
    const SoftReal y = order == 0 ? b : a;
    std::int32_t fast = 0;
    if (soft::TruncOfMidpoint(x.ToBinary80(), y.ToBinary80(), fast)) {
      answered = true;
      EXPECT_EQ(fast, PlainMidpoint(x, y)) << Hex(x.ToBinary80()) << " and " << Hex(y.ToBinary80());
    }
    EXPECT_EQ(TruncOfMidpoint(Real::FromBinary80(x.ToBinary80()), Real::FromBinary80(y.ToBinary80())),
              PlainMidpoint(x, y))
        << Hex(x.ToBinary80()) << " and " << Hex(y.ToBinary80());
  }
  return answered;
}

// Whole numbers and halves (the walk's lattice lines and the eye on them),
// sums just below a whole number by a few units of their binade with the
// tie among them, at every binade edge, and random reals of the range.
TEST(SoftRealWalk, TheMidpointsHalfCellIsTheFormulasOnEveryKindOfOperand) {
  for (int i = 2; i <= 300; ++i) {
    for (int k = 2; k <= 40; ++k) ASSERT_TRUE(CheckPair(SoftReal(i) / SoftReal(2), SoftReal(k) / SoftReal(2)));
  }
  // a + b = 2m - d units of binade j (a unit u = 2^(j - 63)): d = 1 is the
  // tie, which rounds up to m; d = 0 is m itself, d = 2 rounds down.
  testing::SampleSource src(28);
  int ties = 0, across = 0, below = 0;
  for (int j = 0; j <= 28; ++j) {
    for (int n = 0; n < 200; ++n) {
      // m - 1 in binade j, m <= 1.5 x 2^j, so that b below stays in binade j.
      const std::uint64_t span = (std::uint64_t{1} << j) / 2;
      const std::uint64_t m = (std::uint64_t{1} << j) + 1 + (span > 1 ? src.Next() % span : 0);
      if (m - 1 >= (std::uint64_t{1} << (j + 1))) continue;
      // a = 2^j + k u and b = 2m - 2^j - (k + d) u, both in binade j.
      const std::uint64_t k = src.Next() >> 2;
      for (std::uint64_t d = 0; d <= 4; ++d) {
        const SoftReal a = InBinade(j, k);
        const SoftReal rest = SoftReal(static_cast<std::int64_t>(2 * m - (std::uint64_t{1} << j)));
        const SoftReal units = Bits(kTop, kBinary80Bias + j - 63) * SoftReal(static_cast<std::int64_t>(k + d));
        const SoftReal b = rest - units;
        if (b.ToBinary80().BiasedExponent() != kBinary80Bias + j) continue;
        ASSERT_TRUE(CheckPair(a, b));
        const Closeness c = Classify(a, b);
        ties += c.tie;
        below += !c.rounds_across;
      }
      // a from the binade below, b = 2m - a rounded, and b's neighbours:
      // sums a quarter of a unit below m, rounding up to it without a tie.
      if (j < 3) continue;
      const SoftReal a = InBinade(j - 1, (src.Next() >> 2) | 1);
      const Binary80 b = (SoftReal(static_cast<std::int64_t>(2 * m)) - a).ToBinary80();
      for (std::uint64_t d = 0; d <= 2; ++d) {
        const SoftReal near = Bits(b.significand - d, b.BiasedExponent());
        if (near.ToBinary80().BiasedExponent() != kBinary80Bias + j) continue;
        ASSERT_TRUE(CheckPair(a, near));
        const Closeness c = Classify(a, near);
        across += c.rounds_across && !c.tie;
      }
    }
  }
  EXPECT_GT(ties, 1000);
  EXPECT_GT(across, 1000);
  EXPECT_GT(below, 1000);
  // Sums at the binade edges: just below and at 2^k from two halves of it.
  for (int e = 0; e <= 28; ++e) {
    for (std::uint64_t d = 0; d < 4; ++d) {
      const SoftReal low = Bits(~0ULL - d, kBinary80Bias + e);  // 2^(e+1) - (d + 1) units
      ASSERT_TRUE(CheckPair(low, low));
      ASSERT_TRUE(CheckPair(low, Bits(~0ULL, kBinary80Bias + e)));
      ASSERT_TRUE(CheckPair(low, InBinade(e, d)));
      ASSERT_TRUE(CheckPair(InBinade(e, d), InBinade(e, 0)));
    }
  }
  // Random operands of the range, some of them near 2m - the other.
  for (int i = 0; i < 200000; ++i) {
    const SoftReal a = Bits(src.Significand() | kTop, kBinary80Bias + static_cast<int>(src.Below(30)));
    SoftReal b = Bits(src.Significand() | kTop, kBinary80Bias + static_cast<int>(src.Below(30)));
    if (src.Below(2) == 0) {
      const SoftReal twice = SoftReal(2 * (std::int64_t{Trunc(a)} + static_cast<std::int64_t>(src.Below(40)) + 1));
      const SoftReal near = twice - a;
      if (near >= SoftReal(1)) b = SoftReal::FromBinary80(src.Near(near.ToBinary80()));
    }
    CheckPair(a, b);
  }
}

// Outside 1 <= x < 2^30 the integer form declines and the formula answers:
// 2^30 and above, below 1, zero, negatives, denormals, infinities, NaNs and
// an unnormal's missing integer bit.
TEST(SoftRealWalk, TheMidpointOutsideItsRangeIsTheFormulasOwn) {
  const std::vector<SoftReal> outside = {
      Bits(kTop, kBinary80Bias + 30), Bits(~0ULL, kBinary80Bias - 1), SoftReal(0),
      -SoftReal(0),                   SoftReal(-3),                   -Bits(~0ULL, kBinary80Bias + 29),
      Bits(1, 0),                     Bits(kTop, 0x7FFF),             Bits(0xC000000000000000ULL, 0x7FFF),
      Bits(kTop >> 1, kBinary80Bias + 3),
  };
  const std::vector<SoftReal> inside = {SoftReal(1), SoftReal(7) / SoftReal(2), Bits(~0ULL, kBinary80Bias + 29)};
  for (const SoftReal x : outside) {
    for (const SoftReal y : inside) {
      std::int32_t fast = 0;
      EXPECT_FALSE(soft::TruncOfMidpoint(x.ToBinary80(), y.ToBinary80(), fast)) << Hex(x.ToBinary80());
      EXPECT_FALSE(soft::TruncOfMidpoint(y.ToBinary80(), x.ToBinary80(), fast)) << Hex(x.ToBinary80());
      // Where the formula gives a whole number at all, the dispatch gives the
      // same (an unnormal, which no operation makes, the x87 reads otherwise).
      const Binary80 b = x.ToBinary80();
      const bool unnormal = b.BiasedExponent() != 0 && (b.significand & kTop) == 0;
      if (b.BiasedExponent() != 0x7FFF && !unnormal) CheckPair(x, y);
    }
  }
  for (const SoftReal y : inside) EXPECT_TRUE(CheckPair(SoftReal(1), y));
}


// Checks x - e both ways round; true if the integer form answered.
bool CheckDifference(SoftReal x, SoftReal e) {
  bool answered = false;
  for (int order = 0; order < 2; ++order) {
    const SoftReal a = order == 0 ? x : e;
    const SoftReal b = order == 0 ? e : x;
    const Binary80 plain = (a - b).ToBinary80();
    Binary80 fast{};
    if (soft::DifferenceOf(a.ToBinary80(), b.ToBinary80(), fast)) {
      answered = true;
      EXPECT_TRUE(fast == plain) << Hex(a.ToBinary80()) << " - " << Hex(b.ToBinary80()) << " gave " << Hex(fast)
                                 << ", not " << Hex(plain);
    }
    const Binary80 dispatched =
        DifferenceOf(Real::FromBinary80(a.ToBinary80()), Real::FromBinary80(b.ToBinary80())).ToBinary80();
    EXPECT_TRUE(dispatched == plain) << Hex(a.ToBinary80()) << " - " << Hex(b.ToBinary80());
  }
  return answered;
}

// The walk's differences from the eye: whole numbers and halves minus an
// eye anywhere, cancellation to a few units and to zero, rounding at every
// gap of exponents with ties both ways and a round up into the next binade,
// and random operands of the range; outside it the Real's own.
TEST(SoftRealWalk, TheDifferenceFromTheEyeIsTheRealsOwn) {
  testing::SampleSource src(2829);
  for (int n = 1; n <= 300; ++n) {
    for (int k = 2; k <= 40; ++k) ASSERT_TRUE(CheckDifference(SoftReal(n), SoftReal(k) / SoftReal(2)));
  }
  for (int i = 0; i < 20000; ++i) {
    const SoftReal eye = Bits(src.Significand() | kTop, kBinary80Bias + static_cast<int>(src.Below(8)));
    ASSERT_TRUE(CheckDifference(SoftReal(1 + static_cast<std::int32_t>(src.Below(300))), eye));
    // Cancellation: the eye's neighbours, and the eye itself.
    const Binary80 b = eye.ToBinary80();
    for (std::uint64_t d = 0; d < 3; ++d) {
      if (b.significand - d >= kTop) {
        ASSERT_TRUE(CheckDifference(Bits(b.significand - d, b.BiasedExponent()), eye));
      }
    }
  }
  int ties = 0;
  for (int ex = 0; ex <= 29; ++ex) {
    for (int ee = 0; ee <= 29; ++ee) {
      for (int i = 0; i < 60; ++i) {
        // The smaller one's low bits exactly half of the larger one's unit
        // (a tie), or a bit either side of it, or all ones (a round up to
        // the top of the binade).
        const int gap = ex > ee ? ex - ee : ee - ex;
        std::uint64_t low = src.Significand() | kTop;
        if (gap > 0 && src.Below(2) == 0) {
          const std::uint64_t half = std::uint64_t{1} << (gap - 1);
          low = ((low >> gap) << gap) | half;
          if (src.Below(3) == 0) low = (src.Below(2) == 0 ? low + 1 : low - 1) | kTop;
          ++ties;
        }
        const std::uint64_t high = src.Below(4) == 0 ? ~0ULL - src.Below(3) : src.Significand() | kTop;
        const SoftReal x = Bits(ex >= ee ? high : low, kBinary80Bias + ex);
        const SoftReal e = Bits(ex >= ee ? low : high, kBinary80Bias + ee);
        ASSERT_TRUE(CheckDifference(x, e));
      }
    }
  }
  EXPECT_GT(ties, 10000);
  // Random reals of the range, and just outside it.
  for (int i = 0; i < 200000; ++i) {
    const SoftReal x = Bits(src.Significand() | kTop, kBinary80Bias + static_cast<int>(src.Below(30)));
    const SoftReal e = src.Below(2) == 0 ? SoftReal::FromBinary80(src.Near(x.ToBinary80()))
                                         : Bits(src.Significand() | kTop, kBinary80Bias + static_cast<int>(src.Below(30)));
    CheckDifference(x, e);
  }
  const std::vector<SoftReal> outside = {Bits(kTop, kBinary80Bias + 30), Bits(~0ULL, kBinary80Bias - 1), SoftReal(0),
                                         -SoftReal(0), SoftReal(-3), Bits(1, 0), Bits(kTop, 0x7FFF)};
  for (const SoftReal x : outside) {
    Binary80 fast{};
    EXPECT_FALSE(soft::DifferenceOf(x.ToBinary80(), SoftReal(3).ToBinary80(), fast)) << Hex(x.ToBinary80());
    EXPECT_FALSE(soft::DifferenceOf(SoftReal(3).ToBinary80(), x.ToBinary80(), fast)) << Hex(x.ToBinary80());
    CheckDifference(x, SoftReal(3));
  }
}

// A texture row's terms a stretch at a time, against the terms of adding
// SoftReals one by one: each Round and the sum after each stretch. Steps a
// few units and a fraction (ties among them, one unit, no unit at all) from
// starts near the top of a binade, so that the stretches end at its edge,
// starts below zero and below one, and the texture rows' own.
TEST(SoftRunningSum, TheTermsAStretchAtATimeAreThePlainSums) {
  testing::SampleSource src(2828);
  auto run = [&](SoftReal start, SoftReal step, int terms) {
    SoftRunningSum fast(start, step);
    PlainRunningSum<SoftReal> plain(start, step);
    int done = 0;
    while (done < terms) {
      const auto stretch = static_cast<std::int32_t>(1 + src.Below(src.Below(2) == 0 ? 4 : 300));
      int i = 0;
      ForEachRounded(fast, stretch, [&](std::int32_t rounded) {
        ASSERT_EQ(rounded, Round(plain.Value()))
            << "term " << done + i << " of " << Hex(start.ToBinary80()) << " + " << Hex(step.ToBinary80());
        plain.Step();
        ++i;
      });
      ASSERT_EQ(i, stretch);
      done += stretch;
      ASSERT_TRUE(fast.Value().ToBinary80() == plain.Value().ToBinary80())
          << "after term " << done << " of " << Hex(start.ToBinary80()) << " + " << Hex(step.ToBinary80());
    }
  };
  const std::uint64_t top = kTop;
  run(Bits(~0ULL - 40, kBinary80Bias + 5), Bits(top | (top >> 1), kBinary80Bias + 5 - 62), 100);  // 3 units a step
  run(Bits(~0ULL - 40, kBinary80Bias + 5), Bits(top | 1, kBinary80Bias + 5 - 63), 100);            // 1 unit and a bit
  run(Bits(~0ULL - 40, kBinary80Bias + 5), Bits(top, kBinary80Bias + 5 - 64), 100);                // half a unit: ties
  run(Bits(~0ULL - 40, kBinary80Bias + 5), Bits(top, kBinary80Bias + 5 - 66), 100);                // no unit at all
  run(Bits(~0ULL, kBinary80Bias + 5), Bits(top, kBinary80Bias + 5 - 63), 10);                      // at the top
  run(SoftReal(-3), Bits(0xC000000000000000ULL, kBinary80Bias - 2), 100);                         // through zero
  run(SoftReal(5) / SoftReal(2), SoftReal(1), 20);                                                 // Round's halves
  // Steps down, as the walk's lines take them: ties to even, a unit and a
  // bit, across the bottom of binades down to zero and below it.
  run(Bits(kTop + 40, kBinary80Bias + 5), -Bits(top, kBinary80Bias + 5 - 64), 100);           // half a unit: ties
  run(Bits(kTop + 41, kBinary80Bias + 5), -Bits(top, kBinary80Bias + 5 - 64), 100);           // from odd
  run(Bits(kTop + 40, kBinary80Bias + 5), -Bits(top | 1, kBinary80Bias + 5 - 63), 100);       // 1 unit and a bit
  run(Bits(kTop + 40, kBinary80Bias + 5), -Bits(top | (top >> 1), kBinary80Bias + 5 - 62), 100);
  run(Bits(kTop, kBinary80Bias + 5), -Bits(top, kBinary80Bias + 5 - 66), 10);                 // at the bottom
  run(SoftReal(100), -(SoftReal(7) / SoftReal(3)), 100);                                       // 100 down through zero
  run(SoftReal(3), -(SoftReal(1) / SoftReal(1024)), 4000);                                     // 3 down to -0.9
  for (int i = 0; i < 20000; ++i) {
    const bool game = src.Below(4) != 0;
    const SoftReal start = game ? Bits(src.Next() | kTop, kBinary80Bias - 12 + static_cast<int>(src.Below(18)))
                                : SoftReal::FromBinary80(src.Operand());
    const SoftReal step = game ? Bits(src.Significand(), kBinary80Bias - 10 + static_cast<int>(src.Below(16)))
                               : SoftReal::FromBinary80(src.Near(start.ToBinary80()));
    run(src.Below(8) == 0 ? -start : start, step, 300);
  }
}

}  // namespace
}  // namespace dk
