// The quick forms of Round, Trunc and Frac agree with the plain ones everywhere.
#include "base/real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
                          std::numeric_limits<Real>::epsilon()};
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

TEST(QuickRound, AgreesWithRoundTruncAndFrac) {
  for (Real x : Samples()) {
    EXPECT_EQ(QuickRound(x), Round(x)) << static_cast<double>(x);
    EXPECT_EQ(QuickTrunc(x), Trunc(x)) << static_cast<double>(x);
    const Real f = QuickFrac(x);
    const Real g = Frac(x);
    if (std::isnan(g)) {
      EXPECT_TRUE(std::isnan(f)) << static_cast<double>(x);
    } else {
      EXPECT_EQ(f, g) << static_cast<double>(x);
      EXPECT_EQ(std::signbit(f), std::signbit(g)) << static_cast<double>(x);
    }
  }
}

}  // namespace
}  // namespace dk
