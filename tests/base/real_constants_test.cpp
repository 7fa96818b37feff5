/*
 * Pins the significand and the sign and exponent word that the pi literal gives SelectedReal.
 */
#include <gtest/gtest.h>

#include "base/real_type.h"

namespace dk {
namespace {

TEST(RealConstants, Smoke) {
  constexpr SelectedReal pi = 3.141592653589793238462643383279502884_r;
  EXPECT_EQ(pi.ToBinary80().significand, 0xC90FDAA22168C235ULL);
  EXPECT_EQ(pi.ToBinary80().sign_exponent, 0x4000);
}

}  // namespace
}  // namespace dk
