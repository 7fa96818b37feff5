/*
 * Checks the palette, the video mode switches, the copy of the back buffer to the screen, the
 * pixel writers and the PNG files. Drawing puts palette indices into a World's BackBuffer, and
 * FlipBackBuffer hands them to a headless platform, whose getters show what arrived. The PNG test
 * saves indices with the same palette and reads them back both as indices and as RGBA.
 */
#include "gfx/display.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/png.h"
#include "platform/headless/headless_platform.h"

namespace dk {
namespace {

TEST(Palette, RampsAndTheirEnds) {
  const DacColours pal = BuildPalette();
  auto rgb = [&pal](int i) {
    return std::array<int, 3>{pal[i * 3], pal[i * 3 + 1], pal[i * 3 + 2]};
  };
  // Coloured ramps take 32 entries in steps of two, so they stop at 62. The grey one from 192
  // takes 64 in steps of one and reaches 63, so 230 gives 230 - 192 = 38.
  for (int black : {0, 32, 64, 96, 128, 160, 192}) EXPECT_EQ(rgb(black), (std::array<int, 3>{0, 0, 0})) << black;
  EXPECT_EQ(rgb(31), (std::array<int, 3>{62, 0, 0}));
  EXPECT_EQ(rgb(63), (std::array<int, 3>{0, 62, 0}));
  EXPECT_EQ(rgb(95), (std::array<int, 3>{0, 0, 62}));
  EXPECT_EQ(rgb(127), (std::array<int, 3>{62, 62, 0}));
  EXPECT_EQ(rgb(159), (std::array<int, 3>{62, 31, 0}));
  EXPECT_EQ(rgb(191), (std::array<int, 3>{0, 31, 62}));
  EXPECT_EQ(rgb(255), (std::array<int, 3>{63, 63, 63}));
  EXPECT_EQ(rgb(146), (std::array<int, 3>{36, 18, 0}));  // the texture letter "o"
  EXPECT_EQ(rgb(230), (std::array<int, 3>{38, 38, 38}));
}

TEST(Display, ModesPaletteAndFlip) {
  HeadlessPlatform p;
  auto w = std::make_unique<World>();
  SetGraphicsMode(p);
  EXPECT_EQ(p.VideoMode(), kVideoModeGraphics);
  SetPalette(p);
  EXPECT_EQ(p.Palette(), BuildPalette());
  w->BackBuffer.fill(7);
  w->BackBuffer[63999] = 9;
  FlipBackBuffer(*w, p);
  EXPECT_EQ(p.Screen()[0], 7);
  EXPECT_EQ(p.Screen()[63999], 9);
  FlipBackBuffer(*w, p);  // twice without drawing: the same picture
  EXPECT_EQ(p.Frames(), 2);
  EXPECT_TRUE(std::equal(p.Screen().begin(), p.Screen().end(), w->BackBuffer.begin()));
  SetTextMode(p);
  EXPECT_EQ(p.VideoMode(), kVideoModeText);
}

TEST(PixelWriters, ClippedWritesOnlyOnTheScreen) {
  auto w = std::make_unique<World>();
  // Without clipping, (320, 0) would land on the first pixel of row 1, and (0, 200) would be index
  // 64000, one past the end.
  const std::pair<int, int> outside[] = {{-1, 0}, {320, 0}, {0, -1}, {0, 200}, {-5, 300}};
  for (auto [x, y] : outside) PutPixelClipped(*w, x, y, 1);
  for (auto b : w->BackBuffer) ASSERT_EQ(b, 0);
  PutPixelClipped(*w, 0, 0, 3);
  PutPixelClipped(*w, 319, 199, 4);
  PutPixel(*w, 160, 100, 5);
  EXPECT_EQ(w->BackBuffer[0], 3);
  EXPECT_EQ(w->BackBuffer[63999], 4);
  EXPECT_EQ(w->BackBuffer[100 * 320 + 160], 5);
}

TEST(Png, IndexedFramesReadBackAsTheirIndices) {
  std::vector<std::uint8_t> pixels(320 * 200);
  // 7 and 256 share no factor, so each run of 256 pixels holds every index once.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 % 256);
  // The process id keeps test processes running side by side from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("dk-png-" + std::to_string(::getpid()) + ".png");
  WriteIndexedPng(path, pixels.data(), 320, 200, BuildPalette());
  int width = 0, height = 0;
  const auto back = ReadIndexedPng(path, &width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 200);
  EXPECT_EQ(back, pixels);
  const RgbaImage rgba = ReadPng(path);
  EXPECT_EQ(rgba.Width, 320);
  // Pixel 1 is index 7: red ramp level 7, 6-bit 14.
  EXPECT_EQ(rgba.Pixels[4 + 0], Expand6To8(14));
  EXPECT_EQ(rgba.Pixels[4 + 3], 255);
  std::filesystem::remove(path);
}

TEST(Png, GarbageIsRefusedWithTheName) {
  const std::uint8_t junk[] = {1, 2, 3, 4, 5};
  try {
    ReadPngFromMemory(junk, sizeof junk, "junk.png");
    FAIL();
  } catch (const std::runtime_error& e) {
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with the name.
    EXPECT_EQ(std::string(e.what()).rfind("junk.png: ", 0), 0u);
  }
}

}  // namespace
}  // namespace dk
