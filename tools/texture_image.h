// A texture as the tools handle it: a square of palette indices (255 for
// transparent), with the conversions between texture files, colour letters
// and true-colour pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/png.h"
#include "base/real.h"
#include "world/palette.h"

namespace dk::tools {

// A problem with a tool's input: the message names the file and the problem.
class ToolError : public LoadError {
 public:
  using LoadError::LoadError;
};

inline constexpr int kMaxTextureSide = 64;
inline constexpr std::uint8_t kClear = kTransparent;

struct TextureImage {
  int Side = 0;
  std::vector<std::uint8_t> Texels;  // row v, column u at v * Side + u

  TextureImage() = default;
  explicit TextureImage(int side, std::uint8_t fill = kClear)
      : Side(side), Texels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), fill) {}
  std::uint8_t At(int u, int v) const { return Texels[static_cast<std::size_t>(v * Side + u)]; }
  std::uint8_t& At(int u, int v) { return Texels[static_cast<std::size_t>(v * Side + u)]; }
  bool operator==(const TextureImage&) const = default;
};

// The eighteen colour letters of the texture format, in a fixed order.
const std::string& ColourLetters();

// 8-bit red, green, blue of a palette index, as the game's palette shows it.
struct Rgb {
  std::uint8_t R = 0, G = 0, B = 0;
  bool operator==(const Rgb&) const = default;
};
Rgb PaletteRgb(std::uint8_t index);

// The colour letter nearest to an 8-bit colour (squared distance in RGB; on
// a tie the letter that comes first in ColourLetters()).
char NearestLetter(Rgb colour);

// A texel as the view draws it at a given brightness factor: its ramp kept,
// its level scaled, rounded and clamped to the ramp. 255 stays 255.
std::uint8_t ShadeTexel(std::uint8_t texel, Real shade);

bool IsPowerOfTwoSide(int side);

// PNG to texture: each pixel the nearest colour letter, alpha below 128
// transparent. The picture must be square with a power-of-two side 1..64;
// otherwise throws ToolError naming `name` and what is wrong.
TextureImage TextureFromRgba(const RgbaImage& image, const std::string& name);

// Texture to picture, each texel `scale` x `scale` pixels, transparent
// texels fully transparent.
RgbaImage TextureToRgba(const TextureImage& texture, int scale);

// The texture file text: the side length, then one line of letters per row
// ('.' for transparent), every line ended with CR LF.
std::string TextureFileText(const TextureImage& texture);

// Reads a texture file with the game's own loader (so the tools see what the
// game sees). Throws ToolError naming the file.
TextureImage ReadTextureFile(const std::filesystem::path& path);
// Writes `bytes` to `path` whole or not at all: under a temporary name, renamed
// over the file only once complete, so a failed write keeps the modder's old
// file. `noun` names the file in the message ("map file"). Throws ToolError.
void WriteTextFile(const std::filesystem::path& path, const std::string& bytes, const std::string& noun = "file");

}  // namespace dk::tools
