/*
 * Checks the conversions between RGBA pictures, textures of palette texels and the text form the
 * game loads. Flat pictures from Picture go into TextureFromRgba to test its colours, size limits
 * and alpha threshold. The mixed texture from Sampler goes out through TextureFileText or
 * TextureToRgba and must come back texel for texel. The smaller tests at the top cover the letter
 * and shading rules for single colours.
 */
#include "texture_image.h"

#include <gtest/gtest.h>

#include <memory>

#include "tools/tool_test_util.h"
#include "world/textures.h"
#include "world/world.h"

namespace dk::tools {
namespace {

// Pixels are four bytes each, in R, G, B, A order, so pixel n has its alpha at byte 4n + 3.
RgbaImage Picture(int width, int height, Rgb colour, std::uint8_t alpha = 255) {
  RgbaImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < image.Pixels.size(); i += 4) {
    image.Pixels[i] = colour.R;
    image.Pixels[i + 1] = colour.G;
    image.Pixels[i + 2] = colour.B;
    image.Pixels[i + 3] = alpha;
  }
  return image;
}

TEST(ColourLetters, AreTheEighteenLettersOfTheFormat) { EXPECT_EQ(ColourLetters(), "BCGKNORWYbcgknorwy"); }

TEST(NearestLetter, EveryPaletteColourOfALetterGivesThatLetter) {
  for (char letter : ColourLetters()) {
    // Two letters with the same palette colour would fail here, since NearestLetter can return
    // only one of them for that colour.
    const Rgb exact = PaletteRgb(TexelValue(static_cast<std::uint8_t>(letter)));
    EXPECT_EQ(NearestLetter(exact), letter) << letter;
  }
}

TEST(NearestLetter, OtherColoursTakeTheClosestLetter) {
  struct Case {
    Rgb Colour;
    char Letter;
  };
  const Case cases[] = {
      {{255, 255, 255}, 'W'}, {{0, 0, 0}, 'w'},       {{200, 0, 0}, 'R'},  {{110, 10, 5}, 'r'},
      {{130, 128, 132}, 'k'}, {{175, 175, 175}, 'K'}, {{100, 50, 0}, 'C'}, {{240, 130, 20}, 'O'},
      {{250, 240, 30}, 'Y'},  {{20, 130, 250}, 'N'},  {{0, 20, 130}, 'b'}, {{30, 20, 10}, 'w'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestLetter(c.Colour), c.Letter) << int{c.Colour.R} << "," << int{c.Colour.G} << "," << int{c.Colour.B};
  }
}

TEST(ShadeTexel, ScalesTheLevelAndClampsWithinTheRamp) {
  struct Case {
    std::uint8_t Texel;
    Real Shade;
    std::uint8_t Expected;
  };
  // A texel is the base of its ramp plus a level, and only the level is scaled: 40 is 32 + 8, and
  // 8 x 0.5 = 4 gives 36. The grey ramp starts at 192 and has 64 levels, the others 32.
  const Case cases[] = {
      {230, 2.5_r, 255},  // grey level 38 -> 95, clamped to 63: white (not transparent)
      {31, 2.5_r, 31},    // red 31 -> 78, clamped to 31
      {40, 0.5_r, 36},    // green level 8 -> 4
      {224, 1.0_r, 224},  // grey level 32 stays in the grey ramp
      {146, 0.5_r, 137},  // orange level 18 -> 9
      {15, 0.5_r, 8},     // red level 15 -> Round(7.5) = 8, halves to even
      {13, 0.5_r, 6},     // red level 13 -> Round(6.5) = 6
      {79, 0.5_r, 72},    // blue level 15 -> 8
      {192, 2.5_r, 192},  // black stays black
      {255, 2.5_r, 255},  // transparent stays transparent
  };
  for (const Case& c : cases) {
    // The cast prints the texel as a number; a std::uint8_t would be streamed as a character.
    EXPECT_EQ(ShadeTexel(c.Texel, c.Shade), c.Expected) << int{c.Texel} << " x " << c.Shade;
  }
}

TEST(TextureFromRgba, AcceptsSquaresWithAPowerOfTwoSide) {
  for (int side : {1, 2, 4, 8, 16, 32, 64}) {
    const TextureImage t = TextureFromRgba(Picture(side, side, {0, 250, 0}), "a.png");
    ASSERT_EQ(t.Side, side);
    // The far corner is the last texel, so a conversion that stopped early would show here.
    EXPECT_EQ(t.At(side - 1, side - 1), TexelValue('G'));
  }
}

TEST(TextureFromRgba, RejectsWhatTheGameWouldMisread) {
  struct Case {
    int Width, Height;
    const char* Reason;
  };
  // 65 x 65 breaks both the size limit and the power-of-two rule, and the limit must be the reason
  // given. 128 x 128 breaks the limit alone.
  const Case cases[] = {
      {65, 65, "at most 64 x 64"}, {128, 128, "at most 64 x 64"},        {32, 16, "must be square"},
      {64, 63, "must be square"},  {48, 48, "1, 2, 4, 8, 16, 32 or 64"}, {3, 3, "1, 2, 4, 8, 16, 32 or 64"},
  };
  for (const Case& c : cases) {
    try {
      TextureFromRgba(Picture(c.Width, c.Height, {0, 0, 0}), "art/brick.png");
      ADD_FAILURE() << c.Width << " x " << c.Height << " accepted";
    } catch (const ToolError& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the start, so the message has to
      // begin with the file name.
      EXPECT_EQ(what.rfind("art/brick.png: ", 0), 0u) << what;
      EXPECT_NE(what.find(std::to_string(c.Width) + " x " + std::to_string(c.Height)), std::string::npos) << what;
      EXPECT_NE(what.find(c.Reason), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

TEST(TextureFromRgba, AlphaBelowHalfIsTransparent) {
  RgbaImage image = Picture(2, 1, {250, 0, 0});
  image.Pixels[3] = 127;  // first pixel just below half
  image.Pixels[7] = 128;  // second just at half
  // A 2 x 1 picture would be refused as not square, so its eight bytes replace the top row of a 2
  // x 2 one.
  RgbaImage square = Picture(2, 2, {250, 0, 0});
  std::copy(image.Pixels.begin(), image.Pixels.end(), square.Pixels.begin());
  const TextureImage t = TextureFromRgba(square, "a.png");
  EXPECT_EQ(t.At(0, 0), kClear);
  EXPECT_EQ(t.At(1, 0), TexelValue('R'));
}

// A texture with every letter and transparent texels, to carry through the
// conversions.
TextureImage Sampler() {
  TextureImage t(8);
  const std::string& letters = ColourLetters();
  // Each fifth texel is clear, yet no letter is lost: index 4 is clear, but index 22 takes the
  // same letter, as 22 % 18 = 4.
  for (int i = 0; i < 64; ++i) {
    t.Texels[static_cast<std::size_t>(i)] =
        i % 5 == 4 ? kClear
                   : TexelValue(static_cast<std::uint8_t>(letters[static_cast<std::size_t>(i) % letters.size()]));
  }
  return t;
}

TEST(TextureFileText, IsReadBackByTheGameTexelForTexel) {
  const TextureImage t = Sampler();
  const std::string text = TextureFileText(t);
  auto world = std::make_unique<World>();
  LoadTextureFromText(*world, 3, text, "t.dat");
  ASSERT_EQ(world->TextureSize[3], 8);
  for (int v = 0; v < 8; ++v) {
    for (int u = 0; u < 8; ++u) {
      // The world keeps columns 64 texels apart whatever the side, so texel (1, 0) of this 8 x 8
      // texture is at 64, not 8.
      EXPECT_EQ((*world->Textures[3])[static_cast<std::size_t>(u * 64 + v)], t.At(u, v)) << u << "," << v;
    }
  }
}

TEST(TextureFileText, EveryLineEndsWithCrLf) {
  const std::string text = TextureFileText(Sampler());
  EXPECT_EQ(text.substr(0, 3), "8\r\n");
  std::size_t lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++lines;
      EXPECT_EQ(text[i - 1], '\r');
    }
  }
  // One line for the side and eight rows, each of eight letters plus CR and LF, hence ten bytes a
  // row.
  EXPECT_EQ(lines, 9u);
  EXPECT_EQ(text.size(), 3u + 8u * 10u);
}

TEST(TextureToRgba, ConvertsBackToTheSameTexture) {
  const TextureImage t = Sampler();
  for (int scale : {1, 3}) {
    RgbaImage image = TextureToRgba(t, scale);
    EXPECT_EQ(image.Width, 8 * scale);
    // Scaled copies come back to the texture when shrunk by taking every scale-th pixel.
    RgbaImage small;
    small.Width = small.Height = 8;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // At scale 3 the image is 24 wide, so texel (2, 1) is read from byte (1 x 3 x 24 + 2 x 3)
        // x 4 = 312.
        const std::size_t at = static_cast<std::size_t>((y * scale * image.Width + x * scale) * 4);
        small.Pixels.insert(small.Pixels.end(), image.Pixels.begin() + static_cast<std::ptrdiff_t>(at),
                            image.Pixels.begin() + static_cast<std::ptrdiff_t>(at + 4));
      }
    }
    // Equality includes the clear texels, so TextureToRgba must give them an alpha below 128.
    EXPECT_EQ(TextureFromRgba(small, "x.png"), t) << scale;
  }
}

TEST(ReadTextureFile, NamesAMissingOrBadFile) {
  // Inside dk::tools the name testing finds dk::tools::testing; GoogleTest's own namespace needs a
  // leading ::.
  testing::ScratchDir dir;
  EXPECT_THROW(ReadTextureFile(dir / "none.dat"), ToolError);
  // The side is one above the largest allowed, and no rows follow it.
  WriteTextFile(dir / "big.dat", "65\r\n");
  try {
    ReadTextureFile(dir / "big.dat");
    FAIL();
  } catch (const ToolError& e) {
    EXPECT_NE(std::string(e.what()).find("big.dat"), std::string::npos);
  }
}

}  // namespace
}  // namespace dk::tools
