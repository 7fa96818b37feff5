#include "base/decimal80.h"

namespace dk::decimal {

namespace {

// |a| x 10^s for the widest s, and the divisors of the tiniest values, have
// fewer bits than this.
constexpr std::size_t kFormatLimbs = 640;

}  // namespace

std::string FormatDecimal(Binary80 a, int digits) {
  std::string out = a.Negative() ? "-" : "";
  if (soft::IsNaN(a)) return out + "nan";
  if (soft::IsInfinity(a)) return out + "inf";
  if (soft::IsZero(a)) return out + "0";
  if (digits < 1) digits = 1;

  if (digits > 36) digits = 36;

  // a = significand x 2^exponent2, the significand odd.
  const soft::Unpacked u = soft::Unpack(a);
  std::uint64_t significand = u.significand;
  int exponent2 = u.exponent - 63;
  while ((significand & 1) == 0) {
    significand >>= 1;
    ++exponent2;
  }
  const int log2 = 63 - wide::LeadingZeros64(significand) + exponent2;  // floor(log2 |a|)
  // A first guess at x, the power of ten of the first digit; off by at most one.
  int x = static_cast<int>((static_cast<long long>(log2) * 1262611) >> 22);  // log10(2) ~ 1262611 / 2^22

  // The digits as the whole number q = floor(|a| x 10^(digits - 1 - x)),
  // which has `digits` digits once x is right; the remainder decides the
  // rounding.
  using Big = BigNat<kFormatLimbs>;
  Big ten_to_digits;
  ten_to_digits.limb[0] = 1;
  ten_to_digits.size = 1;
  for (int i = 0; i < digits; ++i) ten_to_digits.MultiplyAdd(10, 0);
  Big low = ten_to_digits;
  low.DivideSmall(10);
  wide::U128 q{};
  Big num, den;
  for (;;) {
    const int s = digits - 1 - x;
    num = Big{};
    num.limb[0] = static_cast<std::uint32_t>(significand);
    num.limb[1] = static_cast<std::uint32_t>(significand >> 32);
    num.size = 2;
    num.Trim();
    den = Big{};
    den.limb[0] = 1;
    den.size = 1;
    int twos = exponent2 + s;  // the net power of two, once 10^s is split into 5^s x 2^s
    if (s >= 0) {
      MultiplyByPowerOfFive(num, s);
    } else {
      MultiplyByPowerOfFive(den, -s);
    }
    if (twos >= 0) {
      num.ShiftLeft(twos);
    } else {
      den.ShiftLeft(-twos);
    }
    const int top = num.BitLength() - den.BitLength() + 1;
    if (top > 127) {  // x far too small: cannot happen by more than one, but stay safe
      ++x;
      continue;
    }
    Big rem = num;
    q = LongDivide(rem, den, top < 0 ? 0 : top);
    Big qbig;
    qbig.limb[0] = static_cast<std::uint32_t>(q.lo);
    qbig.limb[1] = static_cast<std::uint32_t>(q.lo >> 32);
    qbig.limb[2] = static_cast<std::uint32_t>(q.hi);
    qbig.limb[3] = static_cast<std::uint32_t>(q.hi >> 32);
    qbig.size = 4;
    qbig.Trim();
    if (!(qbig < ten_to_digits)) {
      ++x;
      continue;
    }
    if (qbig < low) {
      --x;
      continue;
    }
    // Halves to even.
    Big twice = rem;
    twice.ShiftLeft(1);
    const bool up = den < twice || (!(twice < den) && (q.lo & 1) != 0);
    if (up) {
      q = wide::Add(q, {0, 1});
      if (!wide::Less(q, ten_to_digits.Low128())) {
        // 99..9 rounded up to 10..0: one digit fewer, one place up.
        q = low.Low128();
        ++x;
      }
    }
    break;
  }
  std::string sig;
  while (q.hi != 0 || q.lo != 0) {
    const wide::QuotientRemainder d = wide::Divide({0, q.hi}, 10);
    const wide::QuotientRemainder e = wide::Divide({d.remainder, q.lo}, 10);
    q = {d.quotient, e.quotient};
    sig.insert(sig.begin(), static_cast<char>('0' + e.remainder));
  }
  while (sig.size() > 1 && sig.back() == '0') sig.pop_back();

  if (x < -4 || x >= digits) {
    out += sig[0];
    if (sig.size() > 1) {
      out += '.';
      out.append(sig, 1, std::string::npos);
    }
    out += x < 0 ? "e-" : "e+";
    const std::string e = std::to_string(x < 0 ? -x : x);
    if (e.size() < 2) out += '0';
    out += e;
  } else if (x >= 0) {
    const auto whole = static_cast<std::size_t>(x) + 1;
    if (sig.size() <= whole) {
      out += sig + std::string(whole - sig.size(), '0');
    } else {
      out += sig.substr(0, whole) + "." + sig.substr(whole);
    }
  } else {
    out += "0." + std::string(static_cast<std::size_t>(-x - 1), '0') + sig;
  }
  return out;
}

}  // namespace dk::decimal
