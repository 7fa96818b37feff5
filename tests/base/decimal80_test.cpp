// Decimal text to extended reals and back: against the x87 C library's
// strtold and "%.21Lg" where it is there (glibc converts exactly in both
// directions), and against fixed answers everywhere.
#include "base/decimal80.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "base/real.h"
#include "base/real_samples.h"

namespace dk {
namespace {

using testing::Hex;
using testing::SampleCount;
using testing::SampleSource;

Binary80 Parse(const std::string& s) {
  const decimal::Parsed p = decimal::ParseDecimal(s);
  EXPECT_TRUE(p.ok) << s;
  return p.value;
}

TEST(ParseDecimal, FixedAnswers) {
  struct Case {
    const char* text;
    Binary80 bits;
  };
  const Case cases[] = {
      {"0", {0, 0}},
      {"-0", {0, 0x8000}},
      {"0.000", {0, 0}},
      {"1", {0x8000000000000000ULL, 0x3FFF}},
      {"+1", {0x8000000000000000ULL, 0x3FFF}},
      {"1.8", {0xE666666666666666ULL, 0x3FFF}},
      {"0.1", {0xCCCCCCCCCCCCCCCDULL, 0x3FFB}},
      {"-0.2", {0xCCCCCCCCCCCCCCCDULL, 0xBFFC}},
      {"3.141592653589793238462643383279502884", {0xC90FDAA22168C235ULL, 0x4000}},
      {"1e-4", {0xD1B71758E219652CULL, 0x3FF1}},
      {"160", {0xA000000000000000ULL, 0x4006}},
      {"0.00001e5", {0x8000000000000000ULL, 0x3FFF}},
      {"18446744073709551615", {0xFFFFFFFFFFFFFFFFULL, 0x403E}},      // 2^64 - 1, exact
      {"18446744073709551616.5", {0x8000000000000000ULL, 0x403F}},    // 2^64 + 1/2: down
      {"18446744073709551617", {0x8000000000000000ULL, 0x403F}},      // 2^64 + 1: a halfway case, to even
      {"18446744073709551619", {0x8000000000000002ULL, 0x403F}},      // 2^64 + 3: halfway, to even (up)
      {"18446744073709551617.000000000000000000001", {0x8000000000000001ULL, 0x403F}},  // just above halfway
      {"1e5000", {0x8000000000000000ULL, 0x7FFF}},                    // beyond the range: infinity
      {"-1e5000", {0x8000000000000000ULL, 0xFFFF}},
      {"1e-5000", {0, 0}},                                            // below it: zero
      {"3.6451995318824746025e-4951", {1, 0}},                        // the smallest denormal
      {"1.1897314953572317650e4932", {0xFFFFFFFFFFFFFFFFULL, 0x7FFE}}, // the largest real
      {"3.3621031431120935063e-4932", {0x8000000000000000ULL, 0x0001}}, // the smallest normal
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Parse(c.text)), Hex(c.bits)) << c.text;
  }
}

TEST(ParseDecimal, RefusesWhatIsNotADecimalNumber) {
  for (const char* s : {"", "-", "+", ".", "e5", "1e", "1e+", "1.2.3", "1x", "0x10", "inf", "nan", " 1", "1 "}) {
    EXPECT_FALSE(decimal::ParseDecimal(s).ok) << '"' << s << '"';
  }
}

TEST(ParseDecimal, LongTextsRoundByEveryDigit) {
  // 1 + 2^-64 is the halfway point between 1 and its successor: its exact
  // decimal (65 digits) rounds to even, anything above it up.
  const std::string half = "1.0000000000000000000542101086242752217003726400434970855712890625";
  EXPECT_EQ(Hex(Parse(half)), Hex({0x8000000000000000ULL, 0x3FFF}));
  EXPECT_EQ(Hex(Parse(half + "000000000000000000000000001")), Hex({0x8000000000000001ULL, 0x3FFF}));
  EXPECT_EQ(Hex(Parse(half + std::string(900, '0') + "1")), Hex({0x8000000000000001ULL, 0x3FFF}));
  std::string below = half;
  below.back() = '4';
  EXPECT_EQ(Hex(Parse(below + std::string(900, '9'))), Hex({0x8000000000000000ULL, 0x3FFF}));
}

TEST(RealLiteral, ConstantsAreTheNearestReals) {
  // The conversion runs in the compiler...
  static_assert(decimal::ParseDecimal("1.8").value == Binary80{0xE666666666666666ULL, 0x3FFF});
  static_assert(decimal::ParseDecimal("1e-4").value == Binary80{0xD1B71758E219652CULL, 0x3FF1});
  // ...and the literal carries its bits into either Real.
  constexpr Real kOnePointEight = 1.8_r;
  EXPECT_EQ(Hex(kOnePointEight.ToBinary80()), Hex({0xE666666666666666ULL, 0x3FFF}));
  EXPECT_EQ(Hex((0.2_r).ToBinary80()), Hex({0xCCCCCCCCCCCCCCCDULL, 0x3FFC}));
  EXPECT_EQ(Hex((160_r).ToBinary80()), Hex({0xA000000000000000ULL, 0x4006}));
  EXPECT_EQ(Hex((0.0_r).ToBinary80()), Hex({0, 0}));
  EXPECT_EQ(Hex((2500_r).ToBinary80()), Hex({0x9C40000000000000ULL, 0x400A}));
  EXPECT_EQ(Hex((1099511627776_r).ToBinary80()), Hex({0x8000000000000000ULL, 0x4027}));
}

#if defined(DROSKELM_HAVE_X87_REAL)

Binary80 Strtold(const std::string& s) { return X87Real::FromLongDouble(std::strtold(s.c_str(), nullptr)).ToBinary80(); }

std::string Printf(Binary80 b, int digits) {
  char buf[128];
  const long double v = X87Real::FromBinary80(b).ToLongDouble();
  std::snprintf(buf, sizeof buf, "%.*Lg", digits, v);
#ifdef __MINGW32__
  // MinGW's printf leaves out the sign of a negative NaN, which glibc's, the
  // reference here, writes.
  if (std::isnan(v) && std::signbit(v)) return std::string("-") + buf;
#endif
  return buf;
}

// Random decimal texts: up to 40 digits with the point anywhere, and
// exponents over the game's magnitudes and the whole range.
std::string RandomDecimal(SampleSource& src) {
  std::string s;
  if (src.Below(2) == 0) s += '-';
  const int digits = 1 + static_cast<int>(src.Below(src.Below(4) == 0 ? 40 : 22));
  const int point = static_cast<int>(src.Below(static_cast<std::uint32_t>(digits + 1)));
  for (int i = 0; i < digits; ++i) {
    if (i == point && i > 0) s += '.';
    s += static_cast<char>('0' + src.Below(10));
  }
  if (src.Below(3) != 0) {
    const int e = src.Below(5) == 0 ? static_cast<int>(src.Below(9900)) - 4950 : static_cast<int>(src.Below(30)) - 15;
    s += 'e';
    s += std::to_string(e);
  }
  return s;
}

// The exact decimal of the point halfway between b and the next real up, and
// of points a little above and below it.
std::string HalfwayDecimal(Binary80 b) {
  const soft::Unpacked u = soft::Unpack(b);
  decimal::BigNat<1300> n;
  const std::uint64_t lo = (u.significand << 1) | 1;  // 2 x significand + 1, over 2^(64 - exponent)
  n.limb[0] = static_cast<std::uint32_t>(lo);
  n.limb[1] = static_cast<std::uint32_t>(lo >> 32);
  n.limb[2] = static_cast<std::uint32_t>(u.significand >> 63);
  n.size = 3;
  n.Trim();
  const int exponent2 = u.exponent - 64;
  int exponent10 = 0;
  if (exponent2 >= 0) {
    n.ShiftLeft(exponent2);
  } else {
    decimal::MultiplyByPowerOfFive(n, -exponent2);
    exponent10 = exponent2;
  }
  std::string rev;
  while (!n.IsZero()) {
    std::uint32_t chunk = n.DivideSmall(1000000000u);
    for (int i = 0; i < 9; ++i, chunk /= 10) rev += static_cast<char>('0' + chunk % 10);
  }
  while (rev.size() > 1 && rev.back() == '0') rev.pop_back();
  std::string text = u.negative ? "-" : "";
  text.append(rev.rbegin(), rev.rend());
  text += 'e';
  text += std::to_string(exponent10);
  return text;
}

TEST(ParseDecimal, AsStrtold) {
  SampleSource src(21);
  const std::int64_t n = SampleCount();
  std::int64_t mismatches = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    std::string s;
    if ((i & 1) == 0) {
      s = RandomDecimal(src);
    } else {
      Binary80 b = src.Operand();
      if (!(b.BiasedExponent() > 0 && b.BiasedExponent() < 0x7FFE)) continue;
      // The halfway points of the far ends have thousands of digits: one
      // case in 32 goes there, the others stay within 2^-64..2^64.
      const int e = b.BiasedExponent() - kBinary80Bias;
      if ((i & 31) != 1 && (e < -64 || e > 64)) {
        b.sign_exponent = static_cast<std::uint16_t>((b.sign_exponent & kBinary80SignBit) | (kBinary80Bias + e % 64));
      }
      s = HalfwayDecimal(b);
      const std::uint32_t tweak = src.Below(3);  // the halfway point, or just above or below it
      if (tweak == 1) s.insert(s.find('e'), "0000001");
      if (tweak == 2) {
        std::size_t digit = s.find('e') - 1;
        while (s[digit] == '0') --digit;
        --s[digit];
        s.insert(s.find('e'), "999999");
      }
    }
    const Binary80 mine = Parse(s), libc = Strtold(s);
    if (!(mine == libc) && ++mismatches <= 10) ADD_FAILURE() << s << ": " << Hex(mine) << ", strtold " << Hex(libc);
  }
  EXPECT_EQ(mismatches, 0);
}

// Every decimal constant of the game's sources and tools, as the compiler
// converts it (the _r literal runs ParseDecimal), against the x87 C library.
TEST(RealLiteral, EveryConstantOfTheGameIsStrtolds) {
  const std::regex literal(R"((?:^|[^\w.])([0-9][0-9.]*(?:[eE][+-]?[0-9]+)?)_r\b)");
  int checked = 0;
  const std::filesystem::path root = std::filesystem::path(DROSKELM_TEST_DIR).parent_path();
  for (const char* dir : {"src", "tools"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / dir)) {
      const auto ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m) {
        const std::string number = (*m)[1];
        EXPECT_EQ(Hex(Parse(number)), Hex(Strtold(number))) << number << " in " << entry.path();
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 100);
}

TEST(FormatDecimal, AsPrintf) {
  SampleSource src(22);
  const std::int64_t n = SampleCount();
  std::int64_t mismatches = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const Binary80 b = src.Operand();
    const int digits = (i & 7) == 0 ? 1 + static_cast<int>(src.Below(30)) : 21;
    const std::string mine = decimal::FormatDecimal(b, digits), libc = Printf(b, digits);
    if (mine != libc && ++mismatches <= 10) ADD_FAILURE() << Hex(b) << " %." << digits << "Lg: " << mine << ", printf " << libc;
  }
  EXPECT_EQ(mismatches, 0);
}

// Values whose exact decimal has 22 significant digits ending in 5: halfway
// at the 21st digit, where printf rounds to even.
TEST(FormatDecimal, HalfwayAtTheLastDigitGoesToEven) {
  SampleSource src(23);
  int found = 0;
  for (int i = 0; i < 200000 && found < 2000; ++i) {
    const std::uint64_t odd = (src.Next() >> src.Below(34)) | 1;
    const int shift = 1 + static_cast<int>(src.Below(40));
    const Binary80 b = (X87Real(static_cast<std::int64_t>(odd >> 1)) * X87Real(2) + X87Real(1)).ToBinary80();
    const Binary80 scaled = Scale(X87Real::FromBinary80(b), -shift).ToBinary80();
    const std::string exact = Printf(scaled, 60);
    std::string digits;
    for (char c : exact.substr(0, exact.find('e'))) {
      if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
    }
    if (digits.size() != 22) continue;
    ++found;
    EXPECT_EQ(decimal::FormatDecimal(scaled), Printf(scaled, 21)) << exact;
  }
  EXPECT_GT(found, 100);
}

TEST(FormatDecimal, SpecialValuesAsPrintf) {
  for (const Binary80 b : {Binary80{0, 0}, Binary80{0, 0x8000}, Binary80{0x8000000000000000ULL, 0x7FFF},
                           Binary80{0x8000000000000000ULL, 0xFFFF}, Binary80{0xC000000000000000ULL, 0xFFFF},
                           Binary80{0xC000000000000000ULL, 0x7FFF}, Binary80{1, 0},
                           Binary80{0xFFFFFFFFFFFFFFFFULL, 0x7FFE}}) {
    EXPECT_EQ(decimal::FormatDecimal(b), Printf(b, 21)) << Hex(b);
  }
}

#endif  // DROSKELM_HAVE_X87_REAL

TEST(FormatDecimal, FixedAnswers) {
  EXPECT_EQ(ToDecimal(1.8_r), "1.79999999999999999996");
  EXPECT_EQ(ToDecimal(3.141592653589793238462643383279502884_r), "3.14159265358979323851");
  EXPECT_EQ(ToDecimal(-0.5_r), "-0.5");
  EXPECT_EQ(ToDecimal(1e-4_r), "0.000100000000000000000001");
  EXPECT_EQ(ToDecimal(1e-5_r), "9.99999999999999999995e-06");
  EXPECT_EQ(ToDecimal(123456789012345678901_r), "123456789012345678904");  // the nearest real
  EXPECT_EQ(ToDecimal(18446744073709551615_r), "18446744073709551615");
  EXPECT_EQ(ToDecimal(1e21_r), "1e+21");
  EXPECT_EQ(ToDecimal(32_r), "32");
  EXPECT_EQ(ToDecimal(-0.0_r), "-0");
  EXPECT_EQ(ToDecimal(Real::FromBinary80(soft::kIndefinite)), "-nan");
  EXPECT_EQ(ToDecimal(Real::FromBinary80(soft::Infinity(false))), "inf");
}

}  // namespace
}  // namespace dk
