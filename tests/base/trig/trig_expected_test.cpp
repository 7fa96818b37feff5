// The game's sine, cosine and arctangent against a table of correctly
// rounded bits made once from MPFR: the column offsets and their cosines and
// sines, the special angles and their neighbours, random arguments in the
// game's ranges and of every exponent. Needs no MPFR, so the aarch64 build
// runs it under qemu and shows the same bits as x86.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/trig/trig_expected.h"

namespace dk::trig_test {
namespace {

std::string Hex(Binary80 x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.sign_exponent, static_cast<unsigned long long>(x.significand));
  return text;
}

TEST(TrigExpected, EveryTabledResultIsReproduced) {
  long mismatches = 0, per_function[3] = {0, 0, 0};
  for (const ExpectedCase& c : ExpectedCases()) {
    ++per_function[static_cast<int>(c.function)];
    const Binary80 got = Evaluate(c.function, c.x);
    if (got == c.result) continue;
    if (++mismatches <= 5) {
      ADD_FAILURE() << Name(c.function) << "(" << Hex(c.x) << ") = " << Hex(got) << ", expected " << Hex(c.result);
    }
  }
  EXPECT_EQ(mismatches, 0);
  for (const long n : per_function) EXPECT_GE(n, 700) << "each function keeps its share of the table";
}

}  // namespace
}  // namespace dk::trig_test
