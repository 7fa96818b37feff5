/*
 * Saves the game's picture as an indexed PNG, either as it is or enlarged to the 4:3 shape of a
 * monitor. TakeScreenshot picks the folder and calls SaveScreenshot, which makes the folder, finds
 * a free name and writes the file. Failures on the way are thrown, and TakeScreenshot turns them
 * into a message, so a failed screenshot does not end the game.
 */
#include "platform/sdl/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/files.h"
#include "base/os.h"
#include "base/png.h"

namespace dk {

namespace fs = std::filesystem;

namespace {
constexpr int kSx = kScreenshotWidth / kScreenWidth;    // 5
constexpr int kSy = kScreenshotHeight / kScreenHeight;  // 6
// ScaleForScreenshot relies on whole multiples: with a width of 1604, column 1603 / 5 would be
// 320, one past the row's end.
static_assert(kSx * kScreenWidth == kScreenshotWidth && kSy * kScreenHeight == kScreenshotHeight);
}  // namespace

fs::path ScreenshotFolder(const char* xdg_data_home, const char* home) {
  const auto base = XdgBaseDir(xdg_data_home, home, fs::path(".local") / "share");
  if (!base) throw std::runtime_error("no folder for screenshots: neither XDG_DATA_HOME nor HOME is set");
  return *base / "droskelm" / "screenshots";
}

fs::path FreeScreenshotName(const fs::path& folder, std::time_t when) {
  std::tm local{};
  if (!LocalTime(when, local)) local = std::tm{};
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = std::string("droskelm-") + stamp;
  std::error_code ec;
  fs::path path = folder / (base + ".png");
  // The stamp counts whole seconds, so a second picture within one gets -2 and a third -3. If the
  // look-up itself fails, exists gives false through ec and the loop ends without throwing.
  for (int n = 2; fs::exists(path, ec); ++n) path = folder / (base + "-" + std::to_string(n) + ".png");
  return path;
}

std::vector<std::uint8_t> ScaleForScreenshot(const std::uint8_t* pixels) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kScreenshotWidth) * kScreenshotHeight);
  for (int y = 0; y < kScreenshotHeight; ++y) {
    // Column 7 shows game column 7 / 5 = 1, and row 1199 shows game row 1199 / 6 = 199, the last.
    // The bytes stay palette indices, so the same palette serves both sizes.
    const std::uint8_t* src = pixels + (y / kSy) * kScreenWidth;
    std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * kScreenshotWidth;
    for (int x = 0; x < kScreenshotWidth; ++x) dst[x] = src[x / kSx];
  }
  return out;
}

fs::path SaveScreenshot(const fs::path& folder, std::time_t when, const std::uint8_t* pixels,
                        const DacColours& palette, bool raw) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // create_directories also returns false for a folder already there, so ec is tested and not its
  // result.
  if (ec || !fs::is_directory(folder)) {
    throw std::runtime_error(Utf8OfPath(folder) + ": cannot make the screenshots folder (" +
                             (ec ? ec.message() : std::string("not a folder")) + ")");
  }
  const fs::path path = FreeScreenshotName(folder, when);
  if (raw) {
    WriteIndexedPng(path, pixels, kScreenWidth, kScreenHeight, palette);
  } else {
    const auto big = ScaleForScreenshot(pixels);
    WriteIndexedPng(path, big.data(), kScreenshotWidth, kScreenshotHeight, palette);
  }
  return path;
}

void TakeScreenshot(const std::uint8_t* pixels, const DacColours& palette, bool raw) {
  try {
    const auto pictures = SystemUserFolder(UserFolder::Pictures);
    // The data folder is looked up only when the system names no pictures folder.
    const auto folder =
        pictures ? *pictures / "droskelm" : ScreenshotFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    const auto path = SaveScreenshot(folder, std::time(nullptr), pixels, palette, raw);
    // A message like every other, on standard error: standard output may be
    // carrying the trace.
    std::cerr << "droskelm: screenshot saved as " << Utf8OfPath(path) << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "droskelm: no screenshot: " << e.what() << std::endl;
  }
}

}  // namespace dk
