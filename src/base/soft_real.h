// The portable Real: the 80-bit extended format computed in 64-bit integer
// arithmetic, with the results the x87 gives in its default mode, bit for
// bit, on any machine (what the x87 does that the game can meet:
// base/soft_real_core.h). Its operations, and the SoftReal value type.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/binary80.h"
#include "base/soft_real_core.h"
#include "base/wide.h"

namespace dk::soft {

// The operations.

namespace detail {

// An operation on two reals, called with their words as scalars. A call in
// WebAssembly passes and returns a struct through memory, the stack in the
// linear memory: copied there by the caller, copied again by the callee and
// the result read back. There the operations are out of line on the words
// instead, the result's significand returned and its sign and exponent
// written through `top`; on the desktop's machines a Binary80 travels in two
// registers, and the operation is called as it stands.
template <Binary80 (*Op)(Binary80, Binary80)>
[[gnu::noinline]] constexpr std::uint64_t OnWords(std::uint64_t a_significand, std::uint32_t a_top,
                                                  std::uint64_t b_significand, std::uint32_t b_top,
                                                  std::uint16_t& top) {
  const Binary80 r = Op({a_significand, static_cast<std::uint16_t>(a_top)},
                        {b_significand, static_cast<std::uint16_t>(b_top)});
  top = r.sign_exponent;
  return r.significand;
}

template <Binary80 (*Op)(Binary80, Binary80)>
DROSKELM_SOFT_INLINE constexpr Binary80 Call(Binary80 a, Binary80 b) {
#if defined(__wasm__)
  Binary80 r;
  r.significand = OnWords<Op>(a.significand, a.sign_exponent, b.significand, b.sign_exponent, r.sign_exponent);
  return r;
#else
  return Op(a, b);
#endif
}

// The same for an operation on one real.
template <Binary80 (*Op)(Binary80)>
[[gnu::noinline]] constexpr std::uint64_t OnWords(std::uint64_t a_significand, std::uint32_t a_top, std::uint16_t& top) {
  const Binary80 r = Op({a_significand, static_cast<std::uint16_t>(a_top)});
  top = r.sign_exponent;
  return r.significand;
}

template <Binary80 (*Op)(Binary80)>
DROSKELM_SOFT_INLINE constexpr Binary80 Call(Binary80 a) {
#if defined(__wasm__)
  Binary80 r;
  r.significand = OnWords<Op>(a.significand, a.sign_exponent, r.sign_exponent);
  return r;
#else
  return Op(a);
#endif
}

// The short sum: a + b for two normal operands whose exponents differ by at
// most 63, and whose sum is neither denormal nor a cancellation of 64 places
// or more (it answers false there, and the general sum below takes over).
// With |big| >= |small| (exponent, then significand), big's significand is
// the high word and small's, d places lower, two words: the d <= 63 places
// keep it whole, so the sum or difference is exact in two words (a sum's
// carry out of the top moves one place right, the bit shifted out OR-ed
// into the lowest as a sticky bit, which only ever separates "above half"
// from "exactly half"). The top word after normalisation is the significand
// and the word below it says how to round: above, at or below half. The
// rounding is the general one's.
DROSKELM_SOFT_INLINE constexpr bool ShortSum(Binary80 a, Binary80 b, Binary80& result) {
  const int ea = a.BiasedExponent(), eb = b.BiasedExponent();
  const bool swap = eb > ea || (eb == ea && b.significand > a.significand);
  const std::uint64_t big = swap ? b.significand : a.significand;
  const std::uint64_t small = swap ? a.significand : b.significand;
  const int exponent = swap ? eb : ea;
  const int d = swap ? eb - ea : ea - eb;
  if (d > 63) return false;
  const bool negative = swap ? b.Negative() : a.Negative();  // not a pick of the struct, which would go through memory
  // big x 2^64 and small x 2^(64 - d) in two words each: small's high word
  // small >> d, its low word the d bits shifted out, (small << 1) << (63 - d)
  // (nothing for d = 0).
  const std::uint64_t small_hi = small >> d;
  const std::uint64_t small_lo = (small << 1) << (63 - d);
  if (a.Negative() == b.Negative()) {
    const std::uint64_t hi = big + small_hi;
    if (hi >= big) {
      result = RoundNormal(negative, exponent, {hi, small_lo});
    } else {  // a carry out of the top word: one place right, the bit shifted out kept as sticky
      result = RoundNormal(negative, exponent + 1,
                           {(hi >> 1) | kIntegerBit, (hi << 63) | (small_lo >> 1) | (small_lo & 1)});
    }
    return true;
  }
  // |big| >= |small|: the difference is at least 0, in two words exactly.
  const std::uint64_t lo = 0 - small_lo;
  const std::uint64_t hi = big - small_hi - (small_lo != 0 ? 1u : 0u);
  if (hi == 0) return false;  // a cancellation of 64 places or more (or to nothing): the general sum's
  const int shift = wide::LeadingZeros64(hi);
  const int biased = exponent - shift;
  if (biased < 1) return false;
  result = RoundNormal(negative, biased, {(hi << shift) | ((lo >> 1) >> (63 - shift)), lo << shift});
  return true;
}

// a + b, or a - b when subtract is set, for the operands' own signs; the
// short sum first unless `general` asks for the general one alone (the
// tests compare the two).
DROSKELM_SOFT_COLD constexpr Binary80 GeneralSum(Binary80 a, Binary80 b, bool subtract) {
  Unpacked x, y;
  if (IsNormal(a) && IsNormal(b)) {  // the usual case, without the tests below
    if (subtract) b = Negate(b);
    x = UnpackNormal(a);
    y = UnpackNormal(b);
  } else {
    if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);  // before the sign change: a NaN keeps its sign
    if (subtract) b = Negate(b);
    if (IsInfinity(a)) return IsInfinity(b) && a.Negative() != b.Negative() ? kIndefinite : a;
    if (IsInfinity(b)) return b;
    if (IsZero(a)) return IsZero(b) ? Zero(a.Negative() && b.Negative()) : b;
    if (IsZero(b)) return a;
    x = Unpack(a);
    y = Unpack(b);
  }
  if (y.exponent > x.exponent || (y.exponent == x.exponent && y.significand > x.significand)) {
    const Unpacked t = x;
    x = y;
    y = t;
  }
  const wide::U128 big{x.significand, 0};
  const wide::U128 small = wide::ShiftRightSticky({y.significand, 0}, x.exponent - y.exponent);
  if (x.negative == y.negative) {
    wide::U128 total = wide::Add(big, small);
    int exponent = x.exponent;
    if (wide::Less(total, big)) {  // carried out of the 128 bits
      total = wide::ShiftRightSticky(total, 1);
      total.hi |= kIntegerBit;
      ++exponent;
    }
    return RoundPack(x.negative, exponent, total);
  }
  // |x| >= |y|. A sticky bit only arises for an exponent gap of 2 or more,
  // and then the difference moves left by at most one place: the sticky bit
  // stays far below the rounding position.
  wide::U128 difference = wide::Sub(big, small);
  if (difference.hi == 0 && difference.lo == 0) return Zero(false);
  const int shift = wide::LeadingZeros(difference);
  difference = wide::ShiftLeft(difference, shift);
  return RoundPack(x.negative, x.exponent - shift, difference);
}

constexpr Binary80 GeneralPlus(Binary80 a, Binary80 b) { return GeneralSum(a, b, false); }
constexpr Binary80 GeneralMinus(Binary80 a, Binary80 b) { return GeneralSum(a, b, true); }

// The short sum inline where it serves, the general one a call away (on
// the words, so that the short one keeps its operands out of memory).
DROSKELM_SOFT_INLINE constexpr Binary80 Sum(Binary80 a, Binary80 b, bool subtract, bool general = false) {
  if (!general && IsNormal(a) && IsNormal(b)) {
    Binary80 result;
    if (ShortSum(a, subtract ? Negate(b) : b, result)) return result;
  }
  return subtract ? Call<GeneralMinus>(a, b) : Call<GeneralPlus>(a, b);
}

// Bits below the 64 of a quotient or root, from its remainder: exactly half
// when the remainder is half the divisor, otherwise something on the
// correct side of half, and nothing only when there is no remainder.
constexpr std::uint64_t RoundingBits(bool nonzero, bool above_half, bool at_half) {
  if (!nonzero) return 0;
  if (at_half) return kIntegerBit;
  return above_half ? 0xC000000000000000ULL : 1;
}

// The next value of the same sign with a larger, or a smaller, magnitude;
// for a finite, non-zero b.
constexpr Binary80 StepAwayFromZero(Binary80 b) {
  int biased = b.BiasedExponent();
  std::uint64_t s = b.significand + 1;
  if (s == 0) {  // past the top of the binade
    s = kIntegerBit;
    ++biased;
  } else if (biased == 0 && (s & kIntegerBit) != 0) {
    biased = 1;  // the largest denormal's successor is the smallest normal
  }
  return {s, static_cast<std::uint16_t>((b.sign_exponent & kBinary80SignBit) | biased)};
}
constexpr Binary80 StepTowardZero(Binary80 b) {
  int biased = b.BiasedExponent();
  std::uint64_t s = b.significand - 1;
  if (biased > 0 && (s & kIntegerBit) == 0) {  // below the bottom of the binade
    if (biased > 1) s = ~0ULL;
    --biased;
  }
  return {s, static_cast<std::uint16_t>((b.sign_exponent & kBinary80SignBit) | biased)};
}

// The whole square root of a 64-bit number, digit by digit.
constexpr std::uint64_t SquareRoot64(std::uint64_t n) {
  std::uint64_t root = 0;
  std::uint64_t bit = std::uint64_t{1} << 62;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

}  // namespace detail

namespace detail {
DROSKELM_SOFT_INLINE constexpr Binary80 Plus(Binary80 a, Binary80 b) { return Sum(a, b, false); }
DROSKELM_SOFT_INLINE constexpr Binary80 Minus(Binary80 a, Binary80 b) { return Sum(a, b, true); }
}  // namespace detail

constexpr Binary80 Add(Binary80 a, Binary80 b) { return detail::Call<detail::Plus>(a, b); }
constexpr Binary80 Subtract(Binary80 a, Binary80 b) { return detail::Call<detail::Minus>(a, b); }

namespace detail {

DROSKELM_SOFT_COLD constexpr Binary80 GeneralProduct(Binary80 a, Binary80 b) {
  const bool negative = a.Negative() != b.Negative();
  if (!(IsNormal(a) && IsNormal(b))) {
    if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
    if (IsInfinity(a) || IsInfinity(b)) return IsZero(a) || IsZero(b) ? kIndefinite : Infinity(negative);
    if (IsZero(a) || IsZero(b)) return Zero(negative);
  }
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  wide::U128 product = wide::Multiply(x.significand, y.significand);
  int exponent = x.exponent + y.exponent;
  if ((product.hi & kIntegerBit) != 0) {
    ++exponent;
  } else {
    product = wide::ShiftLeft(product, 1);
  }
  return RoundPack(negative, exponent, product);
}

// a x b, the short product first unless `general` asks for the general one
// alone. The short product: two significands with their top bits set make
// 127 or 128 bits, exact, and a result that is normal before rounding needs
// no slide into the denormals.
DROSKELM_SOFT_INLINE constexpr Binary80 Product(Binary80 a, Binary80 b, bool general) {
  if (!general && IsNormal(a) && IsNormal(b)) {
    const bool negative = a.Negative() != b.Negative();
    const wide::U128 product = wide::Multiply(a.significand, b.significand);
    const int biased = a.BiasedExponent() + b.BiasedExponent() - kBinary80Bias;
    if ((product.hi & kIntegerBit) != 0) {
      if (biased + 1 >= 1) return RoundNormal(negative, biased + 1, product);
    } else if (biased >= 1) {
      return RoundNormal(negative, biased, {(product.hi << 1) | (product.lo >> 63), product.lo << 1});
    }
  }
  return Call<GeneralProduct>(a, b);
}

DROSKELM_SOFT_INLINE constexpr Binary80 Times(Binary80 a, Binary80 b) { return Product(a, b, false); }

// x / y for finite, non-zero operands, unpacked.
DROSKELM_SOFT_INLINE constexpr Binary80 UnpackedQuotient(bool negative, Unpacked x, Unpacked y) {
  int exponent = x.exponent - y.exponent;
  // The quotient's 64 bits, its top bit set.
  wide::U128 numerator;
  if (x.significand < y.significand) {
    numerator = {x.significand, 0};
    --exponent;
  } else {
    numerator = {x.significand >> 1, x.significand << 63};
  }
  const wide::QuotientRemainder qr = wide::DivideByNormal(numerator, y.significand);
  const std::uint64_t rest = y.significand - qr.remainder;
  const wide::U128 bits{qr.quotient, RoundingBits(qr.remainder != 0, qr.remainder > rest, qr.remainder == rest)};
  if (exponent + kBinary80Bias >= 1) return RoundNormal(negative, exponent + kBinary80Bias, bits);
  return RoundPack(negative, exponent, bits);
}

DROSKELM_SOFT_COLD constexpr Binary80 GeneralQuotient(Binary80 a, Binary80 b) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  const bool negative = a.Negative() != b.Negative();
  if (IsInfinity(a)) return IsInfinity(b) ? kIndefinite : Infinity(negative);
  if (IsInfinity(b)) return Zero(negative);
  if (IsZero(b)) return IsZero(a) ? kIndefinite : Infinity(negative);
  if (IsZero(a)) return Zero(negative);
  return UnpackedQuotient(negative, Unpack(a), Unpack(b));
}

// a / b: two normal operands straight to the division, the others through
// the cases of zeros, infinities, NaNs and denormals.
DROSKELM_SOFT_INLINE constexpr Binary80 Quotient(Binary80 a, Binary80 b) {
  if (IsNormal(a) && IsNormal(b)) return UnpackedQuotient(a.Negative() != b.Negative(), UnpackNormal(a), UnpackNormal(b));
  return Call<GeneralQuotient>(a, b);
}

}  // namespace detail

constexpr Binary80 Multiply(Binary80 a, Binary80 b) { return detail::Call<detail::Times>(a, b); }
constexpr Binary80 Divide(Binary80 a, Binary80 b) { return detail::Call<detail::Quotient>(a, b); }

namespace detail {

// The whole square root of n, 2^126 <= n < 2^128, digit by digit: the root
// of the top half (at least 2^31), then one Newton step from it, which lands
// on or just above the root.
constexpr std::uint64_t RootGuessByDigits(wide::U128 n) {
  const std::uint64_t top = SquareRoot64(n.hi);
  const wide::U128 half_rest = wide::ShiftRight({n.hi - top * top, n.lo}, 1);  // below 2^97
  const std::uint64_t step = wide::Divide(half_rest, top << 32).quotient;
  const wide::U128 guess = wide::Add({0, top << 32}, {0, step});
  return guess.hi != 0 ? ~0ULL : guess.lo;
}

// The same guess from double precision, without a division of 128 bits.
// n.hi >= 2^62 as a double is within 2^-52 of itself, relative; its
// correctly rounded root times 2^32, s, is within 2^-52 of sqrt(n) (n.lo
// adds below 2^-62): within 2^12 of the root. One step of Newton's method
// in double, s + (n - s^2) / (2 s), the remainder exact in integers (below
// 2^78) and then rounded, leaves an error below 2^-30 plus the step's own
// (2^24 / 2^65): the guess is the root or its neighbour. That holds where
// double is IEEE binary64 with its correctly rounded operations (every
// machine the game builds for: SSE2, aarch64, wasm); the exactness of the
// result never depends on it, since the correction after any guess
// establishes r^2 <= n < (r + 1)^2 in integers, and a worse guess would
// only cost more of its steps.
inline std::uint64_t RootGuessFromDouble(wide::U128 n) {
  // The conversions go through signed 64-bit integers, which every machine
  // converts in one instruction: n.hi halved (a bit less of a seed's
  // precision, 2^-62), the seed in [2^63, 2^64] less 2^63 (exact: a double
  // there is a multiple of 2^11), and the remainder without its 15 lowest
  // bits (below 2^-48 of a step, or nothing of one below 2^-49).
  constexpr double kTwo31 = 2147483648.0, kTwo63 = 9223372036854775808.0, kTwo64 = 18446744073709551616.0;
  const double s = std::sqrt(static_cast<double>(static_cast<std::int64_t>(n.hi >> 1)) * 2.0) * (2.0 * kTwo31);
  std::uint64_t seed = kIntegerBit;
  if (s >= kTwo64) {
    seed = ~0ULL;
  } else if (s >= kTwo63) {
    seed = static_cast<std::uint64_t>(static_cast<std::int64_t>(s - kTwo63)) + kIntegerBit;
  }
  const wide::U128 square = wide::Multiply(seed, seed);
  const bool below = wide::Less(square, n);
  const wide::U128 rest = below ? wide::Sub(n, square) : wide::Sub(square, n);
  const double rest_d = rest.hi < (std::uint64_t{1} << 14)
                            ? static_cast<double>(static_cast<std::int64_t>((rest.hi << 49) | (rest.lo >> 15))) * 32768.0
                            : static_cast<double>(rest.hi) * kTwo64;
  const double step = rest_d / (2.0 * static_cast<double>(static_cast<std::int64_t>(seed >> 1)) * 2.0);
  const std::uint64_t whole = step < 0x1p62 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(step + 0.5)) : 0;  // and a NaN no step
  if (below) return seed > ~0ULL - whole ? ~0ULL : seed + whole;
  return whole >= seed ? 0 : seed - whole;
}

// The root r of n, r^2 <= n < (r + 1)^2 (r below 2^64), from any guess, and
// its remainder n - r^2.
constexpr std::uint64_t CorrectRoot(wide::U128 n, std::uint64_t r, wide::U128& remainder) {
  wide::U128 square = wide::Multiply(r, r);
  while (wide::Less(n, square)) {
    --r;
    square = wide::Multiply(r, r);
  }
  while (r != ~0ULL) {
    const wide::U128 next = wide::Add(wide::Add(square, {0, r}), {0, r + 1});  // (r + 1)^2
    if (wide::Less(n, next)) break;
    ++r;
    square = next;
  }
  remainder = wide::Sub(n, square);
  return r;
}

// The square root, its guess taken by digits (when compiling, and in the
// tests as the reference) or from double precision: the same bits.
DROSKELM_SOFT_INLINE constexpr Binary80 SquareRootGuessed(Binary80 a, bool by_digits) {
  if (IsNaN(a)) return Quiet(a);
  if (IsZero(a)) return a;
  if (a.Negative()) return kIndefinite;
  if (IsInfinity(a)) return a;
  const Unpacked x = IsNormal(a) ? UnpackNormal(a) : Unpack(a);
  // x = n x 2^(2k) with n of 127 or 128 bits; its root has 64 bits.
  const bool odd = (x.exponent & 1) != 0;
  const wide::U128 n = odd ? wide::U128{x.significand, 0} : wide::U128{x.significand >> 1, x.significand << 63};
  wide::U128 remainder;
  const std::uint64_t root = CorrectRoot(n, by_digits ? RootGuessByDigits(n) : RootGuessFromDouble(n), remainder);
  // The remainder is at most 2 x root; the exact root is never a half, and
  // it lies above root + 1/2 exactly when the remainder exceeds root.
  const bool inexact = remainder.hi != 0 || remainder.lo != 0;
  const bool above_half = remainder.hi != 0 || remainder.lo > root;
  // A root is always normal: half an exponent of at least -16446 is far above -16382.
  return RoundNormal(false, (x.exponent >> 1) + kBinary80Bias, {root, RoundingBits(inexact, above_half, false)});
}

}  // namespace detail

namespace detail {
constexpr Binary80 RootFromDouble(Binary80 a) { return SquareRootGuessed(a, false); }
}  // namespace detail

constexpr Binary80 SquareRoot(Binary80 a) {
  if (std::is_constant_evaluated()) return detail::SquareRootGuessed(a, true);
  return detail::Call<detail::RootFromDouble>(a);
}

constexpr bool Equal(Binary80 a, Binary80 b) {
  if (IsNaN(a) || IsNaN(b)) return false;
  if (IsZero(a) && IsZero(b)) return true;
  return a == b;
}

constexpr bool Less(Binary80 a, Binary80 b) {
  if (IsNaN(a) || IsNaN(b)) return false;
  if (IsZero(a) && IsZero(b)) return false;
  if (a.Negative() != b.Negative()) return a.Negative();
  const bool smaller_magnitude =
      a.BiasedExponent() != b.BiasedExponent() ? a.BiasedExponent() < b.BiasedExponent() : a.significand < b.significand;
  const bool same_magnitude = a.BiasedExponent() == b.BiasedExponent() && a.significand == b.significand;
  if (same_magnitude) return false;
  return a.Negative() ? !smaller_magnitude : smaller_magnitude;
}

constexpr bool LessOrEqual(Binary80 a, Binary80 b) { return Less(a, b) || Equal(a, b); }

constexpr Binary80 Scale(Binary80 a, int k) {
  if (IsNaN(a)) return Quiet(a);
  if (IsInfinity(a) || IsZero(a)) return a;
  // Beyond 2^17 either way every finite value has left the range already.
  constexpr int kLimit = 1 << 17;
  if (k > kLimit) k = kLimit;
  if (k < -kLimit) k = -kLimit;
  const Unpacked x = Unpack(a);
  return RoundPack(x.negative, x.exponent + k, {x.significand, 0});
}

namespace detail {

constexpr std::int32_t kIntegerIndefinite = static_cast<std::int32_t>(0x80000000u);

// The magnitude of a whole number below 2^31 with its sign, or the
// indefinite value.
constexpr std::int32_t SignedOrIndefinite(bool negative, std::uint64_t magnitude) {
  if (magnitude > 0x7FFFFFFFu) return detail::kIntegerIndefinite;
  const auto m = static_cast<std::int32_t>(magnitude);
  return negative ? -m : m;
}

}  // namespace detail

constexpr std::int32_t RoundToInt32(Binary80 a) {
  if (!IsNormal(a)) {
    if (IsNaN(a) || IsInfinity(a)) return detail::kIntegerIndefinite;
    if (IsZero(a)) return 0;
  }
  const Unpacked x = IsNormal(a) ? UnpackNormal(a) : Unpack(a);
  if (x.exponent >= 31) return detail::kIntegerIndefinite;  // |a| >= 2^31
  if (x.exponent < -1) return 0;                    // |a| < 1/2
  if (x.exponent == -1) return x.significand == kIntegerBit ? 0 : detail::SignedOrIndefinite(x.negative, 1);
  std::uint64_t whole = x.significand >> (63 - x.exponent);
  const std::uint64_t fraction = x.significand << (x.exponent + 1);
  if (fraction > kIntegerBit || (fraction == kIntegerBit && (whole & 1) != 0)) ++whole;
  return detail::SignedOrIndefinite(x.negative, whole);
}

constexpr std::int32_t TruncToInt32(Binary80 a) {
  if (!IsNormal(a)) {
    if (IsNaN(a) || IsInfinity(a)) return detail::kIntegerIndefinite;
    if (IsZero(a)) return 0;
  }
  const Unpacked x = IsNormal(a) ? UnpackNormal(a) : Unpack(a);
  if (x.exponent >= 31) return detail::kIntegerIndefinite;
  if (x.exponent < 0) return 0;
  return detail::SignedOrIndefinite(x.negative, x.significand >> (63 - x.exponent));
}

constexpr Binary80 TruncToWhole(Binary80 a) {
  if (IsNaN(a)) return Quiet(a);
  if (IsInfinity(a) || IsZero(a)) return a;
  const int exponent = a.BiasedExponent() - kBinary80Bias;
  if (exponent >= 63) return a;
  if (exponent < 0) return Zero(a.Negative());
  const std::uint64_t keep = ~0ULL << (63 - exponent);
  return {a.significand & keep, a.sign_exponent};
}

}  // namespace dk::soft

namespace dk {

// The portable Real as a value type with the operators of a number. Its
// size and alignment are those of the x87 `long double` (16 bytes), so that
// the game's records have the same layout in either build.
class alignas(16) SoftReal {
 public:
  constexpr SoftReal() = default;
  constexpr explicit SoftReal(std::int32_t v) : b_(soft::FromInt64(v)) {}
  constexpr explicit SoftReal(std::int64_t v) : b_(soft::FromInt64(v)) {}
  constexpr explicit SoftReal(std::uint64_t v) : b_(soft::FromUint64(v)) {}

  static constexpr SoftReal FromBinary80(Binary80 b) { return SoftReal(b, 0); }
  constexpr Binary80 ToBinary80() const { return b_; }

  friend constexpr SoftReal operator+(SoftReal a, SoftReal b) { return FromBinary80(soft::Add(a.b_, b.b_)); }
  friend constexpr SoftReal operator-(SoftReal a, SoftReal b) { return FromBinary80(soft::Subtract(a.b_, b.b_)); }
  friend constexpr SoftReal operator*(SoftReal a, SoftReal b) { return FromBinary80(soft::Multiply(a.b_, b.b_)); }
  friend constexpr SoftReal operator/(SoftReal a, SoftReal b) { return FromBinary80(soft::Divide(a.b_, b.b_)); }
  friend constexpr SoftReal operator-(SoftReal a) { return FromBinary80(soft::Negate(a.b_)); }
  constexpr SoftReal& operator+=(SoftReal b) { return *this = *this + b; }
  constexpr SoftReal& operator-=(SoftReal b) { return *this = *this - b; }
  constexpr SoftReal& operator*=(SoftReal b) { return *this = *this * b; }
  constexpr SoftReal& operator/=(SoftReal b) { return *this = *this / b; }

  friend constexpr bool operator==(SoftReal a, SoftReal b) { return soft::Equal(a.b_, b.b_); }
  friend constexpr bool operator!=(SoftReal a, SoftReal b) { return !soft::Equal(a.b_, b.b_); }
  friend constexpr bool operator<(SoftReal a, SoftReal b) { return soft::Less(a.b_, b.b_); }
  friend constexpr bool operator<=(SoftReal a, SoftReal b) { return soft::LessOrEqual(a.b_, b.b_); }
  friend constexpr bool operator>(SoftReal a, SoftReal b) { return soft::Less(b.b_, a.b_); }
  friend constexpr bool operator>=(SoftReal a, SoftReal b) { return soft::LessOrEqual(b.b_, a.b_); }

  friend constexpr SoftReal Sqrt(SoftReal a) { return FromBinary80(soft::SquareRoot(a.b_)); }
  friend constexpr SoftReal Abs(SoftReal a) { return FromBinary80(soft::Absolute(a.b_)); }
  friend constexpr SoftReal Scale(SoftReal a, int k) { return FromBinary80(soft::Scale(a.b_, k)); }
  friend constexpr bool IsNaN(SoftReal a) { return soft::IsNaN(a.b_); }
  friend constexpr bool IsFinite(SoftReal a) { return a.b_.BiasedExponent() != soft::kMaxBiased; }

  friend constexpr std::int32_t Round(SoftReal a) { return soft::RoundToInt32(a.b_); }
  friend constexpr std::int32_t Trunc(SoftReal a) { return soft::TruncToInt32(a.b_); }
  friend constexpr SoftReal Frac(SoftReal a) { return FromBinary80(soft::Subtract(a.b_, soft::TruncToWhole(a.b_))); }

 private:
  constexpr SoftReal(Binary80 b, int) : b_(b) {}
  Binary80 b_{};
};

}  // namespace dk
