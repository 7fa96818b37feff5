// Round, Trunc and Frac give what the library gives, everywhere.
#include "base/real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace dk {
namespace {

std::vector<Real> Samples() {
  std::vector<Real> xs = {0.0L,
                          -0.0L,
                          0.5L,
                          -0.5L,
                          1.5L,
                          -1.5L,
                          2.5L,
                          -2.5L,
                          0.49999999999999999995L,
                          -0.49999999999999999995L,
                          197.5L,
                          77.5L,
                          -2.24L,
                          64.27L,
                          2147483647.0L,
                          2147483647.5L,
                          2147483648.0L,
                          -2147483648.0L,
                          -2147483648.5L,
                          -2147483649.0L,
                          1e18L,
                          -1e18L,
                          4611686018427387903.0L,
                          4611686018427387904.0L,
                          1099511627775.5L,
                          1099511627776.0L,
                          -1099511627775.5L,
                          -1099511627776.5L,
                          1e30L,
                          std::numeric_limits<Real>::infinity(),
                          -std::numeric_limits<Real>::infinity(),
                          std::numeric_limits<Real>::quiet_NaN(),
                          std::numeric_limits<Real>::denorm_min(),
                          std::numeric_limits<Real>::epsilon(),
                          // Where Frac leaves its own conversion for the library's.
                          9223372036854775808.0L,
                          -9223372036854775808.0L,
                          std::nextafter(9223372036854775808.0L, 0.0L),
                          std::nextafter(-9223372036854775808.0L, 0.0L),
                          4611686018427387904.5L,
                          -4611686018427387904.5L};
  // Halves, quarters and odd fractions across the rows, levels and texture
  // coordinates the view works with, and some near whole numbers.
  for (std::int32_t i = -2000; i <= 2000; ++i) {
    const Real k = static_cast<Real>(i);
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
std::vector<Real> RandomSamples() {
  std::mt19937_64 bits(20261224);
  std::vector<Real> xs;
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t significand = bits() | (1ULL << 63);
    const int exponent = static_cast<int>(bits() % 141) - 70 - 63;
    Real x = std::ldexp(static_cast<Real>(significand), exponent);
    if ((bits() & 1) != 0) x = -x;
    xs.push_back(x);
  }
  return xs;
}

// The answers as the library gives them: nearbyintl in the default mode
// and truncl, then integer indefinite for a whole number that does not fit.
std::int32_t LibraryRound(Real x) { return ToInt32OrIndefinite(std::nearbyintl(x)); }
std::int32_t LibraryTrunc(Real x) { return ToInt32OrIndefinite(std::truncl(x)); }
Real LibraryFrac(Real x) { return x - std::truncl(x); }

void ExpectAgreesWithTheLibrary(const std::vector<Real>& xs) {
  for (Real x : xs) {
    ASSERT_EQ(Round(x), LibraryRound(x)) << static_cast<double>(x);
    ASSERT_EQ(Trunc(x), LibraryTrunc(x)) << static_cast<double>(x);
    const Real f = Frac(x);
    const Real g = LibraryFrac(x);
    if (std::isnan(g)) {
      ASSERT_TRUE(std::isnan(f)) << static_cast<double>(x);
    } else {
      ASSERT_EQ(f, g) << static_cast<double>(x);
      ASSERT_EQ(std::signbit(f), std::signbit(g)) << static_cast<double>(x);
    }
  }
}

TEST(Real, RoundTruncAndFracAgreeWithTheLibraryAtEdgeValues) { ExpectAgreesWithTheLibrary(Samples()); }

TEST(Real, RoundTruncAndFracAgreeWithTheLibraryAtRandomValues) { ExpectAgreesWithTheLibrary(RandomSamples()); }

TEST(Real, RoundGoesToTheNearestAndHalvesToEven) {
  struct Case {
    Real x;
    std::int32_t round, trunc;
  };
  const Case cases[] = {{0.5L, 0, 0},    {1.5L, 2, 1},         {2.5L, 2, 2},        {-0.5L, 0, 0},
                        {-1.5L, -2, -1}, {-2.5L, -2, -2},      {77.5L, 78, 77},     {-2.24L, -2, -2},
                        {64.27L, 64, 64}, {2147483647.5L, INT32_MIN, 2147483647}, {-2147483648.5L, INT32_MIN, INT32_MIN}};
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.x), c.round) << static_cast<double>(c.x);
    EXPECT_EQ(Trunc(c.x), c.trunc) << static_cast<double>(c.x);
  }
}

// A value outside the 32-bit range, infinity or NaN gives the most negative
// integer, as the x87's "integer indefinite" did.
TEST(RealToInt, OutOfRangeGivesTheMostNegativeInteger) {
  constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();
  struct {
    Real x;
    std::int32_t round, trunc;
  } const cases[] = {
      {2147483647.0L, 2147483647, 2147483647},
      {2147483647.5L, kIndefinite, 2147483647},  // rounds to even 2^31, past the top; cut, it fits
      {2147483648.0L, kIndefinite, kIndefinite},
      {-2147483648.0L, kIndefinite, kIndefinite},  // fits: the value itself
      {-2147483648.5L, kIndefinite, kIndefinite},  // rounds to even -2^31; cut, it fits
      {-2147483649.0L, kIndefinite, kIndefinite},
      {1e30L, kIndefinite, kIndefinite},
      {-1e30L, kIndefinite, kIndefinite},
      {std::numeric_limits<Real>::infinity(), kIndefinite, kIndefinite},
      {std::numeric_limits<Real>::quiet_NaN(), kIndefinite, kIndefinite},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Round(c.x), c.round) << static_cast<double>(c.x);
    EXPECT_EQ(Trunc(c.x), c.trunc) << static_cast<double>(c.x);
  }
}

}  // namespace
}  // namespace dk
