// The running sum of a loop in the portable Real: the same bits as adding
// SoftReals one by one, in most steps an integer sum.
#pragma once

#include <cstdint>

#include "base/soft_real.h"

namespace dk {

// The running sum v, v + step, (v + step) + step, ... of a loop, each sum
// rounded as written: the same bits as adding SoftReals one by one, and in
// most steps an integer sum. While v and step are positive and normal, step
// in a lower binade than v's, and v stays in one binade (2^e <= v < 2^(e+1)),
// every real there is a whole multiple of u = 2^(e - 63), v's significand V
// counts them, and v + step = (V + W + F / 2^64) u, W the whole units of
// step and F its fraction of a unit: exact when step lies at most 64 places
// below (its significand shifted), and for a step further down F < 2^63
// stands for a step below half a unit, which is all that rounding asks.
// When V + W + 1 is still in the binade, both neighbours of the exact sum,
// V + W and V + W + 1 units, are reals, and rounding to the nearer, halves
// to the even significand, gives V + W plus 1 when F is above half, plus the
// parity of V + W when it is exactly half, and plus nothing below. Anything
// else (a sum leaving the binade, a negative, zero or denormal operand) is a
// SoftReal sum, after which the units are worked out for v's new binade.
//
// A negative step takes v down: v + step = (V - W - F / 2^64) u. When
// V - W - 1 is still in the binade (at least 2^63), both neighbours of the
// exact sum, V - W - 1 and V - W units, are reals of it, and rounding gives
// V - W minus 1 when F is above half, minus the parity of V - W when it is
// exactly half (the even one of the two), and minus nothing below.
class SoftRunningSum {
 public:
  constexpr SoftRunningSum(SoftReal start, SoftReal step) : v_(start.ToBinary80()), step_(step.ToBinary80()) {
    FindUnits();
  }
  constexpr SoftReal Value() const { return SoftReal::FromBinary80(v_); }
  // Round(Value()). In units, v = V / 2^k with k = 63 - (v's exponent);
  // for 34 <= k <= 63 (1 <= v < 2^30) the nearest whole number is V >> k,
  // one more when the bits below are above half or exactly half with
  // V >> k odd: a shift and a comparison.
  constexpr std::int32_t Rounded() const {
    if (round_shift_ != 0) {
      const std::uint64_t whole = v_.significand >> round_shift_;
      const std::uint64_t rest = v_.significand & round_mask_;
      const std::uint64_t half = round_mask_ / 2 + 1;
      return static_cast<std::int32_t>(whole + ((rest > half ? 1u : 0u) | (rest == half ? whole & 1 : 0u)));
    }
    return soft::RoundToInt32(v_);
  }
  // each(Rounded()) and Step(), n times over: the same terms, and while the
  // steps stay in v's binade, with no half-unit tie to round (the step's
  // fraction of a unit is not exactly one half), every step adds the same
  // D = W + (F above half ? 1 : 0) units. From V, step t + 1 stays in the
  // binade while V + t D + W <= 2^64 - 2, as Step() asks: that holds for
  // the first c = (2^64 - 2 - W - V) / D + 1 steps (all of them for D = 0),
  // which run on the significand alone; the step after them is Step()'s.
  template <typename Each>
  constexpr void ForEachRounded(std::int32_t n, Each&& each) {
    while (n > 0) {
      if (in_units_ && !down_ && round_shift_ != 0 && tie_ == 0 && v_.significand + whole_ >= v_.significand &&
          v_.significand + whole_ <= ~0ULL - 1) {
        const std::uint64_t d = whole_ + up_;
        const std::uint64_t room = ~0ULL - 1 - whole_ - v_.significand;
        const std::uint64_t steps = d == 0 ? ~0ULL : room / d + 1;
        const std::int32_t run = steps < static_cast<std::uint64_t>(n) ? static_cast<std::int32_t>(steps) : n;
        std::uint64_t v = v_.significand;
        const int k = round_shift_;
        const std::uint64_t mask = round_mask_;
        // Rounded() without a branch on the bits below, which follow the
        // texture's stretch and defeat a guess: rest + (half - 1) + (whole
        // AND 1) reaches 2^k exactly when rest is above half, or at half
        // with whole odd, and stays below 2^(k + 1) (rest < 2^k <= 2^63).
        const std::uint64_t below_half = mask / 2;
        for (std::int32_t i = 0; i < run; ++i) {
          const std::uint64_t whole = v >> k;
          const std::uint64_t rest = v & mask;
          each(static_cast<std::int32_t>(whole + ((rest + below_half + (whole & 1)) >> k)));
          v += d;
        }
        v_.significand = v;
        n -= run;
        if (n == 0) return;
      }
      each(Rounded());
      Step();
      --n;
    }
  }
  // The units hold for v's binade as long as the steps stay in it: only
  // the general sum moves v out, and it finds the units again.
  constexpr void Step() {
    if (in_units_) {
      if (!down_) {
        const std::uint64_t sum = v_.significand + whole_;
        if (sum >= v_.significand && sum != ~0ULL) {  // no carry, and one more unit stays in the binade
          v_.significand = sum + (up_ | (tie_ & sum));
          return;
        }
      } else {
        const std::uint64_t difference = v_.significand - whole_;  // W < 2^63 <= V: no borrow
        if (difference > soft::kIntegerBit) {                     // one unit less stays in the binade
          v_.significand = difference - (up_ | (tie_ & difference));
          return;
        }
      }
    }
    v_ = soft::Add(v_, step_);
    FindUnits();
  }

 private:
  constexpr void FindUnits() {
    in_units_ = soft::IsNormal(v_) && !v_.Negative() && soft::IsNormal(step_) &&
                (v_.significand & step_.significand & soft::kIntegerBit) != 0 &&
                v_.BiasedExponent() > step_.BiasedExponent();
    down_ = step_.Negative();
    const int k = kBinary80Bias + 63 - v_.BiasedExponent();
    round_shift_ = in_units_ && k >= 34 && k <= 63 ? k : 0;
    round_mask_ = round_shift_ != 0 ? (std::uint64_t{1} << round_shift_) - 1 : 0;
    if (!in_units_) return;
    const int d = v_.BiasedExponent() - step_.BiasedExponent();  // 1 or more
    const std::uint64_t m = step_.significand;
    whole_ = d < 64 ? m >> d : 0;
    const std::uint64_t fraction = d < 64 ? m << (64 - d) : d == 64 ? m : d < 128 ? m >> (d - 64) : 0;
    up_ = fraction > soft::kIntegerBit ? 1 : 0;      // above half a unit: one more
    tie_ = fraction == soft::kIntegerBit ? 1 : 0;    // exactly half: one more when the sum is odd
  }

  Binary80 v_;
  Binary80 step_;
  bool in_units_ = false;
  bool down_ = false;  // a negative step
  int round_shift_ = 0;           // k for Rounded, or 0 outside 34..63
  std::uint64_t round_mask_ = 0;  // 2^k - 1
  std::uint64_t whole_ = 0;
  std::uint64_t up_ = 0;
  std::uint64_t tie_ = 0;
};

// each(sum.Rounded()) and sum.Step(), n times over, for the plain sum.
template <typename Sum, typename Each>
constexpr void ForEachRounded(Sum& sum, std::int32_t n, Each&& each) {
  if constexpr (requires { sum.ForEachRounded(n, each); }) {
    sum.ForEachRounded(n, each);
  } else {
    for (std::int32_t i = 0; i < n; ++i) {
      each(sum.Rounded());
      sum.Step();
    }
  }
}

}  // namespace dk
