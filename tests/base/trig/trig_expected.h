// A table of arguments and the correctly rounded results of the game's sine,
// cosine and arctangent at them, made on x86 from MPFR's values
// (trig_compare --expected > trig_expected.cpp), so that a machine without
// MPFR, the aarch64 build under qemu among them, checks the same bits.
#pragma once

#include <span>

#include "base/binary80.h"
#include "base/trig/trig_cases.h"

namespace dk::trig_test {

struct ExpectedCase {
  Function function;
  Binary80 x;
  Binary80 result;
};

std::span<const ExpectedCase> ExpectedCases();

}  // namespace dk::trig_test
