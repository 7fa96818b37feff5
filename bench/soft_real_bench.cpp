// The portable Real's operations against the x87's, on operands of the
// game's magnitudes (positions 0..64, angles, distances and their ratios).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "base/real.h"
#include "real_operands.h"

namespace {

using dk::bench::kOperands;
using dk::bench::Operands;

// Both operand arrays are filled before the timed loop from fixed seeds, so every type R starts
// from the same pseudo-random sequence. The result is stored as an R, so op must return something
// that converts to it.
template <typename R, typename Op>
void Binary(benchmark::State& state, Op op) {
  const auto a = Operands<R>(1), b = Operands<R>(2);
  std::size_t i = 0;
  for (auto _ : state) {
    R r = op(a[i], b[i]);
    benchmark::DoNotOptimize(r);
    // The mask wraps the index only because kOperands is a power of two: 1023 + 1 = 1024, and 1024
    // & 1023 = 0.
    i = (i + 1) & (kOperands - 1);
  }
}

template <typename R, typename Op>
void Unary(benchmark::State& state, Op op) {
  const auto a = Operands<R>(3);
  std::size_t i = 0;
  for (auto _ : state) {
    // The type is left to op, which need not return an R.
    auto r = op(a[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kOperands - 1);
  }
}

// DK_BENCH_X87 may be defined further down, since it is expanded only where this macro is used. A
// lambda passed as op may have commas only inside parentheses; one in a capture list or bare in
// the body would split the argument.
#define DK_BENCH_BOTH(name, kind, op)                                                    \
  void BM_Soft_##name(benchmark::State& s) { kind<dk::SoftReal>(s, op); }               \
  BENCHMARK(BM_Soft_##name);                                                             \
  DK_BENCH_X87(name, kind, op)

#if defined(DROSKELM_HAVE_X87_REAL)
#define DK_BENCH_X87(name, kind, op)                                        \
  void BM_X87_##name(benchmark::State& s) { kind<dk::X87Real>(s, op); }    \
  BENCHMARK(BM_X87_##name);
#else
#define DK_BENCH_X87(name, kind, op)
#endif

// The generic lambdas let one text serve both types. Sqrt goes through Abs because the operands
// carry both signs.
DK_BENCH_BOTH(Add, Binary, [](auto x, auto y) { return x + y; })
DK_BENCH_BOTH(Subtract, Binary, [](auto x, auto y) { return x - y; })
DK_BENCH_BOTH(Multiply, Binary, [](auto x, auto y) { return x * y; })
DK_BENCH_BOTH(Divide, Binary, [](auto x, auto y) { return x / y; })
DK_BENCH_BOTH(Less, Binary, [](auto x, auto y) { return x < y ? x : y; })
DK_BENCH_BOTH(Sqrt, Unary, [](auto x) { return Sqrt(Abs(x)); })
DK_BENCH_BOTH(Round, Unary, [](auto x) { return Round(x); })
DK_BENCH_BOTH(Trunc, Unary, [](auto x) { return Trunc(x); })
DK_BENCH_BOTH(Frac, Unary, [](auto x) { return Frac(x); })

void BM_FormatDecimal(benchmark::State& state) {
  const auto a = Operands<dk::Real>(4);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dk::ToDecimal(a[i]));
    i = (i + 1) & (kOperands - 1);
  }
}
BENCHMARK(BM_FormatDecimal);

void BM_ParseDecimal(benchmark::State& state) {
  // The same 21-digit text is parsed each time, so the figure holds for that length only.
  for (auto _ : state) benchmark::DoNotOptimize(dk::ParseReal("31.4159265358979323846"));
}
BENCHMARK(BM_ParseDecimal);

}  // namespace

BENCHMARK_MAIN();
