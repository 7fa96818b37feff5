// A Real as the nearest double, for the tests that compare with a tolerance
// (EXPECT_NEAR) or against a value worked out in double precision. Never
// for the game's own arithmetic.
#pragma once

#include <cstdlib>

#include "base/real.h"

namespace dk {

inline double AsDouble(Real r) { return std::strtod(ToDecimal(r, 21).c_str(), nullptr); }

}  // namespace dk
