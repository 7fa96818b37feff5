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

template <Binary80 (*F)(Binary80)>
void Run(benchmark::State& state, int k) {
  const std::vector<Binary80> xs = Arguments(k, 1);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(F(xs[i]));
    i = (i + 1) & 4095;
  }
}

// Angles in (0, 8): a turn and a little more, as the rays and the view use.
void BM_SinBits(benchmark::State& state) { Run<SinBits>(state, 3); }
void BM_CosBits(benchmark::State& state) { Run<CosBits>(state, 3); }
// Ratios in (-1, 1) like the columns', and in (0, 2^20) like a sprite's dy/dx.
void BM_ArcTanBitsOfColumnRatios(benchmark::State& state) { Run<ArcTanBits>(state, 0); }
void BM_ArcTanBitsOfLargeRatios(benchmark::State& state) { Run<ArcTanBits>(state, 20); }
BENCHMARK(BM_SinBits);
BENCHMARK(BM_CosBits);
BENCHMARK(BM_ArcTanBitsOfColumnRatios);
BENCHMARK(BM_ArcTanBitsOfLargeRatios);

template <int N>
void BM_SinWide(benchmark::State& state) {
  const std::vector<Binary80> xs = Arguments(3, 2);
  std::size_t i = 0;
  Binary80 r;
  for (auto _ : state) {
    benchmark::DoNotOptimize(trig_detail::SinCosAt<N>(xs[i], false, r));
    benchmark::DoNotOptimize(r);
    i = (i + 1) & 4095;
  }
}

template <int N>
void BM_ArcTanWide(benchmark::State& state) {
  const std::vector<Binary80> xs = Arguments(0, 3);
  std::size_t i = 0;
  Binary80 r;
  for (auto _ : state) {
    benchmark::DoNotOptimize(trig_detail::ArcTanAt<N>(xs[i], r));
    benchmark::DoNotOptimize(r);
    i = (i + 1) & 4095;
  }
}

BENCHMARK(BM_SinWide<6>)->Name("BM_SinBits384");
BENCHMARK(BM_SinWide<12>)->Name("BM_SinBits768");
BENCHMARK(BM_ArcTanWide<6>)->Name("BM_ArcTanBits384");
BENCHMARK(BM_ArcTanWide<12>)->Name("BM_ArcTanBits768");

#if LDBL_MANT_DIG == 64
template <long double (*F)(long double)>
void RunLibC(benchmark::State& state, int k) {
  std::vector<long double> xs;
  for (const Binary80 b : Arguments(k, 1)) {
    long double v = 0;
    std::memcpy(&v, &b.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &b.sign_exponent, 2);
    xs.push_back(v);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(F(xs[i]));
    i = (i + 1) & 4095;
  }
}

long double Sinl(long double x) { return sinl(x); }
long double Cosl(long double x) { return cosl(x); }
long double Atanl(long double x) { return atanl(x); }
void BM_LibCSinl(benchmark::State& state) { RunLibC<Sinl>(state, 3); }
void BM_LibCCosl(benchmark::State& state) { RunLibC<Cosl>(state, 3); }
void BM_LibCAtanlOfColumnRatios(benchmark::State& state) { RunLibC<Atanl>(state, 0); }
BENCHMARK(BM_LibCSinl);
BENCHMARK(BM_LibCCosl);
BENCHMARK(BM_LibCAtanlOfColumnRatios);
#endif

}  // namespace
}  // namespace dk

BENCHMARK_MAIN();
