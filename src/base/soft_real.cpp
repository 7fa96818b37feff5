#include "base/soft_real.h"

#include <utility>

namespace dk::soft {

namespace {

using wide::U128;

// a + b, or a - b when subtract is set, for the operands' own signs.
Binary80 Sum(Binary80 a, Binary80 b, bool subtract) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);  // before the sign change: a NaN keeps its sign
  if (subtract) b = Negate(b);
  if (IsInfinity(a)) return IsInfinity(b) && a.Negative() != b.Negative() ? kIndefinite : a;
  if (IsInfinity(b)) return b;
  if (IsZero(a)) return IsZero(b) ? Zero(a.Negative() && b.Negative()) : b;
  if (IsZero(b)) return a;

  Unpacked x = Unpack(a);
  Unpacked y = Unpack(b);
  if (y.exponent > x.exponent || (y.exponent == x.exponent && y.significand > x.significand)) std::swap(x, y);
  const U128 big{x.significand, 0};
  const U128 small = wide::ShiftRightSticky({y.significand, 0}, x.exponent - y.exponent);
  if (x.negative == y.negative) {
    U128 total = wide::Add(big, small);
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
  U128 difference = wide::Sub(big, small);
  if (difference.hi == 0 && difference.lo == 0) return Zero(false);
  const int shift = wide::LeadingZeros(difference);
  difference = wide::ShiftLeft(difference, shift);
  return RoundPack(x.negative, x.exponent - shift, difference);
}

// Bits below the 64 of a quotient or root, from its remainder: exactly half
// when the remainder is half the divisor, otherwise something on the
// correct side of half, and nothing only when there is no remainder.
constexpr std::uint64_t RoundingBits(bool nonzero, bool above_half, bool at_half) {
  if (!nonzero) return 0;
  if (at_half) return kIntegerBit;
  return above_half ? 0xC000000000000000ULL : 1;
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

}  // namespace

Binary80 Add(Binary80 a, Binary80 b) { return Sum(a, b, false); }
Binary80 Subtract(Binary80 a, Binary80 b) { return Sum(a, b, true); }

Binary80 Multiply(Binary80 a, Binary80 b) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  const bool negative = a.Negative() != b.Negative();
  if (IsInfinity(a) || IsInfinity(b)) return IsZero(a) || IsZero(b) ? kIndefinite : Infinity(negative);
  if (IsZero(a) || IsZero(b)) return Zero(negative);
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  U128 product = wide::Multiply(x.significand, y.significand);
  int exponent = x.exponent + y.exponent;
  if ((product.hi & kIntegerBit) != 0) {
    ++exponent;
  } else {
    product = wide::ShiftLeft(product, 1);
  }
  return RoundPack(negative, exponent, product);
}

Binary80 Divide(Binary80 a, Binary80 b) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  const bool negative = a.Negative() != b.Negative();
  if (IsInfinity(a)) return IsInfinity(b) ? kIndefinite : Infinity(negative);
  if (IsInfinity(b)) return Zero(negative);
  if (IsZero(b)) return IsZero(a) ? kIndefinite : Infinity(negative);
  if (IsZero(a)) return Zero(negative);
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  int exponent = x.exponent - y.exponent;
  // The quotient's 64 bits, its top bit set.
  U128 numerator;
  if (x.significand < y.significand) {
    numerator = {x.significand, 0};
    --exponent;
  } else {
    numerator = {x.significand >> 1, x.significand << 63};
  }
  const wide::QuotientRemainder qr = wide::Divide(numerator, y.significand);
  const std::uint64_t rest = y.significand - qr.remainder;
  return RoundPack(negative, exponent,
                   {qr.quotient, RoundingBits(qr.remainder != 0, qr.remainder > rest, qr.remainder == rest)});
}

Binary80 SquareRoot(Binary80 a) {
  if (IsNaN(a)) return Quiet(a);
  if (IsZero(a)) return a;
  if (a.Negative()) return kIndefinite;
  if (IsInfinity(a)) return a;
  const Unpacked x = Unpack(a);
  // x = n x 2^(2k) with n of 127 or 128 bits; its root has 64 bits.
  const bool odd = (x.exponent & 1) != 0;
  U128 n = odd ? U128{x.significand, 0} : U128{x.significand >> 1, x.significand << 63};
  // The root of the top half digit by digit, then one Newton step from it
  // (which lands on or just above the root), then the last correction.
  const std::uint64_t top = SquareRoot64(n.hi);  // n.hi >= 2^62, so top >= 2^31
  const wide::U128 half_rest = wide::ShiftRight({n.hi - top * top, n.lo}, 1);  // below 2^97
  const std::uint64_t step = wide::Divide(half_rest, top << 32).quotient;
  const wide::U128 guess = wide::Add({0, top << 32}, {0, step});
  std::uint64_t r = guess.hi != 0 ? ~0ULL : guess.lo;
  U128 square = wide::Multiply(r, r);
  while (wide::Less(n, square)) {
    --r;
    square = wide::Multiply(r, r);
  }
  while (r != ~0ULL) {
    const U128 next = wide::Add(wide::Add(square, {0, r}), {0, r + 1});  // (r + 1)^2
    if (wide::Less(n, next)) break;
    ++r;
    square = next;
  }
  const U128 root{0, r};
  n = wide::Sub(n, square);
  // n is now the remainder, at most 2 x root; the exact root is never a
  // half, and it lies above root + 1/2 exactly when the remainder exceeds root.
  const bool above_half = n.hi != 0 || n.lo > root.lo;
  return RoundPack(false, x.exponent >> 1, {root.lo, RoundingBits(n.hi != 0 || n.lo != 0, above_half, false)});
}

bool Equal(Binary80 a, Binary80 b) {
  if (IsNaN(a) || IsNaN(b)) return false;
  if (IsZero(a) && IsZero(b)) return true;
  return a == b;
}

bool Less(Binary80 a, Binary80 b) {
  if (IsNaN(a) || IsNaN(b)) return false;
  if (IsZero(a) && IsZero(b)) return false;
  if (a.Negative() != b.Negative()) return a.Negative();
  const bool smaller_magnitude =
      a.BiasedExponent() != b.BiasedExponent() ? a.BiasedExponent() < b.BiasedExponent() : a.significand < b.significand;
  const bool same_magnitude = a.BiasedExponent() == b.BiasedExponent() && a.significand == b.significand;
  if (same_magnitude) return false;
  return a.Negative() ? !smaller_magnitude : smaller_magnitude;
}

bool LessOrEqual(Binary80 a, Binary80 b) { return Less(a, b) || Equal(a, b); }

Binary80 Scale(Binary80 a, int k) {
  if (IsNaN(a)) return Quiet(a);
  if (IsInfinity(a) || IsZero(a)) return a;
  // Beyond 2^17 either way every finite value has left the range already.
  constexpr int kLimit = 1 << 17;
  if (k > kLimit) k = kLimit;
  if (k < -kLimit) k = -kLimit;
  const Unpacked x = Unpack(a);
  return RoundPack(x.negative, x.exponent + k, {x.significand, 0});
}

namespace {

constexpr std::int32_t kIntegerIndefinite = static_cast<std::int32_t>(0x80000000u);

// The magnitude of a whole number below 2^31 with its sign, or the
// indefinite value.
std::int32_t SignedOrIndefinite(bool negative, std::uint64_t magnitude) {
  if (magnitude > 0x7FFFFFFFu) return kIntegerIndefinite;
  const auto m = static_cast<std::int32_t>(magnitude);
  return negative ? -m : m;
}

}  // namespace

std::int32_t RoundToInt32(Binary80 a) {
  if (IsNaN(a) || IsInfinity(a)) return kIntegerIndefinite;
  if (IsZero(a)) return 0;
  const Unpacked x = Unpack(a);
  if (x.exponent >= 31) return kIntegerIndefinite;  // |a| >= 2^31
  if (x.exponent < -1) return 0;                    // |a| < 1/2
  if (x.exponent == -1) return x.significand == kIntegerBit ? 0 : SignedOrIndefinite(x.negative, 1);
  std::uint64_t whole = x.significand >> (63 - x.exponent);
  const std::uint64_t fraction = x.significand << (x.exponent + 1);
  if (fraction > kIntegerBit || (fraction == kIntegerBit && (whole & 1) != 0)) ++whole;
  return SignedOrIndefinite(x.negative, whole);
}

std::int32_t TruncToInt32(Binary80 a) {
  if (IsNaN(a) || IsInfinity(a)) return kIntegerIndefinite;
  if (IsZero(a)) return 0;
  const Unpacked x = Unpack(a);
  if (x.exponent >= 31) return kIntegerIndefinite;
  if (x.exponent < 0) return 0;
  return SignedOrIndefinite(x.negative, x.significand >> (63 - x.exponent));
}

Binary80 TruncToWhole(Binary80 a) {
  if (IsNaN(a)) return Quiet(a);
  if (IsInfinity(a) || IsZero(a)) return a;
  const int exponent = a.BiasedExponent() - kBinary80Bias;
  if (exponent >= 63) return a;
  if (exponent < 0) return Zero(a.Negative());
  const std::uint64_t keep = ~0ULL << (63 - exponent);
  return {a.significand & keep, a.sign_exponent};
}

}  // namespace dk::soft
