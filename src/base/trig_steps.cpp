// sin and cos at 128 bits (SinCosBySteps), the evaluation nearly every
// argument ends with (trig.cpp has the method of rounding; here the bound).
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
#include <bit>
#include <cstdint>

#include "base/trig_tables.h"
#include "base/trig_words.h"

namespace dk::trig_detail {
namespace {

// floor(2^e / n!), e < 192, known to lie below 2^128: integer division by
// 2, 3, ..., n in turn cuts only once in effect (floor(floor(a / b) / c) =
// floor(a / (b c))).
constexpr U128 PowerOverFactorial(int e, u64 n) {
  Words<3> v;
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
  s.c4 = PowerOverFactorial(121 - 42, f + 6).lo;
  s.c5 = PowerOverFactorial(121 - 56, f + 8).lo;
  s.c6 = PowerOverFactorial(121 - 70, f + 10).lo;
  return s;
}

inline constexpr StepSeries kCosSteps = MakeStepSeries(2);
inline constexpr StepSeries kSinSteps = MakeStepSeries(3);
static_assert(PowerOverFactorial(121 - 42, 8).hi == 0 && PowerOverFactorial(121 - 42, 9).hi == 0);
static_assert(kCosSteps.c1 == U128{u64{1} << 63, 0});

// p(w) in units of 2^-128, w in units of 2^-128 (w1 its top word). Every
// partial value is positive: each coefficient is more than 2^17 times w
// times the next.
DK_INLINE constexpr U128 StepSeriesAt(const StepSeries& s, U128 w) {
  u64 t = s.c5 - MulHi64(w.hi, s.c6);  // units of 2^-121
  t = s.c4 - MulHi64(w.hi, t);
  const U128 t3 = s.c3 - ShiftRight(Multiply(w.hi, t), 57);  // 2^-185 -> 2^-128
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
    red.rho = U128{m, 0};
    red.rho_exp = biased - kBias + 8;
    return red;
  }
  // As Reduce (trig_series.cpp): the fraction of |x| * 2/pi / 4 = |x| * 256/pi / 512, from a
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
    const U128 q = Multiply(m, window[i]) + U128{0, carry};
    f[i] = q.lo;
    carry = q.hi;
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
    const Words<4> frac{{g[0], g[1], g[2], g[3]}};
    if (IsZero(frac)) {
      red.exact_zero = true;
      return red;
    }
    red.lost = LeadingZeros(frac);
    const Words<4> phi = ShiftLeft(frac, red.lost);
    top = {phi.w[0], phi.w[1]};
  }
  U128 rho = MulHi(top, U128{trig_tables::kPiOver4[0], trig_tables::kPiOver4[1]});
  red.rho_exp = 1 - red.lost;
  if ((rho.hi & kTopBit) == 0) {  // rho >= 2^126
    rho = ShiftLeft(rho, 1);
    --red.rho_exp;
  }
  red.rho = rho;
  return red;
}

Floating<2> FloatingOf(U128 sig, int exp) { return {Words<2>{{sig.hi, sig.lo}}, exp}; }

}  // namespace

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
  if ((sr.hi & kTopBit) == 0) {
    sr = ShiftLeft(sr, 1);
    --sr_exp;
  }
  // S = sin(j pi/256) and C = cos(j pi/256) = sin((128 - j) pi/256); for
  // j = 0, where neither is used, C's index wraps to 0 to stay in the table.
  const int cj = (128 - j) & 127;
  const U128 s{trig_tables::kSinOfStep[j][0], trig_tables::kSinOfStep[j][1]};
  const U128 c{trig_tables::kSinOfStep[cj][0], trig_tables::kSinOfStep[cj][1]};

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
        value = t == U128{} ? FloatingOf(U128{kTopBit, 0}, 1) : FloatingOf(U128{} - t, 0);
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

}  // namespace dk::trig_detail
