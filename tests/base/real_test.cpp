// Round, Trunc and Frac: the x87 Real's (the processor's own conversions)
// give what the C library gives, everywhere; and either Real rounds halves to
// even and gives the most negative integer for what does not fit.
#include "base/real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace dk {
namespace {

#if defined(DROSKELM_HAVE_X87_REAL)

std::vector<long double> Samples() {
  std::vector<long double> xs = {0.0L, -0.0L, 0.5L, -0.5L, 1.5L, -1.5L, 2.5L, -2.5L,
                                 0.49999999999999999995L, -0.49999999999999999995L, 197.5L, 77.5L, -2.24L, 64.27L,
                                 2147483647.0L, 2147483647.5L, 2147483648.0L, -2147483648.0L, -2147483648.5L,
                                 -2147483649.0L, 1e18L, -1e18L, 4611686018427387903.0L, 4611686018427387904.0L,
                                 1099511627775.5L, 1099511627776.0L, -1099511627775.5L, -1099511627776.5L, 1e30L,
                                 std::numeric_limits<long double>::infinity(),
                                 -std::numeric_limits<long double>::infinity(),
                                 std::numeric_limits<long double>::quiet_NaN(),
                                 std::numeric_limits<long double>::denorm_min(),
                                 std::numeric_limits<long double>::epsilon(),
                                 // Where Frac leaves its own conversion for the library's.
                                 9223372036854775808.0L, -9223372036854775808.0L,
                                 std::nextafter(9223372036854775808.0L, 0.0L),
                                 std::nextafter(-9223372036854775808.0L, 0.0L), 4611686018427387904.5L,
                                 -4611686018427387904.5L};
  // Halves, quarters and odd fractions across the rows, levels and texture
  // coordinates the view works with, and some near whole numbers.
  for (int i = -2000; i <= 2000; ++i) {
    const long double k = static_cast<long double>(i);
    xs.push_back(k / 4.0L);
    xs.push_back(k / 3.0L);
    xs.push_back(k * 0.1L);
    xs.push_back(std::nextafter(k / 2.0L, 1e9L));
    xs.push_back(std::nextafter(k / 2.0L, -1e9L));
  }
  return xs;
}

// Random reals of every magnitude from 2^-70 to 2^70, both signs: random
// significands, so that the fractions are anything but tidy.
std::vector<long double> RandomSamples() {
  std::mt19937_64 bits(20261224);
  std::vector<long double> xs;
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t significand = bits() | (1ULL << 63);
    const int exponent = static_cast<int>(bits() % 141) - 70 - 63;
    long double x = std::ldexp(static_cast<long double>(significand), exponent);
    if ((bits() & 1) != 0) x = -x;
    xs.push_back(x);
  }
  return xs;
}

// The answers as the library gives them: nearbyintl in the default mode
// and truncl, then integer indefinite for a whole number that does not fit.
std::int32_t LibraryInt32(long double whole) {
  if (!(whole >= -2147483648.0L && whole <= 2147483647.0L)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(whole);
}

void ExpectAgreesWithTheLibrary(const std::vector<long double>& vs) {
  for (const long double v : vs) {
    const X87Real x = X87Real::FromLongDouble(v);
    ASSERT_EQ(Round(x), LibraryInt32(std::nearbyintl(v))) << x;
    ASSERT_EQ(Trunc(x), LibraryInt32(std::truncl(v))) << x;
    const long double f = Frac(x).ToLongDouble();
    const long double g = v - std::truncl(v);
    if (std::isnan(g)) {
      ASSERT_TRUE(std::isnan(f)) << x;
    } else {
      ASSERT_EQ(f, g) << x;
      ASSERT_EQ(std::signbit(f), std::signbit(g)) << x;
    }
  }
}

TEST(X87Real, RoundTruncAndFracAgreeWithTheLibraryAtEdgeValues) { ExpectAgreesWithTheLibrary(Samples()); }

TEST(X87Real, RoundTruncAndFracAgreeWithTheLibraryAtRandomValues) { ExpectAgreesWithTheLibrary(RandomSamples()); }

#endif  // DROSKELM_HAVE_X87_REAL

constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();

TEST(Real, RoundGoesToTheNearestAndHalvesToEven) {
  struct Case {
    Real x;
    std::int32_t round, trunc;
  };
  const Case cases[] = {{0.5_r, 0, 0},     {1.5_r, 2, 1},    {2.5_r, 2, 2},     {-0.5_r, 0, 0},
                        {-1.5_r, -2, -1},  {-2.5_r, -2, -2}, {77.5_r, 78, 77},  {-2.24_r, -2, -2},
                        {64.27_r, 64, 64}, {2147483647.5_r, kIndefinite, 2147483647},
                        {-2147483648.5_r, kIndefinite, kIndefinite}};
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.x), c.round) << c.x;
    EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
  }
}

// A value outside the 32-bit range, infinity or NaN gives the most negative
// integer, as the x87's "integer indefinite" did.
TEST(RealToInt, OutOfRangeGivesTheMostNegativeInteger) {
  struct {
    Real x;
    std::int32_t round, trunc;
  } const cases[] = {
      {2147483647.0_r, 2147483647, 2147483647},
      {2147483647.5_r, kIndefinite, 2147483647},  // rounds to even 2^31, past the top; cut, it fits
      {2147483648.0_r, kIndefinite, kIndefinite},
      {-2147483648.0_r, kIndefinite, kIndefinite},  // fits: the value itself
      {-2147483648.5_r, kIndefinite, kIndefinite},  // rounds to even -2^31; cut, it fits
      {-2147483649.0_r, kIndefinite, kIndefinite},
      {1e30_r, kIndefinite, kIndefinite},
      {-1e30_r, kIndefinite, kIndefinite},
      {Real::FromBinary80(soft::Infinity(false)), kIndefinite, kIndefinite},
      {Real::FromBinary80(soft::kIndefinite), kIndefinite, kIndefinite},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Round(c.x), c.round) << c.x;
    EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
  }
}

}  // namespace
}  // namespace dk
