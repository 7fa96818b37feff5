// 128-bit unsigned arithmetic on two 64-bit halves, for the portable Real:
// the products, quotients and square roots of 64-bit significands need twice
// their width. Where the compiler has a 128-bit integer type the multiply and
// divide use it; everywhere else they are done in 32-bit pieces.
#pragma once

#include <cstdint>

#if defined(__SIZEOF_INT128__)
#define DROSKELM_HAVE_INT128 1
#endif

namespace dk::wide {

#if defined(DROSKELM_HAVE_INT128)
__extension__ typedef unsigned __int128 Native128;
#endif

struct U128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
  friend constexpr bool operator==(const U128&, const U128&) = default;
};

constexpr bool Less(U128 a, U128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

constexpr U128 Add(U128 a, U128 b) {
  const std::uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1u : 0u), lo};
}

constexpr U128 Sub(U128 a, U128 b) {
  const std::uint64_t lo = a.lo - b.lo;
  return {a.hi - b.hi - (a.lo < b.lo ? 1u : 0u), lo};
}

constexpr U128 ShiftLeft(U128 a, int n) {
  if (n == 0) return a;
  if (n >= 128) return {};
  if (n >= 64) return {a.lo << (n - 64), 0};
  return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
}

constexpr U128 ShiftRight(U128 a, int n) {
  if (n == 0) return a;
  if (n >= 128) return {};
  if (n >= 64) return {0, a.hi >> (n - 64)};
  return {a.hi >> n, (a.lo >> n) | (a.hi << (64 - n))};
}

// Shifts right by n and ORs a 1 into the lowest bit if any 1 was shifted
// out: the value is then still on the correct side of every rounding point
// more than one position above the lowest bit.
constexpr U128 ShiftRightSticky(U128 a, int n) {
  if (n == 0) return a;
  if (n >= 128) return {0, (a.hi | a.lo) != 0 ? 1u : 0u};
  if (n >= 64) {
    const bool lost = a.lo != 0 || (n > 64 && (a.hi << (128 - n)) != 0);
    return {0, (a.hi >> (n - 64)) | (lost ? 1u : 0u)};
  }
  const bool lost = (a.lo << (64 - n)) != 0;
  return {a.hi >> n, (a.lo >> n) | (a.hi << (64 - n)) | (lost ? 1u : 0u)};
}

constexpr int LeadingZerosPortable(std::uint64_t x) {
  if (x == 0) return 64;
  int n = 0;
  if ((x >> 32) == 0) { n += 32; x <<= 32; }
  if ((x >> 48) == 0) { n += 16; x <<= 16; }
  if ((x >> 56) == 0) { n += 8; x <<= 8; }
  if ((x >> 60) == 0) { n += 4; x <<= 4; }
  if ((x >> 62) == 0) { n += 2; x <<= 2; }
  if ((x >> 63) == 0) n += 1;
  return n;
}

constexpr int LeadingZeros64(std::uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
  return x == 0 ? 64 : __builtin_clzll(x);
#else
  return LeadingZerosPortable(x);
#endif
}

constexpr int LeadingZeros(U128 a) { return a.hi != 0 ? LeadingZeros64(a.hi) : 64 + LeadingZeros64(a.lo); }

// The full 128-bit product of two 64-bit numbers, in 32-bit pieces.
constexpr U128 MultiplyPortable(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

constexpr U128 Multiply(std::uint64_t a, std::uint64_t b) {
#if defined(DROSKELM_HAVE_INT128)
  const Native128 p = static_cast<Native128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  return MultiplyPortable(a, b);
#endif
}

// Quotient and remainder of n / d for n.hi < d, so that the quotient fits in
// 64 bits.
struct QuotientRemainder {
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
};

// Long division in two 32-bit digits on a normalised divisor. Every
// intermediate difference is below the divisor, so it is exact modulo 2^64.
constexpr QuotientRemainder DividePortable(U128 n, std::uint64_t d) {
  const int s = LeadingZeros64(d);
  d <<= s;
  const U128 shifted = ShiftLeft(n, s);
  const std::uint64_t d1 = d >> 32, d0 = d & 0xFFFFFFFFu;
  std::uint64_t rem = shifted.hi;
  const std::uint64_t digits[2] = {shifted.lo >> 32, shifted.lo & 0xFFFFFFFFu};
  std::uint64_t q = 0;
  for (const std::uint64_t next : digits) {
    std::uint64_t qhat = rem / d1;
    std::uint64_t rhat = rem - qhat * d1;
    while (qhat > 0xFFFFFFFFu || qhat * d0 > ((rhat << 32) | next)) {
      --qhat;
      rhat += d1;
      if (rhat > 0xFFFFFFFFu) break;
    }
    rem = ((rem << 32) | next) - qhat * d;
    q = (q << 32) | qhat;
  }
  return {q, rem >> s};
}

constexpr QuotientRemainder Divide(U128 n, std::uint64_t d) {
#if defined(DROSKELM_HAVE_INT128)
  const Native128 num = (static_cast<Native128>(n.hi) << 64) | n.lo;
  return {static_cast<std::uint64_t>(num / d), static_cast<std::uint64_t>(num % d)};
#else
  return DividePortable(n, d);
#endif
}

}  // namespace dk::wide
