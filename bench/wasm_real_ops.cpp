// The portable Real's operations in WebAssembly, where the page computes
// every real: ns per add, subtract, multiply, divide and root on the
// operands soft_real_bench.cpp takes (real_operands.h), the best of seven
// rounds of four million each. Built with the page (cmake --build --preset
// web --target wasm_real_ops) and run in node:
//   node build-web/bench/wasm_real_ops.js
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "base/soft_real.h"
#include "real_operands.h"

namespace {

using R = dk::SoftReal;
using dk::bench::kOperands;

volatile std::uint64_t sink;

template <typename Op>
double NsPer(Op op) {
  const auto a = dk::bench::Operands<R>(1), b = dk::bench::Operands<R>(2);
  double best = 1e9;
  for (int round = 0; round < 7; ++round) {
    constexpr int kCount = 4000000;
    std::uint64_t bits = 0;  // every result is used
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCount; ++i) bits += op(a[i & (kOperands - 1)], b[i & (kOperands - 1)]).ToBinary80().significand;
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kCount;
    sink = bits;
    if (ns < best) best = ns;
  }
  return best;
}

}  // namespace

int main() {
  std::printf("add %.1f ns\n", NsPer([](R x, R y) { return x + y; }));
  std::printf("subtract %.1f ns\n", NsPer([](R x, R y) { return x - y; }));
  std::printf("multiply %.1f ns\n", NsPer([](R x, R y) { return x * y; }));
  std::printf("divide %.1f ns\n", NsPer([](R x, R y) { return x / y; }));
  std::printf("root %.1f ns\n", NsPer([](R x, R) { return Sqrt(Abs(x)); }));
}
