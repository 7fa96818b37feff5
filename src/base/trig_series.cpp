// sin and cos at 6 and 12 words, and arctan at 2, 6 and 12: the long
// series, for the arguments the 128-bit evaluation leaves unsettled, and the
// arctangent (trig.cpp has the method of rounding; here the bounds).
// sin and cos at 6 and 12 words. An argument of at most pi/4 is its own
// reduced argument r, exactly. A larger one is reduced by the bits of 2/pi
// (Payne and Hanek's method, which works for every finite exponent):
// x * 2/pi = k + f with a whole k and |f| <= 1/2, computed from a window of
// bits of 2/pi that starts where x's exponent says and reaches 64 (N + 2)
// bits on, so the leading bits of f that cancel when x lies near a multiple
// of pi/2 are counted and, beyond 64 of them, charged to the bound. Then
// r = f * pi/2, and sin(x) or cos(x) is +-sin(r) or +-cos(r) by k mod 4. With
// z = r^2, sin(r) = r (1 - z (1/3! - z (1/5! - ...))) and
// cos(r) = 1 - z (1/2! - z (1/4! - ...)), in Horner's form, the series cut
// where the next term (|r| <= 0.79) falls below one unit.
//
// arctan. arctan(-x) = -arctan(x). For |x| <= 1, with c = i/64 the nearest
// step to |x|: arctan(|x|) = arctan(c) + arctan(t), t = (|x| - c) / (1 + c|x|).
// For |x| > 1, with c = i/64 the nearest step to 1/|x|:
// arctan(|x|) = pi/2 - arctan(c) - arctan(t), t = (1 - c|x|) / (|x| + c).
// Numerator and denominator are exact in fixed point; the quotient comes from
// a reciprocal by Newton's iteration. |t| <= 1/128 (and a hair, where the
// step for 1/|x| comes from a cut quotient), so z = t^2 < 2^-13, and
// arctan(t) = t (1 - z (1/3 - z (1/5 - ...))), the series cut as if z were 2^-12. When c = 0 the
// result is arctan(t) itself, t = |x| or 1/|x|, kept floating.
#include <array>
#include <bit>
#include <cstdint>

#include "base/trig_internal.h"
#include "base/trig_tables.h"
#include "base/trig_words.h"

namespace dk::trig_detail {
namespace {

// The steps c = i/64 of the arctangent; i << kStepShift is c in fixed point.
constexpr int kStepShift = 62 - 6;
// How deep in arctan's series a partial value may be cut to one word.
constexpr int kSmallZDepth = 6;

// The coefficients of the three series, made when the program is compiled:
// sin: 1/3!, 1/5!, ...; cos: 1/2!, 1/4!, ...; arctan: 1/3, 1/5, ...; each
// within two units of its exact value, and each list as long as its terms
// can reach one unit (|r| <= 0.79, so r^2 <= 5/8; |t| <= 1/128 with room to
// spare, t^2 <= 2^-12).
template <int N>
struct Series {
  static constexpr int kMaxTerms = 96;
  std::array<Words<N>, kMaxTerms> sin{};
  std::array<Words<N>, kMaxTerms> cos{};
  std::array<Words<N>, kMaxTerms> arctan{};
  int sin_terms = 0;
  int cos_terms = 0;
  int arctan_terms = 0;
};

template <int N>
constexpr Series<N> MakeSeries() {
  Series<N> s;
  Words<N> inverse_factorial = FixedOne<N>();
  // (5/8)^floor(k/2) / k!, with a word to spare: the largest the term of 1/k!
  // can be (sin's term of 1/k! carries z^((k - 1) / 2), cos's z^(k / 2)).
  Words<N + 1> weight = FixedOne<N + 1>();
  bool sin_done = false, cos_done = false;
  for (u64 k = 1; !(sin_done && cos_done); ++k) {
    inverse_factorial = DivSmall(inverse_factorial, k);
    weight = DivSmall(weight, k);
    if (k % 2 == 0) weight = ShiftRight(MulSmall(weight, 5), 3);
    const bool reaches_a_unit = !IsZero(Top<N>(weight));
    if (k >= 3 && k % 2 == 1 && !sin_done) {
      if (reaches_a_unit && s.sin_terms < Series<N>::kMaxTerms) {
        s.sin[s.sin_terms++] = inverse_factorial;
      } else {
        sin_done = true;
      }
    }
    if (k >= 2 && k % 2 == 0 && !cos_done) {
      if (reaches_a_unit && s.cos_terms < Series<N>::kMaxTerms) {
        s.cos[s.cos_terms++] = inverse_factorial;
      } else {
        cos_done = true;
      }
    }
  }
  for (int j = 0; j < Series<N>::kMaxTerms; ++j) {
    const Words<N> c = DivSmall(FixedOne<N>(), static_cast<u64>(2 * j + 3));
    if (IsZero(ShiftRight(c, 12 * (j + 1)))) break;
    s.arctan[s.arctan_terms++] = c;
  }
  return s;
}

template <int N>
inline constexpr Series<N> kSeries = MakeSeries<N>();

// c[0] - z (c[1] - z (c[2] - ...)) over the first `terms` coefficients; every
// partial value stays positive, the coefficients falling faster than z grows
// them. Each step is cut by less than a unit, and z < 1 shrinks the errors
// that came before it.
//
// At two words (arctan alone: sin and cos have their own evaluation there)
// z <= 2^-13 is small, and a partial value j steps in is multiplied by z^j on
// its way out, so from j = 6 on its top word alone, within 2^-60, is enough:
// 2^-60 z^6 is far below a unit.
template <int N>
constexpr Words<N> Horner(const std::array<Words<N>, Series<N>::kMaxTerms>& c, int terms, const Words<N>& z,
                         bool z_small = false) {
  int j = terms - 1;
  Words<N> acc = c[static_cast<std::size_t>(j)];
  if constexpr (N == 2) {
    if (z_small && j > kSmallZDepth) {
      u64 top = acc.w[0];
      for (--j; j >= kSmallZDepth; --j) {
        const U128 p = Multiply(z.w[0], top);
        top = c[static_cast<std::size_t>(j)].w[0] - ((p.hi << 2) | (p.lo >> 62));
      }
      acc = Words<N>{{top, 0}};
      ++j;
    }
  }
  for (--j; j >= 0; --j) {
    Words<N> next = c[static_cast<std::size_t>(j)];
    SubFrom(next, MulFixed(z, acc));
    acc = next;
  }
  return acc;
}

// 1 - z (c[0] - z (c[1] - ...)).
template <int N>
constexpr Words<N> OneMinusSeries(const std::array<Words<N>, Series<N>::kMaxTerms>& c, int terms,
                                 const Words<N>& z, bool z_small = false) {
  Words<N> r = FixedOne<N>();
  SubFrom(r, MulFixed(z, Horner(c, terms, z, z_small)));
  return r;
}

template <int N>
Words<N> TableTop(const u64* words) {
  Words<N> r;
  for (int i = 0; i < N; ++i) r.w[i] = words[i];
  return r;
}

// pi/2 in fixed point, cut.
template <int N>
Words<N> HalfPiFixed() {
  Words<N> r;
  for (int i = 0; i < N; ++i) {
    r.w[i] = trig_tables::kPiOver4[i] >> 1;
    if (i > 0) r.w[i] |= trig_tables::kPiOver4[i - 1] << 63;
  }
  return r;
}

// Bits p + 1 .. p + 64 of 2/pi = 0.101000101111..., the bits at and before the
// point being zero.
u64 TwoOverPiBits(int p) {
  if (p <= -64) return 0;
  if (p < 0) return trig_tables::kTwoOverPi[0] >> (-p);
  const int j = p / 64, s = p % 64;
  if (s == 0) return trig_tables::kTwoOverPi[j];
  return (trig_tables::kTwoOverPi[j] << s) | (trig_tables::kTwoOverPi[j + 1] >> (64 - s));
}

// 1 / d, from a first 62-bit guess that lies below it by less than 2^-61 and
// Newton's step y' = y + y (1 - d y), which keeps every guess below 1 / d and
// leaves an error below e^2 + 3 units for a guess e below. The result lies
// below 1 / d by less than four units of its last bit, relative.
template <int N>
Floating<N> Reciprocal(const Floating<N>& d) {
  const u64 top = d.sig.w[0];
  Words<N> y;
  y.w[0] = top == ~u64{0} ? u64{1} << 62 : Divide({u64{1} << 62, 0}, top + 1).quotient;
  for (int bits = 61; bits < 64 * N + 4; bits *= 2) {
    const Words<2 * N> p = MulFull(d.sig, y);  // d y, at 2^-(128N - 2)
    Words<2 * N> one;
    one.w[0] = u64{1} << 62;
    SubFrom(one, p);  // 1 - d y >= 0
    AddTo(y, MulFixed(y, Top<N>(one)));
  }
  Floating<N> r = ToFloating(y);
  r.exp -= d.exp;
  return r;
}

Floating<1> FromSignificand(Binary80 x) { return {{{x.significand}}, x.BiasedExponent() - (kBias - 1)}; }

template <int N>
Floating<N> Widen(const Floating<1>& a) {
  Floating<N> r;
  r.sig.w[0] = a.sig.w[0];
  r.exp = a.exp;
  return r;
}

// x reduced by its nearest multiple k of pi/2: |r|, whether r is negative,
// k mod 4 and the error bound; `exact_zero` when the reduced argument came out
// as nothing at all.
template <int N>
struct Reduced {
  Floating<N> r;
  bool r_negative = false;
  int k = 0;
  int err_log2 = 8;
  bool exact_zero = false;
};

template <int N>
Reduced<N> Reduce(Binary80 x) {
  const u64 m = x.significand;
  const int biased = x.BiasedExponent();
  Reduced<N> red;
  if (biased < kBias - 1 || (biased == kBias - 1 && m <= kPiOver4Significand)) {
    red.r = Widen<N>(FromSignificand(x));
    return red;
  }
  // |x| = m 2^e; the fraction of |x| * 2/pi / 4 is that of m times the
  // bits of 2/pi from bit e - 1 on (the bits before make multiples of 4).
  // The window is two words wider than the evaluation, so that up to 64
  // leading bits of f can cancel (x next to a multiple of pi/2) for free.
  const int e = biased - kBias - 63;
  Words<N + 2> window;
  for (int i = 0; i < N + 2; ++i) window.w[i] = TwoOverPiBits(e - 2 + 64 * i);
  const Words<N + 3> p = MulFull(Words<1>{{m}}, window);
  Words<N + 2> frac;
  for (int i = 0; i < N + 2; ++i) frac.w[i] = p.w[i + 1];
  red.k = static_cast<int>((((frac.w[0] >> 61) + 1) >> 1) & 3);  // nearest whole number, mod 4
  frac = ShiftLeft(frac, 2);                                          // f, as a fraction of 1 ...
  if ((frac.w[0] & kTopBit) != 0) {                                  // ... or 1 - f when f >= 1/2
    Negate(frac);
    red.r_negative = true;
  }
  if (IsZero(frac)) {
    red.exact_zero = true;
    return red;
  }
  // The computed fraction lies below the exact one by less than
  // 2^(2 - 64N - 64); with `lost` leading zeros that is 2^(3 + lost - 64 - 64N)
  // relative, and the cut to N words, pi/4's cut and the product add three
  // units: below 2^(4 + max(0, lost - 64) - 64N) in all.
  const int lost = LeadingZeros(frac);
  const Floating<N> f{Top<N>(ShiftLeft(frac, lost)), -lost};
  red.r = MulFloating(f, Floating<N>{TableTop<N>(trig_tables::kPiOver4), 1});
  red.err_log2 = 10 + (lost > 64 ? lost - 64 : 0);
  return red;
}

// The sine or cosine of x from its reduction and the square z of |r|.
template <int N>
bool SinCosFrom(Binary80 x, const Reduced<N>& red, const Words<N>& z, bool cosine, Binary80& result) {
  if (red.exact_zero) {
    // Only possible if x were within 2^-(64N + 64) of a multiple of pi/2.
    const bool sine = ((red.k + (cosine ? 1 : 0)) & 1) == 0;
    result = sine ? Binary80{0, 0} : Binary80{kTopBit, static_cast<std::uint16_t>(kBias)};
    if (((red.k + (cosine ? 1 : 0)) & 2) != 0) result.sign_exponent ^= kBinary80SignBit;
    return false;
  }
  const int turn = red.k + (cosine ? 1 : 0);  // cos(x) = sin(x + pi/2)
  const bool use_cos = (turn & 1) != 0;
  bool negative = (turn & 2) != 0;
  if (!use_cos && red.r_negative) negative = !negative;
  if (!cosine && x.Negative()) negative = !negative;

  const Series<N>& series = kSeries<N>;
  Floating<N> value;
  if (use_cos) {
    value = ToFloating(OneMinusSeries(series.cos, series.cos_terms, z));
  } else {
    value = MulFloating(red.r, ToFloating(OneMinusSeries(series.sin, series.sin_terms, z)));
  }
  return RoundToBinary80(value, red.err_log2, negative, result);
}

}  // namespace

template <int N>
bool SinCosAt(Binary80 x, bool cosine, Binary80& result) {
  if constexpr (N == 2) {
    const Settlement settled = SinCosBySteps(x, cosine ? nullptr : &result, cosine ? &result : nullptr);
    return cosine ? settled.cosine : settled.sine;
  } else {
    const Reduced<N> red = Reduce<N>(x);
    const Words<N> z = red.exact_zero ? Words<N>{} : SquareToFixed(red.r);
    return SinCosFrom(x, red, z, cosine, result);
  }
}

template <int N>
bool ArcTanAt(Binary80 x, Binary80& result) {
  const u64 m = x.significand;
  const int biased = x.BiasedExponent();
  const bool above_one = biased > kBias || (biased == kBias && m != kTopBit);
  const Floating<N> ax = Widen<N>(FromSignificand(x));  // |x|
  int step = 0;                                         // c = step / 64
  Floating<N> t;                                        // |t|
  bool t_negative = false, t_zero = false;

  // t = num / den, both exact fixed-point numbers.
  auto divide = [&](Words<N> num, const Words<N>& den) {
    if (IsZero(num)) {
      t_zero = true;
      return;
    }
    t = MulFloating(ToFloating(num), Reciprocal(ToFloating(den)));
  };

  if (!above_one) {
    const int shift = kBias + 63 - 6 - biased;  // 64|x| = m / 2^shift, shift >= 57
    step = shift - 1 >= 64 ? 0 : static_cast<int>(((m >> (shift - 1)) + 1) >> 1);
    if (step == 0) {
      t = ax;
    } else {
      const Words<N> fx = ToFixed(ax);
      Words<N> c;
      c.w[0] = static_cast<u64>(step) << kStepShift;
      Words<N> num = fx;
      if (SubFrom(num, c) != 0) {
        Negate(num);
        t_negative = true;
      }
      Words<N> den = FixedOne<N>();
      AddTo(den, MulFixed(fx, c));
      divide(num, den);
    }
  } else {
    const int scale = biased - kBias;  // |x| = m / 2^63 * 2^scale
    if (scale < 7) {
      const u64 q = Divide({u64{1} << 62, 0}, m).quotient;  // 2^126 / m, and 64/|x| = q / 2^(57 + scale)
      step = static_cast<int>(((q >> (56 + scale)) + 1) >> 1);
    }
    if (step == 0) {
      t = Reciprocal(ax);
    } else {
      // Numerator and denominator over 256, so that both fit.
      Floating<N> ax_256 = ax;
      ax_256.exp -= 8;
      const Words<N> fx = ToFixed(ax_256);
      Words<N> c;
      c.w[0] = static_cast<u64>(step) << kStepShift;
      Words<N> num;
      num.w[0] = u64{1} << (62 - 8);
      const Words<N> cx = MulFixed(c, fx);
      if (SubFrom(num, cx) != 0) {
        Negate(num);
        t_negative = true;
      }
      Words<N> den = fx;
      AddTo(den, ShiftRight(c, 8));
      divide(num, den);
    }
  }

  // arctan(|t|), floating; t carries a relative error below 2^(5 - 64N).
  const Series<N>& series = kSeries<N>;
  Floating<N> at;
  if (!t_zero) {
    at = MulFloating(t, ToFloating(OneMinusSeries(series.arctan, series.arctan_terms, SquareToFixed(t), true)));
  }
  if (!above_one && step == 0) return RoundToBinary80(at, 8, x.Negative(), result);

  // arctan(c) +- arctan(|t|), or pi/2 - arctan(c) -+ arctan(|t|), each term
  // within a unit, the sum at least 2^-8.
  Words<N> sum = TableTop<N>(trig_tables::kArcTanOfStep[step]);
  const Words<N> at_fixed = t_zero ? Words<N>{} : ToFixed(at);
  if (above_one) {
    Words<N> rest = HalfPiFixed<N>();
    SubFrom(rest, sum);
    sum = rest;
    if (t_negative) {
      AddTo(sum, at_fixed);
    } else {
      SubFrom(sum, at_fixed);
    }
  } else if (t_negative) {
    SubFrom(sum, at_fixed);
  } else {
    AddTo(sum, at_fixed);
  }
  const Floating<N> value = ToFloating(sum);
  return RoundToBinary80(value, 4 + (2 - value.exp), x.Negative(), result);
}

template bool SinCosAt<2>(Binary80, bool, Binary80&);
template bool SinCosAt<6>(Binary80, bool, Binary80&);
template bool SinCosAt<12>(Binary80, bool, Binary80&);
template bool ArcTanAt<2>(Binary80, Binary80&);
template bool ArcTanAt<6>(Binary80, Binary80&);
template bool ArcTanAt<12>(Binary80, Binary80&);

}  // namespace dk::trig_detail
