// What the demo code adds to each platform call: recording a frame's calls
// through the recorder, and answering them from a demo through the player.
// The calls are those of a frame of the game (the clock, the keyboard poll,
// the mouse, the pass delay, the picture), with answers that change from
// frame to frame as a real run's do, so the repeat counts do not hide the work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/demo/demo.h"
#include "platform/headless/headless_platform.h"

namespace {

constexpr int kFrames = 4096;

// The headless platform without its copy of the picture, which would
// outweigh everything measured here.
class Cheap : public dk::HeadlessPlatform {
 public:
  void ShowScreen(const std::uint8_t*) override {}
};

class Moving : public Cheap {
 public:
  std::int32_t ReadMouseX() override { return 300 + static_cast<std::int32_t>(++reads_ % 40); }

 private:
  std::int64_t reads_ = 0;
};

// One frame's calls; returns something of the answers so nothing is left out.
std::int64_t Frame(dk::Platform& p, const std::vector<std::uint8_t>& picture) {
  std::int64_t sum = p.TickCount();
  sum += p.KeyAvailable() ? 1 : 0;
  sum += p.ReadMouseX();
  sum += p.ReadMouseButtons();
  p.SetMousePosition(320, 100);
  p.DelayMs(5);
  p.ShowScreen(picture.data());
  return sum;
}

dk::Demo Record(const std::vector<std::uint8_t>& picture) {
  Moving inner;
  dk::DemoRecorder recorder(inner, 1, {2, 3});
  recorder.SetSyncChecksum([] { return std::uint64_t{42}; });
  for (int f = 0; f < kFrames; ++f) Frame(recorder, picture);
  return recorder.Finish(7);
}

void BM_RecordFrames(benchmark::State& state) {
  const std::vector<std::uint8_t> picture(dk::kScreenBytes, 1);
  for (auto _ : state) benchmark::DoNotOptimize(Record(picture).Calls);
  state.SetItemsProcessed(state.iterations() * kFrames * 7);
}
BENCHMARK(BM_RecordFrames);

void BM_ReplayFrames(benchmark::State& state) {
  const std::vector<std::uint8_t> picture(dk::kScreenBytes, 1);
  const dk::Demo demo = Record(picture);
  for (auto _ : state) {
    Cheap screen;
    dk::DemoPlayer player(demo, screen);
    player.SetSyncChecksum([] { return std::uint64_t{42}; });
    std::int64_t sum = 0;
    for (int f = 0; f < kFrames; ++f) sum += Frame(player, picture);
    player.Finish(7);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kFrames * 7);
}
BENCHMARK(BM_ReplayFrames);

}  // namespace

BENCHMARK_MAIN();
