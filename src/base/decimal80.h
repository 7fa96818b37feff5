// Decimal text to the 80-bit extended format and back, exactly, in integer
// arithmetic: the same bits from every compiler and every C library.
//
// ParseDecimal rounds the exact value of the text to the nearest extended
// real (halves to even), as a correctly rounding strtold does; it is
// constexpr, so the game's decimal constants are converted by the compiler
// with it. FormatDecimal writes a real as printf's "%.*Lg" does on a C
// library that prints exactly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/binary80.h"
#include "base/soft_real.h"

namespace dk::decimal {

// A natural number of up to 32 x Limbs bits, little-endian 32-bit limbs.
template <std::size_t Limbs>
struct BigNat {
  std::array<std::uint32_t, Limbs> limb{};
  std::size_t size = 0;  // limbs in use; the top one is non-zero

  constexpr bool IsZero() const { return size == 0; }
  constexpr void Trim() {
    while (size > 0 && limb[size - 1] == 0) --size;
  }
  constexpr void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint64_t t = static_cast<std::uint64_t>(limb[i]) * factor + carry;
      limb[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limb[size++] = static_cast<std::uint32_t>(carry);
  }
  // Divides in place and returns the remainder.
  constexpr std::uint32_t DivideSmall(std::uint32_t divisor) {
    std::uint64_t rem = 0;
    for (std::size_t i = size; i-- > 0;) {
      const std::uint64_t t = (rem << 32) | limb[i];
      limb[i] = static_cast<std::uint32_t>(t / divisor);
      rem = t % divisor;
    }
    Trim();
    return static_cast<std::uint32_t>(rem);
  }
  constexpr int BitLength() const {
    if (size == 0) return 0;
    return static_cast<int>(size * 32) - (wide::LeadingZeros64(limb[size - 1]) - 32);
  }
  constexpr bool Bit(int i) const {
    const auto word = static_cast<std::size_t>(i / 32);
    return i >= 0 && word < size && ((limb[word] >> (i % 32)) & 1u) != 0;
  }
  constexpr void ShiftLeft(int bits) {
    if (size == 0 || bits == 0) return;
    const auto words = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    std::size_t n = size + words + 1;
    for (std::size_t i = n; i-- > 0;) {
      std::uint32_t v = 0;
      if (i >= words) {
        const std::size_t src = i - words;
        const std::uint64_t hi = src < size ? limb[src] : 0;
        const std::uint64_t lo = (src >= 1 && src - 1 < size) ? limb[src - 1] : 0;
        v = static_cast<std::uint32_t>(((hi << 32 | lo) << rest) >> 32);
      }
      limb[i] = v;
    }
    size = n;
    Trim();
  }
  constexpr void ShiftRightOne() {
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint32_t next = i + 1 < size ? limb[i + 1] : 0;
      limb[i] = (limb[i] >> 1) | (next << 31);
    }
    Trim();
  }
  friend constexpr bool operator<(const BigNat& a, const BigNat& b) {
    if (a.size != b.size) return a.size < b.size;
    for (std::size_t i = a.size; i-- > 0;) {
      if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
    }
    return false;
  }
  // a -= b, for b <= a.
  constexpr void Subtract(const BigNat& b) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < size; ++i) {
      std::int64_t t = static_cast<std::int64_t>(limb[i]) - (i < b.size ? b.limb[i] : 0) - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += (std::int64_t{1} << 32);
      limb[i] = static_cast<std::uint32_t>(t);
    }
    Trim();
  }
  // The low 128 bits.
  constexpr wide::U128 Low128() const {
    auto at = [this](std::size_t i) -> std::uint64_t { return i < size ? limb[i] : 0; };
    return {at(3) << 32 | at(2), at(1) << 32 | at(0)};
  }
  // The 128 bits from bit `top` downward, and whether any bit below them is set.
  constexpr wide::U128 TopBits(int top, bool* below) const {
    wide::U128 r{};
    for (int i = 0; i < 128; ++i) {
      if (Bit(top - i)) {
        if (i < 64) {
          r.hi |= std::uint64_t{1} << (63 - i);
        } else {
          r.lo |= std::uint64_t{1} << (127 - i);
        }
      }
    }
    bool any = false;
    for (int i = top - 128; i >= 0 && !any; --i) any = Bit(i);
    *below = any;
    return r;
  }
};

inline constexpr std::uint32_t kFiveToThe13 = 1220703125u;

// The quotient of num / den, known to be below 2^(top + 1) (top < 128), bit
// by bit; num is left holding the remainder.
template <std::size_t Limbs>
constexpr wide::U128 LongDivide(BigNat<Limbs>& num, BigNat<Limbs> den, int top) {
  den.ShiftLeft(top);
  wide::U128 q{};
  for (int b = top; b >= 0; --b) {
    if (!(num < den)) {
      num.Subtract(den);
      q = wide::Add(q, wide::ShiftLeft(wide::U128{0, 1}, b));
    }
    den.ShiftRightOne();
  }
  return q;
}

template <std::size_t Limbs>
constexpr void MultiplyByPowerOfFive(BigNat<Limbs>& n, int k) {
  for (; k >= 13; k -= 13) n.MultiplyAdd(kFiveToThe13, 0);
  std::uint32_t f = 1;
  for (; k > 0; --k) f *= 5;
  n.MultiplyAdd(f, 0);
}

struct Parsed {
  Binary80 value{};
  bool ok = false;  // the text had the form [+-]digits[.digits][(e|E)[+-]digits]
};

// Significant digits kept exactly. A halfway point between two extended
// reals has at most about 11500 significant digits (the smallest denormals'
// have the most), so beyond these a digit can only tell that the value lies
// strictly between two of the kept ones: the result is exact for every text.
inline constexpr int kExactDigits = 11600;
inline constexpr std::size_t kParseLimbs = 1250;  // 10^11600, and 5^16552 x 2^67

constexpr Parsed ParseDecimal(std::string_view text) {
  Parsed out;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  BigNat<kParseLimbs> digits;
  int kept = 0;
  std::uint32_t chunk = 0, chunk_scale = 1;
  auto flush = [&] {
    if (digits.size == 0) digits.size = 1;
    digits.MultiplyAdd(chunk_scale, chunk);
    digits.Trim();
    chunk = 0;
    chunk_scale = 1;
  };
  bool dropped_nonzero = false;
  long long exponent10 = 0;  // value = digits x 10^exponent10
  int mantissa_digits = 0;
  bool after_point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') continue;  // a C++ digit separator
    if (c == '.' && !after_point) {
      after_point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    ++mantissa_digits;
    const auto d = static_cast<std::uint32_t>(c - '0');
    if (kept == 0 && d == 0) {
      if (after_point) --exponent10;
      continue;
    }
    if (kept < kExactDigits) {
      // Nine digits at a time into the big number.
      chunk = chunk * 10 + d;
      chunk_scale *= 10;
      if (chunk_scale == 1000000000u) flush();
      ++kept;
      if (after_point) --exponent10;
    } else {
      dropped_nonzero = dropped_nonzero || d != 0;
      if (!after_point) ++exponent10;
    }
  }
  if (mantissa_digits == 0) return out;
  if (chunk_scale > 1) flush();
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    long long e = 0;
    int exp_digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      ++exp_digits;
      if (e < 1000000000LL) e = e * 10 + (text[i] - '0');
    }
    if (exp_digits == 0) return out;
    exponent10 += exp_negative ? -e : e;
  }
  if (i != text.size()) return out;
  out.ok = true;
  if (digits.IsZero()) {
    out.value = soft::Zero(negative);
    return out;
  }
  if (dropped_nonzero) {  // a point strictly inside the interval the dropped digits leave
    digits.MultiplyAdd(10, 1);
    --exponent10;
  }
  // The value is below 10^magnitude and at least 10^(magnitude - 1).
  const long long magnitude = kept + (dropped_nonzero ? 1 : 0) + exponent10;
  if (magnitude > 4934) {
    out.value = soft::Infinity(negative);
    return out;
  }
  if (magnitude < -4952) {
    out.value = soft::Zero(negative);
    return out;
  }
  wide::U128 bits;
  bool sticky = false;
  int exponent2 = 0;  // value = bits / 2^127 x 2^exponent2 (before the sticky bit)
  if (exponent10 >= 0) {
    // digits x 5^e x 2^e, a whole number.
    MultiplyByPowerOfFive(digits, static_cast<int>(exponent10));
    const int top = digits.BitLength() - 1;
    bits = digits.TopBits(top, &sticky);
    exponent2 = top + static_cast<int>(exponent10);
  } else {
    // digits / (5^k x 2^k): a quotient of 66 or 67 bits and a remainder.
    const int k = static_cast<int>(-exponent10);
    BigNat<kParseLimbs> divisor;
    divisor.limb[0] = 1;
    divisor.size = 1;
    MultiplyByPowerOfFive(divisor, k);
    const int shift = divisor.BitLength() - digits.BitLength() + 66;
    if (shift > 0) {
      digits.ShiftLeft(shift);
    } else {
      divisor.ShiftLeft(-shift);
    }
    const wide::U128 q = LongDivide(digits, divisor, 67);
    sticky = !digits.IsZero();
    const int lead = 127 - wide::LeadingZeros(q);
    bits = wide::ShiftLeft(q, 127 - lead);
    exponent2 = lead - shift - k;
  }
  if (sticky) bits.lo |= 1;
  // bits has its top bit at 2^exponent2.
  out.value = soft::RoundPack(negative, exponent2, bits);
  return out;
}

// "%.{digits}Lg" of a: at most `digits` significant digits (1..36), rounded
// exactly, halves to even; trailing zeros dropped; "inf", "nan" with a
// minus sign when a is negative.
std::string FormatDecimal(Binary80 a, int digits = 21);

}  // namespace dk::decimal
