// Cost per call of the game's sine, cosine and arctangent: the 128-bit
// evaluation that settles nearly every argument, and the 384- and 768-bit
// ones that the rare undecided argument falls back to. Beside them, where
// long double is the x87's format, the C library's sinl, cosl and atanl.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "base/trig.h"
#include "base/trig_internal.h"

namespace dk {
namespace {

// 4096 arguments, uniform in (0, 2^k) with 64 significant bits.
std::vector<Binary80> Arguments(int k, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<Binary80> xs;
  for (int i = 0; i < 4096; ++i) {
    const std::uint64_t f = random() | 1;
    int lz = 0;
    while (((f << lz) >> 63) == 0) ++lz;
    const bool negative = k == 0 && (random() & 1) != 0;  // the column ratios lie in [-1, 1]
    xs.push_back({f << lz, static_cast<std::uint16_t>((kBinary80Bias + k - 1 - lz) | (negative ? kBinary80SignBit : 0))});
  }
  return xs;
}

// One call a loop, on the next of 4096 arguments.
template <typename T, typename Call>
void Loop(benchmark::State& state, const std::vector<T>& xs, Call call) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(xs[i]));
    i = (i + 1) & 4095;
  }
}

// Angles in (0, 8): a turn and a little more, as the rays and the view use.
// Ratios in (-1, 1) like the columns', and in (0, 2^20) like a sprite's dy/dx.
constexpr int kAngles = 3, kColumnRatios = 0, kLargeRatios = 20;

void BM_SinBits(benchmark::State& state) { Loop(state, Arguments(kAngles, 1), SinBits); }
void BM_CosBits(benchmark::State& state) { Loop(state, Arguments(kAngles, 1), CosBits); }
void BM_ArcTanBitsOfColumnRatios(benchmark::State& state) { Loop(state, Arguments(kColumnRatios, 1), ArcTanBits); }
void BM_ArcTanBitsOfLargeRatios(benchmark::State& state) { Loop(state, Arguments(kLargeRatios, 1), ArcTanBits); }
// Ray angles: 4096 uniform in (0, 2pi), as the ray caster's (those of
// (0, 8) below 2pi).
std::vector<Binary80> RayAngles() {
  const Binary80 two_pi{0xC90FDAA22168C235u, static_cast<std::uint16_t>(kBinary80Bias + 2)};
  std::vector<Binary80> xs;
  for (std::uint64_t seed = 4; xs.size() < 4096; ++seed) {
    for (const Binary80 x : Arguments(kAngles, seed)) {
      const bool below = x.BiasedExponent() < two_pi.BiasedExponent() || x.significand < two_pi.significand;
      if (below && xs.size() < 4096) xs.push_back(x);
    }
  }
  return xs;
}

void BM_SinCosBits(benchmark::State& state) {
  Loop(state, RayAngles(), [](Binary80 x) {
    Binary80 s, c;
    SinCosBits(x, s, c);
    return s.significand ^ c.significand;
  });
}
void BM_SinBitsOfRayAngles(benchmark::State& state) { Loop(state, RayAngles(), SinBits); }

BENCHMARK(BM_SinBits);
BENCHMARK(BM_CosBits);
BENCHMARK(BM_SinCosBits);
BENCHMARK(BM_SinBitsOfRayAngles);
BENCHMARK(BM_ArcTanBitsOfColumnRatios);
BENCHMARK(BM_ArcTanBitsOfLargeRatios);

// The wider evaluations alone, as an undecided argument meets them.
template <int N>
void BM_SinWide(benchmark::State& state) {
  Loop(state, Arguments(kAngles, 2), [](Binary80 x) {
    Binary80 r;
    trig_detail::SinCosAt<N>(x, false, r);
    return r;
  });
}

template <int N>
void BM_ArcTanWide(benchmark::State& state) {
  Loop(state, Arguments(kColumnRatios, 3), [](Binary80 x) {
    Binary80 r;
    trig_detail::ArcTanAt<N>(x, r);
    return r;
  });
}

BENCHMARK(BM_SinWide<6>)->Name("BM_SinBits384");
BENCHMARK(BM_SinWide<12>)->Name("BM_SinBits768");
BENCHMARK(BM_ArcTanWide<6>)->Name("BM_ArcTanBits384");
BENCHMARK(BM_ArcTanWide<12>)->Name("BM_ArcTanBits768");

#if LDBL_MANT_DIG == 64
std::vector<long double> LongDoubles(int k) {
  std::vector<long double> xs;
  for (const Binary80 b : Arguments(k, 1)) {
    long double v = 0;
    std::memcpy(&v, &b.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &b.sign_exponent, 2);
    xs.push_back(v);
  }
  return xs;
}

void BM_LibCSinl(benchmark::State& state) { Loop(state, LongDoubles(kAngles), [](long double x) { return sinl(x); }); }
void BM_LibCCosl(benchmark::State& state) { Loop(state, LongDoubles(kAngles), [](long double x) { return cosl(x); }); }
void BM_LibCAtanlOfColumnRatios(benchmark::State& state) {
  Loop(state, LongDoubles(kColumnRatios), [](long double x) { return atanl(x); });
}
BENCHMARK(BM_LibCSinl);
BENCHMARK(BM_LibCCosl);
BENCHMARK(BM_LibCAtanlOfColumnRatios);
#endif

}  // namespace
}  // namespace dk

BENCHMARK_MAIN();
