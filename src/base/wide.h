// Unsigned arithmetic wider than a machine word, for the portable Real and
// the game's sine, cosine and arctangent: one 128-bit type (U128) on two
// 64-bit halves, where the compiler's own 128-bit integer does the work when
// it has one, and numbers of N 64-bit words (Words<N>) for the trigonometry's
// long evaluations. Every operation is exact or cut toward zero, as its
// comment says, so that the callers can bound their errors in whole units.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

#if defined(__SIZEOF_INT128__)
#define DROSKELM_HAVE_INT128 1
#endif

// Where the compiler's 128-bit product of two 64-bit numbers is an
// instruction or two (x86-64's mul, aarch64's mul and umulh, and the other
// 64-bit machines with the type). WebAssembly has the type but no such
// instruction: each product there is a call of the runtime library's general
// 128-by-128-bit multiply, slower than the four 32-bit pieces inline.
#if defined(DROSKELM_HAVE_INT128) && !defined(__wasm__)
#define DROSKELM_NATIVE_WIDE_MULTIPLY 1
#endif

// The word loops run a count known when compiling; unrolled, the words of a
// 2-word number stay in registers.
#if defined(__GNUC__)
#define DK_UNROLL _Pragma("GCC unroll 16")
#else
#define DK_UNROLL
#endif

namespace dk::wide {

#if defined(DROSKELM_HAVE_INT128)
__extension__ typedef unsigned __int128 Native128;
#endif

// A 128-bit unsigned number, hi x 2^64 + lo. Adding, subtracting and
// shifting go through the compiler's 128-bit integer where there is one (a
// pair of instructions each) and through the halves elsewhere, with the same
// results.
struct U128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
  friend constexpr bool operator==(const U128&, const U128&) = default;
};

#if defined(DROSKELM_HAVE_INT128)
constexpr Native128 ToNative(U128 a) { return (static_cast<Native128>(a.hi) << 64) | a.lo; }
constexpr U128 FromNative(Native128 v) { return {static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v)}; }
#endif

constexpr bool Less(U128 a, U128 b) {
#if defined(DROSKELM_HAVE_INT128)
  return ToNative(a) < ToNative(b);
#else
  return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo);
#endif
}

// a + b and a - b, modulo 2^128.
constexpr U128 Add(U128 a, U128 b) {
#if defined(DROSKELM_HAVE_INT128)
  return FromNative(ToNative(a) + ToNative(b));
#else
  const std::uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1u : 0u), lo};
#endif
}

constexpr U128 Sub(U128 a, U128 b) {
#if defined(DROSKELM_HAVE_INT128)
  return FromNative(ToNative(a) - ToNative(b));
#else
  const std::uint64_t lo = a.lo - b.lo;
  return {a.hi - b.hi - (a.lo < b.lo ? 1u : 0u), lo};
#endif
}

constexpr U128 operator+(U128 a, U128 b) { return Add(a, b); }
constexpr U128 operator-(U128 a, U128 b) { return Sub(a, b); }

// Shifts by n >= 0 places; 128 or more leave nothing.
constexpr U128 ShiftLeft(U128 a, int n) {
  if (n >= 128) return {};
#if defined(DROSKELM_HAVE_INT128)
  return FromNative(ToNative(a) << n);
#else
  if (n == 0) return a;
  if (n >= 64) return {a.lo << (n - 64), 0};
  return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
#endif
}

constexpr U128 ShiftRight(U128 a, int n) {
  if (n >= 128) return {};
#if defined(DROSKELM_HAVE_INT128)
  return FromNative(ToNative(a) >> n);
#else
  if (n == 0) return a;
  if (n >= 64) return {0, a.hi >> (n - 64)};
  return {a.hi >> n, (a.lo >> n) | (a.hi << (64 - n))};
#endif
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
#if defined(DROSKELM_NATIVE_WIDE_MULTIPLY)
  const Native128 p = static_cast<Native128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  return MultiplyPortable(a, b);
#endif
}

// The top 64 bits of a b.
constexpr std::uint64_t MulHi64(std::uint64_t a, std::uint64_t b) { return Multiply(a, b).hi; }

// The top 128 bits of a b / 2^128, without the low product and the cut of
// the two middle ones: below the exact value by less than 3.
constexpr U128 MulHi(U128 a, U128 b) {
  const std::uint64_t middle1 = MulHi64(a.hi, b.lo), middle2 = MulHi64(a.lo, b.hi);
  return Multiply(a.hi, b.hi) + U128{0, middle1} + U128{0, middle2};
}

// The same for a^2, the middle product taken once and doubled: below the
// exact value by less than 3 as well.
constexpr U128 SquareHi(U128 a) {
  const std::uint64_t middle = MulHi64(a.hi, a.lo);
  return Multiply(a.hi, a.hi) + U128{middle >> 63, middle << 1};
}

// Quotient and remainder of n / d for n.hi < d, so that the quotient fits in
// 64 bits.
struct QuotientRemainder {
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
};

// Long division in two 32-bit digits of a 128-bit n by a normalised d (its
// top bit set), n.hi < d: each digit guessed from the top 32 bits of d by a
// 64-bit division and corrected down at most twice (the guess is never
// below the digit, and at most two above it when d is normalised). Every
// partial remainder lies below d, so it is exact modulo 2^64, and so is the
// final remainder.
constexpr QuotientRemainder DivideNormalised(U128 n, std::uint64_t d) {
  const std::uint64_t d1 = d >> 32, d0 = d & 0xFFFFFFFFu;
  std::uint64_t rem = n.hi;
  std::uint64_t q = 0;
  DK_UNROLL
  for (int i = 0; i < 2; ++i) {
    const std::uint64_t next = i == 0 ? n.lo >> 32 : n.lo & 0xFFFFFFFFu;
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
  return {q, rem};
}

// The same for any d > n.hi: normalised first, the remainder shifted back.
constexpr QuotientRemainder DividePortable(U128 n, std::uint64_t d) {
  const int s = LeadingZeros64(d);
  const QuotientRemainder qr = DivideNormalised(ShiftLeft(n, s), d << s);
  return {qr.quotient, qr.remainder >> s};
}

// On x86-64 the processor's own 128-by-64 division gives the quotient and
// the remainder at once. Elsewhere the compiler's 128-bit division is a call
// of the runtime library's general 128-by-128-bit one (aarch64 and
// WebAssembly have no 128-by-64 division), and the digits above inline do
// the same work without the call and the general case.
constexpr QuotientRemainder Divide(U128 n, std::uint64_t d) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (!std::is_constant_evaluated()) {
    std::uint64_t q = 0, r = 0;
    __asm__("divq %[d]" : "=a"(q), "=d"(r) : [d] "rm"(d), "a"(n.lo), "d"(n.hi) : "cc");
    return {q, r};
  }
#endif
  return DividePortable(n, d);
}

// Divide for a d with its top bit set, as a quotient of significands has it.
constexpr QuotientRemainder DivideByNormal(U128 n, std::uint64_t d) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (!std::is_constant_evaluated()) return Divide(n, d);
#endif
  return DivideNormalised(n, d);
}

// An unsigned number of N words, the most significant first.
template <int N>
struct Words {
  std::array<std::uint64_t, N> w{};
};

template <int N>
constexpr bool IsZero(const Words<N>& a) {
  DK_UNROLL
  for (std::uint64_t v : a.w) {
    if (v != 0) return false;
  }
  return true;
}

// a += b + carry_in; gives the carry out.
template <int N>
constexpr std::uint64_t AddTo(Words<N>& a, const Words<N>& b, std::uint64_t carry_in = 0) {
  std::uint64_t carry = carry_in;
  DK_UNROLL
  for (int i = N - 1; i >= 0; --i) {
    const std::uint64_t s = a.w[i] + b.w[i];
    const std::uint64_t c1 = s < b.w[i] ? 1 : 0;
    const std::uint64_t t = s + carry;
    const std::uint64_t c2 = t < carry ? 1 : 0;
    a.w[i] = t;
    carry = c1 | c2;
  }
  return carry;
}

// a -= b, as a + ~b + 1; gives the borrow out (1 when b was larger).
template <int N>
constexpr std::uint64_t SubFrom(Words<N>& a, const Words<N>& b) {
  Words<N> complement;
  DK_UNROLL
  for (int i = 0; i < N; ++i) complement.w[i] = ~b.w[i];
  return AddTo(a, complement, 1) ^ 1;
}

// -a modulo 2^(64N).
template <int N>
constexpr void Negate(Words<N>& a) {
  Words<N> zero;
  SubFrom(zero, a);
  a = zero;
}

template <int N>
constexpr int LeadingZeros(const Words<N>& a) {
  DK_UNROLL
  for (int i = 0; i < N; ++i) {
    if (a.w[i] != 0) return 64 * i + std::countl_zero(a.w[i]);
  }
  return 64 * N;
}

template <int N>
constexpr Words<N> ShiftLeft(const Words<N>& a, int s) {
  Words<N> r;
  if (s >= 64 * N) return r;
  const int q = s / 64, b = s % 64;
  DK_UNROLL
  for (int i = 0; i + q < N; ++i) {
    std::uint64_t v = a.w[i + q] << b;
    if (b != 0 && i + q + 1 < N) v |= a.w[i + q + 1] >> (64 - b);
    r.w[i] = v;
  }
  return r;
}

template <int N>
constexpr Words<N> ShiftRight(const Words<N>& a, int s) {
  Words<N> r;
  if (s >= 64 * N) return r;
  const int q = s / 64, b = s % 64;
  DK_UNROLL
  for (int i = N - 1; i - q >= 0; --i) {
    std::uint64_t v = a.w[i - q] >> b;
    if (b != 0 && i - q - 1 >= 0) v |= a.w[i - q - 1] << (64 - b);
    r.w[i] = v;
  }
  return r;
}

// The whole product of an N-word and an M-word number.
template <int N, int M>
constexpr Words<N + M> MulFull(const Words<N>& a, const Words<M>& b) {
  Words<N + M> r;
  DK_UNROLL
  for (int i = N - 1; i >= 0; --i) {
    std::uint64_t carry = 0;
    DK_UNROLL
    for (int j = M - 1; j >= 0; --j) {
      const U128 p = Multiply(a.w[i], b.w[j]);
      const std::uint64_t lo = p.lo + carry;
      std::uint64_t hi = p.hi + (lo < carry ? 1 : 0);
      const std::uint64_t s = r.w[i + j + 1] + lo;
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
constexpr Words<N> Top(const Words<M>& a, int s = 0) {
  Words<N> r;
  DK_UNROLL
  for (int i = 0; i < N; ++i) {
    r.w[i] = a.w[i] << s;
    if (s != 0 && i + 1 < M) r.w[i] |= a.w[i + 1] >> (64 - s);
  }
  return r;
}

// a / d and a k, cut to N words (the quotient's remainder and the product's
// carry out of the top word go).
template <int N>
constexpr Words<N> DivSmall(const Words<N>& a, std::uint64_t d) {
  Words<N> r;
  std::uint64_t rem = 0;
  for (int i = 0; i < N; ++i) {
    const QuotientRemainder qr = Divide({rem, a.w[i]}, d);
    r.w[i] = qr.quotient;
    rem = qr.remainder;
  }
  return r;
}

template <int N>
constexpr Words<N> MulSmall(const Words<N>& a, std::uint64_t k) {
  Words<N> r;
  std::uint64_t carry = 0;
  DK_UNROLL
  for (int i = N - 1; i >= 0; --i) {
    const U128 p = Multiply(a.w[i], k);
    r.w[i] = p.lo + carry;
    carry = p.hi + (r.w[i] < carry ? 1 : 0);
  }
  return r;
}

}  // namespace dk::wide
