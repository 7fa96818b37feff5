// Indexed-colour PNG files: the game's pictures written with the game's
// palette, each pixel value the palette index itself; and reading PNGs back.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dk {

// Writes width x height palette indices as an 8-bit indexed PNG whose
// palette is `palette` (red, green, blue of each entry in 6-bit components,
// as the platform's DacColours, expanded exactly to 8 bits). The file is
// written under a temporary name beside `path` and renamed over it once
// whole. Throws OutputError naming the path and the reason on failure.
void WriteIndexedPng(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
                     const std::array<std::uint8_t, 256 * 3>& palette);

// A true-colour picture: rows of RGBA bytes.
struct RgbaImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;  // 4 bytes per pixel
};

// The same for a true-colour picture.
void WriteRgbaPng(const std::filesystem::path& path, const RgbaImage& image);

// Reads any PNG into RGBA. Throws LoadError naming the path.
RgbaImage ReadPng(const std::filesystem::path& path);
// Reads PNG bytes held in memory; `name` is used in messages.
RgbaImage ReadPngFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name);

// Reads an indexed PNG back as its palette indices (for comparing frames).
// Throws LoadError when the file is not 8-bit indexed.
std::vector<std::uint8_t> ReadIndexedPng(const std::filesystem::path& path, int* width, int* height);

}  // namespace dk
