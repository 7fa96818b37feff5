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
// sin and cos at 128 bits (SinCosBySteps), where nearly every argument ends.
// Fractions here are 128-bit numbers in units u = 2^-128. |x| is reduced by
// its nearest multiple k of pi/256: |x| = k pi/256 + s |r|, s = +-1,
// |r| <= pi/512; then with the quarter turn q = k >> 7 (mod 4) and the step
// j = k & 127, theta = j pi/256 + s |r| lies in [0, pi/2] and sin(x) or
// cos(x) is +-sin(theta) or +-cos(theta) by q. With rho = 128 |r| <= pi/4
// and w = rho^2 < 0.62:
//   1 - cos r = 2^-14 pc(w),    pc(w) = w/2! - 2^-14 w^2/4! + 2^-28 w^3/6! - ...
//   128 sin|r| = rho (1 - 2^-14 ps(w)),  ps(w) = w/3! - 2^-14 w^2/5! + ...
// each cut after its w^6 term. For j = 0, sin(theta) = s sin|r| and
// cos(theta) = cos r; otherwise, with S = sin(j pi/256) and C = cos(j pi/256)
// (= sin((128 - j) pi/256)) from a table, fractions cut to 128 bits,
//   sin(theta) = S cos r + s C sin|r|,   cos(theta) = C cos r - s S sin|r|,
// both at least sin(pi/512) > 2^-8, since theta lies in [pi/512, pi/2 - pi/512].
// The bound, step by step (each figure rounded up):
//   - Reduction (|x| >= pi/512; below, rho = 128 |x| exactly). As for the
//     wider evaluations below, 4 words of 2/pi from x's exponent on give the
//     fraction of |x| 256/pi / 512 within 2^-192, so phi = |r| 256/pi, the
//     fraction of a step, is within 2^-183 of the computed one, whose `lost`
//     leading zeros L make that 2^(L - 182) relative at most (1.01 times
//     that, the exact phi being a hair smaller). phi's top 128 bits (2^-127
//     relative) times pi/4's (2^-127.6) by MulHi (the top 128 bits of a
//     256-bit product without the low word's product: less than 3 units
//     short of a product of at least 2^126, 2^-124.4) give rho within
//     eps_rho = 2^-124 + 1.01 2^(L - 182), relative.
//   - w: SquareHi (also less than 3 short) and the shift to u: within 4 u of
//     rho's computed square, and the square within 2.01 eps_rho w <= 40 u of
//     the exact one (when L > 58, rho < 2^(1 - L) and that is tiny): 44 u.
//   - pc, ps: c1 - w (c2 - w (c3 - w (c4 - w (c5 - w c6)))), times w; c4 ..
//     c6 and their partial values single words in units v = 2^-121 = 128 u,
//     multiplied by w's top word w1 alone (w - w1 2^-64 < 2^-64). Each
//     coefficient is cut (< 1 of its unit), each step cut (< 1, or < 3 for
//     MulHi), w < 0.62 shrinks what came before: the c5 step is within 2.7 v,
//     c4's 3.7 v, c3's (1 + 0.62 * 3.7 * 128 + 2^-64 c4 v + 1) < 400 u, c2's
//     252 u, c1's 161 u, the product 103 u; the omitted terms add below
//     0.5 u. At the exact w (44 u off, |pc'| <= 1/2, |ps'| <= 1/6) both are
//     within 128 u of pc(w) and ps(w).
//   - 128 sin|r| = rho - 2^-14 MulHi(rho, ps), in rho's units: within
//     3 / 2^14 + 1 (the cut) + 128 / 2^14 < 1.01 units of a value above
//     2^126.99, so within eps_sin = eps_rho + 2^-126.97 < 2^-123.85 +
//     1.01 2^(L - 182), relative.
//   - j = 0, sin: 2^128 eps_sin < 18 + 1.01 2^(L - 54) units of the last
//     bit, below 2^b for b = 5 when L <= 57 and b = L - 52 beyond.
//   - j = 0, cos: 1 - 2^-14 pc, exactly 2^128 - (pc >> 14) or 1: within
//     128 / 2^14 + 1 < 1.01 u; b = 2.
//   - j != 0: p cos r +- q sin|r|, (p, q) = (S, C) or (C, S): p (< 1 u cut)
//     less 2^-14 MulHi(p, pc) (3 / 2^14 short, pc 128 u off, the shift's
//     cut 1 u): within 2.01 u; q times 128 sin|r| shifted to u: the cut 1 u,
//     MulHi's 3 units shifted by at least 7 bits 0.03 u, q's cut times
//     sin|r| <= 2^-7.3 0.01 u, eps_sin times sin|r| 0.12 u (the lost bits'
//     share is nothing here: sin|r| < 2^-L pi/256): within 1.15 u.
//     The value, in (2^-8, 1), is within 3.2 u of the exact one; normalised
//     by lz leading zeros, b = 3 + lz (8 units, room to spare).
//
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
#include "base/trig.h"

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "base/trig_internal.h"
#include "base/trig_tables.h"
#include "base/wide.h"

namespace dk {
namespace {

using u64 = std::uint64_t;

constexpr int kBias = kBinary80Bias;
constexpr u64 kTopBit = u64{1} << 63;
constexpr u64 kQuietBit = u64{1} << 62;
// The largest 80-bit real below pi/4: arguments up to it need no reduction.
constexpr u64 kPiOver4Significand = 0xC90FDAA22168C234u;
// Below 2^-40, sin(x) and arctan(x) round to x and cos(x) to 1: x^3/3 is far
// below a quarter of x's unit in the last place, x^2/2 far below 2^-65.
constexpr int kTinyBiasedExponent = kBias - 40;
// The steps c = i/64 of the arctangent; i << kStepShift is c in fixed point.
constexpr int kStepShift = 62 - 6;
// How deep in arctan's series a partial value may be cut to one word.
constexpr int kSmallZDepth = 6;

// The word loops below run a count known when compiling; unrolled, the
// words of a 2-word number stay in registers.
#if defined(__GNUC__)
#define DK_UNROLL _Pragma("GCC unroll 16")
#define DK_INLINE __attribute__((always_inline)) inline
#define DK_INLINE_LAMBDA __attribute__((always_inline))
#else
#define DK_UNROLL
#define DK_INLINE inline
#define DK_INLINE_LAMBDA
#endif

// An unsigned number of N words, the most significant first.
template <int N>
struct Wide {
  std::array<u64, N> w{};
};

template <int N>
struct Floating {
  Wide<N> sig;  // leading bit set
  int exp = 0;  // value = sig / 2^(64N) * 2^exp
};

template <int N>
constexpr bool IsZero(const Wide<N>& a) {
  DK_UNROLL
  for (u64 v : a.w) {
    if (v != 0) return false;
  }
  return true;
}

// a += b + carry_in; gives the carry out.
template <int N>
constexpr u64 AddTo(Wide<N>& a, const Wide<N>& b, u64 carry_in = 0) {
  u64 carry = carry_in;
  DK_UNROLL
  for (int i = N - 1; i >= 0; --i) {
    const u64 s = a.w[i] + b.w[i];
    const u64 c1 = s < b.w[i] ? 1 : 0;
    const u64 t = s + carry;
    const u64 c2 = t < carry ? 1 : 0;
    a.w[i] = t;
    carry = c1 | c2;
  }
  return carry;
}

// a -= b, as a + ~b + 1; gives the borrow out (1 when b was larger).
template <int N>
constexpr u64 SubFrom(Wide<N>& a, const Wide<N>& b) {
  Wide<N> complement;
  DK_UNROLL
  for (int i = 0; i < N; ++i) complement.w[i] = ~b.w[i];
  return AddTo(a, complement, 1) ^ 1;
}

template <int N>
constexpr void Negate(Wide<N>& a) {
  Wide<N> zero;
  SubFrom(zero, a);
  a = zero;
}

template <int N>
constexpr int LeadingZeros(const Wide<N>& a) {
  DK_UNROLL
  for (int i = 0; i < N; ++i) {
    if (a.w[i] != 0) return 64 * i + std::countl_zero(a.w[i]);
  }
  return 64 * N;
}

template <int N>
constexpr Wide<N> ShiftLeft(const Wide<N>& a, int s) {
  Wide<N> r;
  if (s >= 64 * N) return r;
  const int q = s / 64, b = s % 64;
  DK_UNROLL
  for (int i = 0; i + q < N; ++i) {
    u64 v = a.w[i + q] << b;
    if (b != 0 && i + q + 1 < N) v |= a.w[i + q + 1] >> (64 - b);
    r.w[i] = v;
  }
  return r;
}

template <int N>
constexpr Wide<N> ShiftRight(const Wide<N>& a, int s) {
  Wide<N> r;
  if (s >= 64 * N) return r;
  const int q = s / 64, b = s % 64;
  DK_UNROLL
  for (int i = N - 1; i - q >= 0; --i) {
    u64 v = a.w[i - q] >> b;
    if (b != 0 && i - q - 1 >= 0) v |= a.w[i - q - 1] << (64 - b);
    r.w[i] = v;
  }
  return r;
}

// The whole product of an N-word and an M-word number.
template <int N, int M>
constexpr Wide<N + M> MulFull(const Wide<N>& a, const Wide<M>& b) {
  Wide<N + M> r;
  DK_UNROLL
  for (int i = N - 1; i >= 0; --i) {
    u64 carry = 0;
    DK_UNROLL
    for (int j = M - 1; j >= 0; --j) {
      const wide::U128 p = wide::Multiply(a.w[i], b.w[j]);
      const u64 lo = p.lo + carry;
      u64 hi = p.hi + (lo < carry ? 1 : 0);
      const u64 s = r.w[i + j + 1] + lo;
      hi += s < lo ? 1 : 0;
      r.w[i + j + 1] = s;
      carry = hi;
    }
    r.w[i] = carry;
  }
  return r;
}

// The first N words of a, after a shift left by s < 64 bits.
template <int N, int M>
constexpr Wide<N> Top(const Wide<M>& a, int s = 0) {
  Wide<N> r;
  DK_UNROLL
  for (int i = 0; i < N; ++i) {
    r.w[i] = a.w[i] << s;
    if (s != 0 && i + 1 < M) r.w[i] |= a.w[i + 1] >> (64 - s);
  }
  return r;
}

template <int N>
constexpr Wide<N> FixedOne() {
  Wide<N> r;
  r.w[0] = u64{1} << 62;
  return r;
}

// Product of two fixed-point numbers whose product is below 4, cut.
template <int N>
constexpr Wide<N> MulFixed(const Wide<N>& a, const Wide<N>& b) {
  return Top<N>(MulFull(a, b), 2);
}

template <int N>
constexpr Wide<N> DivSmall(const Wide<N>& a, u64 d) {
  Wide<N> r;
  u64 rem = 0;
  for (int i = 0; i < N; ++i) {
    const wide::QuotientRemainder qr = wide::Divide({rem, a.w[i]}, d);
    r.w[i] = qr.quotient;
    rem = qr.remainder;
  }
  return r;
}

template <int N>
constexpr Wide<N> MulSmall(const Wide<N>& a, u64 k) {
  Wide<N> r;
  u64 carry = 0;
  DK_UNROLL
  for (int i = N - 1; i >= 0; --i) {
    const wide::U128 p = wide::Multiply(a.w[i], k);
    r.w[i] = p.lo + carry;
    carry = p.hi + (r.w[i] < carry ? 1 : 0);
  }
  return r;
}

template <int N>
constexpr Floating<N> MulFloating(const Floating<N>& a, const Floating<N>& b) {
  const Wide<2 * N> p = MulFull(a.sig, b.sig);
  const bool top = (p.w[0] & kTopBit) != 0;
  return {Top<N>(p, top ? 0 : 1), a.exp + b.exp - (top ? 0 : 1)};
}

// A non-zero fixed-point number as a floating one (exact).
template <int N>
constexpr Floating<N> ToFloating(const Wide<N>& a) {
  const int lz = LeadingZeros(a);
  return {ShiftLeft(a, lz), 2 - lz};
}

// A floating number below 4 in fixed point, cut.
template <int N>
constexpr Wide<N> ToFixed(const Floating<N>& a) {
  return a.exp <= 2 ? ShiftRight(a.sig, 2 - a.exp) : ShiftLeft(a.sig, a.exp - 2);
}

// The square of a floating number below 1, in fixed point, cut.
template <int N>
constexpr Wide<N> SquareToFixed(const Floating<N>& a) {
  return ShiftRight(Top<N>(MulFull(a.sig, a.sig)), 2 - 2 * a.exp);
}

// The coefficients of the three series, made when the program is compiled:
// sin: 1/3!, 1/5!, ...; cos: 1/2!, 1/4!, ...; arctan: 1/3, 1/5, ...; each
// within two units of its exact value, and each list as long as its terms
// can reach one unit (|r| <= 0.79, so r^2 <= 5/8; |t| <= 1/128 with room to
// spare, t^2 <= 2^-12).
template <int N>
struct Series {
  static constexpr int kMaxTerms = 96;
  std::array<Wide<N>, kMaxTerms> sin{};
  std::array<Wide<N>, kMaxTerms> cos{};
  std::array<Wide<N>, kMaxTerms> arctan{};
  int sin_terms = 0;
  int cos_terms = 0;
  int arctan_terms = 0;
};

template <int N>
constexpr Series<N> MakeSeries() {
  Series<N> s;
  Wide<N> inverse_factorial = FixedOne<N>();
  // (5/8)^floor(k/2) / k!, with a word to spare: the largest the term of 1/k!
  // can be (sin's term of 1/k! carries z^((k - 1) / 2), cos's z^(k / 2)).
  Wide<N + 1> weight = FixedOne<N + 1>();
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
    const Wide<N> c = DivSmall(FixedOne<N>(), static_cast<u64>(2 * j + 3));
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
constexpr Wide<N> Horner(const std::array<Wide<N>, Series<N>::kMaxTerms>& c, int terms, const Wide<N>& z,
                         bool z_small = false) {
  int j = terms - 1;
  Wide<N> acc = c[static_cast<std::size_t>(j)];
  if constexpr (N == 2) {
    if (z_small && j > kSmallZDepth) {
      u64 top = acc.w[0];
      for (--j; j >= kSmallZDepth; --j) {
        const wide::U128 p = wide::Multiply(z.w[0], top);
        top = c[static_cast<std::size_t>(j)].w[0] - ((p.hi << 2) | (p.lo >> 62));
      }
      acc = Wide<N>{{top, 0}};
      ++j;
    }
  }
  for (--j; j >= 0; --j) {
    Wide<N> next = c[static_cast<std::size_t>(j)];
    SubFrom(next, MulFixed(z, acc));
    acc = next;
  }
  return acc;
}

// 1 - z (c[0] - z (c[1] - ...)).
template <int N>
constexpr Wide<N> OneMinusSeries(const std::array<Wide<N>, Series<N>::kMaxTerms>& c, int terms,
                                 const Wide<N>& z, bool z_small = false) {
  Wide<N> r = FixedOne<N>();
  SubFrom(r, MulFixed(z, Horner(c, terms, z, z_small)));
  return r;
}

template <int N>
Wide<N> TableTop(const u64* words) {
  Wide<N> r;
  for (int i = 0; i < N; ++i) r.w[i] = words[i];
  return r;
}

// pi/2 in fixed point, cut.
template <int N>
Wide<N> HalfPiFixed() {
  Wide<N> r;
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

// The 80-bit real of the top word S and exponent e of a result, one unit
// up when the bits below call for it (S all ones then carries into the
// exponent).
DK_INLINE Binary80 PackRounded(u64 significand, int exp, bool up, bool negative) {
  int biased = exp + kBias - 1;
  if (up) {
    ++significand;
    if (significand == 0) {
      significand = kTopBit;
      ++biased;
    }
  }
  return Binary80{significand, static_cast<std::uint16_t>(biased | (negative ? kBinary80SignBit : 0))};
}

// Ziv's test on S, e with an error below 2^err_log2 units of S's last bit:
// `result` always gets S rounded to 64 bits by the bits below; the answer is
// whether that is certain to be the rounding of the exact value.
template <int N>
bool RoundToBinary80(const Floating<N>& a, int err_log2, bool negative, Binary80& result) {
  Wide<N - 1> tail;
  for (int i = 1; i < N; ++i) tail.w[i - 1] = a.sig.w[i];
  Wide<N - 1> half;
  half.w[0] = kTopBit;
  Wide<N - 1> distance = tail;
  bool up = true;
  if (SubFrom(distance, half) != 0) {
    distance = half;
    SubFrom(distance, tail);
    up = false;
  }
  result = PackRounded(a.sig.w[0], a.exp, up, negative);
  // The error must also stay far below a quarter unit, so that the exact value
  // cannot lie in the binade below, where the halfway points differ.
  const int tail_bits = 64 * (N - 1);
  return err_log2 <= tail_bits - 8 && LeadingZeros(distance) < tail_bits - err_log2;
}

// The same at 2 words, with the tail a single word.
template <>
DK_INLINE bool RoundToBinary80<2>(const Floating<2>& a, int err_log2, bool negative, Binary80& result) {
  const u64 tail = a.sig.w[1];
  const bool up = tail >= kTopBit;
  const u64 distance = up ? tail - kTopBit : kTopBit - tail;
  result = PackRounded(a.sig.w[0], a.exp, up, negative);
  return err_log2 <= 64 - 8 && std::countl_zero(distance) < 64 - err_log2;
}

// 1 / d, from a first 62-bit guess that lies below it by less than 2^-61 and
// Newton's step y' = y + y (1 - d y), which keeps every guess below 1 / d and
// leaves an error below e^2 + 3 units for a guess e below. The result lies
// below 1 / d by less than four units of its last bit, relative.
template <int N>
Floating<N> Reciprocal(const Floating<N>& d) {
  const u64 top = d.sig.w[0];
  Wide<N> y;
  y.w[0] = top == ~u64{0} ? u64{1} << 62 : wide::Divide({u64{1} << 62, 0}, top + 1).quotient;
  for (int bits = 61; bits < 64 * N + 4; bits *= 2) {
    const Wide<2 * N> p = MulFull(d.sig, y);  // d y, at 2^-(128N - 2)
    Wide<2 * N> one;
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
  Wide<N + 2> window;
  for (int i = 0; i < N + 2; ++i) window.w[i] = TwoOverPiBits(e - 2 + 64 * i);
  const Wide<N + 3> p = MulFull(Wide<1>{{m}}, window);
  Wide<N + 2> frac;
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
bool SinCosFrom(Binary80 x, const Reduced<N>& red, const Wide<N>& z, bool cosine, Binary80& result) {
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

// ---------------------------------------------------------------------------
// sin and cos at 128 bits: the evaluation nearly every argument ends with
// (the top of this file has the method and the bound; the numbers in the
// comments here are the steps of that bound).

// A 128-bit unsigned number: the compiler's own where it has one (adding,
// subtracting and shifting then take a pair of instructions), otherwise two
// words and wide.h's arithmetic, with the same results.
#if defined(DROSKELM_HAVE_INT128)
class U128 {
 public:
  constexpr U128() = default;
  constexpr U128(u64 hi, u64 lo) : v_((wide::Native128{hi} << 64) | lo) {}
  constexpr u64 Hi() const { return static_cast<u64>(v_ >> 64); }
  constexpr u64 Lo() const { return static_cast<u64>(v_); }
  friend constexpr U128 operator+(U128 a, U128 b) { return U128(a.v_ + b.v_); }
  friend constexpr U128 operator-(U128 a, U128 b) { return U128(a.v_ - b.v_); }
  friend constexpr bool operator==(U128 a, U128 b) { return a.v_ == b.v_; }
  static constexpr U128 Product(u64 a, u64 b) { return U128(wide::Native128{a} * b); }
  friend constexpr U128 ShiftRight(U128 a, int n) { return n >= 128 ? U128() : U128(a.v_ >> n); }
  friend constexpr U128 ShiftLeft(U128 a, int n) { return U128(a.v_ << n); }  // n < 128

 private:
  constexpr explicit U128(wide::Native128 v) : v_(v) {}
  wide::Native128 v_ = 0;
};
#else
class U128 {
 public:
  constexpr U128() = default;
  constexpr U128(u64 hi, u64 lo) : v_{hi, lo} {}
  constexpr u64 Hi() const { return v_.hi; }
  constexpr u64 Lo() const { return v_.lo; }
  friend constexpr U128 operator+(U128 a, U128 b) { return U128(wide::Add(a.v_, b.v_)); }
  friend constexpr U128 operator-(U128 a, U128 b) { return U128(wide::Sub(a.v_, b.v_)); }
  friend constexpr bool operator==(U128 a, U128 b) { return a.v_ == b.v_; }
  static constexpr U128 Product(u64 a, u64 b) { return U128(wide::Multiply(a, b)); }
  friend constexpr U128 ShiftRight(U128 a, int n) { return U128(wide::ShiftRight(a.v_, n)); }
  friend constexpr U128 ShiftLeft(U128 a, int n) { return U128(wide::ShiftLeft(a.v_, n)); }

 private:
  constexpr explicit U128(wide::U128 v) : v_(v) {}
  wide::U128 v_;
};
#endif

constexpr int LeadingZeros(U128 a) {
  return a.Hi() != 0 ? std::countl_zero(a.Hi()) : 64 + std::countl_zero(a.Lo());
}

// The top 128 bits of a b / 2^128, a and b below 2^128, without the low
// product and the cut of the two middle ones: below the exact value by less
// than 3.
DK_INLINE constexpr U128 MulHi(U128 a, U128 b) {
  const u64 middle1 = U128::Product(a.Hi(), b.Lo()).Hi(), middle2 = U128::Product(a.Lo(), b.Hi()).Hi();
  return U128::Product(a.Hi(), b.Hi()) + U128(0, middle1) + U128(0, middle2);
}

DK_INLINE constexpr u64 MulHi64(u64 a, u64 b) { return U128::Product(a, b).Hi(); }

// The same for a^2, the middle product taken once and doubled: below the
// exact value by less than 3 as well.
DK_INLINE constexpr U128 SquareHi(U128 a) {
  const u64 middle = MulHi64(a.Hi(), a.Lo());
  return U128::Product(a.Hi(), a.Hi()) + U128(middle >> 63, middle << 1);
}

// floor(2^e / n!), e < 192, known to lie below 2^128: integer division by
// 2, 3, ..., n in turn cuts only once in effect (floor(floor(a / b) / c) =
// floor(a / (b c))).
constexpr U128 PowerOverFactorial(int e, u64 n) {
  Wide<3> v;
  v.w[static_cast<std::size_t>(2 - e / 64)] = u64{1} << (e % 64);
  for (u64 k = 2; k <= n; ++k) v = DivSmall(v, k);
  return {v.w[1], v.w[2]};
}

// The series in w = (128 r)^2 < 0.62 of
//   cos: pc(w) = 2^14 (1 - cos r) = w/2! - 2^-14 w^2/4! + 2^-28 w^3/6! - ...
//   sin: ps(w) = 2^14 (1 - sin(r) / r) = w/3! - 2^-14 w^2/5! + 2^-28 w^3/7! - ...
// as c1 - w (c2 - w (c3 - w (c4 - w (c5 - w c6)))), times w: the
// coefficients c_i = 2^(-14 (i - 1)) / (2i - 2 + f)!, f = 2 for cos and 3
// for sin, cut. c1 .. c3 are 2-word fractions (units of 2^-128); c4 .. c6, and
// the partial values that start from them, are single words in units of
// 2^-121, where c4 < 2^-57 fits.
struct StepSeries {
  U128 c1, c2, c3;
  u64 c4 = 0, c5 = 0, c6 = 0;
};

constexpr StepSeries MakeStepSeries(u64 f) {
  StepSeries s;
  s.c1 = PowerOverFactorial(128, f);
  s.c2 = PowerOverFactorial(128 - 14, f + 2);
  s.c3 = PowerOverFactorial(128 - 28, f + 4);
  s.c4 = PowerOverFactorial(121 - 42, f + 6).Lo();
  s.c5 = PowerOverFactorial(121 - 56, f + 8).Lo();
  s.c6 = PowerOverFactorial(121 - 70, f + 10).Lo();
  return s;
}

inline constexpr StepSeries kCosSteps = MakeStepSeries(2);
inline constexpr StepSeries kSinSteps = MakeStepSeries(3);
static_assert(PowerOverFactorial(121 - 42, 8).Hi() == 0 && PowerOverFactorial(121 - 42, 9).Hi() == 0);
static_assert(kCosSteps.c1 == U128(u64{1} << 63, 0));

// p(w) in units of 2^-128, w in units of 2^-128 (w1 its top word). Every
// partial value is positive: each coefficient is more than 2^17 times w
// times the next.
DK_INLINE constexpr U128 StepSeriesAt(const StepSeries& s, U128 w) {
  u64 t = s.c5 - MulHi64(w.Hi(), s.c6);  // units of 2^-121
  t = s.c4 - MulHi64(w.Hi(), t);
  const U128 t3 = s.c3 - ShiftRight(U128::Product(w.Hi(), t), 57);  // 2^-185 -> 2^-128
  const U128 t2 = s.c2 - MulHi(w, t3);
  const U128 t1 = s.c1 - MulHi(w, t2);
  return MulHi(w, t1);
}

// x reduced by its nearest multiple k of pi/256: |x| = k pi/256 +- |r|,
// |r| <= pi/512, and rho = 128 |r| <= pi/4 as a floating number.
struct StepReduced {
  U128 rho;              // leading bit set
  int rho_exp = 0;       // 128 |r| = rho / 2^128 * 2^rho_exp
  int k = 0;             // mod 512: the quarter turn is k >> 7, the step k & 127
  bool r_negative = false;
  int lost = 0;          // leading zeros of the reduced fraction, which cost its precision
  bool exact_zero = false;
};

StepReduced ReduceBySteps(Binary80 x) {
  const u64 m = x.significand;
  const int biased = x.BiasedExponent();
  StepReduced red;
  // Below pi/512 (kPiOver4Significand 2^-7 is the largest 80-bit real below
  // pi/4 2^-7), x is its own r, and 128 |x| is exact.
  if (biased < kBias - 8 || (biased == kBias - 8 && m <= kPiOver4Significand)) {
    red.rho = U128(m, 0);
    red.rho_exp = biased - kBias + 8;
    return red;
  }
  // As Reduce: the fraction of |x| * 2/pi / 4 = |x| * 256/pi / 512, from a
  // window of 4 words of 2/pi, bits p + 1 .. p + 256, p = e - 2 >= -73; its
  // first 9 bits are k's, nearest.
  const int e = biased - kBias - 63;
  const int from = e - 2 + 128;  // >= 55: the table as if two zero words came before it
  const int first = from / 64 - 2, shift = from % 64;
  u64 table[5];
  DK_UNROLL
  for (int i = 0; i < 5; ++i) table[i] = first + i >= 0 ? trig_tables::kTwoOverPi[first + i] : 0;
  u64 window[4];
  DK_UNROLL
  for (int i = 0; i < 4; ++i) window[i] = (table[i] << shift) | ((table[i + 1] >> 1) >> (63 - shift));
  // m * window, of which the top word (whole multiples of 4 turns) goes.
  u64 f[4];
  u64 carry = 0;
  DK_UNROLL
  for (int i = 3; i >= 0; --i) {
    const U128 q = U128::Product(m, window[i]) + U128(0, carry);
    f[i] = q.Lo();
    carry = q.Hi();
  }
  red.k = static_cast<int>((((f[0] >> 54) + 1) >> 1) & 511);
  // phi, the fraction of a step, or 1 - phi when phi >= 1/2.
  u64 g[4] = {(f[0] << 9) | (f[1] >> 55), (f[1] << 9) | (f[2] >> 55), (f[2] << 9) | (f[3] >> 55), f[3] << 9};
  if ((g[0] & kTopBit) != 0) {
    red.r_negative = true;
    u64 borrow = 0;
    DK_UNROLL
    for (int i = 3; i >= 0; --i) {
      const u64 v = g[i];
      g[i] = 0 - v - borrow;
      borrow = (v != 0 || borrow != 0) ? 1 : 0;
    }
  }
  // 128 |r| = phi pi/2: phi's top 128 bits after its `lost` leading zeros
  // times pi/4's, times 2^(1 - lost).
  U128 top;
  if (g[0] != 0) {
    red.lost = std::countl_zero(g[0]);
    const int l = red.lost;
    top = {(g[0] << l) | ((g[1] >> 1) >> (63 - l)), (g[1] << l) | ((g[2] >> 1) >> (63 - l))};
  } else {
    const Wide<4> frac{{g[0], g[1], g[2], g[3]}};
    if (IsZero(frac)) {
      red.exact_zero = true;
      return red;
    }
    red.lost = LeadingZeros(frac);
    const Wide<4> phi = ShiftLeft(frac, red.lost);
    top = {phi.w[0], phi.w[1]};
  }
  U128 rho = MulHi(top, U128(trig_tables::kPiOver4[0], trig_tables::kPiOver4[1]));
  red.rho_exp = 1 - red.lost;
  if ((rho.Hi() & kTopBit) == 0) {  // rho >= 2^126
    rho = ShiftLeft(rho, 1);
    --red.rho_exp;
  }
  red.rho = rho;
  return red;
}

Floating<2> FloatingOf(U128 sig, int exp) { return {Wide<2>{{sig.Hi(), sig.Lo()}}, exp}; }

// sin(x) and cos(x), as asked for by non-null pointers, with whether each
// one's rounding is settled (false for one not asked for).
struct Settlement {
  bool sine = false, cosine = false;
};

Settlement SinCosBySteps(Binary80 x, Binary80* sine_out, Binary80* cosine_out) {
  Settlement settled;
  const StepReduced red = ReduceBySteps(x);
  if (red.exact_zero) return settled;  // only if x lay within 2^-183 steps of a multiple of pi/256
  const int quarter = (red.k >> 7) & 3, j = red.k & 127;

  // w = (128 r)^2; 1 - cos r = 2^-14 pc; 128 sin|r| = rho (1 - 2^-14 ps), floating.
  const U128 w = ShiftRight(SquareHi(red.rho), -2 * red.rho_exp);
  const U128 pc = StepSeriesAt(kCosSteps, w);
  const U128 ps = StepSeriesAt(kSinSteps, w);
  U128 sr = red.rho - ShiftRight(MulHi(red.rho, ps), 14);
  int sr_exp = red.rho_exp;
  if ((sr.Hi() & kTopBit) == 0) {
    sr = ShiftLeft(sr, 1);
    --sr_exp;
  }
  // S = sin(j pi/256) and C = cos(j pi/256) = sin((128 - j) pi/256); for
  // j = 0, where neither is used, C's index wraps to 0 to stay in the table.
  const int cj = (128 - j) & 127;
  const U128 s(trig_tables::kSinOfStep[j][0], trig_tables::kSinOfStep[j][1]);
  const U128 c(trig_tables::kSinOfStep[cj][0], trig_tables::kSinOfStep[cj][1]);

  // sin(x) is +-sin(theta) or +-cos(theta), theta = j pi/256 +- |r|, by the
  // quarter turn; cos(x) = sin(x + pi/2) by the next one.
  auto one = [&](bool cosine, Binary80& result) DK_INLINE_LAMBDA {
    const int turn = quarter + (cosine ? 1 : 0);
    const bool use_cos = (turn & 1) != 0;
    bool negative = (turn & 2) != 0;
    if (!cosine && x.Negative()) negative = !negative;
    Floating<2> value;
    int err_log2 = 0;
    if (j == 0) {
      if (use_cos) {  // cos(theta) = 1 - 2^-14 pc
        const U128 t = ShiftRight(pc, 14);
        value = t == U128() ? FloatingOf(U128(kTopBit, 0), 1) : FloatingOf(U128() - t, 0);
        err_log2 = 2;
      } else {  // sin(theta) = +-2^-7 sr
        value = FloatingOf(sr, sr_exp - 7);
        err_log2 = red.lost > 57 ? red.lost - 52 : 5;
        if (red.r_negative) negative = !negative;
      }
    } else {
      // sin(theta) = S cos r +- C sin|r|, cos(theta) = C cos r -+ S sin|r|:
      // p cos r +- q sin|r| with (p, q) = (S, C) or (C, S). The value lies
      // in (2^-8, 1), in units of 2^-128, within 3.2 of the exact one.
      const U128 p = use_cos ? c : s, q = use_cos ? s : c;
      const U128 a = p - ShiftRight(MulHi(p, pc), 14);
      const U128 b = ShiftRight(MulHi(q, sr), 7 - sr_exp);
      const U128 v = use_cos == red.r_negative ? a + b : a - b;
      const int lz = LeadingZeros(v);
      value = FloatingOf(ShiftLeft(v, lz), -lz);
      err_log2 = 3 + lz;
    }
    return RoundToBinary80(value, err_log2, negative, result);
  };
  if (sine_out != nullptr) settled.sine = one(false, *sine_out);
  if (cosine_out != nullptr) settled.cosine = one(true, *cosine_out);
  return settled;
}

}  // namespace

namespace trig_detail {

template <int N>
bool SinCosAt(Binary80 x, bool cosine, Binary80& result) {
  if constexpr (N == 2) {
    const Settlement settled = SinCosBySteps(x, cosine ? nullptr : &result, cosine ? &result : nullptr);
    return cosine ? settled.cosine : settled.sine;
  } else {
    const Reduced<N> red = Reduce<N>(x);
    const Wide<N> z = red.exact_zero ? Wide<N>{} : SquareToFixed(red.r);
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
  auto divide = [&](Wide<N> num, const Wide<N>& den) {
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
      const Wide<N> fx = ToFixed(ax);
      Wide<N> c;
      c.w[0] = static_cast<u64>(step) << kStepShift;
      Wide<N> num = fx;
      if (SubFrom(num, c) != 0) {
        Negate(num);
        t_negative = true;
      }
      Wide<N> den = FixedOne<N>();
      AddTo(den, MulFixed(fx, c));
      divide(num, den);
    }
  } else {
    const int scale = biased - kBias;  // |x| = m / 2^63 * 2^scale
    if (scale < 7) {
      const u64 q = wide::Divide({u64{1} << 62, 0}, m).quotient;  // 2^126 / m, and 64/|x| = q / 2^(57 + scale)
      step = static_cast<int>(((q >> (56 + scale)) + 1) >> 1);
    }
    if (step == 0) {
      t = Reciprocal(ax);
    } else {
      // Numerator and denominator over 256, so that both fit.
      Floating<N> ax_256 = ax;
      ax_256.exp -= 8;
      const Wide<N> fx = ToFixed(ax_256);
      Wide<N> c;
      c.w[0] = static_cast<u64>(step) << kStepShift;
      Wide<N> num;
      num.w[0] = u64{1} << (62 - 8);
      const Wide<N> cx = MulFixed(c, fx);
      if (SubFrom(num, cx) != 0) {
        Negate(num);
        t_negative = true;
      }
      Wide<N> den = fx;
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
  Wide<N> sum = TableTop<N>(trig_tables::kArcTanOfStep[step]);
  const Wide<N> at_fixed = t_zero ? Wide<N>{} : ToFixed(at);
  if (above_one) {
    Wide<N> rest = HalfPiFixed<N>();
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

}  // namespace trig_detail

namespace {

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
  const Settlement settled = SinCosBySteps(x, &sine, &cosine);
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
