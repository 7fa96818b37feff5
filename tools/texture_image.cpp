/*
 * Converts square textures between three forms: the game's text files, RGBA pictures and
 * TextureImage grids of palette indices. A picture's colours pass through NearestLetter, which
 * measures each pixel against PaletteRgb for the letters in ColourLetters, so a converted texture
 * holds only colours a texture file can spell. Reading goes through the game's loader, and load
 * and write failures leave here as ToolError.
 */
#include "texture_image.h"

#include <memory>

#include "base/output_file.h"
#include "gfx/display.h"
#include "world/data_files.h"
#include "world/textures.h"
#include "world/world.h"

namespace dk::tools {

const std::string& ColourLetters() {
  // Every character the loader turns into a colour, in character order.
  static const std::string letters = [] {
    std::string s;
    for (int ch = 0; ch < 256; ++ch) {
      if (TexelValue(static_cast<std::uint8_t>(ch)) != kTransparent) s.push_back(static_cast<char>(ch));
    }
    return s;
  }();
  return letters;
}

Rgb PaletteRgb(std::uint8_t index) {
  static const DacColours palette = BuildPalette();
  // The palette is flat, three 6-bit values per index: index 10 reads entries 30, 31 and 32.
  const std::size_t at = static_cast<std::size_t>(index) * 3;
  return {Expand6To8(palette[at]), Expand6To8(palette[at + 1]), Expand6To8(palette[at + 2])};
}

char NearestLetter(Rgb colour) {
  char best = 0;
  long best_distance = -1;
  for (char letter : ColourLetters()) {
    const Rgb p = PaletteRgb(TexelValue(static_cast<std::uint8_t>(letter)));
    const long dr = long{colour.R} - long{p.R};
    const long dg = long{colour.G} - long{p.G};
    const long db = long{colour.B} - long{p.B};
    const long distance = dr * dr + dg * dg + db * db;
    // A negative best_distance means no letter has been tried yet; the strict comparison keeps the
    // earlier letter on a tie.
    if (best_distance < 0 || distance < best_distance) {
      best = letter;
      best_distance = distance;
    }
  }
  return best;
}

std::uint8_t ShadeTexel(std::uint8_t texel, Real shade) {
  if (texel == kClear) return texel;
  const std::int32_t base = RampOf(texel);
  // Only the offset within the ramp is scaled: 6 levels above base at shade 0.5 gives base + 3.
  // The clamps below stop a bright shade from spilling into another ramp.
  std::int32_t level = Round(Real(texel - base) * shade);
  if (level < 0) level = 0;
  const std::int32_t top = TopLevelOf(base);
  if (level > top) level = top;
  return static_cast<std::uint8_t>(base + level);
}

// A power of two has one set bit, so 16 & 15 is 0 while 48 & 47 is 32. Zero would pass that test,
// hence the lower bound.
bool IsPowerOfTwoSide(int side) { return side >= 1 && side <= kMaxTextureSide && (side & (side - 1)) == 0; }

TextureImage TextureFromRgba(const RgbaImage& image, const std::string& name) {
  const std::string size = std::to_string(image.Width) + " x " + std::to_string(image.Height);
  if (image.Width != image.Height) {
    throw ToolError(name + ": the picture is " + size + "; a texture must be square");
  }
  if (image.Width > kMaxTextureSide) {
    throw ToolError(name + ": the picture is " + size + "; a texture is at most 64 x 64");
  }
  // An empty 0 x 0 picture passes both earlier checks and is refused here.
  if (!IsPowerOfTwoSide(image.Width)) {
    throw ToolError(name + ": the picture is " + size + "; the side must be 1, 2, 4, 8, 16, 32 or 64");
  }
  TextureImage texture(image.Width);
  for (int v = 0; v < image.Height; ++v) {
    for (int u = 0; u < image.Width; ++u) {
      const std::uint8_t* p = &image.Pixels[static_cast<std::size_t>((v * image.Width + u) * 4)];
      // Skipped pixels keep the kClear fill from the constructor.
      if (p[3] < 128) continue;
      texture.At(u, v) = TexelValue(static_cast<std::uint8_t>(NearestLetter({p[0], p[1], p[2]})));
    }
  }
  return texture;
}

RgbaImage TextureToRgba(const TextureImage& texture, int scale) {
  RgbaImage out;
  out.Width = texture.Side * scale;
  out.Height = texture.Side * scale;
  out.Pixels.assign(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height) * 4, 0);
  for (int y = 0; y < out.Height; ++y) {
    for (int x = 0; x < out.Width; ++x) {
      // Integer division repeats texels: at scale 4, x 0 to 3 all read column 0.
      const std::uint8_t t = texture.At(x / scale, y / scale);
      if (t == kClear) continue;
      const Rgb c = PaletteRgb(t);
      std::uint8_t* p = &out.Pixels[static_cast<std::size_t>((y * out.Width + x) * 4)];
      p[0] = c.R;
      p[1] = c.G;
      p[2] = c.B;
      p[3] = 255;
    }
  }
  return out;
}

std::string TextureFileText(const TextureImage& texture) {
  std::string text = std::to_string(texture.Side) + "\r\n";
  for (int v = 0; v < texture.Side; ++v) {
    for (int u = 0; u < texture.Side; ++u) text.push_back(TexelLetter(texture.At(u, v)));
    text += "\r\n";
  }
  return text;
}

TextureImage ReadTextureFile(const std::filesystem::path& path) {
  auto world = std::make_unique<World>();
  try {
    // Slot 1 of a temporary World is scratch space, so the texels are copied out before it is
    // destroyed.
    LoadTexture(*world, 1, path);
  } catch (const LoadError& e) {
    throw ToolError(e.what());
  }
  TextureImage texture(world->TextureSize[1]);
  const TextureBlock& block = *world->Textures[1];
  for (int v = 0; v < texture.Side; ++v) {
    // The loader's block is stored by column with a fixed stride of 64, whatever the side: u 2, v
    // 3 is entry 131, but entry 50 in a 16-wide TextureImage.
    for (int u = 0; u < texture.Side; ++u) texture.At(u, v) = block[static_cast<std::size_t>(u * 64 + v)];
  }
  return texture;
}

void WriteTextFile(const std::filesystem::path& path, const std::string& bytes, const std::string& noun) {
  try {
    WriteOutputFile(path, bytes, noun);
  } catch (const OutputError& e) {
    throw ToolError(e.what());
  }
}

}  // namespace dk::tools
