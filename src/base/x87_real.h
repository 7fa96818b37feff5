// The hardware Real: the x87's own 80-bit extended `long double`, wrapped so
// that it offers exactly the portable Real's operations and nothing else (no
// mixing with double, no C library calls on it outside this file). Every
// operation is an inline one-liner that compiles to the x87 instruction
// `long double` arithmetic compiles to.
//
// Only for a compiler whose `long double` is the x87 format: base/real.h
// includes this header only there.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/binary80.h"

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384, "the hardware Real needs the x87 extended long double");

namespace dk {

class X87Real {
 public:
  constexpr X87Real() = default;
  constexpr explicit X87Real(std::int32_t v) : v_(static_cast<long double>(v)) {}
  constexpr explicit X87Real(std::int64_t v) : v_(static_cast<long double>(v)) {}
  constexpr explicit X87Real(std::uint64_t v) : v_(static_cast<long double>(v)) {}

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

  // Round, Trunc and Frac are the processor's own conversions, and never
  // touch its control word: Round is FISTP, which rounds in the unit's mode
  // (the game never leaves the default, to nearest with halves to even);
  // Trunc is FISTTP (SSE3), which always cuts toward zero; Frac subtracts a
  // whole part made by the 64-bit FISTTP, given the sign of a so that -0.3
  // and -0 keep their signed zero. A real that does not fit stores "integer
  // indefinite", the smallest 32-bit value; from 2^63 on every real is whole,
  // and truncl takes those, the infinities and NaN.
  friend std::int32_t Round(X87Real a) {
    std::int32_t n;
    __asm__("fistpl %0" : "=m"(n) : "t"(a.v_) : "st");
    return n;
  }
  friend std::int32_t Trunc(X87Real a) {
    std::int32_t n;
    __asm__("fisttpl %0" : "=m"(n) : "t"(a.v_) : "st");
    return n;
  }
  // a minus its cut toward zero, the cut carrying the sign of a (so Frac(-0.3)
  // is -0.3 and Frac(-2) is +0).
  friend X87Real Frac(X87Real a) {
    if (__builtin_fabsl(a.v_) < 9223372036854775808.0L) {  // 2^63
      std::int64_t n;
      __asm__("fisttpll %0" : "=m"(n) : "t"(a.v_) : "st");
      return X87Real(a.v_ - __builtin_copysignl(static_cast<long double>(n), a.v_));
    }
    return X87Real(a.v_ - __builtin_truncl(a.v_));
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

  long double v_ = 0.0L;
};

}  // namespace dk
