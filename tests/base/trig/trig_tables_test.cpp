// Every word of the constants the game's sine, cosine and arctangent work
// from (src/base/trig_tables.cpp) against MPFR: the bits of 2/pi, pi/4,
// arctan(i / 64) and sin(j pi / 256), each cut toward zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/trig/trig_mpfr.h"
#include "base/trig_tables.h"

namespace dk::trig_test {
namespace {

// The first `count` 64-bit words of the fraction of v, 0 <= v < 1 (v is used up).
std::vector<std::uint64_t> FractionWords(mpfr_t v, int count) {
  std::vector<std::uint64_t> words;
  for (int i = 0; i < count; ++i) {
    mpfr_mul_2ui(v, v, 64, MPFR_RNDN);
    const std::uint64_t w = mpfr_get_uj(v, MPFR_RNDZ);
    mpfr_frac(v, v, MPFR_RNDN);
    words.push_back(w);
  }
  return words;
}

constexpr mpfr_prec_t kPrecision = 64 * trig_tables::kTwoOverPiWords + 256;

void ExpectWords(const std::vector<std::uint64_t>& want, const std::uint64_t* table, const char* what) {
  for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(table[i], want[i]) << what << ", word " << i;
}

TEST(TrigTables, TwoOverPi) {
  Mpfr v(kPrecision);
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_ui_div(v, 2, v, MPFR_RNDN);
  ExpectWords(FractionWords(v, trig_tables::kTwoOverPiWords), trig_tables::kTwoOverPi, "2/pi");
}

TEST(TrigTables, PiOver4) {
  Mpfr v(kPrecision);
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_div_2ui(v, v, 2, MPFR_RNDN);
  ExpectWords(FractionWords(v, trig_tables::kWideWords), trig_tables::kPiOver4, "pi/4");
}

// Two whole-number bits: the words are those of arctan(i / 64) / 4.
TEST(TrigTables, ArcTanOfEachStep) {
  Mpfr v(kPrecision);
  for (int i = 0; i <= trig_tables::kArcTanSteps; ++i) {
    mpfr_set_ui(v, static_cast<unsigned long>(i), MPFR_RNDN);
    mpfr_div_ui(v, v, trig_tables::kArcTanSteps, MPFR_RNDN);
    mpfr_atan(v, v, MPFR_RNDN);
    mpfr_div_2ui(v, v, 2, MPFR_RNDN);
    ExpectWords(FractionWords(v, trig_tables::kWideWords), trig_tables::kArcTanOfStep[i], "arctan(i/64)");
  }
}

// A fraction: the words are those of sin(j pi / 256) itself.
TEST(TrigTables, SineOfEachStep) {
  Mpfr v(kPrecision);
  for (int j = 0; j < trig_tables::kSinSteps; ++j) {
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_mul_ui(v, v, static_cast<unsigned long>(j), MPFR_RNDN);
    mpfr_div_ui(v, v, 2 * trig_tables::kSinSteps, MPFR_RNDN);
    mpfr_sin(v, v, MPFR_RNDN);
    ExpectWords(FractionWords(v, trig_tables::kSinWords), trig_tables::kSinOfStep[j], "sin(j pi/256)");
  }
}

}  // namespace
}  // namespace dk::trig_test
