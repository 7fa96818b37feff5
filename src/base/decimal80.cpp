#include "base/decimal80.h"

namespace dk::decimal {

namespace {

// sig x 5^38200 has fewer bits than this, and so has sig x 2^16383.
constexpr std::size_t kFormatLimbs = 1216;

}  // namespace

std::string FormatDecimal(Binary80 a, int digits) {
  std::string out = a.Negative() ? "-" : "";
  if (soft::IsNaN(a)) return out + "nan";
  if (soft::IsInfinity(a)) return out + "inf";
  if (soft::IsZero(a)) return out + "0";
  if (digits < 1) digits = 1;

  // The exact value as n x 10^exponent10, n a whole number.
  const soft::Unpacked u = soft::Unpack(a);
  std::uint64_t significand = u.significand;
  int exponent2 = u.exponent - 63;
  while ((significand & 1) == 0) {
    significand >>= 1;
    ++exponent2;
  }
  BigNat<kFormatLimbs> n;
  n.limb[0] = static_cast<std::uint32_t>(significand);
  n.limb[1] = static_cast<std::uint32_t>(significand >> 32);
  n.size = 2;
  n.Trim();
  int exponent10 = 0;
  if (exponent2 >= 0) {
    n.ShiftLeft(exponent2);
  } else {
    MultiplyByPowerOfFive(n, -exponent2);
    exponent10 = exponent2;
  }

  // All its decimal digits, the most significant first.
  std::string all;
  while (!n.IsZero()) {
    std::uint32_t chunk = n.DivideSmall(1000000000u);
    for (int i = 0; i < 9; ++i) {
      all.push_back(static_cast<char>('0' + chunk % 10));
      chunk /= 10;
    }
  }
  while (all.size() > 1 && all.back() == '0') all.pop_back();
  std::string sig(all.rbegin(), all.rend());
  // The value is 0.sig x 10^(exponent10 + size): its first digit stands at 10^x.
  int x = exponent10 + static_cast<int>(sig.size()) - 1;

  const auto keep = static_cast<std::size_t>(digits);
  if (sig.size() > keep) {
    const char next = sig[keep];
    const bool beyond = sig.find_first_not_of('0', keep + 1) != std::string::npos;
    const bool odd = ((sig[keep - 1] - '0') & 1) != 0;
    const bool up = next > '5' || (next == '5' && (beyond || odd));
    sig.resize(keep);
    if (up) {
      std::size_t i = keep;
      while (i > 0 && sig[i - 1] == '9') sig[--i] = '0';
      if (i == 0) {
        sig.insert(sig.begin(), '1');
        sig.pop_back();
        ++x;
      } else {
        ++sig[i - 1];
      }
    }
  }
  while (sig.size() > 1 && sig.back() == '0') sig.pop_back();

  if (x < -4 || x >= digits) {
    out += sig[0];
    if (sig.size() > 1) out += "." + sig.substr(1);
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
