// How long presenting one picture in the window takes: the palette lookup,
// the stretch to the letterbox and the present, in a 960 x 720 window. It
// needs a display (run it under xvfb-run where there is none); without one
// it is skipped.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gfx/display.h"
#include "platform/sdl/scale_picture.h"
#include "platform/sdl/sdl_platform.h"

namespace {

// The window, opened once for the whole program: the benchmark runs its
// function several times, and SDL's video is not started twice.
dk::Platform* Window(std::string& why) {
  static std::string failure;
  static std::unique_ptr<dk::Platform> sdl = [] {
    std::unique_ptr<dk::Platform> p;
    try {
      dk::SdlOptions options;
      options.Scale = 3;
      options.WindowTitle = "droskelm present_bench";
      p = dk::MakeSdlPlatform(options);
      dk::SetGraphicsMode(*p);
      dk::SetPalette(*p);
    } catch (const std::exception& e) {
      failure = e.what();
      p.reset();
    }
    return p;
  }();
  why = failure;
  return sdl.get();
}

void BM_PresentPicture(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("SDL_VIDEODRIVER") == nullptr) {
    state.SkipWithError("no display (try xvfb-run)");
    return;
  }
  std::string why;
  dk::Platform* sdl = Window(why);
  if (sdl == nullptr) {
    state.SkipWithError(why.c_str());
    return;
  }
  // Two different pictures, so that nothing can skip an unchanged one.
  std::vector<std::uint8_t> pictures(2 * 64000);
  for (std::size_t i = 0; i < pictures.size(); ++i) pictures[i] = static_cast<std::uint8_t>((i * 7 + i / 320) & 255);
  std::size_t next = 0;
  for (auto _ : state) {
    sdl->ShowScreen(pictures.data() + next * 64000);
    next ^= 1;
  }
  state.SetItemsProcessed(state.iterations());
}

// The processor's share of presenting, without a window: the picture scaled
// into a 960 x 720 block of memory as large as the window's surface.
void BM_ScalePicture(benchmark::State& state) {
  std::vector<std::uint8_t> pictures(2 * 64000);
  for (std::size_t i = 0; i < pictures.size(); ++i) pictures[i] = static_cast<std::uint8_t>((i * 7 + i / 320) & 255);
  std::array<std::uint32_t, 256> lut{};
  for (std::uint32_t i = 0; i < 256; ++i) lut[i] = 0xFF000000u | (i * 0x010307u);
  constexpr int kW = 960, kH = 720;
  std::vector<std::uint32_t> surface(static_cast<std::size_t>(kW * kH));
  dk::PictureScaler scaler;
  std::size_t next = 0;
  for (auto _ : state) {
    scaler.Scale(pictures.data() + next * 64000, lut, reinterpret_cast<std::uint8_t*>(surface.data()), kW * 4, kW, kH);
    next ^= 1;
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ScalePicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentPicture)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
