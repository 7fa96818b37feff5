#include "platform/sdl/scale_picture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace dk {
namespace {

constexpr int kW = 320, kH = 200;

// A picture whose every pixel differs from its neighbours, and a palette
// whose colours all differ, so that any pixel taken from the wrong place shows.
struct Scene {
  std::vector<std::uint8_t> Picture = std::vector<std::uint8_t>(kW * kH);
  std::array<std::uint32_t, 256> Lut{};
  Scene() {
    for (int i = 0; i < kW * kH; ++i) Picture[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + i / kW);
    for (std::uint32_t i = 0; i < 256; ++i) Lut[i] = 0xFF000000u | (i * 0x010307u);
  }
};

// The block as its definition has it: the game pixel under each window
// pixel's centre, and the pixels past the block's width untouched.
void ExpectScaled(const Scene& scene, const std::uint32_t* block, int w, int h, int stride) {
  for (int y = 0; y < h; ++y) {
    const int row = (2 * y + 1) * kH / (2 * h);
    for (int x = 0; x < stride; ++x) {
      const std::uint32_t got = block[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x)];
      if (x >= w) {
        ASSERT_EQ(got, 0xDEADBEEFu) << w << "x" << h << ": wrote past the row at " << x << "," << y;
        continue;
      }
      const int column = (2 * x + 1) * kW / (2 * w);
      ASSERT_EQ(got, scene.Lut[scene.Picture[static_cast<std::size_t>(row * kW + column)]])
          << w << "x" << h << " at " << x << "," << y;
    }
  }
}

TEST(PictureScaler, EachPixelShowsTheGamePixelUnderItsCentre) {
  const Scene scene;
  PictureScaler scaler;
  // Whole multiples (the default window and fullscreen ones), half ones (a
  // 1080p screen's 4.5, a 4K one's 9 is whole), the largest multiple widened
  // with fixed counts (18: an 8K screen) and the next beyond it, fractions of
  // a pixel either side of them, and sizes below the picture's own. A wide
  // picture's rows are checked over a few of its rows only: the widening
  // depends on the width alone.
  const std::pair<int, int> sizes[] = {
      {960, 720},   {320, 240},  {640, 480},  {1280, 960}, {2560, 1920}, {2880, 2160}, {1440, 1080},
      {480, 360},   {1120, 840}, {2720, 2040}, {3040, 30},  {5760, 12},   {5920, 9},    {1000, 750},
      {961, 720},   {959, 719},  {1439, 1080}, {2881, 40},  {267, 200},   {1, 1},       {333, 7}};
  for (const auto& [w, h] : sizes) {
    // The window's rows start anywhere a 4-byte pixel may: the block begins
    // 0 to 3 pixels into the memory, and each row 3 pixels further on than
    // the last.
    for (int lead = 0; lead < 4; ++lead) {
      const int stride = w + 3;
      std::vector<std::uint32_t> memory(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h) + 4 + 4,
                                        0xDEADBEEFu);
      std::uint32_t* block = memory.data() + 4 + lead;
      scaler.Scale(scene.Picture.data(), scene.Lut, reinterpret_cast<std::uint8_t*>(block),
                   static_cast<std::ptrdiff_t>(stride) * 4, w, h);
      for (std::uint32_t* p = memory.data(); p < block; ++p) ASSERT_EQ(*p, 0xDEADBEEFu) << w << "x" << h << ": wrote before the block";
      ExpectScaled(scene, block, w, h, stride);
      for (std::uint32_t* p = block + static_cast<std::ptrdiff_t>(stride) * h; p < memory.data() + memory.size(); ++p) {
        ASSERT_EQ(*p, 0xDEADBEEFu) << w << "x" << h << ": wrote after the block";
      }
    }
  }
}

TEST(PictureScaler, OverThePictureShownWritesOnlyTheRowsOfChangedGameRows) {
  const Scene scene;
  // The picture shown differs from the new one in the first and last game
  // rows, two neighbouring ones, and one pixel at the end of a row.
  std::vector<std::uint8_t> shown = scene.Picture;
  for (const int row : {0, 57, 58, 199}) shown[static_cast<std::size_t>(row * kW + 5)] ^= 1;
  shown[100 * kW + kW - 1] ^= 1;
  const auto changed = [](int row) { return row == 0 || row == 57 || row == 58 || row == 100 || row == 199; };
  PictureScaler scaler;
  for (const auto& [w, h] : {std::pair{2880, 2160}, {1440, 1080}, {960, 720}, {1000, 750}, {333, 7}}) {
    std::vector<std::uint32_t> block(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0xDEADBEEFu);
    auto* out = reinterpret_cast<std::uint8_t*>(block.data());
    const std::ptrdiff_t pitch = static_cast<std::ptrdiff_t>(w) * 4;
    scaler.Scale(scene.Picture.data(), scene.Lut, out, pitch, w, h, scene.Picture.data());
    EXPECT_TRUE(scaler.Written().empty()) << w << "x" << h << ": the picture shown, written again";
    scaler.Scale(scene.Picture.data(), scene.Lut, out, pitch, w, h, shown.data());
    std::vector<BlockRows> expected;
    for (int y = 0; y < h; ++y) {
      const int row = (2 * y + 1) * kH / (2 * h);
      const std::uint32_t* got = block.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
      if (!changed(row)) {
        for (int x = 0; x < w; ++x) ASSERT_EQ(got[x], 0xDEADBEEFu) << w << "x" << h << ": wrote an unchanged row " << y;
        continue;
      }
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(got[x], scene.Lut[scene.Picture[static_cast<std::size_t>(row * kW + (2 * x + 1) * kW / (2 * w))]])
            << w << "x" << h << " at " << x << "," << y;
      }
      if (!expected.empty() && expected.back().Top + expected.back().Count == y) {
        ++expected.back().Count;
      } else {
        expected.push_back({y, 1});
      }
    }
    EXPECT_EQ(scaler.Written(), expected) << w << "x" << h;
    scaler.Scale(scene.Picture.data(), scene.Lut, out, pitch, w, h);
    EXPECT_EQ(scaler.Written(), (std::vector<BlockRows>{{0, h}})) << w << "x" << h << ": a whole picture";
  }
}

TEST(PictureScaler, FollowsTheWidthFromOnePictureToTheNext) {
  // A scaler keeps its column spans for the last width; a window resized to
  // another width, and back, must not show the old spans.
  const Scene scene;
  PictureScaler scaler;
  for (const int w : {1000, 700, 960, 1440, 1000, 2880}) {
    const int h = w * 3 / 4;
    std::vector<std::uint32_t> block(static_cast<std::size_t>(w * h), 0xDEADBEEFu);
    scaler.Scale(scene.Picture.data(), scene.Lut, reinterpret_cast<std::uint8_t*>(block.data()),
                 static_cast<std::ptrdiff_t>(w) * 4, w, h);
    ExpectScaled(scene, block.data(), w, h, w);
  }
}

}  // namespace
}  // namespace dk
