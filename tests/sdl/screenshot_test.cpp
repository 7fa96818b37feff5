/*
 * Saves a synthetic 320 x 200 frame as a PNG and reads it back to check its size, pixels, colours
 * and file name. The fixture supplies the frame and a temporary path that does not exist yet, so
 * SaveScreenshot has to create its own folders. Its last argument chooses between the enlarged
 * picture and the raw frame. ScreenshotFolder is tested without the fixture, since it needs no
 * frame: it turns two environment values into a path or throws.
 */
#include "platform/sdl/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "base/png.h"
#include "gfx/display.h"

namespace dk {
namespace {

namespace fs = std::filesystem;

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("droskelm-shot-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    // x XOR y, cut to eight bits, differs between neighbouring pixels, so a picture shifted by one
    // pixel fails.
    for (int i = 0; i < 64000; ++i) pixels_[i] = static_cast<std::uint8_t>((i % 320) ^ (i / 320));
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::uint8_t pixels_[64000];
};

TEST(ScreenshotFolderTest, FollowsTheXdgRules) {
  EXPECT_EQ(ScreenshotFolder("/data", "/home/u"), fs::path("/data/droskelm/screenshots"));
  EXPECT_EQ(ScreenshotFolder(nullptr, "/home/u"), fs::path("/home/u/.local/share/droskelm/screenshots"));
  EXPECT_EQ(ScreenshotFolder("", "/home/u"), fs::path("/home/u/.local/share/droskelm/screenshots"));
  // A relative XDG_DATA_HOME is invalid and ignored.
  EXPECT_EQ(ScreenshotFolder("rel/dir", "/home/u"), fs::path("/home/u/.local/share/droskelm/screenshots"));
  EXPECT_THROW(ScreenshotFolder(nullptr, nullptr), std::runtime_error);
  EXPECT_THROW(ScreenshotFolder("rel", ""), std::runtime_error);
}

TEST_F(ScreenshotTest, AspectCorrectPictureWithTheGamePalette) {
  const DacColours palette = BuildPalette();
  const fs::path path = SaveScreenshot(dir_ / "a" / "b", 0, pixels_, palette, false);
  EXPECT_EQ(path.parent_path(), dir_ / "a" / "b");
  int w = 0, h = 0;
  const auto indices = ReadIndexedPng(path, &w, &h);
  ASSERT_EQ(w, 1600);
  ASSERT_EQ(h, 1200);
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 1600; ++x) {
      // Five columns and six rows for each source pixel turn 320 x 200 into 1600 x 1200, which is
      // 4:3.
      ASSERT_EQ(indices[static_cast<std::size_t>(y) * 1600 + x], pixels_[(y / 6) * 320 + x / 5]) << x << "," << y;
    }
  }
  const RgbaImage rgba = ReadPng(path);
  // Column 13 / 5 is 2 and row 7 / 6 is 1. That pixel holds 2 XOR 1 = 3, so its colour is at
  // palette entries 9 to 11.
  const std::size_t at = (static_cast<std::size_t>(7) * 1600 + 13) * 4;  // source pixel (2, 1)
  const std::uint8_t c = pixels_[1 * 320 + 2];
  EXPECT_EQ(rgba.Pixels[at], Expand6To8(palette[c * 3]));
  EXPECT_EQ(rgba.Pixels[at + 1], Expand6To8(palette[c * 3 + 1]));
  EXPECT_EQ(rgba.Pixels[at + 2], Expand6To8(palette[c * 3 + 2]));
}

TEST_F(ScreenshotTest, RawIsTheFrameItselfAndNamesNeverCollide) {
  const DacColours palette = BuildPalette();
  // One fixed time for all three saves makes them want the same name, which forces the numbered
  // suffixes.
  const std::time_t when = 1700000000;
  const fs::path first = SaveScreenshot(dir_, when, pixels_, palette, true);
  const fs::path second = SaveScreenshot(dir_, when, pixels_, palette, true);
  const fs::path third = SaveScreenshot(dir_, when, pixels_, palette, true);
  EXPECT_NE(first, second);
  EXPECT_EQ(second.filename().string(), first.stem().string() + "-2.png");
  EXPECT_EQ(third.filename().string(), first.stem().string() + "-3.png");
  EXPECT_EQ(first.filename().string().rfind("droskelm-", 0), 0u);
  int w = 0, h = 0;
  const auto indices = ReadIndexedPng(first, &w, &h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  EXPECT_TRUE(std::equal(indices.begin(), indices.end(), pixels_));
}

TEST_F(ScreenshotTest, AFolderThatCannotBeMadeIsAnError) {
  fs::create_directories(dir_);
  // A plain file where a parent folder is needed stops the folder's creation even for root, which
  // a missing permission would not.
  std::ofstream(dir_ / "file") << "x";
  EXPECT_THROW(SaveScreenshot(dir_ / "file" / "shots", 0, pixels_, BuildPalette(), false), std::runtime_error);
}

}  // namespace
}  // namespace dk
