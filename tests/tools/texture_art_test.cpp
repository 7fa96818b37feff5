/*
 * Paints every texture slot and checks the texels in memory, without going through a file. Walls
 * must be solid, sprites need a clear frame and a figure of fair size, and the nine maze walls
 * must be told apart by their mean colour. IsSprite sorts the slots for the sprite test.
 */
#include "texture_art.h"

#include <gtest/gtest.h>

#include <cmath>

#include "world/textures.h"

namespace dk::tools {
namespace {

// Slot 15 lies among the sprites but is a solid wall, and the wall test below lists it as such.
bool IsSprite(int slot) { return slot >= 10 && slot <= 17 && slot != 15; }

TEST(PaintTexture, PaintsTheSameTexelsEveryTime) {
  for (int slot = 1; slot <= kTextureSlots; ++slot) EXPECT_EQ(PaintTexture(slot), PaintTexture(slot)) << slot;
}

TEST(PaintTexture, UsesOnlyColourLettersAndTransparency) {
  for (int slot = 1; slot <= kTextureSlots; ++slot) {
    const TextureImage t = PaintTexture(slot);
    ASSERT_EQ(t.Side, 64) << slot;
    for (std::uint8_t texel : t.Texels) {
      // TexelLetter answers '.' for a value that is no palette colour. Transparency is allowed
      // first, as it has no colour letter.
      ASSERT_TRUE(texel == kClear || TexelLetter(texel) != '.') << "slot " << slot << " texel " << int{texel};
    }
  }
}

TEST(PaintTexture, WallsAreSolid) {
  for (int slot : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15}) {
    const TextureImage t = PaintTexture(slot);
    EXPECT_EQ(std::count(t.Texels.begin(), t.Texels.end(), kClear), 0) << slot;
  }
}

TEST(PaintTexture, SpritesStandClearOfTheirEdges) {
  // The sprite drawer can show the first column again at the right edge and
  // the last row at the top: the whole frame stays transparent.
  for (int slot = 10; slot <= kTextureSlots; ++slot) {
    if (!IsSprite(slot)) continue;
    const TextureImage t = PaintTexture(slot);
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(t.At(0, i), kClear) << slot;
      EXPECT_EQ(t.At(63, i), kClear) << slot;
      EXPECT_EQ(t.At(i, 0), kClear) << slot;
      EXPECT_EQ(t.At(i, 63), kClear) << slot;
    }
    // Of 4096 texels, at least 615 and at most 3276 must be opaque to lie between the two shares.
    const auto opaque = static_cast<double>(64 * 64 - std::count(t.Texels.begin(), t.Texels.end(), kClear));
    EXPECT_GT(opaque / 4096.0, 0.15) << slot;  // a figure, not a speck
    EXPECT_LT(opaque / 4096.0, 0.8) << slot;   // with air around it
  }
}

TEST(PaintTexture, TheNineWallsLookDifferent) {
  // Mean colour of each wall as shown; every two differ clearly.
  std::array<std::array<double, 3>, 10> mean{};
  // Each texel adds 1/4096 of its colour, and there are 64 x 64 = 4096 of them, so the sums are
  // the means already. Entry 0 stays unused.
  for (int slot = 1; slot <= 9; ++slot) {
    const TextureImage t = PaintTexture(slot);
    for (std::uint8_t texel : t.Texels) {
      const Rgb c = PaletteRgb(texel);
      mean[static_cast<std::size_t>(slot)][0] += c.R / 4096.0;
      mean[static_cast<std::size_t>(slot)][1] += c.G / 4096.0;
      mean[static_cast<std::size_t>(slot)][2] += c.B / 4096.0;
    }
  }
  for (int a = 1; a <= 9; ++a) {
    for (int b = a + 1; b <= 9; ++b) {
      // The straight distance between two mean colours. A gap of 15 in all three channels gives
      // about 26 and passes; a gap of 14 gives about 24 and fails.
      double d = 0;
      for (int k = 0; k < 3; ++k) {
        const double x = mean[static_cast<std::size_t>(a)][static_cast<std::size_t>(k)] -
                         mean[static_cast<std::size_t>(b)][static_cast<std::size_t>(k)];
        d += x * x;
      }
      EXPECT_GT(std::sqrt(d), 25.0) << "tex" << a << " and tex" << b;
    }
  }
}

}  // namespace
}  // namespace dk::tools
