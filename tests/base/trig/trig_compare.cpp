// The big comparison of the game's sine, cosine and arctangent with MPFR, run
// by hand (docs/FIDELITY.md records the command and the counts):
//
//   trig_compare [--count N] [--threads T]
//       N random arguments per function in the game's ranges (default 10^7),
//       then N/10 of every exponent: mismatches against MPFR (sin and cos
//       by SinBits and CosBits and by SinCosBits), how many
//       needed more than 128 bits, and, where long double is the x87's
//       format, how often the C library's sinl, cosl and atanl differ from
//       the correctly rounded value.
//   trig_compare --expected
//       writes trig_expected.cpp, the table of expected bits that every build
//       checks.
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/trig.h"
#include "base/trig/trig_cases.h"
#include "base/trig/trig_mpfr.h"
#include "base/trig_internal.h"

namespace dk::trig_test {
namespace {

constexpr Function kAll[] = {Function::kSin, Function::kCos, Function::kArcTan};

#if LDBL_MANT_DIG == 64
// 64 mantissa bits mark the x87 format. Elsewhere LibC is a stub that returns its argument, and
// this flag keeps that out of the counts.
constexpr bool kHaveX87LongDouble = true;
Binary80 LibC(Function f, Binary80 x) {
  long double v = 0;
  // The value is the first ten bytes, the significand and then sign and exponent; the rest of the
  // long double is padding.
  std::memcpy(&v, &x.significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &x.sign_exponent, 2);
  const long double r = f == Function::kSin ? sinl(v) : f == Function::kCos ? cosl(v) : atanl(v);
  Binary80 out;
  std::memcpy(&out.significand, &r, 8);
  std::memcpy(&out.sign_exponent, reinterpret_cast<const unsigned char*>(&r) + 8, 2);
  return out;
}
#else
constexpr bool kHaveX87LongDouble = false;
Binary80 LibC(Function, Binary80 x) { return x; }
#endif

bool SettledIn128Bits(Function f, Binary80 x) {
  // Arguments below 2^-40 in magnitude count as settled without being tried.
  if (x.BiasedExponent() < kBinary80Bias - 40) return true;
  Binary80 r;
  return f == Function::kArcTan ? trig_detail::ArcTanAt<2>(x, r) : trig_detail::SinCosAt<2>(x, f == Function::kCos, r);
}

// Atomic because all threads of a pool add to the same object; Compare makes a new one for each
// function.
struct Counts {
  std::atomic<long> mismatches{0}, sincos_mismatches{0}, wide{0}, libc_off{0};
};

// Game: arguments in the game's ranges; otherwise of every exponent.
void Compare(long count, int threads, bool game) {
  std::printf("%ld random arguments per function %s, %d threads\n", count,
              game ? "in the game's ranges" : "of every exponent", threads);
  for (const Function f : kAll) {
    Counts counts;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        // Needed in each thread, since a thread-safe MPFR keeps its exponent range per thread.
        // Reference relies on it to round subnormal results.
        UseBinary80ExponentRange();
        // Up to 16 threads, each mix of range, function and thread has its own seed: cos in the
        // game's ranges on thread 3 gets 0x5EED0013. Another number of threads therefore means
        // other arguments.
        Sampler sampler(0x5EED0000u + 256u * (game ? 0u : 1u) + 16u * static_cast<unsigned>(f) + static_cast<unsigned>(t));
        // Hands the remainder to the first threads: 10 arguments on 6 threads are 2 each for
        // threads 0 to 3 and 1 each for the last two.
        const long share = count / threads + (t < count % threads ? 1 : 0);
        for (long i = 0; i < share; ++i) {
          // These exponents cover the normal numbers from end to end; subnormal arguments aren't
          // drawn.
          const Binary80 x = game ? GameArgument(f, sampler) : sampler.AnyExponent(-16382, 16383);
          const Binary80 want = Reference(f, x);
          if (!(Evaluate(f, x) == want)) ++counts.mismatches;
          if (f != Function::kArcTan) {  // and the ray caster's SinCosBits, the same bits
            Binary80 s, c;
            SinCosBits(x, s, c);
            if (!((f == Function::kSin ? s : c) == want)) ++counts.sincos_mismatches;
          }
          if (!SettledIn128Bits(f, x)) ++counts.wide;
          if (kHaveX87LongDouble && !(LibC(f, x) == want)) ++counts.libc_off;
        }
      });
    }
    // The workers hold references to counts and sampler settings in this scope, so they must
    // finish before the totals are read and counts goes away.
    for (std::thread& t : pool) t.join();
    std::printf("%-6s mismatches %ld", Name(f), counts.mismatches.load());
    if (f != Function::kArcTan) std::printf(" (SinCosBits %ld)", counts.sincos_mismatches.load());
    std::printf(", needed more than 128 bits %ld", counts.wide.load());
    if (kHaveX87LongDouble) {
      std::printf(", C library off by one unit or more %ld (%.3f %%)", counts.libc_off.load(),
                  100.0 * static_cast<double>(counts.libc_off.load()) / static_cast<double>(count));
    }
    std::printf("\n");
  }
}

void Emit(std::vector<std::string>& lines, Function f, Binary80 x) {
  // Indexed by the enum's value, so the order must follow Function. These are the enumerators'
  // names, as the line becomes C++ source.
  static const char* const kNames[] = {"kSin", "kCos", "kArcTan"};
  const Binary80 r = Reference(f, x);
  char text[160];
  std::snprintf(text, sizeof text, "    {Function::%s, {0x%016llXu, 0x%04X}, {0x%016llXu, 0x%04X}},", kNames[static_cast<int>(f)],
                static_cast<unsigned long long>(x.significand), x.sign_exponent, static_cast<unsigned long long>(r.significand),
                r.sign_exponent);
  lines.emplace_back(text);
}

void WriteExpected() {
  // Has to come before the first Emit, which gets its results from Reference.
  UseBinary80ExponentRange();
  std::vector<std::string> lines;
  // The ratios run from -1 at c = 0 through 0 at c = 160 to 0.99375 at c = 319. The cosine and
  // sine are taken of the arctangent already rounded to 64 bits, so the three lines form a chain.
  for (unsigned long c = 0; c < 320; ++c) {
    const Binary80 ratio = ColumnRatio(c);
    Emit(lines, Function::kArcTan, ratio);
    const Binary80 offset = Reference(Function::kArcTan, ratio);
    Emit(lines, Function::kCos, offset);
    Emit(lines, Function::kSin, offset);
  }
  const std::pair<long, unsigned long> angles[] = {{1, 4}, {1, 2}, {1, 1}, {3, 2}, {2, 1}};
  for (const auto& [num, den] : angles) {
    for (const Binary80 x : WithNeighbours(PiTimes(num, den), 3)) {
      for (const Function f : kAll) {
        Emit(lines, f, x);
        Emit(lines, f, Negated(x));
      }
    }
  }
  // At each multiple of pi/2 either sin or cos is close to zero, so the leading bits cancel when
  // the angle is reduced. k = 3 and 4 meet two angles of the group above again.
  for (long k = 3; k <= 64; ++k) {
    for (const Binary80 x : WithNeighbours(PiTimes(k, 2), 1)) {
      Emit(lines, Function::kSin, x);
      Emit(lines, Function::kCos, x);
    }
  }
  // With this group and the last, arctan ends at 813 lines and sin and cos at 999 each.
  // trig_expected_test.cpp demands at least 700 per function, which limits how far a group can be
  // cut.
  for (const Function f : kAll) {
    Sampler sampler(3000 + static_cast<int>(f));
    for (int i = 0; i < 300; ++i) Emit(lines, f, GameArgument(f, sampler));
    for (int i = 0; i < 100; ++i) Emit(lines, f, sampler.AnyExponent(-16382, 16383));
    // Over these exponents x^3/6, the gap between x and sin x, shrinks from about a unit in the
    // last place to far below one.
    for (int i = 0; i < 20; ++i) Emit(lines, f, sampler.AnyExponent(-45, -30));
  }
  // The arguments that only the wider evaluation settles.
  for (const Function f : kAll) {
    for (const Binary80 x : WithNeighbours(NextToAHalfway(f), 1)) Emit(lines, f, x);
  }
  // Standard output is the generated source file itself, so any other print to it would end up in
  // the table.
  std::printf("// Made by trig_compare --expected from MPFR's values; checked against MPFR\n");
  std::printf("// by trig_mpfr_test.cpp and against the game's functions by\n");
  std::printf("// trig_expected_test.cpp.\n");
  std::printf("#include \"base/trig/trig_expected.h\"\n\n");
  std::printf("namespace dk::trig_test {\nnamespace {\n\nconst ExpectedCase kCases[] = {\n");
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::printf("};\n\n}  // namespace\n\n");
  std::printf("std::span<const ExpectedCase> ExpectedCases() { return kCases; }\n\n");
  std::printf("}  // namespace dk::trig_test\n");
}

}  // namespace
}  // namespace dk::trig_test

int main(int argc, char** argv) {
  long count = 10000000;
  int threads = 6;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Acts at once, so options after it aren't looked at.
    if (arg == "--expected") {
      dk::trig_test::WriteExpected();
      return 0;
    }
    // An option without its value fails this test and ends at the usage message with status 2.
    if (arg == "--count" && i + 1 < argc) {
      count = std::atol(argv[++i]);
    } else if (arg == "--threads" && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: trig_compare [--count N] [--threads T] | --expected\n");
      return 2;
    }
  }
  dk::trig_test::Compare(count, threads < 1 ? 1 : threads, true);
  dk::trig_test::Compare(count / 10, threads < 1 ? 1 : threads, false);
  // The status is 0 even with mismatches; the result is in the printed counts.
  return 0;
}
