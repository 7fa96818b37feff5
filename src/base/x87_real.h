// The hardware Real: the x87's own 80-bit extended `long double`, wrapped so
// that it offers exactly the portable Real's operations and nothing else (no
// mixing with double, no C library calls on it outside this file). Every
// operation is an inline one-liner that compiles to the x87 instruction
// `long double` arithmetic compiles to.
//
// Only for a compiler whose `long double` is the x87 format: base/real_type.h
// includes this header only there.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "base/binary80.h"

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384, "the hardware Real needs the x87 extended long double");

namespace dk {

class X87Real {
 public:
  constexpr X87Real() = default;
  constexpr explicit X87Real(std::int32_t v) : v_(static_cast<long double>(v)) {}
  constexpr explicit X87Real(std::int64_t v) : v_(static_cast<long double>(v)) {}

  // The value with these bits; at compile time for finite values only.
  static constexpr X87Real FromBinary80(Binary80 b) {
    if (std::is_constant_evaluated()) return X87Real(FromBitsAtCompileTime(b));
    long double v = 0.0L;
    unsigned char bytes[10];
    std::memcpy(bytes, &b.significand, 8);  // the x87 is little-endian, as the layout is
    std::memcpy(bytes + 8, &b.sign_exponent, 2);
    std::memcpy(&v, bytes, 10);
    return X87Real(v);
  }
  Binary80 ToBinary80() const {
    Binary80 b;
    unsigned char bytes[10];
    std::memcpy(bytes, &v_, 10);  // the padding after the 10 bytes holds anything
    std::memcpy(&b.significand, bytes, 8);
    std::memcpy(&b.sign_exponent, bytes + 8, 2);
    return b;
  }
  // For the tests and the benchmarks that hold the two ways side by side.
  static constexpr X87Real FromLongDouble(long double v) { return X87Real(v); }
  constexpr long double ToLongDouble() const { return v_; }

  friend constexpr X87Real operator+(X87Real a, X87Real b) { return X87Real(a.v_ + b.v_); }
  friend constexpr X87Real operator-(X87Real a, X87Real b) { return X87Real(a.v_ - b.v_); }
  friend constexpr X87Real operator*(X87Real a, X87Real b) { return X87Real(a.v_ * b.v_); }
  friend constexpr X87Real operator/(X87Real a, X87Real b) { return X87Real(a.v_ / b.v_); }
  friend constexpr X87Real operator-(X87Real a) { return X87Real(-a.v_); }
  constexpr X87Real& operator+=(X87Real b) { v_ += b.v_; return *this; }
  constexpr X87Real& operator-=(X87Real b) { v_ -= b.v_; return *this; }
  constexpr X87Real& operator*=(X87Real b) { v_ *= b.v_; return *this; }
  constexpr X87Real& operator/=(X87Real b) { v_ /= b.v_; return *this; }

  friend constexpr bool operator==(X87Real a, X87Real b) { return a.v_ == b.v_; }
  friend constexpr bool operator!=(X87Real a, X87Real b) { return a.v_ != b.v_; }
  friend constexpr bool operator<(X87Real a, X87Real b) { return a.v_ < b.v_; }
  friend constexpr bool operator<=(X87Real a, X87Real b) { return a.v_ <= b.v_; }
  friend constexpr bool operator>(X87Real a, X87Real b) { return a.v_ > b.v_; }
  friend constexpr bool operator>=(X87Real a, X87Real b) { return a.v_ >= b.v_; }

  friend X87Real Sqrt(X87Real a) { return X87Real(__builtin_sqrtl(a.v_)); }
  friend X87Real Abs(X87Real a) { return X87Real(__builtin_fabsl(a.v_)); }
  friend X87Real Scale(X87Real a, int k) { return X87Real(__builtin_scalbnl(a.v_, k)); }
  friend bool IsNaN(X87Real a) { return a.v_ != a.v_; }
  friend bool IsFinite(X87Real a) { return a.v_ - a.v_ == 0.0L; }

  // The whole number nearest to a, halves to even.
  friend std::int32_t Round(X87Real a) {
    if (!InQuickRange(a.v_)) return ToInt32OrIndefinite(__builtin_nearbyintl(a.v_));
    return NarrowOrIndefinite(QuickNearest(a.v_));
  }
  // a cut toward zero.
  friend std::int32_t Trunc(X87Real a) {
    if (!InQuickRange(a.v_)) return ToInt32OrIndefinite(__builtin_truncl(a.v_));
    return NarrowOrIndefinite(QuickTowardZero(a.v_));
  }
  // a minus its cut toward zero, the cut carrying the sign of a (so Frac(-0.3)
  // is -0.3 and Frac(-2) is +0).
  friend X87Real Frac(X87Real a) {
    if (!InQuickRange(a.v_)) return X87Real(a.v_ - __builtin_truncl(a.v_));
    return X87Real(a.v_ - __builtin_copysignl(static_cast<long double>(QuickTowardZero(a.v_)), a.v_));
  }

 private:
  constexpr explicit X87Real(long double v) : v_(v) {}

  static constexpr long double FromBitsAtCompileTime(Binary80 b) {
    long double v = static_cast<long double>(b.significand);
    int k = (b.BiasedExponent() == 0 ? 1 : b.BiasedExponent()) - kBinary80Bias - 63;
    // Steps by exact powers of two; the value only reaches its own magnitude
    // in the last step, so nothing rounds.
    while (k != 0) {
      const int step = k > 60 ? 60 : k < -60 ? -60 : k;
      const auto power = static_cast<long double>(std::uint64_t{1} << (step > 0 ? step : -step));
      v = step > 0 ? v * power : v / power;
      k -= step;
    }
    return b.Negative() ? -v : v;
  }

  // A real that does not fit becomes "integer indefinite", the smallest
  // 32-bit value, as the x87 stores it.
  static std::int32_t ToInt32OrIndefinite(long double whole) {
    if (!(whole >= -2147483648.0L && whole <= 2147483647.0L)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(whole);
  }
  static std::int32_t NarrowOrIndefinite(std::int64_t n) {
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) {
      return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(n);
  }

  // Adding 1.5 x 2^63 to a real below 2^40 in magnitude leaves no fraction
  // bits, so the FPU rounds the sum to a whole number in its own mode (to
  // nearest, halves to even), and the sum's significand holds that whole
  // number plus 0xC000000000000000.
  static constexpr long double kShift = 13835058055282163712.0L;  // 1.5 x 2^63
  static constexpr std::uint64_t kShiftBits = 0xC000000000000000ULL;
  static bool InQuickRange(long double x) { return __builtin_fabsl(x) < 1099511627776.0L; }  // 2^40
  static std::int64_t QuickNearest(long double x) {
    const long double shifted = x + kShift;
    std::uint64_t significand = 0;
    std::memcpy(&significand, &shifted, sizeof significand);
    return static_cast<std::int64_t>(significand - kShiftBits);
  }
  static std::int64_t QuickTowardZero(long double x) {
    std::int64_t n = QuickNearest(x);
    const long double r = static_cast<long double>(n);
    if (x >= 0.0L) {
      if (r > x) n = n - 1;
    } else if (r < x) {
      n = n + 1;
    }
    return n;
  }

  long double v_ = 0.0L;
};

}  // namespace dk
