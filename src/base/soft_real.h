// The portable Real: the 80-bit extended format computed in 64-bit integer
// arithmetic, with the results the x87 gives in its default mode (64-bit
// precision, round to nearest, halves to even, every exception masked), bit
// for bit, on any machine.
//
// What the x87 does that the game can meet, and this does too:
// - an invalid operation (0/0, inf - inf, 0 x inf, the square root of a
//   negative number) gives the "real indefinite", the negative quiet NaN
//   with significand 0xC000000000000000;
// - a NaN operand is passed on, made quiet; of two NaNs, the one with the
//   larger significand, and of two with the same significand the positive;
// - a result too small for the normal range is denormalised and rounded
//   once; one too large is an infinity; x / 0 is an infinity;
// - an exact zero sum is +0 (-0 only for -0 + -0); the square root of -0 is -0.
// Operands the x87 itself never produces (pseudo-denormals, unnormals,
// pseudo-infinities) are read as their plain value, without the x87's
// invalid-operand response.
#pragma once

#include <cstdint>

#include "base/binary80.h"
#include "base/wide.h"

namespace dk::soft {

inline constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;
inline constexpr std::uint64_t kQuietBit = 0x4000000000000000ULL;
inline constexpr int kMaxBiased = 0x7FFF;

inline constexpr Binary80 kIndefinite{0xC000000000000000ULL, 0xFFFF};

constexpr Binary80 Infinity(bool negative) {
  return {kIntegerBit, static_cast<std::uint16_t>(kMaxBiased | (negative ? kBinary80SignBit : 0))};
}
constexpr Binary80 Zero(bool negative) { return {0, static_cast<std::uint16_t>(negative ? kBinary80SignBit : 0)}; }

constexpr bool IsNaN(Binary80 b) {
  return b.BiasedExponent() == kMaxBiased && (b.significand << 1) != 0;
}
constexpr bool IsInfinity(Binary80 b) {
  return b.BiasedExponent() == kMaxBiased && (b.significand << 1) == 0;
}
constexpr bool IsZero(Binary80 b) { return b.significand == 0 && b.BiasedExponent() != kMaxBiased; }
constexpr Binary80 Quiet(Binary80 b) { return {b.significand | kQuietBit | kIntegerBit, b.sign_exponent}; }

// A finite, non-zero value as sign x significand x 2^(exponent - 63), the
// significand with its top bit set.
struct Unpacked {
  bool negative = false;
  int exponent = 0;
  std::uint64_t significand = 0;
};

constexpr Unpacked Unpack(Binary80 b) {
  Unpacked u{b.Negative(), b.BiasedExponent() - kBinary80Bias, b.significand};
  if (b.BiasedExponent() == 0) u.exponent = 1 - kBinary80Bias;  // denormals share the smallest exponent
  const int shift = wide::LeadingZeros64(u.significand);
  u.significand <<= shift;
  u.exponent -= shift;
  return u;
}

// Rounds sign x (high.low / 2^64) x 2^(exponent - 63), high with its top
// bit set, to the format: to nearest, halves to even, denormalised below the
// normal range, infinite above it. Every bit of low counts, so an inexact
// value needs a 1 somewhere in low below its rounding position.
constexpr Binary80 RoundPack(bool negative, int exponent, wide::U128 bits) {
  const std::uint16_t sign = negative ? kBinary80SignBit : 0;
  int biased = exponent + kBinary80Bias;
  if (biased >= kMaxBiased) return Infinity(negative);
  if (biased <= 0) {
    // Denormal: the significand slides right until the exponent is the
    // smallest one, and it is rounded there.
    bits = wide::ShiftRightSticky(bits, 1 - biased);
    biased = 0;
  }
  std::uint64_t significand = bits.hi;
  const std::uint64_t half = kIntegerBit;
  if (bits.lo > half || (bits.lo == half && (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {  // carried out of the top: one binade up
      significand = kIntegerBit;
      ++biased;
      if (biased >= kMaxBiased) return Infinity(negative);
    }
  }
  // A denormal that rounded up into the integer bit is the smallest normal.
  if (biased == 0 && (significand & kIntegerBit) != 0) biased = 1;
  if (significand == 0) return Zero(negative);
  return {significand, static_cast<std::uint16_t>(sign | biased)};
}

// The NaN that an operation on a and b passes on, at least one of them a NaN.
constexpr Binary80 PropagateNaN(Binary80 a, Binary80 b) {
  if (!IsNaN(b)) return Quiet(a);
  if (!IsNaN(a)) return Quiet(b);
  if (a.significand != b.significand) return Quiet(a.significand > b.significand ? a : b);
  return Quiet(a.Negative() ? b : a);
}

Binary80 Add(Binary80 a, Binary80 b);
Binary80 Subtract(Binary80 a, Binary80 b);
Binary80 Multiply(Binary80 a, Binary80 b);
Binary80 Divide(Binary80 a, Binary80 b);
Binary80 SquareRoot(Binary80 a);

bool Equal(Binary80 a, Binary80 b);
bool Less(Binary80 a, Binary80 b);
bool LessOrEqual(Binary80 a, Binary80 b);

constexpr Binary80 Negate(Binary80 a) { return {a.significand, static_cast<std::uint16_t>(a.sign_exponent ^ kBinary80SignBit)}; }
constexpr Binary80 Absolute(Binary80 a) { return {a.significand, static_cast<std::uint16_t>(a.sign_exponent & kBinary80ExponentMask)}; }

constexpr Binary80 FromInt64(std::int64_t v) {
  if (v == 0) return Zero(false);
  const bool negative = v < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  const int shift = wide::LeadingZeros64(magnitude);
  return {magnitude << shift,
          static_cast<std::uint16_t>((negative ? kBinary80SignBit : 0) | (63 - shift + kBinary80Bias))};
}

// a x 2^k, rounded once if it leaves the normal range.
Binary80 Scale(Binary80 a, int k);

// The whole number nearest to a (halves to even), and a cut toward zero, as
// 32-bit integers; anything outside the 32-bit range, infinities and NaN give
// the smallest 32-bit value, as the x87 stores "integer indefinite".
std::int32_t RoundToInt32(Binary80 a);
std::int32_t TruncToInt32(Binary80 a);
// a cut toward zero, as a real with the sign of a.
Binary80 TruncToWhole(Binary80 a);

}  // namespace dk::soft

namespace dk {

// The portable Real as a value type with the operators of a number.
class SoftReal {
 public:
  constexpr SoftReal() = default;
  constexpr explicit SoftReal(std::int32_t v) : b_(soft::FromInt64(v)) {}
  constexpr explicit SoftReal(std::int64_t v) : b_(soft::FromInt64(v)) {}

  static constexpr SoftReal FromBinary80(Binary80 b) { return SoftReal(b, 0); }
  constexpr Binary80 ToBinary80() const { return b_; }

  friend SoftReal operator+(SoftReal a, SoftReal b) { return FromBinary80(soft::Add(a.b_, b.b_)); }
  friend SoftReal operator-(SoftReal a, SoftReal b) { return FromBinary80(soft::Subtract(a.b_, b.b_)); }
  friend SoftReal operator*(SoftReal a, SoftReal b) { return FromBinary80(soft::Multiply(a.b_, b.b_)); }
  friend SoftReal operator/(SoftReal a, SoftReal b) { return FromBinary80(soft::Divide(a.b_, b.b_)); }
  friend constexpr SoftReal operator-(SoftReal a) { return FromBinary80(soft::Negate(a.b_)); }
  SoftReal& operator+=(SoftReal b) { return *this = *this + b; }
  SoftReal& operator-=(SoftReal b) { return *this = *this - b; }
  SoftReal& operator*=(SoftReal b) { return *this = *this * b; }
  SoftReal& operator/=(SoftReal b) { return *this = *this / b; }

  friend bool operator==(SoftReal a, SoftReal b) { return soft::Equal(a.b_, b.b_); }
  friend bool operator!=(SoftReal a, SoftReal b) { return !soft::Equal(a.b_, b.b_); }
  friend bool operator<(SoftReal a, SoftReal b) { return soft::Less(a.b_, b.b_); }
  friend bool operator<=(SoftReal a, SoftReal b) { return soft::LessOrEqual(a.b_, b.b_); }
  friend bool operator>(SoftReal a, SoftReal b) { return soft::Less(b.b_, a.b_); }
  friend bool operator>=(SoftReal a, SoftReal b) { return soft::LessOrEqual(b.b_, a.b_); }

  friend SoftReal Sqrt(SoftReal a) { return FromBinary80(soft::SquareRoot(a.b_)); }
  friend constexpr SoftReal Abs(SoftReal a) { return FromBinary80(soft::Absolute(a.b_)); }
  friend SoftReal Scale(SoftReal a, int k) { return FromBinary80(soft::Scale(a.b_, k)); }
  friend constexpr bool IsNaN(SoftReal a) { return soft::IsNaN(a.b_); }
  friend constexpr bool IsFinite(SoftReal a) { return a.b_.BiasedExponent() != soft::kMaxBiased; }

  friend std::int32_t Round(SoftReal a) { return soft::RoundToInt32(a.b_); }
  friend std::int32_t Trunc(SoftReal a) { return soft::TruncToInt32(a.b_); }
  friend SoftReal Frac(SoftReal a) { return FromBinary80(soft::Subtract(a.b_, soft::TruncToWhole(a.b_))); }

 private:
  constexpr SoftReal(Binary80 b, int) : b_(b) {}
  Binary80 b_{};
};

}  // namespace dk
