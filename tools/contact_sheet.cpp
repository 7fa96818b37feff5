/*
 * Reads a set of textures from a folder and lays them out on one labelled picture. ReadTextureSet
 * finds and loads the files by slot; ContactSheet then places each slot in a grid cell and has
 * DrawTexture scale and shade it pixel by pixel through Put. Both work with slots from 1, so
 * element 0 of the set stays unused.
 */
#include "contact_sheet.h"

#include "base/os.h"
#include "mini_font.h"
#include "world/data_files.h"
#include "world/textures.h"

namespace dk::tools {

namespace {

constexpr int kColumns = 6;
constexpr int kTile = 128;
constexpr int kPreview = 40;
constexpr int kGap = 16;
constexpr int kCellWidth = kTile + kGap;
// The terms follow the drawing order in ContactSheet: tile, gap, label, gap, preview, gap,
// caption, space below. They add up to 215 and must change together with the offsets used there.
constexpr int kCellHeight = kTile + 8 + 10 + 6 + kPreview + 4 + 5 + 14;
constexpr Rgb kBackground = {24, 24, 28};
constexpr Rgb kLabel = {220, 220, 220};
constexpr Rgb kDim = {140, 140, 140};

// Does no bounds check, so callers must keep x and y inside the picture.
void Put(RgbaImage& image, int x, int y, Rgb c) {
  std::uint8_t* p = &image.Pixels[static_cast<std::size_t>((y * image.Width + x) * 4)];
  p[0] = c.R;
  p[1] = c.G;
  p[2] = c.B;
  p[3] = 255;
}

// A square of `size` pixels showing the texture at a brightness, sampled
// nearest, on a chequer where it is transparent.
void DrawTexture(RgbaImage& image, int x0, int y0, int size, const TextureImage& texture, Real shade) {
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Integer scaling keeps the index below Side: at size 128 and Side 16, x = 127 gives texel
      // 15.
      const std::uint8_t texel = texture.At(x * texture.Side / size, y * texture.Side / size);
      const bool light = ((x / 8) + (y / 8)) % 2 == 0;
      // A shaded texel may come out as 255, which on the screen is white.
      Put(image, x0 + x, y0 + y,
          texel == kClear ? (light ? Rgb{84, 84, 88} : Rgb{60, 60, 64}) : PaletteRgb(ShadeTexel(texel, shade)));
    }
  }
}

}  // namespace

std::string SlotFileName(int slot) {
  std::string name = kTextureFileNames[static_cast<std::size_t>(slot)];
  // Keeps what follows the first backslash. Without one, npos + 1 wraps to 0 and the whole name is
  // kept.
  return name.substr(name.find('\\') + 1);
}

TextureSet ReadTextureSet(const std::filesystem::path& dir) {
  if (!std::filesystem::is_directory(dir)) throw ToolError(Utf8OfPath(dir) + ": not a folder");
  const DataDir data(dir);
  const bool data_folder = std::filesystem::is_directory(data.Resolve("Textures"));
  TextureSet set;
  for (int slot = 1; slot <= kTextureSlots; ++slot) {
    const std::string name = data_folder ? kTextureFileNames[static_cast<std::size_t>(slot)] : SlotFileName(slot);
    set[static_cast<std::size_t>(slot)] = ReadTextureFile(data.Resolve(name));
  }
  return set;
}

RgbaImage ContactSheet(const TextureSet& textures) {
  // Rounds up: 17 slots in 6 columns need 3 rows.
  const int rows = (kTextureSlots + kColumns - 1) / kColumns;
  RgbaImage image;
  image.Width = kColumns * kCellWidth + kGap;
  image.Height = rows * kCellHeight + kGap;
  image.Pixels.resize(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) * 4);
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) Put(image, x, y, kBackground);
  }
  for (int slot = 1; slot <= kTextureSlots; ++slot) {
    const TextureImage& texture = textures[static_cast<std::size_t>(slot)];
    // Slot 8 lands in column 1 of row 1, at x = 16 + 144 = 160 and y = 16 + 215 = 231.
    const int x0 = kGap + ((slot - 1) % kColumns) * kCellWidth;
    int y = kGap + ((slot - 1) / kColumns) * kCellHeight;
    // Side 0 marks a texture that holds nothing; its cell keeps the labels but gets no picture.
    if (texture.Side > 0) DrawTexture(image, x0, y, kTile, texture, 1.0_r);
    y += kTile + 8;
    DrawLabel(image, x0, y, std::to_string(slot) + " " + SlotFileName(slot), kLabel, 2);
    y += 10 + 6;
    for (std::size_t i = 0; i < kPreviewShades.size(); ++i) {
      // Spreads three previews over the tile width: the spare 8 pixels make two gaps of 4, so they
      // start at 0, 44 and 88 and the last ends at 128.
      const int px = x0 + static_cast<int>(i) * (kPreview + (kTile - 3 * kPreview) / 2);
      if (texture.Side > 0) DrawTexture(image, px, y, kPreview, texture, kPreviewShades[i]);
      // The captions go by index and must stay in the order of kPreviewShades.
      const char* caption[] = {"FAR", "NEAR", "CLOSE"};
      DrawLabel(image, px, y + kPreview + 4, caption[i], kDim, 1);
    }
  }
  return image;
}

}  // namespace dk::tools
