// How long presenting one picture in the window takes: the palette lookup,
// the stretch to the letterbox and the present, in a 960 x 720 window, or
// with --fullscreen in one as large as the screen (under Xvfb with no window
// manager the X window keeps its size, but the game draws the whole screen's
// worth all the same). It needs a display (run it under xvfb-run where there
// is none, e.g. xvfb-run -a -s "-screen 0 3840x2160x24" present_bench
// --fullscreen); without one it is skipped.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/display.h"
#include "platform/sdl/scale_picture.h"
#include "platform/sdl/sdl_platform.h"

namespace {

bool fullscreen = false;  // --fullscreen

// The window, opened once for the whole program: the benchmark runs its
// function several times, and SDL's video is not started twice.
dk::Platform* Window(std::string& why) {
  static std::string failure;
  static std::unique_ptr<dk::Platform> sdl = [] {
    std::unique_ptr<dk::Platform> p;
    try {
      dk::SdlOptions options;
      options.Scale = 3;
      options.Fullscreen = fullscreen;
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
  state.SetLabel(fullscreen ? "fullscreen" : "960x720");
}

// The processor's share of presenting, without a window: the picture scaled
// into a block of memory laid out as a fullscreen window's surface, the
// picture's width and height then the screen's: the default window (3x), a
// 1080p screen (4.5x) and a 4K screen (9x).
void BM_ScalePicture(benchmark::State& state) {
  std::vector<std::uint8_t> pictures(2 * 64000);
  for (std::size_t i = 0; i < pictures.size(); ++i) pictures[i] = static_cast<std::uint8_t>((i * 7 + i / 320) & 255);
  std::array<std::uint32_t, 256> lut{};
  for (std::uint32_t i = 0; i < 256; ++i) lut[i] = 0xFF000000u | (i * 0x010307u);
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int screen_w = static_cast<int>(state.range(2)), screen_h = static_cast<int>(state.range(3));
  std::vector<std::uint32_t> surface(static_cast<std::size_t>(screen_w) * static_cast<std::size_t>(screen_h));
  std::uint8_t* block = reinterpret_cast<std::uint8_t*>(surface.data() + (screen_h - h) / 2 * screen_w + (screen_w - w) / 2);
  dk::PictureScaler scaler;
  std::size_t next = 0;
  for (auto _ : state) {
    scaler.Scale(pictures.data() + next * 64000, lut, block, static_cast<std::ptrdiff_t>(screen_w) * 4, w, h);
    next ^= 1;
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * std::int64_t{w} * h * 4);
}

}  // namespace

BENCHMARK(BM_ScalePicture)
    ->ArgNames({"w", "h", "screen_w", "screen_h"})
    ->Args({960, 720, 960, 720})
    ->Args({1440, 1080, 1920, 1080})
    ->Args({2880, 2160, 3840, 2160})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentPicture)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--fullscreen") {
      fullscreen = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
